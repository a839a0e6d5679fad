// The writing side of zip_archive's format, with zlib's raw deflate.
#include "fuzz/zip_writer.h"

#include <zlib.h>

namespace testbed {

namespace {

// Zip fields are little-endian, so the low byte goes first and bits above the sixteenth are
// dropped. Put32 builds on this: 0x04034b50 comes out as the bytes 50 4B 03 04.
void Put16(std::string& out, uint32_t v) {
    out += static_cast<char>(v & 0xFF);
    out += static_cast<char>((v >> 8) & 0xFF);
}
void Put32(std::string& out, uint32_t v) {
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}

// A 32-bit size or offset that says "in the ZIP64 record or field".
const uint32_t kInZip64 = 0xFFFFFFFFu;

// A member as the archive holds it.
struct Packed {
    std::string data;  // as stored or deflated
    bool made;         // deflated elsewhere: its sizes and CRC are the member's stated ones
    uint32_t crc, size;
    uint32_t offset;   // of its local header
};

Packed Pack(const ZipMember& m, uint32_t offset) {
    Packed p;
    p.made = !m.compressed.empty();
    p.data = p.made ? m.compressed : m.deflate ? RawDeflate(m.bytes) : m.bytes;
    p.crc = p.made ? m.statedCrc
                   : crc32(0, reinterpret_cast<const Bytef*>(m.bytes.data()), static_cast<uInt>(m.bytes.size()));
    p.size = p.made ? m.statedSize : static_cast<uint32_t>(m.bytes.size());
    p.offset = offset;
    return p;
}

// What the local header and the directory entry share, with the sizes each states.
std::string Common(const ZipMember& m, const Packed& p, bool streamed, uint32_t statedCrc, uint32_t compressed,
                   uint32_t full, uint32_t extra) {
    std::string common;
    Put16(common, streamed ? 45 : 20);           // version needed
    Put16(common, streamed ? 8 : 0);             // flags: a descriptor follows the data
    Put16(common, m.deflate || p.made ? 8 : 0);  // method
    Put32(common, 0);                            // time and date
    Put32(common, statedCrc);
    Put32(common, compressed);
    Put32(common, full);
    Put16(common, static_cast<uint32_t>(m.name.size()));
    Put16(common, extra);
    return common;
}

// The local header, the data, and a streaming zipper's descriptor after it. Its sizes are unknown
// yet in a streamed local header, which keeps room for them in its ZIP64 field.
void PutLocal(std::string& archive, const ZipMember& m, const Packed& p, bool streamed) {
    std::string extra;
    if (streamed) {
        Put16(extra, 0x0001);
        Put16(extra, 16);
        for (int k = 0; k < 4; ++k) Put32(extra, 0);
    }
    Put32(archive, 0x04034b50);
    archive += streamed ? Common(m, p, streamed, 0, kInZip64, kInZip64, static_cast<uint32_t>(extra.size()))
                        : Common(m, p, streamed, p.crc, static_cast<uint32_t>(p.data.size()), p.size, 0);
    archive += m.name + extra + p.data;
    if (!streamed) return;
    Put32(archive, 0x08074b50);
    Put32(archive, p.crc);
    for (uint32_t v : {static_cast<uint32_t>(p.data.size()), p.size}) {
        Put32(archive, v);
        Put32(archive, 0);
    }
}

// The member's directory entry; streamed, its sizes and offset all in its ZIP64 field.
void PutDirectoryEntry(std::string& directory, const ZipMember& m, const Packed& p, bool streamed) {
    std::string extra;
    if (streamed) {
        Put16(extra, 0x0001);
        Put16(extra, 24);
        for (uint32_t v : {p.size, static_cast<uint32_t>(p.data.size()), p.offset}) {
            Put32(extra, v);
            Put32(extra, 0);
        }
    }
    Put32(directory, 0x02014b50);
    Put16(directory, streamed ? 45 : 20);  // made by
    directory += streamed ? Common(m, p, streamed, p.crc, kInZip64, kInZip64, static_cast<uint32_t>(extra.size()))
                          : Common(m, p, streamed, p.crc, static_cast<uint32_t>(p.data.size()), p.size, 0);
    Put16(directory, 0);  // comment
    Put16(directory, 0);  // disk
    Put16(directory, 0);  // internal attributes
    Put32(directory, 0);  // external attributes
    Put32(directory, streamed ? kInZip64 : p.offset);
    directory += m.name + extra;
}

// The end records after the directory: ZIP64's first when asked for, with the usual one's fields
// saying "in the ZIP64 record".
void PutEnd(std::string& archive, uint32_t count, uint32_t directorySize, uint32_t directoryOffset, bool zip64End) {
    if (zip64End) {
        uint32_t record = static_cast<uint32_t>(archive.size());
        Put32(archive, 0x06064b50);
        Put32(archive, 44);  // the record's size after this field
        Put32(archive, 0);
        Put16(archive, 45);  // made by
        Put16(archive, 45);  // version needed
        Put32(archive, 0);   // this disk
        Put32(archive, 0);   // the directory's disk
        for (uint32_t v : {count, count, directorySize, directoryOffset}) {
            Put32(archive, v);
            Put32(archive, 0);
        }
        Put32(archive, 0x07064b50);
        Put32(archive, 0);  // the record's disk
        Put32(archive, record);
        Put32(archive, 0);
        Put32(archive, 1);  // disks
    }
    Put32(archive, 0x06054b50);
    Put16(archive, 0);
    Put16(archive, 0);
    Put16(archive, zip64End ? 0xFFFF : count);
    Put16(archive, zip64End ? 0xFFFF : count);
    Put32(archive, zip64End ? kInZip64 : directorySize);
    Put32(archive, zip64End ? kInZip64 : directoryOffset);
    Put16(archive, 0);
}

}  // namespace

std::string RawDeflate(const std::string& bytes) {
    z_stream stream = {};
    // Negative window bits ask zlib for a bare deflate stream, without its own header and
    // checksum, which is what a zip entry holds.
    deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    // deflateBound gives the worst-case size, so the single Z_FINISH call below has room to
    // complete; the unused tail is cut off afterwards.
    std::string out(deflateBound(&stream, static_cast<uLong>(bytes.size())), '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
    stream.avail_in = static_cast<uInt>(bytes.size());
    stream.next_out = reinterpret_cast<Bytef*>(&out[0]);
    stream.avail_out = static_cast<uInt>(out.size());
    deflate(&stream, Z_FINISH);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}

std::string DeflateRepeated(const std::string& piece, size_t times, uint32_t* crc) {
    z_stream stream = {};
    deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    std::string out;
    std::vector<Bytef> buffer(1 << 16);
    *crc = 0;
    // One round more than `times`: the last passes no input and only finishes the stream, so with
    // `times` 0 the result is still a valid empty stream.
    for (size_t i = 0; i <= times; ++i) {
        bool last = i == times;
        stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(piece.data()));
        stream.avail_in = last ? 0 : static_cast<uInt>(piece.size());
        // The CRC has to be taken before deflate, which advances next_in and lowers avail_in as it
        // reads.
        if (!last) *crc = crc32(*crc, stream.next_in, stream.avail_in);
        // A completely filled buffer may mean that more output is waiting, so deflate is called
        // again until it leaves room.
        do {
            stream.next_out = buffer.data();
            stream.avail_out = static_cast<uInt>(buffer.size());
            deflate(&stream, last ? Z_FINISH : Z_NO_FLUSH);
            out.append(reinterpret_cast<char*>(buffer.data()), buffer.size() - stream.avail_out);
        } while (stream.avail_out == 0);
    }
    deflateEnd(&stream);
    return out;
}

std::string Zip(const std::vector<ZipMember>& members, ZipForm form) {
    const bool streamed = form == ZipForm::kStreamed;
    std::string archive, directory;
    for (const ZipMember& m : members) {
        Packed packed = Pack(m, static_cast<uint32_t>(archive.size()));
        PutLocal(archive, m, packed, streamed);
        PutDirectoryEntry(directory, m, packed, streamed);
    }
    uint32_t directoryOffset = static_cast<uint32_t>(archive.size());
    archive += directory;
    PutEnd(archive, static_cast<uint32_t>(members.size()), static_cast<uint32_t>(directory.size()), directoryOffset,
           form == ZipForm::kZip64End);
    return archive;
}

}  // namespace testbed
