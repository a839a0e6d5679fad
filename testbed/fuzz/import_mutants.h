// The import fuzzer's mutants: small scores it writes itself and real ones read in place, as XML
// and as .mxl archives, mutated from a seed of each mutant's own so that any one can be made
// again alone. Internal to the fuzzer.
#pragma once
#include <stdint.h>

#include <string>
#include <vector>

#include "fuzz/zip_writer.h"

namespace testbed {

// splitmix64: small, and the same on every machine.
class Random {
public:
    explicit Random(uint64_t seed) : state_(seed) {}
    uint64_t Next();
    size_t Below(size_t n) { return n ? static_cast<size_t>(Next() % n) : 0; }
    bool OneIn(size_t n) { return Below(n) == 0; }

private:
    uint64_t state_;
};

struct Mutant {
    std::string name;   // "mutant.musicxml" or "mutant.mxl", which tells the import how to read it
    std::string bytes;
    std::string how;    // the base and what was done to it
};

class MutantMaker {
public:
    // The fuzzer's own small scores, and the scores of `sharedFolder` when it holds any.
    explicit MutantMaker(const std::string& sharedFolder);
    size_t BaseCount() const { return bases_.size(); }
    // The mutant of this seed; the same seed makes the same mutant.
    Mutant Make(uint64_t seed) const;

private:
    struct Base {
        std::string label;     // what a report calls it
        std::string xml;
        std::string deflated;  // kept, so that an archive of a large score is cheap to make
        uint32_t crc;          // of xml
        bool large;            // a real score of more than 200 KB, picked a tenth as often
    };
    std::string MutateXml(const std::string& xml, Random& random, std::string* how) const;
    // The base in an archive, or the mutated XML when there is one, and the archive mutated.
    std::string MakeArchive(const Base& base, const std::string* mutated, Random& random, std::string* how) const;
    void MutateMembers(int kind, std::vector<ZipMember>& members, Random& random, std::string* how) const;

    std::vector<Base> bases_;
    std::string bomb_;  // 255 MB of spaces, deflated
    uint32_t bombCrc_ = 0;
    std::string outsideFile_;  // a file beside the program, for entities that name one
};

}  // namespace testbed
