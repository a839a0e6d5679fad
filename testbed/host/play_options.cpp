// The stand-in host program's options and actions. Everything is checked here, before the host
// starts, so that a typing mistake never leaves a half-done run behind.
#include "host/play_options.h"

#include <ctype.h>
#include <stdio.h>
#include <stdlib.h>

namespace testbed {

namespace {

// Returns an empty string when the text is all white space, because first then meets last and the
// substring has length 0. The casts matter throughout this code: isspace on a negative char, as
// bytes of UTF-8 names can be, is undefined.
std::string Trim(const std::string& s) {
    size_t first = 0, last = s.size();
    while (first < last && isspace(static_cast<unsigned char>(s[first]))) ++first;
    while (last > first && isspace(static_cast<unsigned char>(s[last - 1]))) --last;
    return s.substr(first, last - first);
}

// Keeps empty parts, so "1,,3" gives "1", "" and "3", and an empty text gives one empty part.
// Number lists depend on this to refuse a doubled or trailing comma, while ParseActions skips the
// empty pieces itself.
std::vector<std::string> Split(const std::string& s, char separator) {
    std::vector<std::string> parts;
    size_t from = 0;
    for (;;) {
        size_t at = s.find(separator, from);
        parts.push_back(s.substr(from, at == std::string::npos ? std::string::npos : at - from));
        if (at == std::string::npos) return parts;
        from = at + 1;
    }
}

// Unlike Split, runs of white space count as one gap and no word is ever empty. Text that is blank
// throughout gives an empty list.
std::vector<std::string> Words(const std::string& s) {
    std::vector<std::string> words;
    std::string word;
    for (char c : s) {
        if (isspace(static_cast<unsigned char>(c))) {
            if (!word.empty()) words.push_back(word);
            word.clear();
        } else {
            word += c;
        }
    }
    // The last word has no white space after it to push it in the loop.
    if (!word.empty()) words.push_back(word);
    return words;
}

// A whole decimal number within [low, high]; nothing else may follow it.
bool ParseNumber(const std::string& text, long low, long high, int32_t* value) {
    if (text.empty()) return false;
    const char* begin = text.c_str();
    // strtol would skip leading white space and read text without digits as 0, so a digit must
    // come first, or directly after one sign. This refuses " 5", "-" and "+-3".
    if (!isdigit(static_cast<unsigned char>(begin[text[0] == '-' || text[0] == '+' ? 1 : 0]))) return false;
    char* end = nullptr;
    long v = strtol(begin, &end, 10);
    // *end is the first character strtol did not use, so "12a" stops at 'a' and is refused. *value
    // is written only on success, and the callers' bounds all fit in 32 bits, so the cast loses
    // nothing.
    if (*end || v < low || v > high) return false;
    *value = static_cast<int32_t>(v);
    return true;
}

// Shared by measures, staves, slots and pages, all counted from 1. The upper bound is the largest
// int16_t, so the narrowing cast is exact.
bool ParseMeasureLike(const std::string& text, int16_t* value) {
    int32_t v;
    if (!ParseNumber(text, 1, 32767, &v)) return false;
    *value = static_cast<int16_t>(v);
    return true;
}

// "N" or "N-M", both from 1, N <= M.
bool ParseSpan(const std::string& text, int16_t* first, int16_t* last) {
    size_t dash = text.find('-');
    if (dash == std::string::npos) {
        if (!ParseMeasureLike(text, first)) return false;
        *last = *first;
        return true;
    }
    // The text is cut at the first dash, so "2-4-6" leaves "4-6" as the second number, which
    // ParseNumber refuses; "-3" fails on its empty first half. The order is compared last, once
    // both numbers are set: "5-3" is refused and "5-5" passes. *first may already be written when
    // this fails.
    return ParseMeasureLike(text.substr(0, dash), first) && ParseMeasureLike(text.substr(dash + 1), last) &&
           *first <= *last;
}

// Only s is lowered, so tail must be given in lower case: "A.PNG" matches ".png", but nothing
// could match a tail of ".PNG".
bool EndsWithNoCase(const std::string& s, const std::string& tail) {
    if (s.size() < tail.size()) return false;
    for (size_t i = 0; i < tail.size(); ++i)
        if (tolower(static_cast<unsigned char>(s[s.size() - tail.size() + i])) != tail[i]) return false;
    return true;
}

struct ScopeName {
    const char* name;
    int32_t item;  // combo item, from 1
};
// Items must not be 0, since ParseOneAction reads a value of 0 as "no name matched" and then tries
// the word as a number.
const ScopeName kScopeNames[] = {
    {"full", 1}, {"set", 2}, {"selection", 3}, {"staff", 4}, {"group", 5}, {"system", 6}, {"staves", 7},
};

// Actions without arguments.
struct PlainAction {
    const char* word;
    ActionKind kind;
};
// ParseOneAction looks here before it tries the verbs with arguments, so a word added here hides a
// branch further down for the same word.
const PlainAction kPlainActions[] = {
    {"open", ActionKind::Open},         {"all", ActionKind::All},
    {"none", ActionKind::None},         {"invert", ActionKind::Invert},
    {"play", ActionKind::Play},         {"close", ActionKind::Close},
    {"activate", ActionKind::Activate}, {"deactivate", ActionKind::Deactivate},
};

// Sets "WHAT: WRONG" and returns false, so that a parser can report and give up in one return
// statement.
bool Fail(std::string* error, const std::string& what, const std::string& wrong) {
    *error = what + ": " + wrong;
    return false;
}

// Text must hold at least one word, because w[0] is read unchecked; ParseActions makes sure of it
// by trimming and skipping empty pieces. The action must come in fresh, as the branches fill only
// the fields their verb uses.
bool ParseOneAction(const std::string& text, Action* action, std::string* error) {
    std::vector<std::string> w = Words(text);
    action->text = text;
    const std::string& verb = w[0];
    for (const PlainAction& plain : kPlainActions) {
        if (verb != plain.word) continue;
        if (w.size() != 1) return Fail(error, text, "\"" + verb + "\" takes nothing after it");
        action->kind = plain.kind;
        return true;
    }
    // Handled before the word count is checked, and taken from the text rather than from the
    // words, so that a file name may contain spaces: "screenshot my run.png" gives "my run.png".
    if (verb == "screenshot") {
        std::string file = Trim(text.substr(text.find(verb) + verb.size()));
        if (file.empty() || !EndsWithNoCase(file, ".png"))
            return Fail(error, text, "expected \"screenshot FILE.png\"");
        action->kind = ActionKind::Screenshot;
        action->file = file;
        return true;
    }
    // The one verb with two arguments, so it too must come before the check for exactly two words.
    // "spin stop down" gives stopRow true and delta -1.
    if (verb == "spin") {
        if (w.size() != 3 || (w[1] != "start" && w[1] != "stop") || (w[2] != "up" && w[2] != "down"))
            return Fail(error, text, "expected \"spin start|stop up|down\"");
        action->kind = ActionKind::Spin;
        action->stopRow = w[1] == "stop";
        action->delta = w[2] == "up" ? 1 : -1;
        return true;
    }
    // From here on a verb has exactly one argument. The list of known verbs only picks the
    // message: "row" alone is told that it takes one value, "jump" alone that it is unknown. A new
    // verb with one argument belongs in this list as well as in a branch below.
    if (w.size() != 2) {
        bool known = verb == "scope" || verb == "row" || verb == "rows" || verb == "start" || verb == "stop" ||
                     verb == "system" || verb == "event";
        return Fail(error, text, known ? "\"" + verb + "\" takes exactly one value" : "unknown action");
    }
    const std::string& arg = w[1];
    if (verb == "scope") {
        action->kind = ActionKind::Scope;
        for (const ScopeName& s : kScopeNames)
            if (arg == s.name) action->value = s.item;
        // A value still at 0 means that no name matched, so the word is tried as an item number.
        // "staff" gives 4 by name, and "4" gives the same by number.
        if (action->value || ParseNumber(arg, 1, 32767, &action->value)) return true;
        return Fail(error, text, "expected a scope item from 1 or one of full, set, selection, staff, group, system, staves");
    }
    if (verb == "row") {
        action->kind = ActionKind::Row;
        if (ParseNumber(arg, 1, 32767, &action->value)) return true;
        return Fail(error, text, "expected a row number, counted from 1");
    }
    if (verb == "rows") {
        action->kind = ActionKind::Rows;
        // Rows keep the order typed, repeats included. The list must be one word: "rows 1,3"
        // works, but "rows 1, 3" has three words and was already turned away above.
        for (const std::string& part : Split(arg, ',')) {
            int32_t row;
            if (!ParseNumber(part, 1, 32767, &row)) return Fail(error, text, "expected row numbers from 1 such as 1,3,4");
            action->rows.push_back(row);
        }
        return true;
    }
    if (verb == "start" || verb == "stop") {
        bool start = verb == "start";
        // Each verb has its own special word, so "start end" and "stop leftmost" fall through to
        // the number check and are refused.
        if (arg == (start ? "leftmost" : "end")) {
            action->kind = start ? ActionKind::StartLeftmost : ActionKind::StopEnd;
            return true;
        }
        action->kind = start ? ActionKind::Start : ActionKind::Stop;
        // Any number may be typed, so that the plug-in's own refusal can be seen.
        if (ParseNumber(arg, -32768, 32767, &action->value)) return true;
        return Fail(error, text, start ? "expected a measure number or \"leftmost\"" : "expected a measure number or \"end\"");
    }
    if (verb == "system") {
        action->kind = ActionKind::System;
        if (ParseNumber(arg, -32768, 32767, &action->value)) return true;
        return Fail(error, text, "expected a staff-system number");
    }
    if (verb == "event") {
        action->kind = ActionKind::Event;
        // The lowest 32-bit value is written as a subtraction because 2147483648 does not fit a
        // 32-bit long, so -2147483648 would not be a plain long constant.
        if (ParseNumber(arg, -2147483647L - 1, 2147483647L, &action->value)) return true;
        return Fail(error, text, "expected a host event number");
    }
    // Reached by an unknown verb with one argument, such as "jump 3"; other word counts were
    // refused earlier.
    return Fail(error, text, "unknown action");
}

// Opened in binary, so "\r\n" line ends arrive whole; the "\r" goes when ParseActions trims each
// line. A read error part way returns false with the text read so far left in *text.
bool ReadFile(const std::string& path, std::string* text) {
    FILE* file = fopen(path.c_str(), "rb");
    if (!file) return false;
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof(buffer), file)) > 0) text->append(buffer, n);
    bool ok = !ferror(file);
    fclose(file);
    return ok;
}

