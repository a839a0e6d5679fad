// The benchmark's baseline: what one Play and one dialog opening ask of the host and the companion,
// made directly with the same calls and the same status-bar and list messages, so that the
// difference to the plug-in is the plug-in's own work.
#pragma once
#include <windows.h>
#include <stdint.h>

namespace testbed {

typedef void*(__stdcall* LoadLayerContentFn)(uint16_t, int16_t, int16_t, int16_t, int32_t);
typedef void(__stdcall* ReleaseRecordFn)(void*);
typedef int32_t(__stdcall* PlayMeasuresFn)(int16_t, int16_t, int16_t, uint16_t);
typedef int16_t(__stdcall* SlotInListFn)(int16_t, uint16_t);
typedef int32_t(__stdcall* LoadOtherFn)(uint32_t, uint32_t, uint32_t, void*, uint32_t);
typedef int32_t(__stdcall* LoadDetailFn)(uint32_t, uint32_t, uint32_t, void*, uint32_t);
typedef const char*(__stdcall* NameFn)(uint32_t, uint32_t, uint32_t, uint32_t);
typedef HWND(__stdcall* FinaleWindowFn)(void);

// The host's ordinals as the plug-in imports them, and the companion's functions by name.
struct OutsideFunctions {
    LoadLayerContentFn loadLayerContent;  // ordinal 2
    ReleaseRecordFn releaseRecord;        // ordinal 4
    PlayMeasuresFn playMeasures;          // ordinal 17
    SlotInListFn slotInList;              // ordinal 31
    LoadOtherFn loadOther;
    LoadDetailFn loadDetail;
    NameFn staffSetName;
    NameFn staffName;
    NameFn groupName;
    FinaleWindowFn finaleWindow;
};

// The scan's progress label, as the plug-in shows it.
extern const char kFirstMeasureLabel[];

// Looks them up in the host program and the companion it loaded; false when one is missing.
bool FindOutsideFunctions();
const OutsideFunctions& Outside();

// Also do what the plug-in adds: the status bar looked up before each message, the dialog hidden
// during the scan and shown again.
void SetBaselineAsPlugin(bool asPlugin);
// The whole scan and play of start..stop (0: the end) of one staff or every staff of the list.
void BaselinePlay(int16_t start, int16_t stop, int16_t staff, uint16_t list);
// A window from the plug-in's template with the scope's list filled, as BaselineDialog.
void BaselineOpen(int16_t scope);
HWND BaselineDialog();
void DestroyBaselineDialog();
// The rows of a scope's list; how many.
int BaselineFill(HWND dialog, int16_t scope);
// Invert with the same list messages, the old selection looked up in a table instead of searched.
void BaselineInvert(HWND list);

}  // namespace testbed
