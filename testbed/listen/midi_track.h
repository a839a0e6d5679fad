// The bytes of a Standard MIDI File as they are written: numbers in its byte order, a file that
// remembers its first failure, and a track's events, which wait in a temporary file once they are
// many, so that a long play takes no more memory than a megabyte a track. Internal to the
// listening room: the MIDI writer writes with them.
#pragma once
#include <windows.h>
#include <stdint.h>

#include <initializer_list>
#include <string>
#include <vector>

namespace testbed {

void Put32(std::vector<uint8_t>& out, uint32_t v);
void Put16(std::vector<uint8_t>& out, uint16_t v);
// A delta time or a length as a variable-length number.
void PutDelta(std::vector<uint8_t>& out, uint32_t v);

// A file of the temporary folder that goes when it is closed, however the program ends.
HANDLE TemporaryFile();

// Bytes to a file, remembering the first failure.
class OutFile {
public:
    OutFile() = default;
    explicit OutFile(HANDLE handle) { Open(handle); }
    ~OutFile() { Close(); }
    // A file to write; INVALID_HANDLE_VALUE as a failure to open one.
    void Open(HANDLE handle) {
        handle_ = handle;
        if (handle == INVALID_HANDLE_VALUE) error_ = GetLastError() ? GetLastError() : ERROR_OPEN_FAILED;
    }
    OutFile(const OutFile&) = delete;
    OutFile& operator=(const OutFile&) = delete;
    bool open() const { return handle_ != INVALID_HANDLE_VALUE; }
    void Write(const void* data, size_t size) {
        DWORD written = 0;
        if (ok() && size > 0 && !(WriteFile(handle_, data, static_cast<DWORD>(size), &written, nullptr) && written == size))
            error_ = GetLastError();
    }
    void Write(const std::vector<uint8_t>& bytes) { Write(bytes.data(), bytes.size()); }
    // Everything written so far, from the start, to another file.
    void CopyTo(OutFile& to) {
        if (!ok() || SetFilePointer(handle_, 0, nullptr, FILE_BEGIN) == INVALID_SET_FILE_POINTER) return Failed();
        std::vector<uint8_t> chunk(1 << 16);
        DWORD got = 0;
        while (ok() && to.ok()) {
            if (!ReadFile(handle_, chunk.data(), static_cast<DWORD>(chunk.size()), &got, nullptr)) return Failed();
            if (got == 0) break;
            to.Write(chunk.data(), got);
        }
    }
    bool Close() {
        if (open() && !CloseHandle(handle_) && ok()) error_ = GetLastError();
        handle_ = INVALID_HANDLE_VALUE;
        return ok();
    }
    bool ok() const { return error_ == 0; }
    DWORD error() const { return error_; }

private:
    void Failed() { error_ = GetLastError() ? GetLastError() : ERROR_READ_FAULT; }
    HANDLE handle_ = INVALID_HANDLE_VALUE;
    DWORD error_ = 0;
};

const size_t kTrackBytesHeld = 1 << 20;  // beyond this a track's events wait in a temporary file

// A track's events as they are written: each at its tick, in the order they were added.
class Track {
public:
    void Add(uint32_t tick, std::initializer_list<uint8_t> bytes) {
        PutDelta(events_, tick - now_);
        now_ = tick;
        events_.insert(events_.end(), bytes);
        if (events_.size() >= kTrackBytesHeld) Spill();
    }
    void AddName(const std::string& name) {
        events_.insert(events_.end(), {0x00, 0xFF, 0x03});
        PutDelta(events_, static_cast<uint32_t>(name.size()));
        events_.insert(events_.end(), name.begin(), name.end());
    }
    // The chunk's bytes, with its length and end of track; false when they could not be kept or
    // are more than a chunk can count.
    bool AppendTo(OutFile& file) {
        uint64_t size = spilled_ + events_.size() + 4;
        if (!spill_.ok() || size > 0xFFFFFFFFu) return false;
        std::vector<uint8_t> head = {'M', 'T', 'r', 'k'};
        Put32(head, static_cast<uint32_t>(size));
        file.Write(head);
        if (spill_.open()) spill_.CopyTo(file);
        file.Write(events_);
        file.Write({0x00, 0xFF, 0x2F, 0x00});
        return spill_.ok();
    }

private:
    void Spill() {
        if (!spill_.open() && spill_.ok()) spill_.Open(TemporaryFile());
        spill_.Write(events_);
        spilled_ += events_.size();
        events_.clear();
    }
    std::vector<uint8_t> events_;
    uint32_t now_ = 0;
    OutFile spill_;  // none until the events are too many to hold
    uint64_t spilled_ = 0;
};

}  // namespace testbed
