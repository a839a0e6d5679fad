// The zip reader behind .mxl files: the end-of-directory record, the central directory, and each
// entry inflated with zlib and checked against its CRC.
#include "score/zip_archive.h"

#include <zlib.h>

#include <algorithm>

#include "model/limits.h"
#include "score/model_terms.h"

namespace testbed {

namespace {
const uint32_t kEndOfDirectorySignature = 0x06054b50;
const uint32_t kDirectoryEntrySignature = 0x02014b50;
const uint32_t kLocalHeaderSignature = 0x04034b50;
const size_t kEndOfDirectorySize = 22;
const size_t kDirectoryEntrySize = 46;
const size_t kLocalHeaderSize = 30;

uint16_t U16(const std::vector<uint8_t>& b, size_t at) { return static_cast<uint16_t>(b[at] | b[at + 1] << 8); }
uint32_t U32(const std::vector<uint8_t>& b, size_t at) {
    return static_cast<uint32_t>(b[at]) | static_cast<uint32_t>(b[at + 1]) << 8 |
           static_cast<uint32_t>(b[at + 2]) << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
}
}  // namespace

bool ReadZipDirectory(const std::vector<uint8_t>& archive, std::vector<ZipEntry>* entries, std::string* error) {
    entries->clear();
    if (archive.size() < kEndOfDirectorySize) {
        *error = "not a zip archive";
        return false;
    }
    // The end record sits last, behind a comment of at most 65535 bytes.
    size_t end = archive.size() - kEndOfDirectorySize;
    size_t lowest = end > 65535 ? end - 65535 : 0;
    for (;; --end) {
        if (U32(archive, end) == kEndOfDirectorySignature) break;
        if (end == lowest) {
            *error = "not a zip archive (no central directory)";
            return false;
        }
    }
    uint16_t count = U16(archive, end + 10);
    uint32_t directorySize = U32(archive, end + 12);
    uint32_t directoryOffset = U32(archive, end + 16);
    if (directoryOffset == 0xFFFFFFFFu || count == 0xFFFF) {
        *error = "ZIP64 archives are not supported";
        return false;
    }
    if (directoryOffset > end || directorySize > end - directoryOffset) {
        *error = "the zip container's directory lies outside the file (truncated?)";
        return false;
    }
    size_t at = directoryOffset;
    size_t limit = directoryOffset + directorySize;
    for (uint16_t i = 0; i < count; ++i) {
        if (limit - at < kDirectoryEntrySize || U32(archive, at) != kDirectoryEntrySignature) {
            *error = "the zip container's directory is damaged";
            return false;
        }
        ZipEntry entry;
        uint16_t flags = U16(archive, at + 8);
        entry.method = U16(archive, at + 10);
        entry.crc = U32(archive, at + 16);
        entry.compressedSize = U32(archive, at + 20);
        entry.size = U32(archive, at + 24);
        size_t nameLength = U16(archive, at + 28);
        size_t extraLength = U16(archive, at + 30);
        size_t commentLength = U16(archive, at + 32);
        entry.localHeader = U32(archive, at + 42);
        if (limit - at - kDirectoryEntrySize < nameLength + extraLength + commentLength) {
            *error = "the zip container's directory is damaged";
            return false;
        }
        if (flags & 1) {
            *error = "the zip container is encrypted";
            return false;
        }
        entry.name.assign(reinterpret_cast<const char*>(&archive[at + kDirectoryEntrySize]), nameLength);
        entries->push_back(entry);
        at += kDirectoryEntrySize + nameLength + extraLength + commentLength;
    }
    return true;
}

bool ExtractZipEntry(const std::vector<uint8_t>& archive, const ZipEntry& entry, std::vector<uint8_t>* bytes,
                     std::string* error) {
    bytes->clear();
    const std::string what = "zip entry " + Shown(entry.name);
    size_t at = entry.localHeader;
    if (at > archive.size() || archive.size() - at < kLocalHeaderSize || U32(archive, at) != kLocalHeaderSignature) {
        *error = what + " has no local header";
        return false;
    }
    size_t data = at + kLocalHeaderSize + U16(archive, at + 26) + U16(archive, at + 28);
    if (data > archive.size() || archive.size() - data < entry.compressedSize) {
        *error = what + " is truncated";
        return false;
    }
    // Stated sizes are checked before anything is made room for, and inflating never writes past
    // the stated size, so that an entry takes no more than it claims and it claims no more than
    // a score may.
    if (entry.size > kMostXmlBytes) {
        *error = what + " inflates to " + std::to_string(entry.size >> 20) + " MB, more than the " +
                 std::to_string(kMostXmlBytes >> 20) + " MB a score may take";
        return false;
    }
    if (entry.size > kRatioCheckedFrom && entry.size / std::max<uint32_t>(entry.compressedSize, 1) > kMostInflateRatio) {
        *error = what + " inflates " + std::to_string(entry.size / std::max<uint32_t>(entry.compressedSize, 1)) +
                 " times its compressed size, more than the " + std::to_string(kMostInflateRatio) +
                 " times a score may";
        return false;
    }
    if (entry.method == 0) {
        if (entry.compressedSize != entry.size) {
            *error = what + " is damaged";
            return false;
        }
        bytes->assign(archive.begin() + data, archive.begin() + data + entry.size);
    } else if (entry.method == 8) {
        bytes->resize(entry.size);
        uint8_t none = 0;  // zlib takes no null output, even for an empty entry
        z_stream stream = {};
        if (inflateInit2(&stream, -MAX_WBITS) != Z_OK) {
            *error = what + ": inflate cannot start";
            return false;
        }
        stream.next_in = const_cast<Bytef*>(archive.data() + data);
        stream.avail_in = entry.compressedSize;
        stream.next_out = bytes->empty() ? &none : bytes->data();
        stream.avail_out = entry.size;
        int status = inflate(&stream, Z_FINISH);
        uLong produced = stream.total_out;
        bool more = status == Z_BUF_ERROR && stream.avail_out == 0 && stream.avail_in > 0;
        inflateEnd(&stream);
        if (status != Z_STREAM_END || produced != entry.size) {
            *error = what + (more ? " inflates to more than its stated " + std::to_string(entry.size) + " bytes"
                                  : " has broken compressed data");
            bytes->clear();
            return false;
        }
    } else {
        *error = what + " uses compression method " + std::to_string(entry.method) + ", which is not supported";
        return false;
    }
    if (crc32(0, bytes->data(), static_cast<uInt>(bytes->size())) != entry.crc) {
        *error = what + " fails its CRC check";
        bytes->clear();
        return false;
    }
    return true;
}

}  // namespace testbed
