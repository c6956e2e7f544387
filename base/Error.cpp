#include "Error.h"

#include <stdarg.h>

namespace base {

Error Error::Format(const wchar_t* format, ...) noexcept
{
    Error error;
    va_list args;
    va_start(args, format);
    // wvsprintfW writes at most 1024 characters; format into a buffer of that size, then keep
    // what fits.
    wchar_t buffer[1025];
    ::wvsprintfW(buffer, format, args);
    va_end(args);
    ::lstrcpynW(error.message_, buffer, ARRAYSIZE(error.message_));
    if (error.message_[0] == L'\0') ::lstrcpyW(error.message_, L"Unknown error");
    return error;
}

}  // namespace base
