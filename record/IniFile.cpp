#include "IniFile.h"

#include <windows.h>

namespace {

// Far beyond any settings file; a larger one is not searched, and a write to it is not confirmed.
constexpr DWORD kMostFileBytes = 64u << 20;

// Owners of the read-back's file handle and buffers.
class FileHandle {
public:
    explicit FileHandle(HANDLE handle) noexcept : handle_(handle) {}
    ~FileHandle()
    {
        if (handle_ != INVALID_HANDLE_VALUE) ::CloseHandle(handle_);
    }
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;
    HANDLE get() const noexcept { return handle_; }

private:
    HANDLE handle_;
};

class HeapBlock {
public:
    explicit HeapBlock(SIZE_T bytes) noexcept : block_(::HeapAlloc(::GetProcessHeap(), 0, bytes ? bytes : 1)) {}
    ~HeapBlock()
    {
        if (block_) ::HeapFree(::GetProcessHeap(), 0, block_);
    }
    HeapBlock(const HeapBlock&) = delete;
    HeapBlock& operator=(const HeapBlock&) = delete;
    template <class T>
    T* as() const noexcept
    {
        return static_cast<T*>(block_);
    }

private:
    void* block_;
};

// The file the private-profile service uses for `fileName`: a name without a folder lies in the
// Windows directory, any other is taken from the current one.
bool ServicePath(const char* fileName, char (&path)[MAX_PATH]) noexcept
{
    bool bare = !(fileName[0] && fileName[1] == ':');
    for (const char* p = fileName; *p && bare; ++p) bare = *p != '\\' && *p != '/';
    if (!bare) {
        const DWORD length = ::GetFullPathNameA(fileName, MAX_PATH, path, nullptr);
        return length > 0 && length < MAX_PATH;
    }
    const UINT length = ::GetWindowsDirectoryA(path, MAX_PATH);
    if (length == 0 || length + 1 + ::lstrlenA(fileName) >= MAX_PATH) return false;
    if (path[length - 1] != '\\') ::lstrcatA(path, "\\");
    ::lstrcatA(path, fileName);
    return true;
}

// Space as the service trims it around names and values, the DOS end-of-file mark included.
bool IsSpace(unsigned char c) noexcept { return c == ' ' || (c >= '\t' && c <= '\r') || c == 0x1A; }

// Whether [begin, end) is `name`, regardless of case; `name` is ASCII, as each name and value
// written here is.
bool NameIs(const unsigned char* begin, const unsigned char* end, const char* name) noexcept
{
    for (; begin < end && *name; ++begin, ++name) {
        const unsigned char c = *begin, n = static_cast<unsigned char>(*name);
        if (c != n && !((c | 0x20) == (n | 0x20) && (n | 0x20) >= 'a' && (n | 0x20) <= 'z')) return false;
    }
    return begin == end && !*name;
}

// Whether the text of a settings file gives `key` in `section` the value `value`, as the service
// reads it: lines end at line feeds and are trimmed; a line starting with '[' and holding a ']'
// opens the section named up to its last ']'; in the first section of that name, the first line
// whose name before its '=' is `key` holds the value after it.
bool TextHolds(const unsigned char* text, const unsigned char* end, const char* section, const char* key,
               const char* value) noexcept
{
    enum { Before, Inside, After } where = Before;
    for (const unsigned char* next = text; next < end && where != After;) {
        const unsigned char* line = next;
        while (next < end && *next != '\n') ++next;
        const unsigned char* lineEnd = next;
        if (next < end) ++next;
        while (line < lineEnd && IsSpace(*line)) ++line;
        while (lineEnd > line && IsSpace(lineEnd[-1])) --lineEnd;
        if (line == lineEnd) continue;

        if (*line == '[') {
            const unsigned char* close = lineEnd;
            while (close > line && *--close != ']') {
            }
            if (*close == ']') {
                if (where == Inside)
                    where = After;
                else if (NameIs(line + 1, close, section))
                    where = Inside;
                continue;
            }
        }
        if (where != Inside) continue;
        const unsigned char* equals = line;
        while (equals < lineEnd && *equals != '=') ++equals;
        if (equals == lineEnd) continue;
        const unsigned char* nameEnd = equals;
        while (nameEnd > line && IsSpace(nameEnd[-1])) --nameEnd;
        if (!NameIs(line, nameEnd, key)) continue;
        const unsigned char* valueStart = equals + 1;
        while (valueStart < lineEnd && IsSpace(*valueStart)) ++valueStart;
        return NameIs(valueStart, lineEnd, value);
    }
    return false;
}

// Whether the file at `path` holds `value` for `key` in `section`. The file is read as the
// service reads it: UTF-16 of either byte order behind its byte-order mark, UTF-8 behind its
// own, the ANSI code page otherwise. The names and the value sought are ASCII, so every
// character outside ASCII is compared as one that matches none (0x80). Only a disk file can
// hold an entry: a device or a pipe in the file's place takes a write and keeps nothing.
bool FileHolds(const char* path, const char* section, const char* key, const char* value) noexcept
{
    const FileHandle file(::CreateFileA(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                        nullptr, OPEN_EXISTING, 0, nullptr));
    if (file.get() == INVALID_HANDLE_VALUE || ::GetFileType(file.get()) != FILE_TYPE_DISK) return false;
    DWORD high = 0;
    DWORD size = ::GetFileSize(file.get(), &high);
    if (size == INVALID_FILE_SIZE || high != 0 || size > kMostFileBytes) return false;
    const HeapBlock bytes(size);
    auto* text = bytes.as<unsigned char>();
    DWORD read = 0;
    if (!text || !::ReadFile(file.get(), text, size, &read, nullptr) || read != size) return false;

    if (size >= 2 && ((text[0] == 0xFF && text[1] == 0xFE) || (text[0] == 0xFE && text[1] == 0xFF))) {
        // Each code unit narrowed in place: ASCII as itself, anything else as 0x80.
        const int low = text[0] == 0xFF ? 0 : 1;
        const DWORD units = size / 2 - 1;
        for (DWORD i = 0; i < units; ++i) {
            const unsigned char* unit = text + 2 + 2 * i;
            text[i] = unit[1 - low] == 0 && unit[low] < 0x80 ? unit[low] : 0x80;
        }
        size = units;
    } else if (size >= 3 && text[0] == 0xEF && text[1] == 0xBB && text[2] == 0xBF) {
        text += 3;
        size -= 3;
    }
    return TextHolds(text, text + size, section, key, value);
}

}  // namespace

TIniFile::TIniFile(const char* fileName) noexcept { ::lstrcpynA(fileName_, fileName, sizeof fileName_); }

base::Error TIniFile::WriteInteger(const char* section, const char* key, int value) const noexcept
{
    char text[12];  // every int, its sign and the terminating zero
    ::wsprintfA(text, "%d", value);
    if (!::WritePrivateProfileStringA(section, key, text, fileName_)) return WriteError(::GetLastError());
    // The service can report success for a write that never reached the file: Wine's does on a
    // full file system, or with a device or a pipe in the file's place. So the entry is read back
    // from the file itself, after any cache of the service's has been written out (asking for
    // that fails where there is none, which is no error).
    ::WritePrivateProfileStringA(nullptr, nullptr, nullptr, fileName_);
    char path[MAX_PATH];
    if (!ServicePath(fileName_, path) || !FileHolds(path, section, key, text)) return WriteError(0);
    return {};
}

// The message is fixed, whatever the cause: the system's code is kept with the error, not shown.
base::Error TIniFile::WriteError(DWORD systemCode) const noexcept
{
    return base::Error::Format(L"Unable to write to %hs", fileName_).WithSystemCode(systemCode);
}
