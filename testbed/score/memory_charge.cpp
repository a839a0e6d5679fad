/*
 * Both totals are raised before they are compared, so a refused charge stays counted and the
 * caller is expected to stop at the first false.
 */
#include "score/memory_charge.h"

#include "model/limits.h"

namespace testbed {

bool MemoryCharge::Add(size_t bytes, std::string* refusal) {
    bytes_ += bytes;
    if (bytes_ <= kMostDocumentBytes) return true;
    *refusal = "the document would take more than " + std::to_string(kMostDocumentBytes >> 20) +
               " MB of memory, the most one may take";
    return false;
}

bool MemoryCharge::AddStaves(int more, size_t nameLength, std::string* refusal) {
    staves_ += more;
    if (staves_ > kMostStaves) {
        *refusal = "more than " + std::to_string(kMostStaves) + " staves, beyond what the document model holds";
        return false;
    }
    // Two staves with a name of 10 characters charge 2 * (kStaffBytes + 20 * sizeof(wchar_t))
    // bytes.
    return Add(static_cast<size_t>(more) * (kStaffBytes + 2 * nameLength * sizeof(wchar_t)), refusal);
}

}  // namespace testbed
