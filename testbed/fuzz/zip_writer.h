// Zip archives as the tools that write .mxl files make them, for the tests and the import fuzzer:
// local headers, then the directory, with the sizes and CRCs they are told to state, in the
// archive's usual form or in ZIP64's.
#pragma once
#include <stddef.h>
#include <stdint.h>

#include <string>
#include <vector>

namespace testbed {

struct ZipMember {
    std::string name;
    std::string bytes;
    bool deflate;
    // An entry deflated elsewhere: its compressed bytes, and the size and CRC the directory states.
    std::string compressed = std::string();
    uint32_t statedSize = 0, statedCrc = 0;
};

// How the archive is laid out: as most tools write it; as a streaming zipper does, which knows no
// size before the data and so writes a descriptor after it and states every size and offset in
// ZIP64 fields; or with ZIP64's end records before the usual one.
enum class ZipForm { kPlain, kStreamed, kZip64End };

std::string Zip(const std::vector<ZipMember>& members, ZipForm form = ZipForm::kPlain);
std::string RawDeflate(const std::string& bytes);
// `piece` repeated `times` times, deflated without ever being held whole; *crc is its CRC.
std::string DeflateRepeated(const std::string& piece, size_t times, uint32_t* crc);

}  // namespace testbed
