// The bytes of a Standard MIDI File as they are written: a file that remembers its first failure,
// a track's events, which wait in a temporary file once they are many, so that a long play takes no
// more memory than a megabyte a track, and the file they all go to. Internal to the listening room:
// the MIDI writer writes with them.
#pragma once
#include <windows.h>
#include <stdint.h>

#include <initializer_list>
#include <string>
#include <vector>

namespace testbed {

// Bytes to a file, remembering the first failure.
class OutFile {
public:
    OutFile() = default;
    explicit OutFile(HANDLE handle) { Open(handle); }
    ~OutFile() { Close(); }
    OutFile(const OutFile&) = delete;
    OutFile& operator=(const OutFile&) = delete;
    // A file to write; INVALID_HANDLE_VALUE as a failure to open one.
    void Open(HANDLE handle);
    bool open() const { return handle_ != INVALID_HANDLE_VALUE; }
    void Write(const void* data, size_t size);
    void Write(const std::vector<uint8_t>& bytes) { Write(bytes.data(), bytes.size()); }
    // Everything written so far, from the start, to another file.
    void CopyTo(OutFile& to);
    bool Close();
    bool ok() const { return error_ == 0; }
    DWORD error() const { return error_; }

private:
    void Failed() { error_ = GetLastError() ? GetLastError() : ERROR_READ_FAULT; }
    HANDLE handle_ = INVALID_HANDLE_VALUE;
    DWORD error_ = 0;
};

// A track's events as they are written: each at its tick, in the order they were added.
class Track {
public:
    void Add(uint32_t tick, std::initializer_list<uint8_t> bytes);
    void AddName(const std::string& name);
    // The chunk's bytes, with its length and end of track; false when they could not be kept or
    // are more than a chunk can count.
    bool AppendTo(OutFile& file);

private:
    void Spill();
    std::vector<uint8_t> events_;
    uint32_t now_ = 0;
    OutFile spill_;  // none until the events are too many to hold
    uint64_t spilled_ = 0;
};

// The header, the tempo track and the tracks, to the file at `path`; false with a reason.
bool WriteMidiFile(const std::string& path, int ticksPerQuarter, Track& tempo, std::vector<Track>& tracks,
                   std::string* error);

}  // namespace testbed
