// The handshake step every invocation runs first, and the check the second-tier wrappers make.
#include "bindings/companion_guard.h"

#include "bindings/companion.h"
#include "bindings/companion_loader.h"
#include "bindings/fennix_bindings.h"

namespace {

// Binding state for the whole run; nothing clears it.
struct CompanionBinding {
    uint8_t loaded;            // set once, after the first successful binding
    int32_t requestedVersion;  // the version the handshake requested at that binding
};
CompanionBinding gBinding = {0, 1};

const char kHandShakeWarning[] =
    "You've made an incorrect HandShake. The function needs a later requested version.\n\nIncrease the requested "
    "version in the FENNIX_HandShake call.";
const char kHandShakeCaption[] = "Fennix HandShake Error";

}  // namespace

bool HandShakeStep(int32_t requestedVersion, int32_t second) {
    if (!gBinding.loaded) {
        if (!LoadCompanion()) return false;  // the next invocation loads again
        gBinding.loaded = 1;
        gBinding.requestedVersion = requestedVersion;
    }
    // Asked at every invocation; only the low half of the answer counts.
    int32_t answer = gFennix.pFENNIX_HandShake(static_cast<Cell>(requestedVersion), static_cast<Cell>(second));
    return (answer & 0xFFFF) != 0;
}

void CheckRequestedVersion() {
    // The call goes ahead after the warning: the handshake, not this check, keeps an older
    // companion's missing functions from being reached.
    if (gBinding.requestedVersion < 2) MessageBoxA(GetActiveWindow(), kHandShakeWarning, kHandShakeCaption, MB_ICONERROR);
}
