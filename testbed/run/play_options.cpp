// The stand-in host program's options and actions, one table row each: the name, the form of its
// value, its line of help and what it does (an action's row names its handler on the dialog). The
// parser and --help both walk the tables, so an option cannot exist without its help line. Everything is checked here, before the host starts,
// so that a typing mistake never leaves a half-done run behind.
#include "run/play_options.h"

#include <ctype.h>
#include <errno.h>
#include <stdio.h>
#include <stdlib.h>

#include "host/option_rows.h"
#include "model/host_languages.h"
#include "run/live_play.h"
#include "run/play_scores.h"
#include "run/run_files.h"
#include "run/user_actions.h"

namespace testbed {

namespace {

// Cuts whitespace off both ends. The casts to unsigned char matter: isspace is undefined for a
// negative char, which a byte of UTF-8 text can be. A string of nothing but spaces leaves first ==
// last and comes back empty.
std::string Trim(const std::string& s) {
    size_t first = 0, last = s.size();
    while (first < last && isspace(static_cast<unsigned char>(s[first]))) ++first;
    while (last > first && isspace(static_cast<unsigned char>(s[last - 1]))) --last;
    return s.substr(first, last - first);
}

// Keeps empty pieces, so "1,,3" gives "1", "" and "3", and an empty string gives one empty piece.
// The number parsers refuse an empty piece, which is how a doubled or trailing comma becomes an
// error; ParseActions skips empty pieces instead.
std::vector<std::string> Split(const std::string& s, char separator) {
    std::vector<std::string> parts;
    size_t from = 0;
    for (;;) {
        size_t at = s.find(separator, from);
        // The last piece has no separator after it, so its length is npos, which substr takes as
        // "to the end".
        parts.push_back(s.substr(from, at == std::string::npos ? std::string::npos : at - from));
        if (at == std::string::npos) return parts;
        from = at + 1;
    }
}

// Splits at runs of whitespace and, unlike Split, never yields an empty word.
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
    // The last word has no space after it to push it inside the loop.
    if (!word.empty()) words.push_back(word);
    return words;
}

// A whole decimal number within [low, high]; nothing else may follow it. A number too large for
// any type is out of range like any other.
bool ParseNumber(const std::string& text, long long low, long long high, int32_t* value) {
    // The range must lie within int32_t, since the result is narrowed to that. *value is written
    // only on success, so a caller's earlier value survives a refusal.
    if (text.empty()) return false;
    const char* begin = text.c_str();
    // strtoll would skip leading spaces itself, so the first character after an optional sign is
    // required to be a digit. A lone "-" looks at the string's terminating zero and is refused
    // here.
    if (!isdigit(static_cast<unsigned char>(begin[text[0] == '-' || text[0] == '+' ? 1 : 0]))) return false;
    char* end = nullptr;
    // strtoll sets errno on overflow but does not clear it on success, so a stale ERANGE from an
    // earlier call would refuse a good number.
    errno = 0;
    long long v = strtoll(begin, &end, 10);
    // *end is not zero when something follows the digits, as in "12x".
    if (*end || errno == ERANGE || v < low || v > high) return false;
    *value = static_cast<int32_t>(v);
    return true;
}

std::string Lower(std::string s) {
    for (char& c : s) c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
    return s;
}

// Printable characters and well-formed UTF-8, tabs allowed; anything else is not echoed back.
bool IsText(const std::string& s) {
    // There is no step in the loop header: each branch moves i by the length of the character it
    // has just checked.
    for (size_t i = 0; i < s.size();) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        if (c < 0x80) {
            // The carriage return is let through because a script with CRLF line ends is split at
            // '\n' only, which leaves '\r' at the end of each line; Trim removes it later.
            if ((c < 0x20 && c != '\t' && c != '\r') || c == 0x7F) return false;
            ++i;
            continue;
        }
        // The sequence length follows from the lead byte. Zero marks a byte that cannot lead: a
        // stray continuation byte, C0 and C1 (which could only encode ASCII in too many bytes),
        // and F5 upwards.
        size_t length = c >= 0xC2 && c <= 0xDF ? 2 : c >= 0xE0 && c <= 0xEF ? 3 : c >= 0xF0 && c <= 0xF4 ? 4 : 0;
        // A sequence cut off by the end of the string is refused before the loop below would read
        // past it.
        if (!length || i + length > s.size()) return false;
        for (size_t k = 1; k < length; ++k)
            if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
        i += length;
    }
    return true;
}

