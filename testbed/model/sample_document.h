// The stand-in host's own sample score, written for this project.
#pragma once
#include "model/document.h"

namespace testbed {
void BuildSampleDocument(Document& doc);
}