// The options that take a value, with the value's form for the error line.
struct ValueOption {
    const char* name;
    const char* form;
};
// ParsePlayOptions takes a name as known only if it stands here, and ApplyValueOption then needs a
// branch for it, so a new option with a value goes in both places.
const ValueOption kValueOptions[] = {
    {"--do", "\"ACTION; ACTION; ...\""},
    {"--script", "FILE"},
    {"--staff-set", "SET=STAFF,STAFF,... such as 1=1,3,5 (sets 1 to 8)"},
    {"--select", "SLOTS:MEASURES such as 2-4:5-12"},
    {"--leftmost", "a measure number from 1"},
    {"--current-page", "a page number from 1"},
    {"--system-measures", "a number of measures from 1"},
    {"--host-version", "a version number such as 2001"},
    {"--language", "a host language code from 0"},
    {"--midi", "FILE.mid"},
};

bool ApplyValueOption(const std::string& name, const std::string& value, PlayOptions* o, std::string* error) {
    std::string form;
    for (const ValueOption& v : kValueOptions)
        if (name == v.name) form = v.form;
    // Always returns false, which lets the branches below write "parse || malformed()": the error
    // is set only when the parse failed.
    auto malformed = [&]() { return Fail(error, name, "expected " + form + ", got \"" + value + "\""); };
    int32_t n;
    // Actions are appended, so several --do and --script options run in command-line order.
    // actionsGiven is set even if the text holds no action, which keeps the host from adding its
    // built-in script.
    if (name == "--do") {
        o->actionsGiven = true;
        return ParseActions(value, ';', "--do", &o->actions, error);
    }
    if (name == "--script") {
        std::string text;
        if (!ReadFile(value, &text)) return Fail(error, value, "cannot read the script");
        o->actionsGiven = true;
        return ParseActions(text, '\n', value, &o->actions, error);
    }
    if (name == "--staff-set") {
        size_t eq = value.find('=');
        if (eq == std::string::npos || !ParseNumber(value.substr(0, eq), 1, 8, &n)) return malformed();
        StaffSetOption set{static_cast<int16_t>(n), {}};
        for (const std::string& part : Split(value.substr(eq + 1), ',')) {
            int16_t staff;
            if (!ParseMeasureLike(part, &staff)) return malformed();
            set.staves.push_back(staff);
        }
        // The host stores each set under its number, so a second one with the same number would
        // silently replace the first.
        for (const StaffSetOption& earlier : o->staffSets)
            if (earlier.set == set.set) return Fail(error, name, "staff set " + std::to_string(n) + " is given twice");
        o->staffSets.push_back(set);
        return true;
    }
    if (name == "--select") {
        size_t colon = value.find(':');
        SelectOption& s = o->select;
        if (colon == std::string::npos || !ParseSpan(value.substr(0, colon), &s.firstSlot, &s.lastSlot) ||
            !ParseSpan(value.substr(colon + 1), &s.startMeasure, &s.endMeasure))
            return malformed();
        // Set only after both spans have parsed, as the host checks and applies the selection only
        // when it is given. A later --select overwrites an earlier one.
        s.given = true;
        return true;
    }
    if (name == "--leftmost") return ParseMeasureLike(value, &o->leftmost) || malformed();
    if (name == "--current-page") return ParseMeasureLike(value, &o->currentPage) || malformed();
    if (name == "--system-measures") {
        if (!ParseNumber(value, 1, 32767, &n)) return malformed();
        o->systemMeasures = n;
        return true;
    }
    if (name == "--host-version") {
        if (!ParseNumber(value, -2147483647L - 1, 2147483647L, &o->hostVersion)) return malformed();
        // Every 32-bit number is accepted, so no value is left over to mean "not given"; the flag
        // says it instead. The language needs its flag for the same reason, 0 being a real code.
        o->hostVersionGiven = true;
        return true;
    }
    if (name == "--language") {
        if (!ParseNumber(value, 0, 2147483647L, &o->language)) return malformed();
        o->languageGiven = true;
        return true;
    }
    if (name == "--midi") {
        // A bare ".mid" has no name before the extension and is refused. The check also gives
        // MidiPathForPlay the four-character ending it cuts at.
        if (!EndsWithNoCase(value, ".mid") || value.size() == 4) return malformed();
        o->midi = value;
        return true;
    }
    return Fail(error, name, "unknown option");
}

}  // namespace

