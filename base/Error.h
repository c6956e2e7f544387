#pragma once
// The one error type of every layer: a formatted message, raised where a call fails and
// reported once at the top. Returned, not thrown: the program links no C++ unwinder.

#include <windows.h>

namespace base {

class [[nodiscard]] Error {
public:
    Error() = default;

    // printf-style, through the system's wvsprintfW: %s is a wide string, %hs a narrow one.
    static Error Format(const wchar_t* format, ...) noexcept;

    explicit operator bool() const noexcept { return message_[0] != L'\0'; }
    const wchar_t* Message() const noexcept { return message_; }

private:
    wchar_t message_[256] = {};
};

}  // namespace base
