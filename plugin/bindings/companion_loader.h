// Finds the companion library, checks that it is the host's own instance, and binds its
// functions into gFennix; every failure is shown to the user once.
#pragma once
#include <windows.h>

// True when the table is bound; false after a failure already shown in a message box.
bool LoadCompanion();
