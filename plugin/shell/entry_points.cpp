// The six entry points the host calls, and the DLL entry point, which must do nothing: all
// start-up happens in the host's calls, in the order the host makes them.
#include <windows.h>
#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include "bindings/companion.h"
#include "dialog/playback_dialog.h"
#include "shell/settings.h"

namespace {

#pragma pack(push, 1)
// The host's item description record that Enumerate fills.
struct ItemDescription {
    char menuText[64];
    char categoryText[64];
    char titleText[64];
    int16_t field192;
    int16_t field194;
};
#pragma pack(pop)
static_assert(sizeof(ItemDescription) == 196, "the plug-in writes bytes 0..195 and nothing beyond");
static_assert(offsetof(ItemDescription, field192) == 192, "item record layout");

const uint32_t kExtensionVersion = 0x03800000;

// Fills a text field the way a bounded copy does: the text, then NULs up to the field's end.
void FillTextField(char (&field)[64], const char* text) { strncpy(field, text, sizeof(field)); }

}  // namespace

extern "C" {

BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID) { return 1; }

uint32_t __stdcall FinaleExtensionVersion(uint32_t) { return kExtensionVersion; }

int16_t __stdcall FinaleExtensionInit(uint32_t, uint32_t) {
    LoadSettings();  // a missing or unreadable value leaves the defaults, silently
    return 1;
}

int16_t __stdcall FinaleExtensionEnumerate(uint32_t, uint32_t index, void* record) {
    // Only the low 16 bits count, taken as signed: 65536 is item 0, 0xFFFF fills too.
    if (static_cast<int16_t>(index & 0xFFFF) >= 1) return 0;
    ItemDescription* item = static_cast<ItemDescription*>(record);
    FillTextField(item->menuText, "Orvo Playback [v 1.00b]...");
    FillTextField(item->categoryText, "Playback");
    FillTextField(item->titleText, "Orvo Playback");
    item->field192 = 0;
    item->field194 = 0;
    return 1;
}

int16_t __stdcall FinaleExtensionInvoke(uint32_t, uint32_t, uint32_t, uint32_t) {
    // Binds the companion at the first success; a failed binding or a refused handshake opens
    // nothing.
    if (!HandShakeStep(2, 4)) return 0;
    OpenPlaybackDialog();
    // Again at every invocation, also when the dialog was only brought back; the companion's
    // answer changes nothing.
    RegisterNotifyHook();
    return 1;
}

uint32_t __stdcall FinaleExtensionTerminate(uint32_t) {
    // The dialog, the notify hook and the companion stay as they are; only the settings go.
    return static_cast<uint32_t>(SaveSettings());
}

int16_t __stdcall FinaleExtensionGetMenuStatus(uint32_t) { return 1; }

}  // extern "C"
