// Phase marks through the wide file functions, under the Linux path the bench gave.
#include "run/run_phases.h"

#include <windows.h>
#include <stdio.h>
#include <stdlib.h>

#include <string>

#include "score/named_files.h"

namespace testbed {

namespace {

const wchar_t kPhasesVariable[] = L"ORVO_HOST_PHASES";
// FILETIME counts 100 ns from 1601, the shell's clock seconds from 1970.
const double kFileTimeUnits = 1e7;
const double kSecondsBefore1970 = 11644473600.0;

double UnixSeconds() {
    FILETIME now;
    GetSystemTimePreciseAsFileTime(&now);
    ULARGE_INTEGER units;
    units.LowPart = now.dwLowDateTime;
    units.HighPart = now.dwHighDateTime;
    return static_cast<double>(units.QuadPart) / kFileTimeUnits - kSecondsBefore1970;
}

}  // namespace

void MarkPhase(const char* name) {
    const wchar_t* file = _wgetenv(kPhasesVariable);
    if (!file || !*file) return;
    char line[96];
    int length = snprintf(line, sizeof(line), "%s %.6f\n", name, UnixSeconds());
    HANDLE out = OpenWideFile(WidePath(Utf8FromWide(file)), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE,
                              OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL);
    if (out == INVALID_HANDLE_VALUE) return;
    DWORD written = 0;
    WriteFile(out, line, static_cast<DWORD>(length), &written, nullptr);
    CloseHandle(out);
}

}  // namespace testbed
