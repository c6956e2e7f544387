#include "Error.h"

#include <stdarg.h>

namespace base {

Error Error::Formatted(DWORD systemCode, const wchar_t* format, va_list args) noexcept
{
    Error error;
    error.exitStatus_ = kExitFailed;
    error.systemCode_ = systemCode;
    // wvsprintfW writes at most 1024 characters; format into a buffer of that size and room for
    // the code, then keep what fits.
    wchar_t buffer[1025 + 32];
    ::wvsprintfW(buffer, format, args);
    if (systemCode) ::wsprintfW(buffer + ::lstrlenW(buffer), L" (system error %lu)", systemCode);
    ::lstrcpynW(error.message_, buffer, ARRAYSIZE(error.message_));
    return error;
}

Error Error::Format(const wchar_t* format, ...) noexcept
{
    va_list args;
    va_start(args, format);
    Error error = Formatted(0, format, args);
    va_end(args);
    return error;
}

Error Error::System(DWORD systemCode, const wchar_t* format, ...) noexcept
{
    va_list args;
    va_start(args, format);
    Error error = Formatted(systemCode, format, args);
    va_end(args);
    return error;
}

}  // namespace base
