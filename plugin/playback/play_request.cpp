// Play request.
#include "playback/play_request.h"

void PlayRequest(HWND) {
    // Not built yet.
}