// The range from 1 to the largest int16_t serves measures, staves, slots and pages alike, and it
// makes the narrowing cast lossless.
bool ParseMeasureLike(const std::string& text, int16_t* value) {
    int32_t v;
    if (!ParseNumber(text, 1, 32767, &v)) return false;
    *value = static_cast<int16_t>(v);
    return true;
}

// "N" or "N-M", both from 1, N <= M.
bool ParseSpan(const std::string& text, int16_t* first, int16_t* last) {
    // The first dash is the separator, so "-3" has an empty first half and fails, and "2-4-6"
    // fails on "4-6". A single "5" becomes 5 to 5.
    size_t dash = text.find('-');
    if (dash == std::string::npos) {
        if (!ParseMeasureLike(text, first)) return false;
        *last = *first;
        return true;
    }
    // *first and *last may already be written when this returns false, so a caller must not use
    // them after a failure.
    return ParseMeasureLike(text.substr(0, dash), first) && ParseMeasureLike(text.substr(dash + 1), last) &&
           *first <= *last;
}

// Only s is lowered, so tail has to be passed in lower case, as ".png", ".mid" and ".wav" are.
bool EndsWithNoCase(const std::string& s, const std::string& tail) {
    if (s.size() < tail.size()) return false;
    for (size_t i = 0; i < tail.size(); ++i)
        if (tolower(static_cast<unsigned char>(s[s.size() - tail.size() + i])) != tail[i]) return false;
    return true;
}

// Callers return this result as their own, often as the right side of an ||, so they depend on it
// being false.
bool Fail(std::string* error, const std::string& what, const std::string& wrong) {
    return OptionFail(error, what, wrong);
}

// ---- actions ---------------------------------------------------------------------------------------

// What follows an action's name.
enum class Takes {
    // ParseOneAction enforces the word count for Nothing and OneValue before the row's parser
    // runs. Parsers of OneValue rows can therefore read words[0] unchecked; those of the other
    // kinds must check for themselves.
    Nothing,
    OneValue,
    TheRest,   // the rest of the text, spaces and all (a file name)
    Words,     // checked by the action itself
};

// One action's parser: the words after the name, and the text after it for TheRest. False with
// what is wrong in *wrong.
typedef bool (*ParseAction)(const std::vector<std::string>& words, const std::string& rest, Action* action,
                            std::string* wrong);

// ParseOneAction copies name and perform into the Action, so the row is needed only while parsing;
// the handler is called later through the Action.
struct ActionRow {
    const char* name;
    const char* form;   // what follows the name in --help, "" for nothing
    const char* help;   // null: the help line of the row before, which this row's name joins
    Takes takes;
    ParseAction parse;  // null for an action that takes nothing
    ActionHandler perform;
};

struct ScopeName {
    const char* name;
    int32_t item;  // combo item, from 1
};
// The numbers are what the action stores. A new scope also needs its name and the new upper limit
// in the error text of ParseScope and in the help line of the "scope" row, which are written out
// by hand.
const ScopeName kScopeNames[] = {
    {"full", 1}, {"set", 2}, {"selection", 3}, {"staff", 4}, {"group", 5}, {"system", 6}, {"staves", 7},
};

bool ParseScope(const std::vector<std::string>& w, const std::string&, Action* action, std::string* wrong) {
    // Items count from 1, so a value other than zero after this loop means a name matched. "staff"
    // gives 4, the same as typing "4"; "8" matches no name and then fails the range check. This
    // relies on a fresh Action starting with value 0.
    for (const ScopeName& s : kScopeNames)
        if (w[0] == s.name) action->value = s.item;
    int32_t items = static_cast<int32_t>(sizeof(kScopeNames) / sizeof(kScopeNames[0]));
    if (action->value || ParseNumber(w[0], 1, items, &action->value)) return true;
    *wrong = "expected a scope item from 1 to 7 or one of full, set, selection, staff, group, system, staves";
    return false;
}

