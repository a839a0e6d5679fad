// A document's characters as the import's own scans read them, before the reader does: bytes
// (UTF-8 or an 8-bit code page, whose markup is all ASCII) or UTF-16 code units, one at a time.
// Internal to the score room.
#pragma once
#include <stddef.h>
#include <stdint.h>
#include <string.h>

namespace testbed {

enum class XmlUnits { Bytes, Utf16Little, Utf16Big };

struct UnitRun {
    static const size_t kNowhere = static_cast<size_t>(-1);

    const uint8_t* data;
    size_t count;  // units
    XmlUnits units;

    size_t Width() const { return units == XmlUnits::Bytes ? 1 : 2; }
    // 0 past the end; no unit of a document the walk reads is a NUL.
    unsigned At(size_t i) const {
        if (i >= count) return 0;
        const uint8_t* p = data + i * Width();
        if (units == XmlUnits::Bytes) return p[0];
        return units == XmlUnits::Utf16Little ? (p[0] | p[1] << 8) : (p[0] << 8 | p[1]);
    }
    bool StartsWith(size_t i, const char* ascii) const {
        for (size_t k = 0; ascii[k]; ++k)
            if (At(i + k) != static_cast<unsigned char>(ascii[k])) return false;
        return true;
    }
    // Just past the first `ascii` at or after i, or kNowhere.
    size_t After(size_t i, const char* ascii) const {
        for (; i < count; ++i)
            if (StartsWith(i, ascii)) return i + strlen(ascii);
        return kNowhere;
    }
};

inline bool IsXmlSpace(unsigned c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

}  // namespace testbed
