// A score in the other forms MusicXML writes the same music in, for the tests and the import
// fuzzer.
#pragma once
#include <string>

namespace testbed {

// A partwise score written timewise: each measure holds every part's measure of its place, in the
// parts' order. Comments between measures are left out.
std::string Timewise(const std::string& partwise);

}  // namespace testbed
