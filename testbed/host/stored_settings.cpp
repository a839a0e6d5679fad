// The plug-in's registry value, reached the way any program of the host machine reaches it.
#include "host/stored_settings.h"

#include <string.h>

namespace testbed {

const char kSettingsKey[] = "Software\\OrvoPlugins\\OrvoPlayback100";
const char kSettingsValue[] = "UserDialog";

bool operator==(const SettingsRecord& a, const SettingsRecord& b) { return memcmp(&a, &b, sizeof(a)) == 0; }

void DeleteSettingsKey() { RegDeleteKeyA(HKEY_CURRENT_USER, kSettingsKey); }

bool StoreSettingsBytes(const void* bytes, DWORD size, DWORD type) {
    HKEY key;
    if (RegCreateKeyExA(HKEY_CURRENT_USER, kSettingsKey, 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr) !=
        ERROR_SUCCESS)
        return false;
    RegSetValueExA(key, kSettingsValue, 0, type, static_cast<const BYTE*>(bytes), size);
    RegCloseKey(key);
    return true;
}

bool StoreSettings(const SettingsRecord& record) { return StoreSettingsBytes(&record, sizeof(record)); }

std::vector<uint8_t> ReadSettingsValue() {
    HKEY key;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, kSettingsKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return {};
    DWORD size = 0;
    std::vector<uint8_t> bytes;
    if (RegQueryValueExA(key, kSettingsValue, nullptr, nullptr, nullptr, &size) == ERROR_SUCCESS) {
        bytes.resize(size);
        if (RegQueryValueExA(key, kSettingsValue, nullptr, nullptr, bytes.data(), &size) != ERROR_SUCCESS) size = 0;
        bytes.resize(size);
    }
    RegCloseKey(key);
    return bytes;
}

}  // namespace testbed
