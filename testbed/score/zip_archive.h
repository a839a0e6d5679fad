// The zip container of compressed MusicXML: its central directory and the stored or deflated
// entries it lists. Only what an .mxl file needs: ZIP64's records and fields as streaming zippers
// write them, no encryption, no archive split over disks.
#pragma once
#include <stdint.h>

#include <string>
#include <vector>

namespace testbed {

struct ZipEntry {
    std::string name;
    uint16_t method;          // 0 stored, 8 deflated
    uint32_t crc;
    uint64_t compressedSize;
    uint64_t size;
    uint64_t localHeader;     // offset of the entry's local header
};

// Lists the entries of the archive held in memory; false with a reason when it is no zip archive
// or its directory does not fit inside the bytes.
bool ReadZipDirectory(const std::vector<uint8_t>& archive, std::vector<ZipEntry>* entries, std::string* error);

// The entry's bytes, inflated and checked against its CRC.
bool ExtractZipEntry(const std::vector<uint8_t>& archive, const ZipEntry& entry, std::vector<uint8_t>* bytes,
                     std::string* error);

}  // namespace testbed
