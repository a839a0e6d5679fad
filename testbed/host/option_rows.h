// Command lines as tables of option rows: each row names its option, the form of its value, its
// line of help and what it does; a flag row names the member it sets, so that no flag needs a
// function of its own. The stand-in programs parse with these rows and print --help from them, so
// an option cannot exist without its help line. Test infrastructure only.
#pragma once
#include <algorithm>
#include <string>
#include <vector>

namespace testbed {

template <typename Record>
struct OptionRow {
    // What a valued option does with its value; false with "NAME: what is wrong" in *error.
    // `expected` is the row's form of the value, for that line.
    typedef bool (*Apply)(const std::string& value, const char* name, const char* expected, Record* record,
                          std::string* error);
    const char* name;
    const char* metavar;   // the value's name in --help; null for a flag
    const char* expected;  // the value's form for an error line
    const char* help;
    Apply apply;           // a valued option
    bool Record::*flag = nullptr;  // a flag: the member it sets
};

// A row for an option without a value that sets one member of the record.
template <typename Record>
constexpr OptionRow<Record> Flag(const char* name, bool Record::*member, const char* help) {
    return OptionRow<Record>{name, nullptr, nullptr, help, nullptr, member};
}

inline bool OptionFail(std::string* error, const std::string& what, const std::string& wrong) {
    *error = what + ": " + wrong;
    return false;
}

// Walks the arguments: "--name VALUE", "--name=VALUE" and flags through the rows; every other
// argument, in order, to `plain`. "--" ends the options, so that a name that starts with '-' can
// follow it. False with "WHAT: what is wrong" in *error, WHAT naming the option or the argument.
template <typename Record, size_t N>
bool ParseOptionRows(const std::vector<std::string>& args, const OptionRow<Record> (&rows)[N], Record* record,
                     bool (*plain)(const std::string& arg, Record* record, std::string* error), std::string* error) {
    bool optionsEnded = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (!optionsEnded && arg == "--") {
            optionsEnded = true;
            continue;
        }
        if (optionsEnded || arg.size() < 2 || arg[0] != '-') {
            if (!plain(arg, record, error)) return false;
            continue;
        }
        if (arg[1] != '-') return OptionFail(error, arg, "unknown option (--help lists them)");
        size_t eq = arg.find('=');
        std::string name = arg.substr(0, eq), value;
        const OptionRow<Record>* row = nullptr;
        for (const OptionRow<Record>& each : rows)
            if (name == each.name) row = &each;
        if (!row) return OptionFail(error, name, "unknown option (--help lists them)");
        if (row->flag) {
            if (eq != std::string::npos) return OptionFail(error, name, "takes no value");
            record->*row->flag = true;
            continue;
        }
        if (eq == std::string::npos) {
            if (i + 1 >= args.size()) return OptionFail(error, name, "needs a value");
            value = args[++i];
        } else {
            value = arg.substr(eq + 1);
        }
        if (!row->apply(value, row->name, row->expected, record, error)) return false;
    }
    return true;
}

// One line of a --help list: a name and its form in one column, its help in the next.
inline std::string HelpLine(const std::string& left, const char* help) {
    std::string line = "  " + left;
    line.resize(std::max<size_t>(line.size(), 25), ' ');
    return line + " " + help + "\n";
}

// A line per row, in the rows' order.
template <typename Record, size_t N>
std::string OptionHelp(const OptionRow<Record> (&rows)[N]) {
    std::string help;
    for (const OptionRow<Record>& row : rows)
        help += HelpLine(std::string(row.name) + (row.metavar ? std::string(" ") + row.metavar : ""), row.help);
    return help;
}

}  // namespace testbed
