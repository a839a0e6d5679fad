// Random stand-in documents for the soak: every shape the plug-in may meet in a real score, and
// some it should survive without ever seeing them in one.
#pragma once
#include <random>

#include "model/document.h"

namespace testbed {

// 0..64 staves, 0..400 measures, music per layer at a random density, missing layer records,
// staff sets with gaps, groups reversed, missing or numbered up to 120, systems, pages, and a
// selection or none.
void BuildRandomDocument(std::mt19937& rng, Document* doc);

}  // namespace testbed
