// The stand-in host's own sample score, written for this project.
#pragma once
#include "testbed.h"

namespace testbed {
void BuildSampleDocument(Document& doc);
}