// Appends to *actions and stops at the first mistake, leaving the actions before it in the list.
// The separator decides the syntax: in a script ';' does not divide actions, and in --do text it
// divides even inside a file name.
bool ParseActions(const std::string& text, char separator, const std::string& origin, std::vector<Action>* actions,
                  std::string* error) {
    std::vector<std::string> pieces = Split(text, separator);
    for (size_t i = 0; i < pieces.size(); ++i) {
        std::string piece = Trim(pieces[i]);
        if (piece.empty() || piece[0] == '#') continue;  // blank lines and comments in a script
        Action action;
        // Split keeps blank and comment lines as pieces, so i + 1 is the true line in the script.
        // A mistake on the third line of a.txt is reported as "a.txt:3: ...".
        action.origin = separator == '\n' ? origin + ":" + std::to_string(i + 1) : origin;
        if (!ParseOneAction(piece, &action, error)) {
            *error = action.origin + ": " + *error;
            return false;
        }
        actions->push_back(action);
    }
    return true;
}

// Stops at the first mistake with *o partly filled, so the options are to be used only after true.
// Mistakes after --help still count, since parsing goes on to the end.
bool ParsePlayOptions(const std::vector<std::string>& args, PlayOptions* o, std::string* error) {
    *o = PlayOptions();
    for (size_t i = 0; i < args.size(); ++i) {
        std::string arg = args[i];
        if (arg.size() < 2 || arg.compare(0, 2, "--") != 0) {
            // A single-dash word is taken for a mistyped option, not a score; a lone "-" passes as
            // a score path.
            if (arg.size() > 1 && arg[0] == '-') return Fail(error, arg, "unknown option");
            if (!o->score.empty()) return Fail(error, arg, "only one score can be opened (already " + o->score + ")");
            if (arg.empty()) return Fail(error, "SCORE", "the score path is empty");
            o->score = arg;
            continue;
        }
        if (arg == "--help") { o->help = true; continue; }
        if (arg == "--headless") { o->headless = true; continue; }
        if (arg == "--interactive") { o->interactive = true; continue; }
        if (arg == "--page-view") { o->pageView = true; continue; }
        std::string name = arg, value;
        // Only the first '=' divides name from value, so "--staff-set=1=1,2" gives the value
        // "1=1,2". Flags were compared whole above, so "--help=x" ends up here and is refused as
        // unknown.
        size_t eq = arg.find('=');
        bool known = false;
        if (eq != std::string::npos) {
            name = arg.substr(0, eq);
            value = arg.substr(eq + 1);
        }
        for (const ValueOption& v : kValueOptions) known = known || name == v.name;
        if (!known) return Fail(error, name, "unknown option (--help lists them)");
        if (eq == std::string::npos) {
            if (i + 1 >= args.size()) return Fail(error, name, "needs a value");
            // Takes the next argument whatever it looks like, even one starting with "--", and
            // moves i past it so that the loop does not read it again.
            value = args[++i];
        }
        if (!ApplyValueOption(name, value, o, error)) return false;
    }
    // Checked after the loop, so that the order of the options on the command line makes no
    // difference.
    if (o->interactive && o->headless) return Fail(error, "--interactive", "cannot be combined with --headless");
    if (o->interactive && o->actionsGiven)
        return Fail(error, "--interactive", "cannot be combined with --do or --script");
    return true;
}

