// The companion loader. It keeps no library reference: the host keeps the companion loaded for
// its whole run, and only the instance the host initialised is accepted, so the bound addresses
// outlive the handle released at the end of every attempt.
#include "bindings/companion_loader.h"

#include "bindings/fennix_bindings.h"

#ifndef LOAD_LIBRARY_SEARCH_DEFAULT_DIRS
#define LOAD_LIBRARY_SEARCH_DEFAULT_DIRS 0x00001000
#endif

namespace {

const char kCompanionFile[] = "Fennix9798.fxt";
const char kLoadErrorCaption[] = "Fennix Load Error";

const char kNotFoundText[] =
    "The Fennix Plug-in (Fennix9798.fxt) could not be found.\n\nIf you don't have this file, you should be able "
    "to\ndownload it from the same location as where you got\nthis plug-in.";
const char kNotPlacedText[] =
    "The Fennix plug-in is not placed in your Plug-in\nfolder for this version of Finale, which means that\nit "
    "cannot be called correctly.\n\nPlease exit Finale, correct the problem and restart.";
const char kMissingFunctionFormat[] =
    "A function in the Fennix plug-in was not found.\nThis is a internal design error (and should 'never'\nhappen "
    "in a perfect world).\n\nTo correct this, please download a newer version of\nthe Fennix (or the calling "
    "plug-in).\n\nThe missing function was: %s";

enum {
    kMessageSize = 500,  // the missing-function message
    kNameSize = 100,     // the missing lookup name; the longest has 25 characters
};

void ShowLoadError(const char* text) { MessageBoxA(GetActiveWindow(), text, kLoadErrorCaption, MB_ICONERROR); }

void ShowMissingFunction(const char* name) {
    char message[kMessageSize];
    wsprintfA(message, kMissingFunctionFormat, name);
    ShowLoadError(message);
}

// A bare name would also be searched for in the current folder and along PATH, where a planted
// file could be run. Where Windows can, search only the program's, the system's and the
// host-added folders; an instance the host has loaded is found by name either way.
HMODULE OpenCompanionLibrary() {
    if (GetProcAddress(GetModuleHandleA("kernel32.dll"), "AddDllDirectory"))
        return LoadLibraryExA(kCompanionFile, NULL, LOAD_LIBRARY_SEARCH_DEFAULT_DIRS);
    return LoadLibraryA(kCompanionFile);
}

// Looks one name up into its entry; a missing name is copied into the name buffer.
bool BindEntry(FARPROC* entry, HMODULE library, const char* lookupName, char* nameBuffer) {
    *entry = GetProcAddress(library, lookupName);
    if (*entry) return true;
    lstrcpynA(nameBuffer, lookupName, kNameSize);
    return false;
}

bool BindOrders(HMODULE library, int first, int last, char* nameBuffer) {
    for (int order = first; order <= last; ++order)
        if (!BindEntry(FennixBindingSlot(order), library, kFennixLookupNames[order], nameBuffer)) return false;
    return true;
}

// Orders 1..84 by the tier rule; stops at the first missing name.
bool BindAllEntries(HMODULE library, char* nameBuffer) {
    if (!BindOrders(library, kFennixVersionOrder, kFennixVersionOrder, nameBuffer)) return false;
    int32_t unread = 0;
    int32_t version = gFennix.pFENNIX_Version(&unread);
    if (!BindOrders(library, kFennixVersionOrder + 1, kFennixFirstTierLast, nameBuffer)) return false;
    if (version < 2) return true;  // an older companion has no second tier
    return BindOrders(library, kFennixSecondTierFirst, kFennixBindingCount - 1, nameBuffer);
}

}  // namespace

bool LoadCompanion() {
    HMODULE library = OpenCompanionLibrary();
    if (!library) {
        ShowLoadError(kNotFoundText);
        return false;
    }
    char missingName[kNameSize] = "";
    bool bound = false;
    if (!BindOrders(library, kFennixInitOrder, kFennixInitOrder, missingName)) {
        ShowMissingFunction(missingName);
    } else if (static_cast<int16_t>(gFennix.pFENNIX_InitByFinale() & 0xFFFF) == 0) {
        // Some other copy than the host's: its addresses would not stay valid.
        ShowLoadError(kNotPlacedText);
    } else if (!BindAllEntries(library, missingName)) {
        ShowMissingFunction(missingName);
    } else {
        bound = true;
    }
    FreeLibrary(library);
    return bound;
}
