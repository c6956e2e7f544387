#pragma once
// What the tests ask of windows and text, in one place: in-process and from another process
// alike.

#include <windows.h>

#include <string>

namespace testsupport {

// UTF-8, for test messages.
inline std::string Narrow(const std::wstring& text)
{
    const int size = ::WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr);
    std::string bytes(size > 0 ? static_cast<size_t>(size) : 1, '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, bytes.data(), size, nullptr, nullptr);
    bytes.resize(bytes.size() - 1);
    return bytes;
}

// A window's text; asked with a time-out, so that a hung window of another process cannot
// hang the test.
inline std::wstring WindowText(HWND window)
{
    DWORD_PTR length = 0;
    if (!::SendMessageTimeoutW(window, WM_GETTEXTLENGTH, 0, 0, SMTO_ABORTIFHUNG, 2000, &length)) return {};
    std::wstring text(length + 1, L'\0');
    DWORD_PTR copied = 0;
    if (!::SendMessageTimeoutW(window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()), SMTO_ABORTIFHUNG,
                               2000, &copied))
        return {};
    text.resize(copied < length ? copied : length);
    return text;
}

inline std::wstring ClassOf(HWND window)
{
    wchar_t name[64];
    const int length = ::GetClassNameW(window, name, ARRAYSIZE(name));
    return std::wstring(name, static_cast<size_t>(length > 0 ? length : 0));
}

inline bool IsTopMost(HWND window) { return (::GetWindowLongPtrW(window, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0; }

}  // namespace testsupport
