// Play request.
#include "play_request.h"

void PlayRequest(HWND) {
    // Not built yet.
}