bool ParseRow(const std::vector<std::string>& w, const std::string&, Action* action, std::string* wrong) {
    if (ParseNumber(w[0], 1, 32767, &action->value)) return true;
    *wrong = "expected a row number from 1 to 32767";
    return false;
}

bool ParseRows(const std::vector<std::string>& w, const std::string&, Action* action, std::string* wrong) {
    // The list must be one word: "1, 3" arrives as two words and is refused by the OneValue check
    // before getting here. Order and repeats are kept as typed.
    for (const std::string& part : Split(w[0], ',')) {
        int32_t row;
        if (!ParseNumber(part, 1, 32767, &row)) {
            *wrong = "expected row numbers from 1 to 32767 such as 1,3,4";
            return false;
        }
        // Rows pushed before a bad part do no harm, because ParseActions drops the whole Action
        // when its parser fails.
        action->rows.push_back(row);
    }
    return true;
}

// A measure number, or the keyword of the radio button beside the edit. Any number may be typed, so
// that the plug-in's own refusal can be seen.
bool ParseMeasureOr(const char* keyword, const std::vector<std::string>& w, Action* action, std::string* wrong) {
    // With the keyword, edge is set and value is left alone, so a handler has to look at edge
    // first. The keyword is compared as it stands, so it must be lower case like the words.
    action->edge = w[0] == keyword;
    if (action->edge || ParseNumber(w[0], -32768, 32767, &action->value)) return true;
    *wrong = std::string("expected a measure number from -32768 to 32767, or \"") + keyword + "\"";
    return false;
}

bool ParseStart(const std::vector<std::string>& w, const std::string&, Action* action, std::string* wrong) {
    return ParseMeasureOr("leftmost", w, action, wrong);
}

bool ParseStop(const std::vector<std::string>& w, const std::string&, Action* action, std::string* wrong) {
    return ParseMeasureOr("end", w, action, wrong);
}

bool ParseSystem(const std::vector<std::string>& w, const std::string&, Action* action, std::string* wrong) {
    if (ParseNumber(w[0], -32768, 32767, &action->value)) return true;
    *wrong = "expected a staff-system number from -32768 to 32767";
    return false;
}

bool ParseSpin(const std::vector<std::string>& w, const std::string&, Action* action, std::string* wrong) {
    // This row is Takes::Words, so there may be no words at all; the size test has to come first
    // to keep w[0] and w[1] valid.
    if (w.size() != 2 || (w[0] != "start" && w[0] != "stop") || (w[1] != "up" && w[1] != "down")) {
        *wrong = "expected \"spin start|stop up|down\"";
        return false;
    }
    // "spin stop down" gives stopRow true and delta -1; "spin start up" gives false and 1.
    action->stopRow = w[0] == "stop";
    action->delta = w[1] == "up" ? 1 : -1;
    return true;
}

bool ParseEvent(const std::vector<std::string>& w, const std::string&, Action* action, std::string* wrong) {
    // The lower limit is the smallest int32_t, written as a subtraction because 2147483648 does
    // not fit that type before the minus sign is applied. Every event number of 32 bits is
    // accepted.
    if (ParseNumber(w[0], -2147483647LL - 1, 2147483647LL, &action->value)) return true;
    *wrong = "expected a host event number";
    return false;
}

bool ParseScreenshot(const std::vector<std::string>&, const std::string& rest, Action* action, std::string* wrong) {
    // A name with nothing before its extension gets its own message. An empty rest falls through
    // to the next test, which shows the whole form instead.
    if (!rest.empty() && FileStem(rest).empty()) {
        *wrong = "a file name is needed";
        return false;
    }
    if (rest.empty() || !EndsWithNoCase(rest, ".png")) {
        *wrong = "expected \"screenshot FILE.png\"";
        return false;
    }
    // Taken from rest and not from the words, so that spaces and capitals in the file name are
    // kept.
    action->file = rest;
    return true;
}

// Fits ParseWait, which takes a single word, to the signature the table needs.
bool ParseWaitWord(const std::vector<std::string>& w, const std::string&, Action* action, std::string* wrong) {
    return ParseWait(w[0], action, wrong);
}

