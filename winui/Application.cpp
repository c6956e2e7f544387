#include "Application.h"

#include "SystemFunction.h"

#include <commctrl.h>
#include <imm.h>

namespace winui {

TApplication* Application = nullptr;

namespace {

constexpr wchar_t kWindowClass[] = L"OrvaLicApplication";
// Posted to itself on deactivation, so the event runs after the system's own handling.
constexpr UINT kDeactivateNotice = WM_APP + 1;

void TitleFromModuleName(wchar_t* title, int capacity)
{
    wchar_t path[MAX_PATH];
    const DWORD length = ::GetModuleFileNameW(nullptr, path, MAX_PATH);
    path[length < MAX_PATH ? length : MAX_PATH - 1] = L'\0';
    const wchar_t* name = path;
    for (const wchar_t* p = path; *p; ++p)
        if (*p == L'\\' || *p == L'/' || *p == L':') name = p + 1;
    ::lstrcpynW(title, name, capacity);
    wchar_t* dot = nullptr;
    for (wchar_t* p = title; *p; ++p)
        if (*p == L'.') dot = p;
    if (dot) *dot = L'\0';
}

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

// Restricts the DLL search to the system directory, where the system offers that.
void RestrictDllSearch()
{
    using SetDefaultDllDirectoriesFn = BOOL(WINAPI*)(DWORD);
    if (const auto setDefault = SystemFunction<SetDefaultDllDirectoriesFn>(L"kernel32.dll", "SetDefaultDllDirectories"))
        setDefault(LOAD_LIBRARY_SEARCH_SYSTEM32);
}

}  // namespace

TApplication::~TApplication()
{
    if (window_) ::DestroyWindow(window_);
    ::UnregisterClassW(kWindowClass, ::GetModuleHandleW(nullptr));
}

Error TApplication::Create() noexcept
{
    TitleFromModuleName(title_, MAX_PATH);
    const HINSTANCE instance = ::GetModuleHandleW(nullptr);
    bigIcon_.reset(static_cast<HICON>(::LoadImageW(instance, L"MAINICON", IMAGE_ICON, ::GetSystemMetrics(SM_CXICON),
                                                   ::GetSystemMetrics(SM_CYICON), 0)));
    smallIcon_.reset(static_cast<HICON>(::LoadImageW(instance, L"MAINICON", IMAGE_ICON, ::GetSystemMetrics(SM_CXSMICON),
                                                     ::GetSystemMetrics(SM_CYSMICON), 0)));

    WNDCLASSEXW windowClass = {};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = WindowProc;
    windowClass.hInstance = instance;
    windowClass.hIcon = bigIcon_.get();
    windowClass.hIconSm = smallIcon_.get();
    windowClass.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
    windowClass.lpszClassName = kWindowClass;
    if (!::RegisterClassExW(&windowClass)) return Error::Format(L"Unable to register the application window class");

    // A zero-sized popup: never seen, yet it can carry the taskbar entry and the icon.
    const int x = ::GetSystemMetrics(SM_CXSCREEN) / 2, y = ::GetSystemMetrics(SM_CYSCREEN) / 2;
    window_ = ::CreateWindowExW(0, kWindowClass, title_,
                                WS_POPUP | WS_CAPTION | WS_CLIPSIBLINGS | WS_SYSMENU | WS_MINIMIZEBOX, x, y, 0, 0,
                                nullptr, nullptr, instance, this);
    if (!window_) return Error::Format(L"Unable to create the application window");
    // The taskbar shows the window's own icons.
    ::SendMessageW(window_, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(bigIcon_.get()));
    ::SendMessageW(window_, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(smallIcon_.get()));
    return {};
}

void TApplication::BeginModal(HWND form) noexcept
{
    modalForm_ = form;
    ::SetWindowPos(window_, nullptr, 0, 0, 0, 0,
                   SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
}

void TApplication::EndModal() noexcept
{
    // The window stays shown, with the taskbar entry, until the program ends a moment later:
    // the activation the form hands back stays here. Hidden, it would pass the activation to
    // another program's window, and another instance of this one would then take the topmost
    // band over the error box that may follow.
    modalForm_ = nullptr;
}

namespace {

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
    sessionEndExitStatus_ = 1;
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
        ::SetWindowPos(window_, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
    int answer = 0;
    do {
        // The box first, and the standard error handle only where no box could be seen (no
        // application window means no desktop): that handle can be broken (under Wine, with
        // the Unix descriptors closed, it is the server's own socket), and a write to it ends
        // the process at once with status 0, reporting success.
        answer = ::MessageBoxW(window_, error.Message(), title_[0] ? title_ : L"Error",
                               MB_OK | MB_ICONERROR | MB_TASKMODAL | MB_TOPMOST | MB_SETFOREGROUND);
    } while (DropQuitRequests() && answer != 0 && window_);
    if (answer == 0 || !window_) WriteToStandardError(error.Message());
}

LRESULT CALLBACK TApplication::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) noexcept
{
    if (message == WM_NCCREATE) {
        auto* self = static_cast<TApplication*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
        self->window_ = window;
        ::SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    }
    auto* self = reinterpret_cast<TApplication*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
    if (!self) return ::DefWindowProcW(window, message, wParam, lParam);
    return self->OnMessage(message, wParam, lParam);
}

LRESULT TApplication::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) noexcept
{
    switch (message) {
    case WM_ACTIVATEAPP: OnActivateApp(wParam != FALSE); return 0;
    case kDeactivateNotice:
        if (OnDeactivate) OnDeactivate(this);
        return 0;
    case WM_SYSCOMMAND:
        // A taskbar's Close sends the command to this window, which the modal form keeps
        // disabled: the system would ignore it there.
        if ((wParam & 0xFFF0) != SC_CLOSE) return ::DefWindowProcW(window_, message, wParam, lParam);
        [[fallthrough]];
    case WM_CLOSE:
        // Closing the taskbar entry closes the modal form as its close box would; the
        // application window itself lives until shutdown.
        if (modalForm_) ::PostMessageW(modalForm_, WM_CLOSE, 0, 0);
        return 0;
    case WM_QUERYENDSESSION: return TRUE;
    case WM_ENDSESSION:
        // The session ends: leave at once, recording nothing. While the dialog waits for its
        // answer that is a normal end; once an error is being reported, it is still a failure.
        if (wParam) ::ExitProcess(sessionEndExitStatus_);
        return 0;
    default: return ::DefWindowProcW(window_, message, wParam, lParam);
    }
}

void TApplication::OnActivateApp(bool active) noexcept
{
    if (active) {
        RestoreTopMosts();
        return;
    }
    NormalizeTopMosts();
    ::PostMessageW(window_, kDeactivateNotice, 0, 0);
}

BOOL CALLBACK TApplication::CollectTopMost(HWND window, LPARAM selfParam) noexcept
{
    auto* self = reinterpret_cast<TApplication*>(selfParam);
    if (window != self->window_ && ::IsWindowVisible(window) &&
        (::GetWindowLongPtrW(window, GWL_EXSTYLE) & WS_EX_TOPMOST) &&
        self->topMostCount_ < static_cast<int>(ARRAYSIZE(self->topMosts_)))
        self->topMosts_[self->topMostCount_++] = window;
    return TRUE;
}

void TApplication::NormalizeTopMosts() noexcept
{
    // Our topmost windows must not stay in front of the application the user switched to.
    topMostCount_ = 0;
    ::EnumThreadWindows(::GetCurrentThreadId(), CollectTopMost, reinterpret_cast<LPARAM>(this));
    for (int i = 0; i < topMostCount_; ++i)
        ::SetWindowPos(topMosts_[i], HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

void TApplication::RestoreTopMosts() noexcept
{
    for (int i = 0; i < topMostCount_; ++i)
        if (::IsWindow(topMosts_[i]))
            ::SetWindowPos(topMosts_[i], HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    topMostCount_ = 0;
}

int RunProgram(Error (*run)()) noexcept
{
    RestrictDllSearch();
    // No control takes text input, so no input method has anything to serve; without one, the
    // first focus change does not load COM and the IME's windows.
    ::ImmDisableIME(static_cast<DWORD>(-1));

    INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_STANDARD_CLASSES};
    ::InitCommonControlsEx(&controls);

    TApplication application;
    Application = &application;
    Error error = application.Create();
    if (!error) error = run();
    if (error) application.ShowError(error);
    Application = nullptr;
    return error ? 1 : 0;
}

}  // namespace winui
