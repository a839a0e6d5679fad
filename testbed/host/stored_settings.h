// The plug-in's stored settings as the host machine's registry holds them: its key and value, the
// 24-byte record with the plug-in's defaults, and the run command's own copy of them between runs.
// The record is written from the stored layout, not from the plug-in's own struct, so that a layout
// slip on either side shows as a difference.
#pragma once
#include <windows.h>
#include <stddef.h>
#include <stdint.h>

#include <vector>

namespace testbed {

extern const char kSettingsKey[];    // under HKEY_CURRENT_USER
extern const char kSettingsValue[];  // REG_BINARY, 24 bytes

// Twelve little-endian 16-bit fields, each holding the plug-in's default.
#pragma pack(push, 1)
struct SettingsRecord {
    int16_t scope = 0;             // 0 full score .. 6 specific staves
    int16_t staffSet = 1;
    int16_t singleStaff = 1;
    int16_t group = 1;
    int16_t staffSystem = 1;
    int16_t specificCount = 0;
    int16_t startMeasure = 1;
    int16_t stopMeasure = 9999;
    int16_t startAtLeftmost = 1;
    int16_t stopAtEnd = 1;
    int16_t positionX = -32768;    // no position stored yet
    int16_t positionY = -32768;
};
#pragma pack(pop)
static_assert(sizeof(SettingsRecord) == 24, "the stored value is 24 bytes");
static_assert(offsetof(SettingsRecord, startMeasure) == 12 && offsetof(SettingsRecord, startAtLeftmost) == 16 &&
                  offsetof(SettingsRecord, positionX) == 20 && offsetof(SettingsRecord, positionY) == 22,
              "stored layout");
bool operator==(const SettingsRecord& a, const SettingsRecord& b);

// Removes the key, so that the plug-in starts from its defaults.
void DeleteSettingsKey();
// Stores these bytes as the value, of that registry type; false when the key cannot be made.
bool StoreSettingsBytes(const void* bytes, DWORD size, DWORD type = REG_BINARY);
bool StoreSettings(const SettingsRecord& record);
// The stored value's bytes; empty when there is none.
std::vector<uint8_t> ReadSettingsValue();

// The run command starts each run from no stored settings; --keep-settings starts from this copy
// of what the last such run ended with, as a host machine keeps them from one start to the next.
extern const char kKeptSettingsKey[];  // under HKEY_CURRENT_USER, the testbed's own
// The plug-in's value (bytes and type) copied into the kept copy; no value removes the copy.
void KeepStoredSettings();
// The kept copy put back as the plug-in's value; without a copy the plug-in's key is removed.
void RestoreKeptSettings();
void DeleteKeptSettings();

}  // namespace testbed
