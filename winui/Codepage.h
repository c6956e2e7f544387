#pragma once
// Text stored in the Windows-1252 code page, decoded explicitly so that it reads the same on
// a system whose ANSI code page is another one.

#include <stddef.h>

namespace winui {

wchar_t Cp1252ToUtf16(unsigned char byte) noexcept;

// Decodes `size` bytes into `out`, which holds at least `size` + 1 characters; returns the
// number of characters written before the terminating zero.
size_t DecodeCp1252(const unsigned char* bytes, size_t size, wchar_t* out) noexcept;

}  // namespace winui