// Names must be in lower case, because the typed name is lowered before the lookup. Order matters
// too: a row with null help joins the row above it, so it must stay directly below its group and
// the first row must have help. Any row that takes something needs a parser, or its value would be
// ignored.
const ActionRow kActions[] = {
    {"open", "", "choose the plug-in's menu item again", Takes::Nothing, nullptr, ChooseMenuItemAgain},
    {"scope", "N|NAME", "choose scope item N (1-7): full set selection staff group system staves", Takes::OneValue,
     ParseScope, ChooseScope},
    {"row", "K", "click row K (from 1) of the single-selection list", Takes::OneValue, ParseRow, ClickSingleRow},
    {"rows", "K,L,...", "click these rows (from 1) of the multiple-selection list", Takes::OneValue, ParseRows,
     ClickSpecificRows},
    {"all", "", "press All, None or Invert", Takes::Nothing, nullptr, PressAll},
    {"none", "", nullptr, Takes::Nothing, nullptr, PressNone},
    {"invert", "", nullptr, Takes::Nothing, nullptr, PressInvert},
    {"start", "N|leftmost", "type measure N as the start, or click \"Leftmost measure\"", Takes::OneValue,
     ParseStart, SetStart},
    {"stop", "N|end", "type measure N as the stop, or click \"End of piece\"", Takes::OneValue, ParseStop, SetStop},
    {"system", "N", "type staff system N", Takes::OneValue, ParseSystem, TypeStaffSystem},
    {"spin", "start|stop up|down", "step the start or stop spin once", Takes::Words, ParseSpin, StepMeasureSpin},
    {"play", "", "press Play and print what the host was asked to play", Takes::Nothing, nullptr, PressPlay},
    {"close", "", "press Close", Takes::Nothing, nullptr, PressClose},
    {"activate", "", "the dialog, or else the host's main window, takes activation", Takes::Nothing, nullptr,
     ActivateDialog},
    {"deactivate", "", nullptr, Takes::Nothing, nullptr, ActivateHostWindow},
    {"event", "N", "the host sends notify event N", Takes::OneValue, ParseEvent, SendHostEvent},
    {"wait", "end|SECONDS", "wait for the sounding play to end, or SECONDS (such as 2.5)", Takes::OneValue,
     ParseWaitWord, WaitForSound},
    {"silence", "", "the host's Stop: the play sounding ends (the window's Playback menu has it too)", Takes::Nothing,
     nullptr, SilenceSound},
    {"screenshot", "FILE.png", "picture of the host window and the dialog", Takes::TheRest, ParseScreenshot,
     TakeScreenshot},
};

const ActionRow* FindAction(const std::string& name) {
    for (const ActionRow& row : kActions)
        if (name == row.name) return &row;
    return nullptr;
}

// The help lines of the actions: a row without help of its own joins its name to the line before.
std::string ActionHelp() {
    std::string help;
    // The outer loop has no step of its own; the inner loop moves i past the row and the rows that
    // join it. "all", "none" and "invert" thus become one line headed "all|none|invert", with the
    // form and help of "all".
    for (size_t i = 0; i < sizeof(kActions) / sizeof(kActions[0]);) {
        const ActionRow& row = kActions[i];
        std::string names = row.name;
        for (++i; i < sizeof(kActions) / sizeof(kActions[0]) && !kActions[i].help; ++i)
            names += std::string("|") + kActions[i].name;
        help += HelpLine(names + (*row.form ? std::string(" ") + row.form : ""), row.help);
    }
    return help;
}

