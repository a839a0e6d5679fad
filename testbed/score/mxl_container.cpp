// An archive may list other renderings of the score beside the MusicXML one; its container file,
// read with the importer's own XML walk, names the first MusicXML root file, and that is the score.
#include "score/mxl_container.h"

#include <windows.h>

#include "score/model_terms.h"
#include "score/named_files.h"
#include "score/xml_walk.h"
#include "score/zip_archive.h"

namespace testbed {

namespace {

// Finds the score inside an .mxl archive in two lookups over one entry list. ReadMxl unpacks the
// container file, WalkXml feeds its elements to ContainerHandler, and the path kept there picks
// the entry unpacked into *xml. Each step runs only if the one before it succeeded.
const wchar_t kMusicXmlMediaType[] = L"application/vnd.recordare.musicxml+xml";

class ContainerHandler : public XmlHandler {
public:
    std::wstring rootFile;  // the first MusicXML root file the container names
    void Start(const ElementName& name, const std::vector<Attribute>& attributes) override {
        // A non-empty rootFile doubles as the found flag, so later entries cannot replace the
        // first accepted one.
        if (name != L"rootfile" || !rootFile.empty()) return;
        const std::wstring* path = Find(attributes, L"full-path");
        const std::wstring* media = Find(attributes, L"media-type");
        // A rootfile without a media-type counts as MusicXML; one with another type is passed
        // over, leaving the search open.
        if (path && !path->empty() && (!media || *media == kMusicXmlMediaType)) rootFile = *path;
    }
    void End(const ElementName&, const std::wstring&) override {}
};

}  // namespace

bool ReadMxl(const std::vector<uint8_t>& archive, std::vector<uint8_t>* xml, std::string* error) {
    std::vector<ZipEntry> entries;
    if (!ReadZipDirectory(archive, &entries, error)) return false;
    const ZipEntry* container = nullptr;
    for (const ZipEntry& e : entries)
        if (e.name == "META-INF/container.xml") container = &e;
    if (!container) {
        *error = "the .mxl container has no META-INF/container.xml";
        return false;
    }
    std::vector<uint8_t> containerXml;
    if (!ExtractZipEntry(archive, *container, &containerXml, error)) return false;
    ContainerHandler handler;
    std::string reason;
    if (!WalkXml(containerXml, &handler, &reason)) {
        *error = "META-INF/container.xml: " + reason;
        return false;
    }
    if (handler.rootFile.empty()) {
        *error = "META-INF/container.xml names no MusicXML root file";
        return false;
    }
    std::string rootName = Utf8FromWide(handler.rootFile);
    for (const ZipEntry& e : entries)
        if (e.name == rootName) return ExtractZipEntry(archive, e, xml, error);
    *error = "the root file " + Shown(rootName) + " named in META-INF/container.xml is not in the archive";
    return false;
}

}  // namespace testbed
