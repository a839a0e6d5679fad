// MusicXML (partwise or timewise) into the stand-in host's document model: the file read whole,
// unpacked when it is an .mxl archive, then walked and built by the files beside this one. Nothing
// else in the stand-in host sees XML.
#include "score/score_import.h"

#include <windows.h>

#include <algorithm>
#include <utility>

#include "model/limits.h"
#include "score/document_build.h"
#include "score/musicxml_handler.h"
#include "score/mxl_container.h"
#include "score/named_files.h"
#include "score/xml_walk.h"

namespace testbed {

namespace {

bool EndsWith(const std::string& text, const char* suffix) {
    size_t n = strlen(suffix);
    if (text.size() < n) return false;
    for (size_t i = 0; i < n; ++i)
        if (tolower(static_cast<unsigned char>(text[text.size() - n + i])) != suffix[i]) return false;
    return true;
}

}  // namespace

std::string WindowsPath(const std::string& path) {
    if (path.size() < 2 || path[0] != '/' || path[1] == '/') return path;
    std::string out = "Z:" + path;
    std::replace(out.begin(), out.end(), '/', '\\');
    return out;
}

bool ImportScore(const std::string& path, const ImportOptions& options, Document* doc, ImportedNotes* notes,
                 std::string* error) {
    std::vector<uint8_t> bytes;
    if (!ReadScoreFile(path, kMostXmlBytes, &bytes, error)) return false;
    return ImportScoreBytes(std::move(bytes), path, options, doc, notes, error);
}

namespace {

// Asks for the text the import reads, and reads nothing of it.
class TextOnly : public NoHandler {
public:
    bool ReadsText(const uint8_t* name, size_t length) const override { return MusicXmlReadsText(name, length); }
};

}  // namespace

bool WalkScoreXml(const std::vector<uint8_t>& bytes, bool withText, std::string* error) {
    NoHandler none;
    TextOnly text;
    return WalkXml(bytes, withText ? &text : &none, error);
}

std::string ReadFileBytes(const std::string& path) {
    std::string bytes;
    HANDLE file = OpenWideFile(WidePath(path), GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL);
    if (file == INVALID_HANDLE_VALUE) return bytes;
    char buffer[65536];
    DWORD got = 0;
    while (ReadFile(file, buffer, sizeof buffer, &got, nullptr) && got > 0) bytes.append(buffer, got);
    CloseHandle(file);
    return bytes;
}

bool ImportScoreBytes(std::vector<uint8_t> bytes, const std::string& name, const ImportOptions& options, Document* doc,
                      ImportedNotes* notes, std::string* error) {
    if (bytes.size() > kMostXmlBytes) {
        *error = TooLarge(kMostXmlBytes);
        return false;
    }
    bool zipped = bytes.size() >= 4 && bytes[0] == 'P' && bytes[1] == 'K' && bytes[2] == 3 && bytes[3] == 4;
    if (EndsWith(name, ".mxl") || zipped) {
        std::vector<uint8_t> xml;
        if (!ReadMxl(bytes, &xml, error)) return false;
        bytes.swap(xml);
    }
    RawScore score;
    if (!ReadMusicXml(bytes, &score, error)) return false;
    std::vector<uint8_t>().swap(bytes);  // the XML is no longer needed while the document is built
    if (!BuildDocument(std::move(score), options, doc, notes, error)) return false;
    // An untitled score goes by its file's name, as a host's window names it.
    if (doc->title.empty()) doc->title = name.substr(name.find_last_of("\\/") + 1);
    return true;
}

}  // namespace testbed