// Names and keywords are read in any case; a file name after them keeps its own.
bool ParseOneAction(const std::string& text, Action* action, std::string* error) {
    // The text must be trimmed and not empty, which ParseActions sees to. Otherwise w[0] might not
    // exist, or cutting off its length would not cut off the name.
    std::vector<std::string> w = Words(text);
    action->text = text;
    // Taken before the words are lowered, so that a file name keeps its capitals.
    std::string rest = Trim(text.substr(w[0].size()));
    for (std::string& word : w) word = Lower(word);
    const std::string& name = w[0];
    const ActionRow* row = FindAction(name);
    if (!row) return Fail(error, text, "unknown action");
    std::vector<std::string> after(w.begin() + 1, w.end());
    // Counting the words here, before any row parser runs, is what lets those parsers index their
    // words freely.
    if (row->takes == Takes::Nothing && !after.empty())
        return Fail(error, text, "\"" + name + "\" takes nothing after it");
    if (row->takes == Takes::OneValue && after.size() != 1)
        return Fail(error, text, "\"" + name + "\" takes exactly one value");
    action->name = row->name;
    action->perform = row->perform;
    std::string wrong;
    // A row without a parser leaves the fields for values at their defaults. A parser gives only
    // the reason; the action's own text is put before it here.
    if (row->parse && !row->parse(after, rest, action, &wrong)) return Fail(error, text, wrong);
    return true;
}

// A piece without its comment: from a '#' at its start or after a space to its end.
std::string WithoutComment(const std::string& piece) {
    // A '#' inside a word stays, so "screenshot take#1.png" is whole, while "screenshot take
    // #1.png" is cut to "screenshot take". This holds for --do as well as for scripts.
    for (size_t i = 0; i < piece.size(); ++i)
        if (piece[i] == '#' && (i == 0 || isspace(static_cast<unsigned char>(piece[i - 1])))) return piece.substr(0, i);
    return piece;
}

// ---- options ---------------------------------------------------------------------------------------

bool Malformed(const char* name, const char* expected, const std::string& value, std::string* error) {
    // The expected text comes from the option's table row, so a refusal reads like: expected a
    // measure number from 1 to 32767, got "0".
    return Fail(error, name, std::string("expected ") + expected + ", got \"" + value + "\"");
}

// Both add to one list, in the order the options are given.
bool ApplyDo(const std::string& value, const char* name, const char*, PlayOptions* o, std::string* error) {
    o->actionsGiven = true;
    // The list may already hold actions from an earlier --do or --script, so the size before is
    // compared to tell whether this value added any. A value such as "; ;" adds none and is an
    // error.
    size_t before = o->actions.size();
    if (!ParseActions(value, ';', name, &o->actions, error)) return false;
    return o->actions.size() > before || Fail(error, name, "no actions given");
}

bool ApplyScript(const std::string& value, const char* name, const char*, PlayOptions* o, std::string* error) {
    if (value.empty()) return Fail(error, name, "a file name is needed");
    std::string text, problem;
    if (!ReadWholeText(value, &text, &problem)) return Fail(error, std::string(name) + " " + value, problem);
    o->actionsGiven = true;
    size_t before = o->actions.size();
    // The file name is passed as the origin, so an error on the third line is reported under
    // FILE:3.
    if (!ParseActions(text, '\n', value, &o->actions, error)) return false;
    return o->actions.size() > before || Fail(error, std::string(name) + " " + value, "holds no actions");
}

bool ApplyStaffSet(const std::string& value, const char* name, const char* expected, PlayOptions* o,
                   std::string* error) {
    int32_t n;
    size_t eq = value.find('=');
    // n is set only when this test passes; the early return keeps it from being read otherwise.
    if (eq == std::string::npos || !ParseNumber(value.substr(0, eq), 1, 8, &n))
        return Malformed(name, expected, value, error);
    StaffSetOption set{static_cast<int16_t>(n), {}};
    // "1=3,5" gives set 1 with staves 3 and 5 in that order. "1=" still yields one empty part,
    // which fails as a number, so a set can never be stored empty.
    for (const std::string& part : Split(value.substr(eq + 1), ',')) {
        int16_t staff;
        if (!ParseMeasureLike(part, &staff)) return Malformed(name, expected, value, error);
        for (int16_t earlier : set.staves)
            if (earlier == staff)
                return Fail(error, name,
                            "staff " + std::to_string(staff) + " is given twice in staff set " + std::to_string(n));
        set.staves.push_back(staff);
    }
    // The new set is compared with those already stored before it is added, so each set number
    // occurs at most once in the list.
    for (const StaffSetOption& earlier : o->staffSets)
        if (earlier.set == set.set) return Fail(error, name, "staff set " + std::to_string(n) + " is given twice");
    o->staffSets.push_back(set);
    return true;
}