// The first play keeps the name as given and later ones get their number before the extension:
// "a.mid" for play 3 gives "a-3.mid". The path must have at least four characters, or the
// subtraction below wraps round.
std::string MidiPathForPlay(const std::string& path, int playNumber) {
    if (playNumber <= 1) return path;
    size_t dot = path.size() - 4;  // the options accept only names ending in ".mid"
    return path.substr(0, dot) + "-" + std::to_string(playNumber) + path.substr(dot);
}

// Written by hand, apart from the tables and branches above, so a new option or action needs its
// line here too. The host prints it to stdout for --help and ends with status 0.
std::string PlayUsage() {
    return "usage: FINALE.EXE [SCORE] [OPTIONS]\n"
           "Opens a MusicXML score (.musicxml, .xml, .mxl) in the stand-in host, chooses the playback\n"
           "plug-in's menu item, works its dialog with the actions given, and prints one line per play.\n"
           "Without a score: the sample score and a script that plays every scope once.\n"
           "With a score and no actions: the full score from measure 1 to the end.\n"
           "\n"
           "Options:\n"
           "  --do \"ACTIONS\"          actions to perform, separated by ';'\n"
           "  --script FILE           actions to perform, one a line ('#' starts a comment)\n"
           "  --staff-set S=A,B,...   staff set S (1-8) holds staves A, B, ... in that order\n"
           "  --select F-L:S-E        the host selection: slots F-L of the score, measures S-E\n"
           "  --leftmost N            measure N is the leftmost on screen\n"
           "  --page-view             the document is in page view\n"
           "  --current-page N        page N is the current page\n"
           "  --system-measures N     a score without system breaks gets systems of N measures\n"
           "  --host-version N        the host reports version N (e.g. 2000, 2001)\n"
           "  --language N            the host's user language code (0 English)\n"
           "  --midi FILE.mid         write each play as a MIDI file: FILE.mid, FILE-2.mid, ...\n"
           "  --headless              never open the interactive window\n"
           "  --interactive           open the host's window to work the plug-in by hand\n"
           "  --help                  this list\n"
           "\n"
           "Actions:\n"
           "  open                    choose the plug-in's menu item again\n"
           "  scope N|NAME            choose scope item N (1-7): full set selection staff group system staves\n"
           "  row K                   click row K (from 1) of the single-selection list\n"
           "  rows K,L,...            click these rows (from 1) of the multiple-selection list\n"
           "  all|none|invert         press All, None or Invert\n"
           "  start N|leftmost        type measure N as the start, or click \"Leftmost measure\"\n"
           "  stop N|end              type measure N as the stop, or click \"End of piece\"\n"
           "  system N                type staff system N\n"
           "  spin start|stop up|down step the start or stop spin once\n"
           "  play                    press Play and print what the host was asked to play\n"
           "  close                   press Close\n"
           "  activate|deactivate     the dialog becomes active or inactive\n"
           "  event N                 the host sends notify event N\n"
           "  screenshot FILE.png     picture of the host window and the dialog\n"
           "\n"
           "Each play prints one line:\n"
           "  play START-STOP staves S1,S2,... (NAME1, NAME2, ...) list L\n"
           "  play nothing (no music in the range)\n"
           "  beep\n"
           "and, after a scan of empty measures, \"scan: N tests, status text restored\".\n";
}

}  // namespace testbed
