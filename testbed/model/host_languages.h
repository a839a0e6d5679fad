// The host's user languages the plug-in carries texts for, by the host's own codes, in the order
// of their codes. The two Dutch codes are two wordings of the one language. The stand-in companion
// answers in these languages, and the run command takes no other code.
#pragma once
#include <stdint.h>

namespace testbed {

struct HostLanguage {
    int32_t code;      // the host's user-language code
    const char* name;  // in English, for a person choosing one
};

const HostLanguage kHostLanguages[] = {
    {0, "English"}, {2, "German"},  {3, "Italian"}, {4, "French"},     {5, "Spanish"},
    {7, "Swedish"}, {9, "Dutch"},   {10, "Dutch"},  {12, "Norwegian"},
};
const int kHostLanguageCount = sizeof(kHostLanguages) / sizeof(kHostLanguages[0]);

// The language's place in kHostLanguages; -1 for a code the host has no texts for.
inline int HostLanguageIndex(int32_t code) {
    for (int i = 0; i < kHostLanguageCount; ++i)
        if (kHostLanguages[i].code == code) return i;
    return -1;
}

}  // namespace testbed
