// The stand-in host program's command line and user actions, parsed in one place into one plain
// record before anything runs. Test infrastructure only.
#pragma once
#include <stdint.h>

#include <string>
#include <vector>

namespace testbed {

struct Action;
struct PlayRun;  // host/user_actions.h

// What an action does on the dialog; false with "ORIGIN: ACTION: what is wrong" in *error when the
// dialog does not have what the action names.
typedef bool (*ActionHandler)(const Action& action, PlayRun* run, std::string* error);

struct Action {
    std::string name;        // as its row names it, in lower case: "scope", "start", "all", ...
    std::string text;        // as written, for the error line
    std::string origin;      // where it was written: "--do" or "FILE:LINE"
    int32_t value = 0;       // scope item, row, measure or staff system, host event
    bool edge = false;       // "start leftmost", "stop end": the radio button rather than a number
    std::vector<int32_t> rows;
    bool stopRow = false;    // spin: the stop row, else the start row
    int32_t delta = 0;       // spin: +1 up, -1 down
    std::string file;        // a file the action writes
    ActionHandler perform = nullptr;
};

struct StaffSetOption {
    int16_t set;                   // 1..8
    std::vector<int16_t> staves;   // in list order
};

struct SelectOption {
    bool given = false;
    int16_t firstSlot = 0, lastSlot = 0;     // slots of the score IU list, from 1
    int16_t startMeasure = 0, endMeasure = 0;
};

struct PlayOptions {
    std::string score;               // the score of this run; empty: the sample score with its built-in script
    std::vector<std::string> scores; // every score named, in order; more than one: each is a run of its own
    std::string scoresFrom;          // --scores-from: a file of more scores, one a line ("-" standard input)
    int32_t jobs = 0;                // --jobs: the runs of many scores at once; 0 one a core
    bool actionsGiven = false;       // --do or --script was given
    std::vector<Action> actions;
    std::vector<StaffSetOption> staffSets;
    SelectOption select;
    int16_t leftmost = 0;            // 0: as the score has it
    bool pageView = false;
    int16_t currentPage = 0;         // 0: as the score has it
    int systemMeasures = 0;          // 0: systems from the score's own breaks
    bool hostVersionGiven = false;
    int32_t hostVersion = 0;
    bool languageGiven = false;
    int32_t language = 0;
    std::string midi;                // empty: no MIDI files; "DIR/": DIR/NAME.mid, NAME the score's
    std::string wav;                 // empty: no audio files, unless listening; "DIR/" as for midi
    bool listen = false;             // the run command plays each audio file
    bool noRepeats = false;          // MIDI files play each measure once, in order
    bool literal = false;            // MIDI files hold the notes as written, the marks not played
    bool keepSettings = false;       // start from, and keep, the run command's copy of the settings
    bool headless = false;
    bool interactive = false;
    bool live = false;               // each play sounds as it is asked (the run command's player)
    bool help = false;
};

// Reads the arguments after the program name (and the script file that --script names, but not the
// list --scores-from names, which run/play_scores reads); "--" ends the options, so that a score
// whose name starts with '-' can follow it. On a malformed one, false
// with "WHAT: what is wrong" in *error, WHAT naming the option, the file and line, or the action.
// Action names and their keywords are read in any case.
bool ParsePlayOptions(const std::vector<std::string>& args, PlayOptions* options, std::string* error);

// Splits a list of actions (by ';' from --do, by line from a script) and parses each. A '#' that
// begins a piece or follows a space starts a comment, which runs to the end of the piece.
bool ParseActions(const std::string& text, char separator, const std::string& origin, std::vector<Action>* actions,
                  std::string* error);

// One line per option and per action, from the tables the parser uses.
std::string PlayUsage();

// The file of the n-th play of a run (n from 1): FILE.mid, then FILE-2.mid, FILE-3.mid, ... (and
// the same for FILE.wav).
std::string MidiPathForPlay(const std::string& path, int playNumber);

}  // namespace testbed
