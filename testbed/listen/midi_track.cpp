// A long track waits in a temporary file of its own, so that a play of many repeats takes no more
// memory than a few of its measures.
#include "listen/midi_track.h"

#include "score/named_files.h"

namespace testbed {

namespace {

// Most significant byte first, the order a MIDI file keeps its numbers in.
void Put32(std::vector<uint8_t>& out, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(v >> shift));
}
void Put16(std::vector<uint8_t>& out, uint16_t v) {
    out.push_back(static_cast<uint8_t>(v >> 8));
    out.push_back(static_cast<uint8_t>(v));
}
// Seven bits a byte, gathered low group first and written out in reverse, with the top bit set on
// every byte but the last: 200 gathers 0x48, 0x01 and is written 0x81 0x48. Zero still gives one
// byte, and five bytes hold any 32-bit value.
void PutDelta(std::vector<uint8_t>& out, uint32_t v) {
    uint8_t bytes[5];
    int n = 0;
    do {
        bytes[n++] = static_cast<uint8_t>(v & 0x7F);
        v >>= 7;
    } while (v != 0);
    while (n > 1) out.push_back(static_cast<uint8_t>(bytes[--n] | 0x80));
    out.push_back(bytes[0]);
}

// A file of the temporary folder that goes when it is closed, however the program ends.
HANDLE TemporaryFile() {
    char folder[MAX_PATH], name[MAX_PATH];
    // GetTempFileNameA, given 0, creates the file itself to claim the name, so the open below has
    // to accept one that exists.
    if (!GetTempPathA(MAX_PATH, folder) || !GetTempFileNameA(folder, "mid", 0, name)) return INVALID_HANDLE_VALUE;
    return CreateFileA(name, GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                       FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
}

const size_t kTrackBytesHeld = 1 << 20;  // beyond this a track's events wait in a temporary file

}  // namespace

void OutFile::Open(HANDLE handle) {
    handle_ = handle;
    // The code kept is never 0, since ok() reads 0 as no failure.
    if (handle == INVALID_HANDLE_VALUE) error_ = GetLastError() ? GetLastError() : ERROR_OPEN_FAILED;
}

void OutFile::Write(const void* data, size_t size) {
    DWORD written = 0;
    if (ok() && size > 0 && !(WriteFile(handle_, data, static_cast<DWORD>(size), &written, nullptr) && written == size))
        error_ = GetLastError();
}

void OutFile::CopyTo(OutFile& to) {
    // The rewind comes first because writing left the file position at the end.
    if (!ok() || SetFilePointer(handle_, 0, nullptr, FILE_BEGIN) == INVALID_SET_FILE_POINTER) return Failed();
    std::vector<uint8_t> chunk(1 << 16);
    DWORD got = 0;
    while (ok() && to.ok()) {
        if (!ReadFile(handle_, chunk.data(), static_cast<DWORD>(chunk.size()), &got, nullptr)) return Failed();
        if (got == 0) break;
        to.Write(chunk.data(), got);
    }
}

bool OutFile::Close() {
    // An earlier failure is kept over one from closing; the handle is then reset, so the
    // destructor's Close closes nothing twice.
    if (open() && !CloseHandle(handle_) && ok()) error_ = GetLastError();
    handle_ = INVALID_HANDLE_VALUE;
    return ok();
}

void Track::Add(uint32_t tick, std::initializer_list<uint8_t> bytes) {
    // Ticks must not go down from one call to the next, as the unsigned difference would wrap.
    PutDelta(events_, tick - now_);
    now_ = tick;
    events_.insert(events_.end(), bytes);
    if (events_.size() >= kTrackBytesHeld) Spill();
}

void Track::AddName(const std::string& name) {
    events_.insert(events_.end(), {0x00, 0xFF, 0x03});
    PutDelta(events_, static_cast<uint32_t>(name.size()));
    events_.insert(events_.end(), name.begin(), name.end());
}

bool Track::AppendTo(OutFile& file) {
    // The 4 counts the end-of-track event written last; the chunk's own eight-byte head is not
    // counted.
    uint64_t size = spilled_ + events_.size() + 4;
    if (!spill_.ok() || size > 0xFFFFFFFFu) return false;
    std::vector<uint8_t> head = {'M', 'T', 'r', 'k'};
    Put32(head, static_cast<uint32_t>(size));
    file.Write(head);
    // Spilled events are older than those in memory, so they go first.
    if (spill_.open()) spill_.CopyTo(file);
    file.Write(events_);
    file.Write({0x00, 0xFF, 0x2F, 0x00});
    return spill_.ok();
}

void Track::Spill() {
    // If the temporary file cannot be opened, later events are dropped and AppendTo returns false.
    if (!spill_.open() && spill_.ok()) spill_.Open(TemporaryFile());
    spill_.Write(events_);
    spilled_ += events_.size();
    events_.clear();
}

bool WriteMidiFile(const std::string& path, int ticksPerQuarter, Track& tempo, std::vector<Track>& tracks,
                   std::string* error) {
    OutFile file(OpenWideFile(WidePath(path), GENERIC_WRITE, 0, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL));
    std::vector<uint8_t> header = {'M', 'T', 'h', 'd'};
    Put32(header, 6);
    Put16(header, 1);
    // The tempo track counts as one more.
    Put16(header, static_cast<uint16_t>(tracks.size() + 1));
    Put16(header, static_cast<uint16_t>(ticksPerQuarter));
    file.Write(header);
    bool kept = tempo.AppendTo(file);
    for (Track& track : tracks) kept = kept && track.AppendTo(file);
    if (!kept) {
        *error = "the play is more than a MIDI file or this machine's temporary folder can hold";
        return false;
    }
    // A failed open or write of the file surfaces here, since AppendTo reports only on the track.
    if (!file.Close()) *error = "cannot be written (Windows error " + std::to_string(file.error()) + ")";
    return file.ok();
}

}  // namespace testbed
