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
    base::Error WriteError() const noexcept;

    char fileName_[260];
};
