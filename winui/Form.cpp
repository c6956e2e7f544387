#include "Form.h"

#include "SystemFunction.h"

#include <algorithm>
#include <utility>

namespace winui {

namespace {

// An in-memory dialog template with no controls: the form sizes and fills the window itself,
// in pixels, so the dialog manager only runs focus, default button and keyboard navigation.
struct alignas(4) EmptyDialogTemplate {
    DLGTEMPLATE header;
    WORD menu;
    WORD windowClass;
    WORD title;
};

// Every form is a fixed dialog with a close box, centred on the screen when shown.
constexpr DWORD kFormStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_CLIPSIBLINGS | DS_MODALFRAME | DS_3DLOOK;

// The density of the display the window is on, where the system tells it per window (Windows 10
// and later); the system's density otherwise.
int DensityOf(HWND window)
{
    using GetDpiForWindowFn = UINT(WINAPI*)(HWND);
    static_assert(sizeof(GetDpiForWindowFn) == sizeof(void*));
    if (const auto getDpi = SystemFunction<GetDpiForWindowFn>(L"user32.dll", "GetDpiForWindow"))
        if (const UINT dpi = getDpi(window)) return static_cast<int>(dpi);
    ScreenDC dc;
    return ::GetDeviceCaps(dc.get(), LOGPIXELSY);
}

void DisableDialogScaling(HWND window)
{
    using SetBehaviorFn = BOOL(WINAPI*)(HWND, int, int);
    constexpr int kDisableAll = 1;  // DDC_DISABLE_ALL
    if (const auto setBehavior = SystemFunction<SetBehaviorFn>(L"user32.dll", "SetDialogDpiChangeBehavior"))
        setBehavior(window, kDisableAll, kDisableAll);
}

}  // namespace

TForm::TForm(TApplication* owner, const FormFields& fields) noexcept
    : owner_(owner), description_(fields.Description()), fieldCount_(fields.Description().controls.count)
{
    for (int i = 0; i < fieldCount_; ++i) fields_[i] = fields[i];
}

// The fields, members of the derived form, are gone by now: a derived form destroys itself in
// its own destructor, and only a window it left behind is destroyed here.
TForm::~TForm()
{
    // Before the form's font, which the window's controls still use.
    window_.reset();
}

void TForm::Destroy() noexcept
{
    if (!window_) return;
    window_.reset();
    font_.reset();
    for (int i = 0; i < fieldCount_; ++i) fields_[i]->ForgetWindow();
}

Error TForm::Create() noexcept
{
    if (window_) return {};
    EmptyDialogTemplate dialogTemplate = {};
    dialogTemplate.header.style = kFormStyle;
    // WM_INITDIALOG hands the window to window_.
    ::CreateDialogIndirectParamW(::GetModuleHandleW(nullptr), &dialogTemplate.header,
                                 owner_ ? owner_->Handle() : nullptr, DialogProc, reinterpret_cast<LPARAM>(this));
    if (!window_) return Error::System(::GetLastError(), L"Unable to create the window %hs", description_.name);
    // A change of density is handled here, by the form's own rule; the dialog manager must not
    // stretch the window or its controls as well.
    DisableDialogScaling(window_.get());
    if (Error error = CreateFormFont(DensityOf(window_.get()))) {
        Destroy();
        return error;
    }
    ::SetWindowTextW(window_.get(), description_.caption);
    KeepOnlyMoveAndClose();
    PlaceWindow(description_.designLeft, description_.designTop);

    if (Error error = CreateControls()) {
        Destroy();
        return error;
    }
    ArrangeWindowOrder();
    return {};
}

void TForm::PlaceWindow(int left, int top) noexcept
{
    const int clientWidth = ScaleByTextHeight(description_.clientWidth, textHeight_, description_.designTextHeight);
    const int clientHeight = ScaleByTextHeight(description_.clientHeight, textHeight_, description_.designTextHeight);
    RECT frame = {0, 0, clientWidth, clientHeight};
    ::AdjustWindowRectEx(&frame, static_cast<DWORD>(::GetWindowLongPtrW(window_.get(), GWL_STYLE)), FALSE,
                         static_cast<DWORD>(::GetWindowLongPtrW(window_.get(), GWL_EXSTYLE)));
    int width = frame.right - frame.left, height = frame.bottom - frame.top;
    ::SetWindowPos(window_.get(), nullptr, left, top, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
    // The frame's metrics can differ from the system's at another density: correct by what the
    // client area came out as.
    RECT client;
    ::GetClientRect(window_.get(), &client);
    if (client.right != clientWidth || client.bottom != clientHeight) {
        width += clientWidth - client.right;
        height += clientHeight - client.bottom;
        ::SetWindowPos(window_.get(), nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
}

Error TForm::CreateFormFont(int pixelsPerInch) noexcept
{
    const FontDescription& font = description_.font;
    UniqueFont created(
        CreateFontFrom(font, FontHeightForDensity(font.height, pixelsPerInch, description_.designPixelsPerInch)));
    if (!created) return Error::Format(L"Unable to create the font of %hs", description_.name);
    ScreenDC dc;
    SelectGuard select(dc.get(), created.get());
    TEXTMETRICW metrics = {};
    ::GetTextMetricsW(dc.get(), &metrics);
    textHeight_ = TextHeightToScaleBy(metrics.tmHeight, pixelsPerInch, description_.designPixelsPerInch,
                                      description_.designTextHeight);
    font_ = std::move(created);
    return {};
}

void TForm::OnDpiChanged(int pixelsPerInch, const RECT* suggested) noexcept
{
    // Windows scales displays from 100 % up to 500 %; beyond a quarter or eight times the
    // design density the message is no real one, and a window sized by it would be absurd.
    if (pixelsPerInch < kLeastPixelsPerInch || pixelsPerInch > kMostPixelsPerInch) return;
    RECT before;
    ::GetWindowRect(window_.get(), &before);
    // The controls still use the old font until each has the new one.
    UniqueFont previous = std::move(font_);
    const int previousTextHeight = textHeight_;
    if (CreateFormFont(pixelsPerInch)) {
        font_ = std::move(previous);
        textHeight_ = previousTextHeight;
        return;
    }
    const DisplayContext context = {window_.get(), font_.get(), textHeight_, description_.designTextHeight};
    // A control that cannot take the new density (no memory for its glyphs) keeps its old look.
    for (int i = 0; i < fieldCount_; ++i) static_cast<void>(fields_[i]->ApplyDensity(context));
    PlaceWindow(before.left, before.top);

    RECT after;
    ::GetWindowRect(window_.get(), &after);
    const int width = after.right - after.left, height = after.bottom - after.top;
    POINT corner = {suggested ? suggested->left : (before.left + before.right - width) / 2,
                    suggested ? suggested->top : (before.top + before.bottom - height) / 2};
    // The suggestion names the monitor; the window stays wholly on its work area where it fits.
    const HMONITOR monitor = suggested ? ::MonitorFromRect(suggested, MONITOR_DEFAULTTONEAREST)
                                       : ::MonitorFromWindow(window_.get(), MONITOR_DEFAULTTONEAREST);
    MONITORINFO info = {};
    info.cbSize = sizeof info;
    if (monitor && ::GetMonitorInfoW(monitor, &info)) {
        const RECT& work = info.rcWork;
        // Where the window is larger than the work area, its top-left corner stays on it.
        corner.x = std::max(work.left, std::min(corner.x, work.right - width));
        corner.y = std::max(work.top, std::min(corner.y, work.bottom - height));
    }
    ::SetWindowPos(window_.get(), nullptr, corner.x, corner.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

Error TForm::CreateControls() noexcept
{
    int firstTab = -1;
    for (int i = 0; i < description_.controls.count; ++i) {
        const int order = description_.controls.items[i].tabOrder;
        if (order >= 0 && (firstTab < 0 || order < firstTab)) firstTab = order;
    }
    // In the order of the description, as they were designed.
    for (int i = 0; i < description_.controls.count; ++i) {
        const ControlDescription& control = description_.controls.items[i];
        const DisplayContext context = {window_.get(), font_.get(), textHeight_, description_.designTextHeight};
        if (Error error = fields_[i]->Create(control, context, control.tabOrder >= 0 && control.tabOrder == firstTab))
            return error;
        if (control.kind == ControlKind::BitBtn && control.buttonKind == BitBtnKind::Ok)
            ::SendMessageW(window_.get(), DM_SETDEFID, static_cast<WPARAM>(control.id), 0);
    }
    return {};
}

void TForm::ArrangeWindowOrder() noexcept
{
    // The window order is the tab order, with each label placed immediately before the control
    // it names, so screen readers name that control with the label's caption.
    HWND previous = HWND_TOP;
    auto place = [&previous](HWND control) {
        ::SetWindowPos(control, previous, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        previous = control;
    };
    for (int order = 0; order < kMaxFields; ++order) {
        for (int i = 0; i < fieldCount_; ++i) {
            const ControlDescription* control = fields_[i]->Description();
            if (!control || control->tabOrder != order) continue;
            for (int j = 0; j < fieldCount_; ++j) {
                const ControlDescription* label = fields_[j]->Description();
                if (label && label->focusControl != 0 && label->focusControl == control->id)
                    place(fields_[j]->Handle());
            }
            place(fields_[i]->Handle());
        }
    }
}

void TForm::KeepOnlyMoveAndClose() noexcept
{
    const HMENU menu = ::GetSystemMenu(window_.get(), FALSE);
    if (!menu) return;
    for (int i = ::GetMenuItemCount(menu) - 1; i >= 0; --i) {
        const UINT id = ::GetMenuItemID(menu, i);
        if (id != SC_MOVE && id != SC_CLOSE) ::DeleteMenu(menu, static_cast<UINT>(i), MF_BYPOSITION);
    }
}

bool TForm::IsModifiedEnterOrEscape(const MSG& message) noexcept
{
    if (message.message != WM_KEYDOWN && message.message != WM_SYSKEYDOWN) return false;
    if (message.wParam != VK_RETURN && message.wParam != VK_ESCAPE) return false;
    return ::GetKeyState(VK_SHIFT) < 0 || ::GetKeyState(VK_CONTROL) < 0 || ::GetKeyState(VK_MENU) < 0;
}

Error TForm::ShowModal(int& modalResult) noexcept
{
    modalResult = mrNone;
    if (!window_) return Error::Format(L"The window %hs does not exist", description_.name);

    RECT frame;
    ::GetWindowRect(window_.get(), &frame);
    const Point corner = CentreOnScreen(frame.right - frame.left, frame.bottom - frame.top,
                                        ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN));
    ::SetWindowPos(window_.get(), nullptr, corner.x, corner.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);

    const HWND owner = owner_ ? owner_->Handle() : nullptr;
    if (owner_) owner_->BeginModal(window_.get());
    if (owner) ::EnableWindow(owner, FALSE);
    ::ShowWindow(window_.get(), SW_SHOW);
    ::SetFocus(::GetNextDlgTabItem(window_.get(), nullptr, FALSE));

    Error error;
    modalResult_ = mrNone;
    while (modalResult_ == mrNone) {
        MSG message;
        const BOOL got = ::GetMessageW(&message, nullptr, 0, 0);
        if (got == -1) {
            error = Error::System(::GetLastError(), L"The message loop of %hs failed", description_.name);
            break;
        }
        if (got == 0) {
            // Someone asked the thread to quit: leave it for an outer loop and close as Cancel.
            ::PostQuitMessage(static_cast<int>(message.wParam));
            modalResult_ = mrCancel;
            break;
        }
        // Enter and Escape act only with no modifier held.
        if (IsModifiedEnterOrEscape(message)) continue;
        if (!::IsDialogMessageW(window_.get(), &message)) {
            ::TranslateMessage(&message);
            ::DispatchMessageW(&message);
        }
    }

    // Enable the owner before hiding, so activation returns to this application.
    if (owner) ::EnableWindow(owner, TRUE);
    ::SetWindowPos(window_.get(), nullptr, 0, 0, 0, 0,
                   SWP_HIDEWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    if (owner_) owner_->EndModal();
    modalResult = modalResult_;
    return error;
}

INT_PTR CALLBACK TForm::DialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) noexcept
{
    if (message == WM_INITDIALOG) {
        auto* self = reinterpret_cast<TForm*>(lParam);
        self->window_.reset(window);
        ::SetWindowLongPtrW(window, DWLP_USER, lParam);
        // The focus is set when the form is shown.
        return FALSE;
    }
    auto* self = reinterpret_cast<TForm*>(::GetWindowLongPtrW(window, DWLP_USER));
    return self ? self->OnMessage(message, wParam, lParam) : FALSE;
}

INT_PTR TForm::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) noexcept
{
    switch (message) {
    case WM_COMMAND: OnCommand(LOWORD(wParam), HIWORD(wParam)); return TRUE;
    case WM_NCDESTROY: window_.release(); return FALSE;
    case WM_DPICHANGED:
        // The system sends it from this thread; from another, its rectangle is the sender's.
        if (IsFromAnotherThread()) return FALSE;
        OnDpiChanged(HIWORD(wParam), reinterpret_cast<const RECT*>(lParam));
        return TRUE;
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLOREDIT:
        return reinterpret_cast<INT_PTR>(OnControlColor(reinterpret_cast<HDC>(wParam), reinterpret_cast<HWND>(lParam)));
    default: return FALSE;
    }
}

void TForm::OnCommand(int id, int notification) noexcept
{
    // The close box, Close and Alt+F4 arrive here from the dialog manager as IDCANCEL.
    if (notification != BN_CLICKED) return;
    if (id == mrOk || id == mrCancel) modalResult_ = id;
}

HBRUSH TForm::OnControlColor(HDC dc, HWND control) noexcept
{
    for (int i = 0; i < fieldCount_; ++i)
        if (fields_[i]->Handle() == control) return fields_[i]->OnControlColor(dc);
    return nullptr;
}

}  // namespace winui
