#include "IniFile.h"

#include <windows.h>

TIniFile::TIniFile(const char* fileName) noexcept { ::lstrcpynA(fileName_, fileName, sizeof fileName_); }

base::Error TIniFile::WriteInteger(const char* section, const char* key, int value) const noexcept
{
    char text[12];  // every int, its sign and the terminating zero
    ::wsprintfA(text, "%d", value);
    if (!::WritePrivateProfileStringA(section, key, text, fileName_))
        return base::Error::Format(L"Unable to write to %hs", fileName_);
    return {};
}
