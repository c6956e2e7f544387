// The top-level error report: an error box that waits for the user, or, where no box can be
// shown, the standard error handle.

#include "Application.h"
#include "SystemFunction.h"

namespace winui {

namespace {

// Whether `handle` is a directory, as the file system reports it.
bool IsDirectory(HANDLE handle)
{
    struct IoStatus {
        void* status;
        ULONG_PTR information;
    };
    struct StandardInformation {
        LARGE_INTEGER allocationSize, endOfFile;
        ULONG numberOfLinks;
        BOOLEAN deletePending, directory;
    };
    constexpr int kFileStandardInformation = 5;
    using QueryFn = LONG(WINAPI*)(HANDLE, IoStatus*, void*, ULONG, int);
    const auto query = SystemFunction<QueryFn>(L"ntdll.dll", "NtQueryInformationFile");
    IoStatus status = {};
    StandardInformation information = {};
    return query && query(handle, &status, &information, sizeof information, kFileStandardInformation) >= 0 &&
           information.directory;
}

// Whether the standard handles are the ones this process was given. A process started with its
// standard descriptors closed gets Wine's own files in their place, the first a directory (the
// working folder), the next the connection to Wine's server, which the process then dies by
// writing to, with status 0. A directory among them is therefore the sign that none was given;
// under Windows a standard handle is never one.
bool StandardHandlesWereGiven()
{
    const DWORD standard[] = {STD_INPUT_HANDLE, STD_OUTPUT_HANDLE, STD_ERROR_HANDLE};
    for (const DWORD which : standard) {
        const HANDLE handle = ::GetStdHandle(which);
        if (handle && handle != INVALID_HANDLE_VALUE && ::GetFileType(handle) == FILE_TYPE_DISK && IsDirectory(handle))
            return false;
    }
    return true;
}

void WriteToStandardError(const wchar_t* message)
{
    const HANDLE handle = ::GetStdHandle(STD_ERROR_HANDLE);
    if (handle == nullptr || handle == INVALID_HANDLE_VALUE || !StandardHandlesWereGiven()) return;
    DWORD written = 0, mode = 0;
    if (::GetConsoleMode(handle, &mode)) {
        ::WriteConsoleW(handle, message, ::lstrlenW(message), &written, nullptr);
        ::WriteConsoleW(handle, L"\r\n", 2, &written, nullptr);
        return;
    }
    char bytes[1024];
    const int length = ::WideCharToMultiByte(CP_UTF8, 0, message, -1, bytes, sizeof bytes - 2, nullptr, nullptr);
    if (length <= 0) return;
    bytes[length - 1] = '\r';
    bytes[length] = '\n';
    ::WriteFile(handle, bytes, static_cast<DWORD>(length + 1), &written, nullptr);
}

// Drops every pending quit request; gives whether there was one.
bool DropQuitRequests() noexcept
{
    bool dropped = false;
    MSG quit;
    while (::PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) dropped = true;
    return dropped;
}

}  // namespace

void TApplication::ShowError(const Error& error) noexcept
{
    sessionEndExitStatus_ = error.ExitStatus();
    // A quit request that ended the modal loop is left pending for an outer loop, and more may
    // come while the box is shown; the box's own loop obeys one, closes, and posts it again.
    // Nothing runs after the box, so each is dropped, and a box that a quit request closed is
    // shown again: the message waits until the user has answered it.
    DropQuitRequests();
    // The application window carries the taskbar entry while the box is shown, as it did for
    // the dialog: without one, the box could end up behind the installer with nothing to find
    // it by. The box comes in front of every window in the topmost band, the program's other
    // instances' dialogs included, and takes the foreground, so that the keys the user types
    // reach the box they see. A window owned by a topmost one is topmost itself: the box comes
    // into the band with its owner (MB_TOPMOST alone leaves it out under Wine).
    if (window_)
        ::SetWindowPos(window_.get(), HWND_TOPMOST, 0, 0, 0, 0,
                       SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
    int answer = 0;
    do {
        // The box first, and the standard error handle only where no box could be seen (no
        // application window means no desktop): that handle can be broken (under Wine, with
        // the Unix descriptors closed, it is the server's own socket), and a write to it ends
        // the process at once with status 0, reporting success.
        answer = ::MessageBoxW(window_.get(), error.Message(), title_[0] ? title_ : L"Error",
                               MB_OK | MB_ICONERROR | MB_TASKMODAL | MB_TOPMOST | MB_SETFOREGROUND);
    } while (DropQuitRequests() && answer != 0 && window_);
    if (answer == 0 || !window_) WriteToStandardError(error.Message());
}

}  // namespace winui