bool ApplySelect(const std::string& value, const char* name, const char* expected, PlayOptions* o,
                 std::string* error) {
    size_t colon = value.find(':');
    // The spans are parsed straight into the options. "2-4:5-12" gives slots 2 to 4 and measures 5
    // to 12; "3:7" means one slot and one measure. given is set only after both have passed.
    SelectOption& s = o->select;
    if (colon == std::string::npos || !ParseSpan(value.substr(0, colon), &s.firstSlot, &s.lastSlot) ||
        !ParseSpan(value.substr(colon + 1), &s.startMeasure, &s.endMeasure))
        return Malformed(name, expected, value, error);
    s.given = true;
    return true;
}

bool ApplyLeftmost(const std::string& value, const char* name, const char* expected, PlayOptions* o,
                   std::string* error) {
    return ParseMeasureLike(value, &o->leftmost) || Malformed(name, expected, value, error);
}

bool ApplyCurrentPage(const std::string& value, const char* name, const char* expected, PlayOptions* o,
                      std::string* error) {
    return ParseMeasureLike(value, &o->currentPage) || Malformed(name, expected, value, error);
}

bool ApplySystemMeasures(const std::string& value, const char* name, const char* expected, PlayOptions* o,
                         std::string* error) {
    int32_t n;
    if (!ParseNumber(value, 1, 32767, &n)) return Malformed(name, expected, value, error);
    o->systemMeasures = n;
    return true;
}

bool ApplyHostVersion(const std::string& value, const char* name, const char* expected, PlayOptions* o,
                      std::string* error) {
    if (!ParseNumber(value, -2147483647LL - 1, 2147483647LL, &o->hostVersion))
        return Malformed(name, expected, value, error);
    // Every 32-bit number is a legal version, so no value could stand for "not given"; that needs
    // a flag of its own.
    o->hostVersionGiven = true;
    return true;
}

// "0 English, 2 German, ...": the codes the host has texts for.
std::string LanguageCodes() {
    std::string codes;
    for (const HostLanguage& language : kHostLanguages)
        codes += (codes.empty() ? "" : ", ") + std::to_string(language.code) + " " + language.name;
    return codes;
}
// These two strings must stay above kOptions: its --language row stores their c_str() pointers,
// and objects in one source file are initialised in the order they are defined. They must also
// live as long as the table, hence not temporaries.
const std::string kLanguageHelp = "the host's user language: " + LanguageCodes();
const std::string kLanguageExpected = "one of the host's language codes: " + LanguageCodes();

bool ApplyLanguage(const std::string& value, const char* name, const char* expected, PlayOptions* o,
                   std::string* error) {
    // The number is parsed first, so the lookup sees only a value that was really read. A negative
    // index means the host has no such language.
    if (!ParseNumber(value, 0, 2147483647LL, &o->language) || HostLanguageIndex(o->language) < 0)
        return Malformed(name, expected, value, error);
    o->languageGiven = true;
    return true;
}

// FILE.EXT with a name before the extension: ".mid" alone would be a hidden file by accident. A
// folder (DIR/) takes each score's name (run/play_scores).
bool ParseOutputFile(const std::string& value, const char* extension, const char* name, const char* expected,
                     std::string* file, std::string* error) {
    // The folder test comes first because a folder has no extension and would be refused by the
    // checks below.
    if (IsOutputFolder(value)) {
        *file = value;
        return true;
    }
    if (FileStem(value).empty())
        return Fail(error, name, value.empty() ? "a file name is needed" : "a file name is needed, got \"" + value + "\"");
    if (!EndsWithNoCase(value, extension)) return Malformed(name, expected, value, error);
    *file = value;
    return true;
}

bool ApplyMidi(const std::string& value, const char* name, const char* expected, PlayOptions* o,
               std::string* error) {
    return ParseOutputFile(value, ".mid", name, expected, &o->midi, error);
}

bool ApplyWav(const std::string& value, const char* name, const char* expected, PlayOptions* o,
              std::string* error) {
    return ParseOutputFile(value, ".wav", name, expected, &o->wav, error);
}

