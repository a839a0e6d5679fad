// The benchmark's cases: the unit costs of what a Play is made of, Plays of typical and worst
// documents, dialog openings on long lists, Invert, and the memory over many cycles, each printed
// as rows against the baseline.
#pragma once
#include "host/host_runtime.h"

namespace testbed {

// The plug-in the cases drive, started, and the share of the repetitions they run (1 all, 10 a tenth).
void PrepareCases(const PluginEntryPoints& plugin, int divisor);
// False when Play through the real dialog does not reach the host, so that nothing could be timed.
bool DialogPlays();

void PrintUnitCosts();
void PrintPlayCalls();
void PrintHeader();
void PlayCases();
void ListCases();
void MemoryCases();
// Destroys both dialogs and ends the plug-in.
void FinishCases();

}  // namespace testbed
