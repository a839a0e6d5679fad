// Defaults and registry persistence of PlaybackSettings.
#include "shell/settings.h"

PlaybackSettings gSettings;

namespace {
const char kSettingsKey[] = "Software\\OrvoPlugins\\OrvoPlayback100";
const char kSettingsValue[] = "UserDialog";

const PlaybackSettings kDefaultSettings = {
    0,       // scope: full score
    1, 1, 1, // staff set, single staff, group
    1,       // staff system
    0,       // specific count
    1, 9999, // start and stop measure; the stop is cut to the piece when shown
    1, 1,    // start at leftmost, stop at end
    -32768,  // position x: nothing stored yet
    -32768,  // position y
};
}  // namespace

void SetDefaultSettings() { gSettings = kDefaultSettings; }

LONG LoadSettings() {
    SetDefaultSettings();
    HKEY key;
    LONG status = RegOpenKeyExA(HKEY_CURRENT_USER, kSettingsKey, 0, KEY_READ, &key);
    if (status != ERROR_SUCCESS) return status;
    // A value shorter than the record overlays only its own bytes, because the buffer already
    // holds the defaults; a longer one fails the read and leaves the defaults.
    PlaybackSettings stored = gSettings;
    DWORD size = sizeof(stored);
    if (RegQueryValueExA(key, kSettingsValue, NULL, NULL, reinterpret_cast<BYTE*>(&stored), &size) == ERROR_SUCCESS)
        gSettings = stored;
    return RegCloseKey(key);
}

LONG SaveSettings() {
    HKEY key;
    LONG status = RegCreateKeyExA(HKEY_CURRENT_USER, kSettingsKey, 0, NULL, REG_OPTION_NON_VOLATILE, KEY_WRITE, NULL,
                                  &key, NULL);
    if (status != ERROR_SUCCESS) return status;
    // A failing write is not reported; the result is that of closing the key.
    RegSetValueExA(key, kSettingsValue, 0, REG_BINARY, reinterpret_cast<const BYTE*>(&gSettings), sizeof(gSettings));
    return RegCloseKey(key);
}
