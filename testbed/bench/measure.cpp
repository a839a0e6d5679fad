// Time from the performance counter, memory as the heaps and the address space report it, calls
// from the host's call log.
#include "bench/measure.h"

#include <algorithm>

#include "host/host_runtime.h"

namespace testbed {

double Seconds() {
    static LARGE_INTEGER frequency = {};
    // The frequency stays fixed while the system runs, so it is asked for once and kept; zero
    // marks that it has not been read yet.
    if (!frequency.QuadPart) QueryPerformanceFrequency(&frequency);
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    return static_cast<double>(now.QuadPart) / static_cast<double>(frequency.QuadPart);
}

double Median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    // An even count takes the upper of the two middle values, without averaging: of 4 sorted
    // values, the one at index 2.
    return values[values.size() / 2];
}

Timing Compare(int repetitions, const Side& plugin, const Side& baseline) {
    std::vector<double> p, b;
    for (int i = 0; i < repetitions; ++i) {
        for (int side = 0; side < 2; ++side) {
            const Side& s = side == 0 ? plugin : baseline;
            // An empty prepare or after is skipped, but run must be set, since calling an empty
            // std::function throws.
            if (s.prepare) s.prepare();
            double t0 = Seconds();
            s.run();
            double t1 = Seconds();
            if (s.after) s.after();
            (side == 0 ? p : b).push_back(t1 - t0);
        }
    }
    return Timing{Median(p), Median(b)};
}

double MeanMicroseconds(int n, const std::function<void(int)>& f) {
    // The loop and the call through std::function count in the figure, and n must be positive:
    // 0.002 s over 1000 calls gives 2 microseconds.
    double t0 = Seconds();
    for (int i = 0; i < n; ++i) f(i);
    return (Seconds() - t0) / n * 1e6;
}

namespace {

// Wine answers 0 for psapi's PrivateUsage; what its heaps hold in use, block by block, it reports
// exactly, so a kept allocation shows in full.
SIZE_T HeapBytesInUse() {
    // The first call only asks for the number of heaps; the 16 spare slots leave room for heaps
    // created before the second.
    std::vector<HANDLE> heaps(GetProcessHeaps(0, nullptr) + 16);
    heaps.resize(GetProcessHeaps(static_cast<DWORD>(heaps.size()), heaps.data()));
    SIZE_T total = 0;
    for (HANDLE heap : heaps) {
        if (!HeapLock(heap)) continue;
        // A zeroed entry makes HeapWalk begin at the heap's first element.
        PROCESS_HEAP_ENTRY entry = {};
        while (HeapWalk(heap, &entry))
            if (entry.wFlags & PROCESS_HEAP_ENTRY_BUSY) total += entry.cbData;
        HeapUnlock(heap);
    }
    return total;
}

// The address space's own count, which also sees what no heap hands out.
SIZE_T CommittedPrivateBytes() {
    SIZE_T total = 0;
    MEMORY_BASIC_INFORMATION info;
    for (uintptr_t at = 0; VirtualQuery(reinterpret_cast<void*>(at), &info, sizeof(info)) == sizeof(info);) {
        if (info.State == MEM_COMMIT && info.Type == MEM_PRIVATE) total += info.RegionSize;
        uintptr_t next = reinterpret_cast<uintptr_t>(info.BaseAddress) + info.RegionSize;
        // At the top of the address space the sum can wrap to a low address; without this check
        // the walk would start over.
        if (next <= at) break;
        at = next;
    }
    return total;
}

}  // namespace

MemoryReading ReadMemory() { return MemoryReading{HeapBytesInUse(), CommittedPrivateBytes()}; }

CallCounts CountCalls(const std::function<void()>& action) {
    Log().calls.clear();
    Log().recording = true;
    action();
    Log().recording = false;
    CallCounts counts;
    for (const Call& call : Log().calls) {
        // A linear search keeps first-seen order: ord2, ord5, ord2 becomes ord2 2, ord5 1.
        auto it = std::find_if(counts.begin(), counts.end(),
                               [&](const std::pair<std::string, int>& c) { return c.first == call.fn; });
        if (it == counts.end())
            counts.push_back({call.fn, 1});
        else
            ++it->second;
    }
    Log().calls.clear();
    // clear keeps the capacity, so the log is asked to give its memory back as well, before a
    // later memory reading counts it.
    Log().calls.shrink_to_fit();
    return counts;
}

int CountOf(const CallCounts& counts, const std::string& fn) {
    for (const auto& c : counts)
        if (c.first == fn) return c.second;
    return 0;
}

std::string CountsText(const CallCounts& counts) {
    std::string text;
    for (const auto& c : counts) text += (text.empty() ? "" : ", ") + c.first + " " + std::to_string(c.second);
    return text;
}

}  // namespace testbed
