#include "IniFile.h"

#include <windows.h>

TIniFile::TIniFile(const char* fileName) noexcept { ::lstrcpynA(fileName_, fileName, sizeof fileName_); }

winui::Error TIniFile::WriteInteger(const char* section, const char* key, int value) const noexcept
{
    char text[12];
    if (!::WritePrivateProfileStringA(section, key, FormatDecimal(value, text), fileName_))
        return winui::Error::Format(L"Unable to write to %hs", fileName_);
    return {};
}

char* FormatDecimal(int value, char (&out)[12]) noexcept
{
    // Built from the last digit backwards; unsigned so that INT_MIN negates cleanly.
    unsigned magnitude = value < 0 ? 0u - static_cast<unsigned>(value) : static_cast<unsigned>(value);
    char digits[11];
    int count = 0;
    do {
        digits[count++] = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude);
    int length = 0;
    if (value < 0) out[length++] = '-';
    while (count) out[length++] = digits[--count];
    out[length] = '\0';
    return out;
}