bool ApplyScoresFrom(const std::string& value, const char* name, const char*, PlayOptions* o, std::string* error) {
    if (value.empty()) return Fail(error, name, "a file name is needed, or - for standard input");
    // Only one list can be held, so a second one is refused and does not silently replace the
    // first.
    if (!o->scoresFrom.empty()) return Fail(error, name, "is given twice");
    o->scoresFrom = value;
    return true;
}

bool ApplyJobs(const std::string& value, const char* name, const char* expected, PlayOptions* o, std::string* error) {
    // The limit is kMostJobs, but the row's text spells out 1 to 1024; change the two together.
    return ParseNumber(value, 1, kMostJobs, &o->jobs) || Malformed(name, expected, value, error);
}

// The third column is the text that completes "expected ..." when a value is refused, and the
// fourth is the help line. Flag rows take no value and name the bool member they set.
const OptionRow<PlayOptions> kOptions[] = {
    {"--do", "\"ACTIONS\"", "\"ACTION; ACTION; ...\"", "actions to perform, separated by ';'", ApplyDo},
    {"--script", "FILE", "FILE", "actions to perform, one a line ('#' starts a comment)", ApplyScript},
    {"--staff-set", "S=A,B,...", "SET=STAFF,STAFF,... such as 1=1,3,5 (sets 1 to 8)",
     "staff set S (1-8) holds staves A, B, ... in that order", ApplyStaffSet},
    {"--select", "F-L:S-E", "SLOTS:MEASURES such as 2-4:5-12", "the host selection: slots F-L of the score, measures S-E",
     ApplySelect},
    {"--leftmost", "N", "a measure number from 1 to 32767", "measure N is the leftmost on screen", ApplyLeftmost},
    Flag("--page-view", &PlayOptions::pageView, "the document is in page view"),
    {"--current-page", "N", "a page number from 1 to 32767", "page N is the current page", ApplyCurrentPage},
    {"--system-measures", "N", "a number of measures from 1 to 32767",
     "a score without system breaks of its own gets systems of N measures", ApplySystemMeasures},
    {"--host-version", "N", "a version number such as 2001", "the host reports version N (e.g. 2000, 2001)",
     ApplyHostVersion},
    {"--language", "N", kLanguageExpected.c_str(), kLanguageHelp.c_str(), ApplyLanguage},
    {"--midi", "FILE.mid", "FILE.mid or a folder DIR/", "write each play as a MIDI file and its piano roll: FILE.mid FILE.png, FILE-2.mid ...", ApplyMidi},
    {"--wav", "FILE.wav", "FILE.wav or a folder DIR/", "render each play to audio: FILE.wav, FILE-2.wav, ...", ApplyWav},
    {"--scores-from", "FILE", "FILE, or - for standard input",
     "more scores, one path a line ('-': standard input); each plays as if given alone", ApplyScoresFrom},
    {"--jobs", "N", "a number of runs from 1 to 1024", "plays of many scores at once (one a core)", ApplyJobs},
    Flag("--listen", &PlayOptions::listen, "render each play and hear it on the sound server, after the run"),
    Flag("--no-repeats", &PlayOptions::noRepeats, "play each measure once, in order, without repeats or jumps"),
    Flag("--literal", &PlayOptions::literal, "every note as written, one level per dynamic: no marks played"),
    Flag("--keep-settings", &PlayOptions::keepSettings,
         "start from the dialog settings the last such run ended with, keep this run's"),
    Flag("--live", &PlayOptions::live, "sound each play as it is asked (the default with --interactive)"),
    Flag("--headless", &PlayOptions::headless, "never open the interactive window"),
    Flag("--interactive", &PlayOptions::interactive, "open the host's window to work the plug-in by hand"),
    Flag("--help", &PlayOptions::help, "this list"),
};

// The arguments that are not options: the scores.
bool TakeScore(const std::string& arg, PlayOptions* o, std::string* error) {
    // An empty argument, such as an unset shell variable in quotes, is refused here by name and
    // not left to fail later as a file that cannot be opened.
    if (arg.empty()) return Fail(error, "SCORE", "the score path is empty");
    o->scores.push_back(arg);
    return true;
}

}  // namespace

