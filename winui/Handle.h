#pragma once
// One move-only owner for every kind of Win32 handle, with a deleter per kind.

#include <windows.h>
#include <commctrl.h>

namespace winui {

template <class H, auto Deleter, H Invalid = H{}>
class UniqueHandle {
public:
    UniqueHandle() = default;
    explicit UniqueHandle(H handle) noexcept : handle_(handle) {}
    UniqueHandle(UniqueHandle&& other) noexcept : handle_(other.release()) {}
    UniqueHandle& operator=(UniqueHandle&& other) noexcept
    {
        if (this != &other) reset(other.release());
        return *this;
    }
    UniqueHandle(const UniqueHandle&) = delete;
    UniqueHandle& operator=(const UniqueHandle&) = delete;
    ~UniqueHandle() { reset(); }

    H get() const noexcept { return handle_; }
    explicit operator bool() const noexcept { return handle_ != Invalid; }

    H release() noexcept
    {
        H handle = handle_;
        handle_ = Invalid;
        return handle;
    }

    void reset(H handle = Invalid) noexcept
    {
        if (handle_ != Invalid) Deleter(handle_);
        handle_ = handle;
    }

private:
    H handle_ = Invalid;
};

inline void DeleteGdiObject(HGDIOBJ object) noexcept { ::DeleteObject(object); }
inline void DestroyImageList(HIMAGELIST list) noexcept { ::ImageList_Destroy(list); }
inline void DestroyIconHandle(HICON icon) noexcept { ::DestroyIcon(icon); }
inline void FreeHeapBlock(void* block) noexcept { ::HeapFree(::GetProcessHeap(), 0, block); }
inline void DestroyWindowHandle(HWND window) noexcept { ::DestroyWindow(window); }
inline void UnhookHandle(HHOOK hook) noexcept { ::UnhookWindowsHookEx(hook); }

using UniqueFont = UniqueHandle<HFONT, DeleteGdiObject>;
using UniqueBitmap = UniqueHandle<HBITMAP, DeleteGdiObject>;
using UniqueImageList = UniqueHandle<HIMAGELIST, DestroyImageList>;
using UniqueIcon = UniqueHandle<HICON, DestroyIconHandle>;
using UniqueHook = UniqueHandle<HHOOK, UnhookHandle>;
// A top-level window. Its window procedure takes it over on creation and lets it go on
// WM_NCDESTROY, so that a window the system destroyed is not destroyed again.
using UniqueWindow = UniqueHandle<HWND, DestroyWindowHandle>;

// A screen device context for measuring; released on scope exit.
class ScreenDC {
public:
    ScreenDC() noexcept : dc_(::GetDC(nullptr)) {}
    ~ScreenDC()
    {
        if (dc_) ::ReleaseDC(nullptr, dc_);
    }
    ScreenDC(const ScreenDC&) = delete;
    ScreenDC& operator=(const ScreenDC&) = delete;
    HDC get() const noexcept { return dc_; }

private:
    HDC dc_;
};

// Selects a GDI object into a device context and puts the previous one back.
class SelectGuard {
public:
    SelectGuard(HDC dc, HGDIOBJ object) noexcept : dc_(dc), previous_(::SelectObject(dc, object)) {}
    ~SelectGuard() { ::SelectObject(dc_, previous_); }
    SelectGuard(const SelectGuard&) = delete;
    SelectGuard& operator=(const SelectGuard&) = delete;

private:
    HDC dc_;
    HGDIOBJ previous_;
};

// A block of the process heap: the layer avoids operator new, whose failure path would pull
// the C++ unwinder into a program that otherwise needs none.
template <class T>
class HeapArray {
public:
    explicit HeapArray(size_t count) noexcept
        : data_(static_cast<T*>(::HeapAlloc(::GetProcessHeap(), HEAP_ZERO_MEMORY, count * sizeof(T))))
    {
    }
    T* get() const noexcept { return data_.get(); }
    explicit operator bool() const noexcept { return static_cast<bool>(data_); }

private:
    static void Free(T* block) noexcept { FreeHeapBlock(block); }
    UniqueHandle<T*, Free> data_;
};

}  // namespace winui
