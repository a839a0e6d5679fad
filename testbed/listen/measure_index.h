// A staff's notes or controls by the measure they are in, an entry each, so that many staves of
// many measures take what they hold, not their product. Internal to the listening room.
#pragma once
#include <stddef.h>
#include <stdint.h>

#include <algorithm>
#include <vector>

namespace testbed {

// Items, by the index their owner keeps them at, in the order they were added within a measure.
class MeasureIndex {
public:
    struct Entry {
        int32_t measure;
        uint32_t item;
    };
    struct Range {
        const Entry *from, *to;
        const Entry* begin() const { return from; }
        const Entry* end() const { return to; }
    };
    void Add(int measure, size_t item) { entries_.push_back(Entry{measure, static_cast<uint32_t>(item)}); }
    void Sort() {
        std::stable_sort(entries_.begin(), entries_.end(), [](const Entry& a, const Entry& b) { return a.measure < b.measure; });
    }
    // Those of the measures from `first` up to `end`.
    Range Of(int first, int end) const {
        auto Before = [](const Entry& e, int m) { return e.measure < m; };
        auto lo = std::lower_bound(entries_.begin(), entries_.end(), first, Before);
        auto hi = std::lower_bound(lo, entries_.end(), end, Before);
        return Range{entries_.data() + (lo - entries_.begin()), entries_.data() + (hi - entries_.begin())};
    }

private:
    std::vector<Entry> entries_;
};

}  // namespace testbed
