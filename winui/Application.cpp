// The application window: the taskbar entry, the owner of every form, and the activation
// notices turned into events.

#include "Application.h"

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

}  // namespace

bool IsSentOnly(UINT message) noexcept { return message == WM_INITDIALOG || message == WM_DPICHANGED; }

TApplication::~TApplication()
{
    // Before its class is unregistered.
    window_.reset();
    ::UnregisterClassW(kWindowClass, ::GetModuleHandleW(nullptr));
}

Error TApplication::Create() noexcept
{
    // Every loop the thread runs takes its posted messages through this filter: the dialog's,
    // the error box's, the system's own while the user moves a window or opens its menu.
    sentOnlyFilter_.reset(::SetWindowsHookExW(WH_GETMESSAGE, DropSentOnly, nullptr, ::GetCurrentThreadId()));
    if (!sentOnlyFilter_) return Error::System(::GetLastError(), L"Unable to filter the application's messages");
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
    if (!::RegisterClassExW(&windowClass))
        return Error::System(::GetLastError(), L"Unable to register the application window class");

    // A zero-sized popup: never seen, yet it can carry the taskbar entry and the icon.
    const int x = ::GetSystemMetrics(SM_CXSCREEN) / 2, y = ::GetSystemMetrics(SM_CYSCREEN) / 2;
    // WM_NCCREATE hands the window to window_.
    ::CreateWindowExW(0, kWindowClass, title_, WS_POPUP | WS_CAPTION | WS_CLIPSIBLINGS | WS_SYSMENU | WS_MINIMIZEBOX, x,
                      y, 0, 0, nullptr, nullptr, instance, this);
    if (!window_) return Error::System(::GetLastError(), L"Unable to create the application window");
    // The taskbar shows the window's own icons.
    ::SendMessageW(window_.get(), WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(bigIcon_.get()));
    ::SendMessageW(window_.get(), WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(smallIcon_.get()));
    return {};
}

void TApplication::BeginModal(HWND form) noexcept
{
    modalForm_ = form;
    ::SetWindowPos(window_.get(), nullptr, 0, 0, 0, 0,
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

LRESULT CALLBACK TApplication::DropSentOnly(int code, WPARAM removed, LPARAM message) noexcept
{
    // A message taken from the queue was posted; one of the kinds only the system sends becomes
    // a message that does nothing.
    auto* posted = reinterpret_cast<MSG*>(message);
    if (code == HC_ACTION && IsSentOnly(posted->message)) posted->message = WM_NULL;
    return ::CallNextHookEx(nullptr, code, removed, message);
}

LRESULT CALLBACK TApplication::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) noexcept
{
    if (message == WM_NCCREATE) {
        auto* self = static_cast<TApplication*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
        self->window_.reset(window);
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
        if ((wParam & 0xFFF0) != SC_CLOSE) return ::DefWindowProcW(window_.get(), message, wParam, lParam);
        [[fallthrough]];
    case WM_CLOSE:
        // Closing the taskbar entry closes the modal form as its close box would; the
        // application window itself lives until shutdown.
        if (modalForm_) ::PostMessageW(modalForm_, WM_CLOSE, 0, 0);
        return 0;
    case WM_QUERYENDSESSION: return TRUE;
    case WM_NCDESTROY: {
        const HWND window = window_.release();
        return ::DefWindowProcW(window, message, wParam, lParam);
    }
    case WM_ENDSESSION:
        // The session ends: leave at once, recording nothing. While the dialog waits for its
        // answer that is a normal end; once an error is being reported, it ends with the
        // error's status.
        if (wParam) ::ExitProcess(sessionEndExitStatus_);
        return 0;
    default: return ::DefWindowProcW(window_.get(), message, wParam, lParam);
    }
}

void TApplication::OnActivateApp(bool active) noexcept
{
    if (active) {
        RestoreTopMosts();
        return;
    }
    NormalizeTopMosts();
    ::PostMessageW(window_.get(), kDeactivateNotice, 0, 0);
}

BOOL CALLBACK TApplication::CollectTopMost(HWND window, LPARAM selfParam) noexcept
{
    auto* self = reinterpret_cast<TApplication*>(selfParam);
    if (window != self->window_.get() && ::IsWindowVisible(window) &&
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

}  // namespace winui
