#include "Codepage.h"

namespace winui {

namespace {
// 0x80..0x9F are the only bytes of Windows-1252 that are not Latin-1; the five undefined ones
// map to the C1 control of the same value, as the system's own table does.
constexpr wchar_t kHighControlRange[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};
}  // namespace

wchar_t Cp1252ToUtf16(unsigned char byte) noexcept
{
    if (byte >= 0x80 && byte <= 0x9F) return kHighControlRange[byte - 0x80];
    return static_cast<wchar_t>(byte);
}

size_t DecodeCp1252(const unsigned char* bytes, size_t size, wchar_t* out) noexcept
{
    for (size_t i = 0; i < size; ++i) out[i] = Cp1252ToUtf16(bytes[i]);
    out[size] = L'\0';
    return size;
}

}  // namespace winui
