#pragma once
// What the tests ask of windows, text, files and their environment, in one place: in-process
// and from another process alike.

#include <windows.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "winui/Handle.h"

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

// The bytes of a resource of MODULE, empty when it is missing.
inline std::vector<BYTE> ResourceBytes(HMODULE module, const wchar_t* name, const wchar_t* type)
{
    const HRSRC found = ::FindResourceW(module, name, type);
    const HGLOBAL loaded = found ? ::LoadResource(module, found) : nullptr;
    const auto* bytes = loaded ? static_cast<const BYTE*>(::LockResource(loaded)) : nullptr;
    if (!bytes) return {};
    return {bytes, bytes + ::SizeofResource(module, found)};
}

// The image of MODULE's icon NAME that the system picks for SIZE pixels, empty when none.
inline std::vector<BYTE> IconImageFor(HMODULE module, const wchar_t* name, int size)
{
    std::vector<BYTE> group = ResourceBytes(module, name, RT_GROUP_ICON);
    if (group.empty()) return {};
    const int id = ::LookupIconIdFromDirectoryEx(group.data(), TRUE, size, size, LR_DEFAULTCOLOR);
    return id ? ResourceBytes(module, MAKEINTRESOURCEW(id), RT_ICON) : std::vector<BYTE>{};
}

// The product's owners (winui/Handle.h), and one for the kind only the tests make: a memory
// device context to draw into.
using winui::UniqueBitmap;
using winui::UniqueFont;
using winui::UniqueIcon;
inline void DeleteMemoryDC(HDC dc) noexcept { ::DeleteDC(dc); }
using UniqueMemoryDC = winui::UniqueHandle<HDC, DeleteMemoryDC>;

// An icon of SIZE pixels made from an icon image's bytes, or none.
inline UniqueIcon IconFromImage(const std::vector<BYTE>& image, int size)
{
    if (image.empty()) return UniqueIcon();
    // The system only reads the bytes; its declaration asks for a writable pointer.
    return UniqueIcon(::CreateIconFromResourceEx(const_cast<BYTE*>(image.data()), static_cast<DWORD>(image.size()),
                                                 TRUE, 0x00030000, size, size, LR_DEFAULTCOLOR));
}

// The size of an icon's colour bitmap, 0 x 0 when it has none.
inline SIZE IconBitmapSize(HICON icon)
{
    ICONINFO info = {};
    if (!::GetIconInfo(icon, &info)) return {};
    const UniqueBitmap colourBitmap(info.hbmColor), maskBitmap(info.hbmMask);
    BITMAP colour = {};
    ::GetObjectW(colourBitmap.get(), sizeof colour, &colour);
    return {colour.bmWidth, colour.bmHeight};
}

// The icon drawn at its size over a square of one colour (0x00RRGGBB), read back top down.
inline std::vector<DWORD> DrawnOn(HICON icon, int size, DWORD background)
{
    BITMAPINFO format = {};
    format.bmiHeader = {sizeof(BITMAPINFOHEADER), size, -size, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    const UniqueMemoryDC dc(::CreateCompatibleDC(nullptr));
    const UniqueBitmap canvas(::CreateDIBSection(dc.get(), &format, DIB_RGB_COLORS, &bits, nullptr, 0));
    if (!canvas) return {};
    std::vector<DWORD> pixels;
    {
        const winui::SelectGuard selected(dc.get(), canvas.get());
        std::fill_n(static_cast<DWORD*>(bits), size * size, background);
        ::DrawIconEx(dc.get(), 0, 0, icon, size, size, 0, nullptr, DI_NORMAL);
        ::GdiFlush();
        pixels.assign(static_cast<const DWORD*>(bits), static_cast<const DWORD*>(bits) + size * size);
    }
    for (DWORD& pixel : pixels) pixel &= 0x00FFFFFFu;
    return pixels;
}

// The bytes of a file, or nothing when it cannot be read.
inline std::optional<std::string> ReadBytes(const std::wstring& path)
{
    const HANDLE file = ::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return std::nullopt;
    std::string bytes;
    char buffer[4096];
    DWORD read = 0;
    while (::ReadFile(file, buffer, sizeof buffer, &read, nullptr) && read > 0) bytes.append(buffer, read);
    ::CloseHandle(file);
    return bytes;
}

// An environment variable's value, or nothing when it is not set (or longer than a path).
inline std::optional<std::wstring> EnvironmentValue(const wchar_t* name)
{
    wchar_t value[MAX_PATH * 2];
    const DWORD length = ::GetEnvironmentVariableW(name, value, ARRAYSIZE(value));
    if (length == 0 || length >= ARRAYSIZE(value)) return std::nullopt;
    return std::wstring(value, length);
}

// The design the tests hold the dialog to: its form font, MS Sans Serif bold of 11 pixels'
// character height at 96 pixels per inch, whose text height there is 13.
constexpr int kDesignPixelsPerInch = 96;
constexpr int kDesignTextHeight = 13;
constexpr int kDesignFormFontHeight = -11;

// The design's form font made at `pixelsPerInch`, as the program must make it.
inline UniqueFont CreateDesignFormFont(int pixelsPerInch)
{
    return UniqueFont(::CreateFontW(::MulDiv(kDesignFormFontHeight, pixelsPerInch, kDesignPixelsPerInch), 0, 0, 0,
                                    FW_BOLD, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                                    CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE,
                                    L"MS Sans Serif"));
}

// The layout rule the tests expect: a designed position or size as designed at the design
// density, and elsewhere scaled by the form font's measured text height over the design's.
inline int DesignedOnThisDisplay(int value, int pixelsPerInch, int textHeight)
{
    return pixelsPerInch == kDesignPixelsPerInch ? value : ::MulDiv(value, textHeight, kDesignTextHeight);
}

inline bool IsTopMost(HWND window) { return (::GetWindowLongPtrW(window, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0; }

}  // namespace testsupport
