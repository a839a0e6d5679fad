// The temporary IU list: the staves of a selection, a staff system, a group or a set of chosen
// staves, copied into one host list for the length of one playback; and reading any IU list.
#pragma once
#include <windows.h>
#include <stdint.h>

#include "playback/iu_lists.h"

// The entry at a position of a list; false, unasked, past position 0xFFFF, so a walk from 0 ends.
bool LoadEntry(uint16_t list, int32_t position, IUEntry* entry);
// Entries of a list: positions load from 0 up to the first that does not.
int32_t CountListEntries(uint16_t list);
// The host's current selection into region; false when there is none.
bool ReadHostSelection(SelectionRegion* region);

void ClearTemporaryIUList();
// Each fill empties the list first and leaves it empty when it fails.
bool FillFromSelection(int16_t* startMeasure, int16_t* endMeasure);
bool FillFromStaffSystem(int16_t system, int16_t* firstMeasure, int16_t* lastMeasure);
bool FillFromGroup(int16_t group);
bool FillFromSpecificStaves(HWND dialog, int16_t count);
// The group number of the n-th group record in the host's order, 0 when there is none.
int16_t NthGroupNumber(int16_t n);
