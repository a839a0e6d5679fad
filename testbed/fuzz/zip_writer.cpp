// The writing side of zip_archive's format, with zlib's raw deflate.
#include "fuzz/zip_writer.h"

#include <zlib.h>

namespace testbed {

namespace {

void Put16(std::string& out, uint32_t v) {
    out += static_cast<char>(v & 0xFF);
    out += static_cast<char>((v >> 8) & 0xFF);
}
void Put32(std::string& out, uint32_t v) {
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}

}  // namespace

std::string RawDeflate(const std::string& bytes) {
    z_stream stream = {};
    deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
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
    for (size_t i = 0; i <= times; ++i) {
        bool last = i == times;
        stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(piece.data()));
        stream.avail_in = last ? 0 : static_cast<uInt>(piece.size());
        if (!last) *crc = crc32(*crc, stream.next_in, stream.avail_in);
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

std::string Zip(const std::vector<ZipMember>& members) {
    std::string archive, directory;
    for (const ZipMember& m : members) {
        bool made = !m.compressed.empty();
        std::string data = made ? m.compressed : m.deflate ? RawDeflate(m.bytes) : m.bytes;
        uint32_t crc = made ? m.statedCrc
                            : crc32(0, reinterpret_cast<const Bytef*>(m.bytes.data()), static_cast<uInt>(m.bytes.size()));
        uint32_t offset = static_cast<uint32_t>(archive.size());
        std::string common;
        Put16(common, 20);                 // version needed
        Put16(common, 0);                  // flags
        Put16(common, m.deflate || made ? 8 : 0);  // method
        Put32(common, 0);                  // time and date
        Put32(common, crc);
        Put32(common, static_cast<uint32_t>(data.size()));
        Put32(common, made ? m.statedSize : static_cast<uint32_t>(m.bytes.size()));
        Put16(common, static_cast<uint32_t>(m.name.size()));
        Put16(common, 0);  // extra
        Put32(archive, 0x04034b50);
        archive += common + m.name + data;
        Put32(directory, 0x02014b50);
        Put16(directory, 20);  // made by
        directory += common;
        Put16(directory, 0);  // comment
        Put16(directory, 0);  // disk
        Put16(directory, 0);  // internal attributes
        Put32(directory, 0);  // external attributes
        Put32(directory, offset);
        directory += m.name;
    }
    uint32_t directoryOffset = static_cast<uint32_t>(archive.size());
    archive += directory;
    Put32(archive, 0x06054b50);
    Put16(archive, 0);
    Put16(archive, 0);
    Put16(archive, static_cast<uint32_t>(members.size()));
    Put16(archive, static_cast<uint32_t>(members.size()));
    Put32(archive, static_cast<uint32_t>(directory.size()));
    Put32(archive, directoryOffset);
    Put16(archive, 0);
    return archive;
}

}  // namespace testbed
