// The plug-in's registry value, reached the way any program of the host machine reaches it, and the
// run command's copy of it.
#include "host/stored_settings.h"

#include <string.h>

namespace testbed {

const char kSettingsKey[] = "Software\\OrvoPlugins\\OrvoPlayback100";
const char kSettingsValue[] = "UserDialog";
const char kKeptSettingsKey[] = "Software\\OrvoTestbed\\KeptSettings";

namespace {

// A value's bytes and type; false when there is none.
bool ReadValue(const char* keyName, std::vector<uint8_t>* bytes, DWORD* type) {
    HKEY key;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, keyName, 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
    DWORD size = 0;
    bool ok = RegQueryValueExA(key, kSettingsValue, nullptr, type, nullptr, &size) == ERROR_SUCCESS;
    if (ok) {
        bytes->resize(size);
        ok = RegQueryValueExA(key, kSettingsValue, nullptr, type, bytes->data(), &size) == ERROR_SUCCESS;
        bytes->resize(ok ? size : 0);
    }
    RegCloseKey(key);
    return ok;
}

bool WriteValue(const char* keyName, const std::vector<uint8_t>& bytes, DWORD type) {
    HKEY key;
    if (RegCreateKeyExA(HKEY_CURRENT_USER, keyName, 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr) !=
        ERROR_SUCCESS)
        return false;
    bool ok = RegSetValueExA(key, kSettingsValue, 0, type, bytes.data(), static_cast<DWORD>(bytes.size())) ==
              ERROR_SUCCESS;
    RegCloseKey(key);
    return ok;
}

}  // namespace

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
    std::vector<uint8_t> bytes;
    DWORD type = 0;
    ReadValue(kSettingsKey, &bytes, &type);
    return bytes;
}

// Bytes and type as the plug-in left them, whatever they are: a damaged value is the plug-in's to
// meet at its next start, as it would on a host machine.
void KeepStoredSettings() {
    std::vector<uint8_t> bytes;
    DWORD type = 0;
    if (ReadValue(kSettingsKey, &bytes, &type))
        WriteValue(kKeptSettingsKey, bytes, type);
    else
        DeleteKeptSettings();
}

void RestoreKeptSettings() {
    DeleteSettingsKey();
    std::vector<uint8_t> bytes;
    DWORD type = 0;
    if (ReadValue(kKeptSettingsKey, &bytes, &type)) WriteValue(kSettingsKey, bytes, type);
}

void DeleteKeptSettings() { RegDeleteKeyA(HKEY_CURRENT_USER, kKeptSettingsKey); }

}  // namespace testbed
