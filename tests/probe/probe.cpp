// Test-only exports over the plug-in's own code, for what no entry point reaches yet.
#include "fennix_bindings.h"

extern "C" FennixBindings* __stdcall Probe_Bindings(void) { return &gFennix; }
