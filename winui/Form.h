#pragma once
// A form: a dialog window created, hidden, from its declarative description, with the
// controls of the description bound to the form's fields by name, then shown modally.

#include <windows.h>

#include "Application.h"
#include "Controls.h"
#include "base/Error.h"
#include "Handle.h"
#include "Layout.h"

namespace winui {

using base::Error;

constexpr int mrNone = 0;
constexpr int mrOk = IDOK;
constexpr int mrCancel = IDCANCEL;

class TForm : public TObject {
public:
    static constexpr int kMaxFields = kMaxFormControls;
    // The densities a change may bring: a quarter of the usual 96 pixels per inch to eight
    // times it.
    static constexpr int kLeastPixelsPerInch = 96 / 4;
    static constexpr int kMostPixelsPerInch = 96 * 8;

    // `fields` are the form's control fields; each must have an entry of the same name and kind
    // in `description`. Nothing is created until Create. More fields than a form holds do not
    // compile. A derived form calls Release in its destructor, while its fields still exist.
    template <int N>
    TForm(TApplication* owner, const FormDescription& description, TControl* const (&fields)[N]) noexcept
        : TForm(owner, description, fields, N)
    {
        static_assert(N <= kMaxFields, "a form holds at most kMaxFields fields");
    }
    ~TForm();
    TForm(const TForm&) = delete;
    TForm& operator=(const TForm&) = delete;

    // Creates the hidden window and its controls from the description.
    Error Create() noexcept;
    // Destroys the window; the form can be created again.
    void Release() noexcept;

    // Centres and shows the form, runs its modal loop until it closes, hides it and gives the
    // modal result.
    Error ShowModal(int& modalResult) noexcept;

    HWND Handle() const noexcept { return window_.get(); }

private:
    TForm(TApplication* owner, const FormDescription& description, TControl* const* fields, int count) noexcept;
    static INT_PTR CALLBACK DialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) noexcept;
    INT_PTR OnMessage(UINT message, WPARAM wParam, LPARAM lParam) noexcept;
    void OnCommand(int id, int notification) noexcept;
    HBRUSH OnControlColor(HDC dc, HWND control) noexcept;

    // The form font at `pixelsPerInch` and the text height the design is scaled by there.
    Error CreateFormFont(int pixelsPerInch) noexcept;
    // Sizes the window for the scaled client area, its top-left corner at `left`, `top`.
    void PlaceWindow(int left, int top) noexcept;
    // The display's density changed: the form's rule applied again for it, in place, the window
    // at the corner of `suggested` (centred where it was, without one), kept on the work area of
    // the monitor there. A density the system cannot send is ignored.
    void OnDpiChanged(int pixelsPerInch, const RECT* suggested) noexcept;
    Error CreateControls() noexcept;
    void ArrangeWindowOrder() noexcept;
    void KeepOnlyMoveAndClose() noexcept;
    TControl* FieldWithId(int id) const noexcept;
    static bool IsModifiedEnterOrEscape(const MSG& message) noexcept;

    TApplication* owner_;
    const FormDescription& description_;
    TControl* fields_[kMaxFields] = {};
    int fieldCount_ = 0;
    UniqueWindow window_;
    UniqueFont font_;
    int textHeight_ = 0;  // the text height the design is scaled by
    int modalResult_ = mrNone;
};

}  // namespace winui
