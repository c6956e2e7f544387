#pragma once
// A settings file in the system's private-profile (INI) format. The object holds only the
// file's name; nothing touches the disk until a write.

#include "base/Error.h"

class TIniFile {
public:
    explicit TIniFile(const char* fileName) noexcept;

    // Sets `key` in `section` to `value` as decimal text; other content of the file stays. The
    // write succeeds only once the file itself holds the entry.
    base::Error WriteInteger(const char* section, const char* key, int value) const noexcept;

private:
    // `systemCode`: the failed call's GetLastError, 0 where the service reported success.
    base::Error WriteError(DWORD systemCode) const noexcept;

    char fileName_[260];
};
