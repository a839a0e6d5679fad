// Forced into GoogleTest's own build when it is built for one thread (GTEST_IS_THREADSAFE=0): its
// Windows death tests still keep their process and event handles in this holder, which only its
// thread-safe build declares.
#pragma once
#include <windows.h>

namespace testing {
namespace internal {

class AutoHandle {
public:
    AutoHandle() : handle_(INVALID_HANDLE_VALUE) {}
    explicit AutoHandle(HANDLE handle) : handle_(handle) {}
    AutoHandle(const AutoHandle&) = delete;
    AutoHandle& operator=(const AutoHandle&) = delete;
    ~AutoHandle() { Reset(); }

    HANDLE Get() const { return handle_; }
    void Reset() { Reset(INVALID_HANDLE_VALUE); }
    void Reset(HANDLE handle) {
        if (handle == handle_) return;
        if (handle_ != nullptr && handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
        handle_ = handle;
    }

private:
    HANDLE handle_;
};

}  // namespace internal
}  // namespace testing
