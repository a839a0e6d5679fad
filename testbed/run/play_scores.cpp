// The first run of a play of many scores, and the files each score's run writes.
#include "run/play_scores.h"

#include <stdio.h>
#include <stdlib.h>

#include "host/option_rows.h"
#include "run/run_files.h"
#include "run/run_needs.h"
#include "run/user_actions.h"

namespace testbed {

namespace {

// Splits a command that names many scores into one run per score. The first run gathers the list,
// refuses options that separate runs could not share, and turns the rest into need lines; each of
// the later runs takes its one score from the environment and gets its own file names inside the
// output folders. The check for clashing names and the naming itself both go through NameOf, so
// what is compared is what will be written.
const wchar_t kRunScoreVariable[] = L"ORVO_RUN_SCORE";
const char kScoresNeed[] = "scores";
const char kScoreNeed[] = "score";
const char kHeader[] = "score: ";
const char kStandardInput[] = "-";

// A zero from fread means either the end or an error, so ferror decides which; bytes read before
// an error stay in *text.
bool ReadStandardInput(std::string* text) {
    char buffer[4096];
    size_t got;
    while ((got = fread(buffer, 1, sizeof(buffer), stdin)) > 0) text->append(buffer, got);
    return !ferror(stdin);
}

// A run of many scores does one of these for each score alone.
struct AloneOnly {
    // A pointer to member, so that one loop in CheckManyScores can test every row's flag with
    // o.*option.
    bool PlayOptions::*option;
    const char* name;
    const char* why;
};
const AloneOnly kAloneOnly[] = {
    {&PlayOptions::interactive, "--interactive", "the window by hand shows one score"},
    {&PlayOptions::live, "--live", "plays are heard one score at a time"},
    {&PlayOptions::listen, "--listen", "plays are heard one score at a time"},
    {&PlayOptions::keepSettings, "--keep-settings", "one run keeps its settings for the next, in turn"},
};

std::string ScoresGiven(size_t count) { return ", and " + std::to_string(count) + " scores are given"; }

// A file option names one file, which every score's run would write.
bool CheckOneFile(const std::string& value, const char* name, size_t count, std::string* error) {
    // Empty means the option asks for no file, and a folder gives each score a file of its own, so
    // neither can collide.
    if (value.empty() || IsOutputFolder(value)) return true;
    return OptionFail(error, name,
                      "every score would write " + value + "; name a folder (DIR/) for a file of each score's name" +
                          ScoresGiven(count));
}

// A name that is all extension, such as "a/.mus", has an empty stem, so ".mus" itself is used.
// Without a separator, npos + 1 wraps to 0 and the whole string is kept.
std::string NameOf(const std::string& score) {
    std::string stem = FileStem(score);
    return stem.empty() ? score.substr(score.find_last_of("/\\") + 1) : stem;
}

}  // namespace

bool IsOutputFolder(const std::string& value) {
    // A trailing backslash counts only after a drive prefix: "Z:\out\" is a folder, while "out\"
    // is not, since a Linux file name may end that way.
    bool windows = value.size() > 2 && value[1] == ':';
    return !value.empty() && (value.back() == '/' || (windows && value.back() == '\\'));
}

std::string RunScore() {
    // Read as wide text and then turned into UTF-8, so that a path outside the ANSI code page
    // survives. An unset variable gives null, which becomes the empty string.
    const wchar_t* score = _wgetenv(kRunScoreVariable);
    return score ? Utf8FromWide(score) : std::string();
}

bool ManyScores(const PlayOptions& o) { return o.scores.size() > 1 || !o.scoresFrom.empty(); }

bool ListScores(const PlayOptions& o, std::vector<std::string>* scores, std::string* error) {
    *scores = o.scores;
    if (o.scoresFrom.empty()) return true;
    std::string text, problem;
    // Reading standard input sets no problem text, so its failure falls back to "cannot be read"
    // below.
    bool read = o.scoresFrom == kStandardInput ? ReadStandardInput(&text) : ReadWholeText(o.scoresFrom, &text, &problem);
    if (!read) return OptionFail(error, o.scoresFrom, problem.empty() ? "cannot be read" : problem);
    // Remembered so that an empty list is refused even when scores were also named on the command
    // line.
    size_t before = scores->size();
    for (size_t from = 0; from < text.size();) {
        size_t end = text.find('\n', from);
        // A last line without a newline still counts; from then passes the size and ends the loop.
        // "a\r\n\nb" gives "a" and "b".
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(from, end - from);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!line.empty()) scores->push_back(line);
        from = end + 1;
    }
    if (scores->size() == before)
        return OptionFail(error, o.scoresFrom == kStandardInput ? "--scores-from -" : o.scoresFrom, "lists no scores");
    return true;
}

bool CheckManyScores(const PlayOptions& o, const std::vector<std::string>& scores, std::string* error) {
    for (const AloneOnly& alone : kAloneOnly)
        if (o.*alone.option) return OptionFail(error, alone.name, alone.why + ScoresGiven(scores.size()));
    for (const Action& action : o.actions)
        if (!action.file.empty())
            return OptionFail(error, action.origin + ": " + action.text,
                              "every score would write " + action.file + ScoresGiven(scores.size()));
    if (!CheckOneFile(o.midi, "--midi", scores.size(), error) || !CheckOneFile(o.wav, "--wav", scores.size(), error))
        return false;
    // Past CheckOneFile each option is either empty or a folder. With no folder no files are
    // written, and scores of one name do no harm.
    if (!IsOutputFolder(o.midi) && !IsOutputFolder(o.wav)) return true;
    // The names clash alike in both folders, so one pass serves both and the message cites the
    // MIDI folder when there are two.
    const std::string& folder = IsOutputFolder(o.midi) ? o.midi : o.wav;
    const char* extension = IsOutputFolder(o.midi) ? ".mid" : ".wav";
    // Each pair is compared once: "a/song.mus" and "b/song.mus" would both become "song.mid". A
    // score listed twice is refused here too.
    for (size_t i = 0; i < scores.size(); ++i)
        for (size_t j = 0; j < i; ++j)
            if (NameOf(scores[i]) == NameOf(scores[j]))
                return OptionFail(error, scores[j] + ", " + scores[i],
                                  "two scores of one name, whose files would both be " + folder + NameOf(scores[i]) +
                                      extension);
    return true;
}

std::vector<std::string> ScoresNeeds(const PlayOptions& o, const std::vector<std::string>& scores) {
    std::vector<std::string> needs = {std::string(kScoresNeed) + "\t" + std::to_string(o.jobs)};
    for (const std::string& score : scores)
        needs.push_back(std::string(kScoreNeed) + "\t" + NeedWord(score) + "\t" + NeedWord(kHeader + score));
    return needs;
}

// Only a value that still names a folder changes: "out/" with "a/song.mus" becomes "out/song.mid".
// The result no longer ends in a separator, so a second call does nothing.
void NameOutputsAfterScore(const std::string& score, PlayOptions* o) {
    if (IsOutputFolder(o->midi)) o->midi += NameOf(score) + ".mid";
    if (IsOutputFolder(o->wav)) o->wav += NameOf(score) + ".wav";
}

}  // namespace testbed