// Appends to *actions and stops at the first bad piece; the actions before it stay in the list, so
// a caller must treat false as the end of the whole parse.
bool ParseActions(const std::string& text, char separator, const std::string& origin, std::vector<Action>* actions,
                  std::string* error) {
    std::vector<std::string> pieces = Split(text, separator);
    for (size_t i = 0; i < pieces.size(); ++i) {
        // Lines count from 1, and blank ones and comments count too, so the number matches what an
        // editor shows. Pieces of --do carry only the option's name.
        std::string where = separator == '\n' ? origin + ":" + std::to_string(i + 1) : origin;
        // Named, not echoed: the bytes of a binary file would garble the error line.
        if (!IsText(pieces[i])) return Fail(error, where, separator == '\n' ? "the line is not text" : "not text");
        // The comment goes first and the trim second, so the space before a '#' is removed as well
        // and a line with only a comment becomes empty.
        std::string piece = Trim(WithoutComment(pieces[i]));
        if (piece.empty()) continue;  // blank lines and comments
        Action action;
        action.origin = where;
        if (!ParseOneAction(piece, &action, error)) {
            *error = action.origin + ": " + *error;
            return false;
        }
        actions->push_back(action);
    }
    return true;
}

bool ParsePlayOptions(const std::vector<std::string>& args, PlayOptions* o, std::string* error) {
    *o = PlayOptions();
    // Rules that involve two options are checked after this, when all arguments have been read, so
    // the order on the command line does not matter.
    if (!ParseOptionRows(args, kOptions, o, TakeScore, error)) return false;
    if (o->interactive && o->headless) return Fail(error, "--interactive", "cannot be combined with --headless");
    // score is filled only for exactly one score and no list. With several scores or --scores-from
    // it stays at its default, and scores and scoresFrom hold the work.
    if (o->scores.size() == 1 && o->scoresFrom.empty()) o->score = o->scores[0];
    return true;
}

// The first play keeps the path as given. For play 3, "out.mid" has 7 characters, so the cut is at
// 3 and the result is "out-3.mid". The path must be a file name with a four-character extension; a
// folder has to be turned into one beforehand.
std::string MidiPathForPlay(const std::string& path, int playNumber) {
    if (playNumber <= 1) return path;
    size_t dot = path.size() - 4;  // the options accept only names ending in ".mid" or ".wav"
    return path.substr(0, dot) + "-" + std::to_string(playNumber) + path.substr(dot);
}

// The lists of options and actions are built from the tables and follow them by themselves. The
// text around them is written by hand, so a change to the output lines, the exit codes or the way
// options combine has to be made here too.
std::string PlayUsage() {
    std::string usage =
        "usage: FINALE.EXE [SCORE...] [OPTIONS]\n"
        "Opens a MusicXML score (.musicxml, .xml, .mxl) in the stand-in host, chooses the playback\n"
        "plug-in's menu item, works its dialog with the actions given, and prints one line per play.\n"
        "Without a score: the sample score and a script that plays every scope once.\n"
        "With a score and no actions: the full score from measure 1 to the end.\n"
        "With many scores (or --scores-from), each is played as if given alone, as many at once as\n"
        "--jobs says, its lines under a line \"score: SCORE\"; --midi DIR/ and --wav DIR/ write\n"
        "DIR/NAME.mid, NAME the score's file name without its extension.\n"
        "\n"
        "Options:\n";
    usage += OptionHelp(kOptions);
    usage += "\nActions:\n";
    usage += ActionHelp();
    usage +=
        "\n"
        "--do and --script may be given more than once; their actions run in the order given.\n"
        "Each play prints one line:\n"
        "  play START-STOP staves S1,S2,... (NAME1, NAME2, ...) list L\n"
        "  play nothing (no music in the range)\n"
        "and, after a scan of empty measures, \"scan: N tests, status text restored\". A play the\n"
        "plug-in refuses (it beeps) stops the run like any action the dialog cannot take.\n"
        "Each run starts from no stored dialog settings unless --keep-settings is given.\n"
        "Exit status: 0 done, 1 a failed run or action, 2 a usage error.\n";
    return usage;
}

}  // namespace testbed
