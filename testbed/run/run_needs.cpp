// The needs file, written through the wide file functions under the Linux path the shell gave.
#include "run/run_needs.h"

#include <stdio.h>
#include <stdlib.h>

#include "score/named_files.h"

namespace testbed {

namespace {

const wchar_t kRunFolderVariable[] = L"ORVO_RUN_FOLDER";
const wchar_t kGivenVariable[] = L"ORVO_RUN_GIVEN";  // the needs given, their first words by spaces
const wchar_t kKeepVariable[] = L"ORVO_RUN_KEEP";
const char kNeedsFile[] = "/needs";

std::string Variable(const wchar_t* name) {
    const wchar_t* value = _wgetenv(name);
    return value ? Utf8FromWide(value) : std::string();
}

std::string FirstWord(const std::string& need) { return need.substr(0, need.find('\t')); }

bool Append(const std::string& path, const std::string& text, const wchar_t* mode) {
    std::wstring wide = WidePath(path);
    FILE* file = wide.empty() ? nullptr : _wfopen(wide.c_str(), mode);
    if (!file) return false;
    bool written = fwrite(text.data(), 1, text.size(), file) == text.size();
    return fclose(file) == 0 && written;
}

}  // namespace

std::string RunFolder() { return Variable(kRunFolderVariable); }

std::string NeedWord(const std::string& text) {
    std::string word;
    for (char c : text) {
        switch (c) {
        case '\\': word += "\\\\"; break;
        case '\t': word += "\\t"; break;
        case '\n': word += "\\n"; break;
        case '\r': word += "\\r"; break;
        default: word += c;
        }
    }
    return word;
}

bool Given(const std::string& need) {
    std::string given = " " + Variable(kGivenVariable) + " ";
    return given.find(" " + FirstWord(need) + " ") != std::string::npos;
}

bool AskFirst(const std::vector<std::string>& needs) {
    if (RunFolder().empty()) return false;
    std::string asked;
    for (const std::string& need : needs)
        if (!Given(need)) asked += need + "\n";
    if (asked.empty()) return false;
    // Asked even when the file cannot be written: the shell then finds no need in it, and says so.
    Append(RunFolder() + kNeedsFile, asked, L"ab");
    return true;
}

bool NeedAfter(const std::string& need) {
    return !RunFolder().empty() && Append(RunFolder() + kNeedsFile, need + "\n", L"ab");
}

bool KeepAnswer(const std::string& arguments, const std::string& text) {
    std::string file = Variable(kKeepVariable);
    if (file.empty()) return false;
    Append(file, arguments + "\n" + text, L"wb");
    return true;
}

}  // namespace testbed
