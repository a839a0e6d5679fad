// The project's own sample document, built with the builder: what the dialog tests and the
// interactive view open when they need a small real-looking score.
#pragma once
#include "model/document.h"

namespace testbed {
void BuildSampleDocument(Document& doc);
}
