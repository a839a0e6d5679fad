// PlaybackSettings: the playback dialog's persistent choices. The record's memory image is also
// its stored registry value, so its layout is fixed byte for byte.
#pragma once
#include <windows.h>
#include <stddef.h>
#include <stdint.h>

#pragma pack(push, 1)
struct PlaybackSettings {
    int16_t scope;           // PlaybackScope, 0..6
    int16_t staffSet;        // staff set 1..8 chosen in scope StaffSet
    int16_t singleStaff;     // slot in the score IU list chosen in scope SingleStaff
    int16_t group;           // group number chosen in scope Group
    int16_t staffSystem;     // staff system for scope StaffSystem
    int16_t specificCount;   // rows chosen in the specific-staves list
    int16_t startMeasure;    // start of the measure range
    int16_t stopMeasure;     // end of the measure range
    int16_t startAtLeftmost; // nonzero: start at the leftmost measure on screen
    int16_t stopAtEnd;       // nonzero: play to the end of the piece
    int16_t positionX;       // dialog position as the companion stores it; -32768 until stored
    int16_t positionY;
};
#pragma pack(pop)
static_assert(sizeof(PlaybackSettings) == 24, "stored format is 24 bytes");
static_assert(offsetof(PlaybackSettings, startMeasure) == 12, "stored format");
static_assert(offsetof(PlaybackSettings, startAtLeftmost) == 16, "stored format");
static_assert(offsetof(PlaybackSettings, positionX) == 20 && offsetof(PlaybackSettings, positionY) == 22,
              "the companion reads the position as two adjacent 16-bit cells");

extern PlaybackSettings gSettings;

void SetDefaultSettings();
// Defaults overlaid with the stored value; the registry status as a Windows error code.
LONG LoadSettings();
// Writes the record; the error of creating the key, else that of closing it.
LONG SaveSettings();
