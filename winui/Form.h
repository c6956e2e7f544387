#pragma once
// A form: a dialog window created, hidden, from its declarative description, then shown
// modally. Each control of the description is created by the form's field that names its id,
// and the field list is checked against the description when the form is compiled.

#include <windows.h>

#include <type_traits>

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

// A form's control fields, each in the place of its entry in the form's description. Made only
// by FieldsOf, which checks them against the description when the form is compiled.
class FormFields {
public:
    const FormDescription& Description() const noexcept { return description_; }
    // The field of the description's control `place`.
    TControl* operator[](int place) const noexcept { return fields_[place]; }

private:
    template <const FormDescription& Form, class... Fields>
    friend FormFields FieldsOf(Fields*... fields) noexcept;
    explicit FormFields(const FormDescription& description) noexcept : description_(description) {}

    const FormDescription& description_;
    TControl* fields_[kMaxFormControls] = {};
};

// What FieldsOf checks, at compile time.
namespace fieldcheck {

// How many of the ids `Ids` are `id`.
template <int... Ids>
constexpr int Count(int id) noexcept
{
    return ((Ids == id ? 1 : 0) + ... + 0);
}

// The place of the control with `id` in `description`; -1 where none has it.
constexpr int PlaceOf(const FormDescription& description, int id) noexcept
{
    for (int i = 0; i < description.controls.count; ++i)
        if (description.controls.items[i].id == id) return i;
    return -1;
}

template <int... Ids>
constexpr bool EachControlHasAField(const FormDescription& description) noexcept
{
    for (int i = 0; i < description.controls.count; ++i)
        if (Count<Ids...>(description.controls.items[i].id) == 0) return false;
    return true;
}

constexpr bool IsOfItsControlsKind(const FormDescription& description, int id, ControlKind kind) noexcept
{
    const int place = PlaceOf(description, id);
    return place < 0 || description.controls.items[place].kind == kind;
}

}  // namespace fieldcheck

// The fields `fields` of the form that `Description` describes, each a Field naming its control
// by id, in any order. A list that leaves a described control out, names one twice, names one
// the description lacks or gives one a field of another kind does not compile.
template <const FormDescription& Description, class... Fields>
FormFields FieldsOf(Fields*... fields) noexcept
{
    static_assert(sizeof...(Fields) <= kMaxFormControls, "a form holds at most kMaxFields fields");
    static_assert(fieldcheck::EachControlHasAField<Fields::kId...>(Description),
                  "the field list leaves out a control of the form's description");
    static_assert(((fieldcheck::Count<Fields::kId...>(Fields::kId) == 1) && ...),
                  "the field list names a control twice");
    static_assert(((fieldcheck::PlaceOf(Description, Fields::kId) >= 0) && ...),
                  "the field list names a control that the form's description lacks");
    static_assert((fieldcheck::IsOfItsControlsKind(Description, Fields::kId, Fields::kKind) && ...),
                  "a field is not of its control's kind");
    FormFields list(Description);
    ((list.fields_[std::integral_constant<int, fieldcheck::PlaceOf(Description, Fields::kId)>()] = fields), ...);
    return list;
}

class TForm : public TObject {
public:
    static constexpr int kMaxFields = kMaxFormControls;
    // The densities a change may bring: a quarter of the usual 96 pixels per inch to eight
    // times it.
    static constexpr int kLeastPixelsPerInch = 96 / 4;
    static constexpr int kMostPixelsPerInch = 96 * 8;

    // `fields`: the form's description and its control fields (FieldsOf). Nothing is created
    // until Create. A derived form calls Destroy in its destructor, while its fields still exist.
    TForm(TApplication* owner, const FormFields& fields) noexcept;
    ~TForm();
    TForm(const TForm&) = delete;
    TForm& operator=(const TForm&) = delete;

    // Creates the hidden window and its controls from the description.
    Error Create() noexcept;
    // Destroys the window; the form can be created again.
    void Destroy() noexcept;

    // Centres and shows the form, runs its modal loop until it closes, hides it and gives the
    // modal result.
    Error ShowModal(int& modalResult) noexcept;

    HWND Handle() const noexcept { return window_.get(); }

private:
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
    static bool IsModifiedEnterOrEscape(const MSG& message) noexcept;

    TApplication* owner_;
    const FormDescription& description_;
    TControl* fields_[kMaxFields] = {};  // in the order of the description's controls
    int fieldCount_ = 0;
    UniqueWindow window_;
    UniqueFont font_;
    int textHeight_ = 0;  // the text height the design is scaled by
    int modalResult_ = mrNone;
};

}  // namespace winui
