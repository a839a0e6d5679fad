// Why the plug-in refused a Play, in words, from what its dialog held when Play was pressed: the
// plug-in itself only beeps. Test infrastructure only.
#pragma once
#include <windows.h>

#include <string>

#include "model/document.h"

namespace testbed {

// "start 0 is before measure 1", "the start 10 is after the stop 3", "no staff is chosen in the
// staff list", ...; empty when nothing the dialog holds explains the refusal.
std::string RefusalReason(HWND dialog, const Document& doc);

}  // namespace testbed
