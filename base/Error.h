#pragma once
// The one error type of every layer: a formatted message and the status the process ends with,
// raised where a call fails and reported once at the top. Returned, not thrown: the program
// links no C++ unwinder.

#include <windows.h>

#include <stdarg.h>

namespace base {

// The statuses the process ends with. A new one is named here and given to the error that
// raises it (WithExitStatus); the start-up and the session end both take it from the error.
enum ExitStatus : DWORD {
    kExitSucceeded = 0,
    kExitFailed = 1,  // every error, unless it names another status
};

class [[nodiscard]] Error {
public:
    // No error: the process ends with kExitSucceeded.
    Error() = default;

    // printf-style, through the system's wvsprintfW: %s is a wide string, %hs a narrow one.
    // The process then ends with kExitFailed.
    static Error Format(const wchar_t* format, ...) noexcept;
    // A platform call failed with `systemCode` (its GetLastError, read right after it): the
    // message is followed by the code, where there is one.
    static Error System(DWORD systemCode, const wchar_t* format, ...) noexcept;

    // The same error, ending the process with `status` (not kExitSucceeded).
    Error WithExitStatus(DWORD status) const noexcept
    {
        Error error = *this;
        error.exitStatus_ = status;
        return error;
    }
    // The same error, keeping the system's code without showing it: for a message whose text
    // is fixed.
    Error WithSystemCode(DWORD systemCode) const noexcept
    {
        Error error = *this;
        error.systemCode_ = systemCode;
        return error;
    }

    // An error is one the process does not end successfully after, whatever its message says.
    explicit operator bool() const noexcept { return exitStatus_ != kExitSucceeded; }
    const wchar_t* Message() const noexcept { return message_; }
    DWORD ExitStatus() const noexcept { return exitStatus_; }
    // The failed platform call's code (GetLastError), 0 where the failure was not the platform's.
    DWORD SystemCode() const noexcept { return systemCode_; }

private:
    static Error Formatted(DWORD systemCode, const wchar_t* format, va_list args) noexcept;

    wchar_t message_[256] = {};
    DWORD exitStatus_ = kExitSucceeded;
    DWORD systemCode_ = 0;
};

}  // namespace base
