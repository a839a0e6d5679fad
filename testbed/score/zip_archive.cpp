// The zip reader behind .mxl files: the end-of-directory record, the central directory, and each
// entry inflated with zlib and checked against its CRC.
#include "score/zip_archive.h"

#include <zlib.h>

#include <algorithm>

#include "model/limits.h"
#include "score/model_terms.h"

namespace testbed {

namespace {
// Reads a zip archive held in memory in two stages. ReadZipDirectory searches back from the end
// for the end record, takes the directory's place from it or from its ZIP64 counterpart, and turns
// what it finds there into ZipEntry values. ExtractZipEntry then takes one of these, finds its
// data through the local header, and copies or inflates it. The stages share only the archive
// bytes and the entry, so both must be given the same archive. Offsets and lengths come from the
// file, so they are compared with the bytes that remain before anything is read through them.
const uint32_t kEndOfDirectorySignature = 0x06054b50;
const uint32_t kZip64EndSignature = 0x06064b50;
const uint32_t kZip64LocatorSignature = 0x07064b50;
const uint32_t kDirectoryEntrySignature = 0x02014b50;
const uint32_t kLocalHeaderSignature = 0x04034b50;
const uint16_t kZip64ExtraId = 0x0001;
const size_t kEndOfDirectorySize = 22;
const size_t kZip64LocatorSize = 20;
const size_t kZip64EndSize = 56;
const size_t kDirectoryEntrySize = 46;
const size_t kLocalHeaderSize = 30;
// A 32-bit size or offset that says "in the ZIP64 record or field", as streaming zippers write
// every one whose value they do not know yet.
const uint32_t kInZip64 = 0xFFFFFFFFu;

// Zip numbers are little-endian: the bytes 34 12 (hex) give 0x1234. Neither this nor the wider
// readers check bounds, so the caller must already know that the bytes lie inside the vector.
uint16_t U16(const std::vector<uint8_t>& b, size_t at) { return static_cast<uint16_t>(b[at] | b[at + 1] << 8); }
uint32_t U32(const std::vector<uint8_t>& b, size_t at) {
    return static_cast<uint32_t>(b[at]) | static_cast<uint32_t>(b[at + 1]) << 8 |
           static_cast<uint32_t>(b[at + 2]) << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
}
uint64_t U64(const std::vector<uint8_t>& b, size_t at) { return U32(b, at) | static_cast<uint64_t>(U32(b, at + 4)) << 32; }

struct Directory {
    uint64_t count, size, offset;
};

bool Fail(const std::string& reason, std::string* error) {
    *error = reason;
    return false;
}

// The end record, and the ZIP64 end record when a locator stands just before it.
bool FindDirectory(const std::vector<uint8_t>& archive, size_t* endRecord, Directory* directory, std::string* error) {
    if (archive.size() < kEndOfDirectorySize) return Fail("not a zip archive", error);
    // The end record sits last, behind a comment of at most 65535 bytes.
    size_t end = archive.size() - kEndOfDirectorySize;
    // The lowest place the record can start: a file of 100000 bytes gives end 99978 and lowest
    // 34443, one of 1000 bytes gives 978 and 0.
    size_t lowest = end > 65535 ? end - 65535 : 0;
    // Going backwards finds the last signature first. The signature is tested before the bound, so
    // the lowest place is examined too and end cannot wrap below zero.
    for (;; --end) {
        if (U32(archive, end) == kEndOfDirectorySignature) break;
        if (end == lowest) return Fail("not a zip archive (no central directory)", error);
    }
    *endRecord = end;
    *directory = Directory{U16(archive, end + 10), U32(archive, end + 12), U32(archive, end + 16)};
    if (end < kZip64LocatorSize || U32(archive, end - kZip64LocatorSize) != kZip64LocatorSignature) return true;
    uint64_t at = U64(archive, end - kZip64LocatorSize + 8);
    // The record must fit whole before the locator: with the locator at 1000, the last offset
    // accepted is 944, as 1000 - 944 = 56. The order of the tests keeps the subtraction from
    // wrapping and the signature read inside the archive.
    if (at > end - kZip64LocatorSize || end - kZip64LocatorSize - at < kZip64EndSize ||
        U32(archive, static_cast<size_t>(at)) != kZip64EndSignature)
        return Fail("the zip container's ZIP64 end record lies outside the file (truncated?)", error);
    size_t record = static_cast<size_t>(at);
    if (U32(archive, record + 16) != 0 || U32(archive, record + 20) != 0)
        return Fail("the zip container is split over several disks", error);
    *endRecord = record;
    *directory = Directory{U64(archive, record + 32), U64(archive, record + 40), U64(archive, record + 48)};
    return true;
}

// The values a directory entry leaves to its ZIP64 field, in the order the field holds them.
bool ReadZip64Field(const std::vector<uint8_t>& archive, size_t extra, size_t extraLength, ZipEntry* entry) {
    // Null marks a value the entry already holds in 32 bits, which the field then leaves out. If
    // size and localHeader are 0xFFFFFFFF and compressedSize is 500, the first 8 bytes are the
    // size and the next 8 the offset.
    uint64_t* wanted[3] = {entry->size == kInZip64 ? &entry->size : nullptr,
                           entry->compressedSize == kInZip64 ? &entry->compressedSize : nullptr,
                           entry->localHeader == kInZip64 ? &entry->localHeader : nullptr};
    if (!wanted[0] && !wanted[1] && !wanted[2]) return true;
    // Extra data is a run of blocks: a 2-byte id, a 2-byte length, then that many bytes. A block
    // claiming more than remains ends the search, which fails because a value is still wanted.
    for (size_t at = extra; extraLength - (at - extra) >= 4;) {
        size_t length = U16(archive, at + 2);
        if (extraLength - (at - extra) - 4 < length) break;
        if (U16(archive, at) == kZip64ExtraId) {
            size_t value = at + 4;
            for (uint64_t* field : wanted) {
                if (!field) continue;
                // With length 8 and two values wanted, the first is read and the second finds 0
                // bytes left. The entry is then half filled, so it must not be used after false.
                if (at + 4 + length - value < 8) return false;
                *field = U64(archive, value);
                value += 8;
            }
            return true;
        }
        at += 4 + length;
    }
    return false;
}

// Where the entry's data begins, past its local header.
bool FindData(const std::vector<uint8_t>& archive, const ZipEntry& entry, const std::string& what, size_t* data,
              std::string* error) {
    if (entry.localHeader > archive.size() || archive.size() - entry.localHeader < kLocalHeaderSize ||
        U32(archive, static_cast<size_t>(entry.localHeader)) != kLocalHeaderSignature)
        return Fail(what + " has no local header", error);
    size_t at = static_cast<size_t>(entry.localHeader);
    // The local header's own sizes are not read: a streaming zipper leaves them for the descriptor
    // after the data, and the directory states them again.
    *data = at + kLocalHeaderSize + U16(archive, at + 26) + U16(archive, at + 28);
    if (*data > archive.size() || archive.size() - *data < entry.compressedSize) return Fail(what + " is truncated", error);
    return true;
}

// Stated sizes are checked before anything is made room for, and inflating never writes past
// the stated size, so that an entry takes no more than it claims and it claims no more than
// a score may.
bool CheckStatedSize(const ZipEntry& entry, const std::string& what, std::string* error) {
    if (entry.size > kMostXmlBytes)
        return Fail(what + " inflates to " + std::to_string(entry.size >> 20) + " MB, more than the " +
                        std::to_string(kMostXmlBytes >> 20) + " MB a score may take",
                    error);
    uint64_t ratio = entry.size / std::max<uint64_t>(entry.compressedSize, 1);
    if (entry.size > kRatioCheckedFrom && ratio > kMostInflateRatio)
        return Fail(what + " inflates " + std::to_string(ratio) + " times its compressed size, more than the " +
                        std::to_string(kMostInflateRatio) + " times a score may",
                    error);
    return true;
}

// A deflated entry into exactly its stated size.
bool Inflate(const std::vector<uint8_t>& archive, size_t data, const ZipEntry& entry, const std::string& what,
             std::vector<uint8_t>* bytes, std::string* error) {
    bytes->resize(static_cast<size_t>(entry.size));
    uint8_t none = 0;  // zlib takes no null output, even for an empty entry
    z_stream stream = {};
    if (inflateInit2(&stream, -MAX_WBITS) != Z_OK) return Fail(what + ": inflate cannot start", error);
    stream.next_in = const_cast<Bytef*>(archive.data() + data);
    stream.avail_in = static_cast<uInt>(entry.compressedSize);
    stream.next_out = bytes->empty() ? &none : bytes->data();
    stream.avail_out = static_cast<uInt>(entry.size);
    int status = inflate(&stream, Z_FINISH);
    uLong produced = stream.total_out;
    bool more = status == Z_BUF_ERROR && stream.avail_out == 0 && stream.avail_in > 0;
    inflateEnd(&stream);
    if (status == Z_STREAM_END && produced == entry.size) return true;
    bytes->clear();
    return Fail(what + (more ? " inflates to more than its stated " + std::to_string(entry.size) + " bytes"
                             : " has broken compressed data"),
                error);
}

}  // namespace

bool ReadZipDirectory(const std::vector<uint8_t>& archive, std::vector<ZipEntry>* entries, std::string* error) {
    entries->clear();
    size_t end;
    Directory directory;
    if (!FindDirectory(archive, &end, &directory, error)) return false;
    // Subtracting, rather than adding offset and size, avoids a 64-bit overflow. Passing also
    // proves that both fit size_t, which the casts below need.
    if (directory.offset > end || directory.size > end - directory.offset)
        return Fail("the zip container's directory lies outside the file (truncated?)", error);
    const std::string damaged = "the zip container's directory is damaged";
    size_t at = static_cast<size_t>(directory.offset);
    size_t limit = at + static_cast<size_t>(directory.size);
    // The count needs no check of its own: each pass uses up at least 46 bytes, so too high a
    // count runs into the limit and fails.
    for (uint64_t i = 0; i < directory.count; ++i) {
        if (limit - at < kDirectoryEntrySize || U32(archive, at) != kDirectoryEntrySignature) return Fail(damaged, error);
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
        if (limit - at - kDirectoryEntrySize < nameLength + extraLength + commentLength) return Fail(damaged, error);
        if (flags & 1) return Fail("the zip container is encrypted", error);
        // The index is valid even for an empty name that ends at the limit, because the end record
        // lies beyond the directory.
        entry.name.assign(reinterpret_cast<const char*>(&archive[at + kDirectoryEntrySize]), nameLength);
        if (!ReadZip64Field(archive, at + kDirectoryEntrySize + nameLength, extraLength, &entry))
            return Fail("the zip container's directory is damaged (a ZIP64 size is missing)", error);
        entries->push_back(entry);
        at += kDirectoryEntrySize + nameLength + extraLength + commentLength;
    }
    return true;
}

bool ExtractZipEntry(const std::vector<uint8_t>& archive, const ZipEntry& entry, std::vector<uint8_t>* bytes,
                     std::string* error) {
    bytes->clear();
    const std::string what = "zip entry " + Shown(entry.name);
    size_t data = 0;
    if (!FindData(archive, entry, what, &data, error) || !CheckStatedSize(entry, what, error)) return false;
    if (entry.method == 0) {
        if (entry.compressedSize != entry.size) return Fail(what + " is damaged", error);
        bytes->assign(archive.begin() + data, archive.begin() + data + static_cast<size_t>(entry.size));
    } else if (entry.method == 8) {
        if (!Inflate(archive, data, entry, what, bytes, error)) return false;
    } else {
        return Fail(what + " uses compression method " + std::to_string(entry.method) + ", which is not supported", error);
    }
    if (crc32(0, bytes->data(), static_cast<uInt>(bytes->size())) != entry.crc) {
        bytes->clear();
        return Fail(what + " fails its CRC check", error);
    }
    return true;
}

}  // namespace testbed
