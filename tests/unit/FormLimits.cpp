// Form descriptions and field lists at and past what a form holds, and field lists that do not
// match their description, compiled by form_limits.sh one case at a time (ORVA_CASE): the first
// compiles, every other must not.
#include <utility>

#include "winui/Form.h"

namespace {

using namespace winui;

constexpr ControlDescription Label(int id, int tabOrder = -1)
{
    return {.kind = ControlKind::Label, .id = id, .tabOrder = tabOrder};
}

// A field of each kind for every id a case uses.
template <int Id>
Field<TLabel, Id> label;
template <int Id>
Field<TMemo, Id> memo;

// The labels with ids 1 to N, in that order.
template <const FormDescription& Description, int... Ids>
FormFields LabelsOf(std::integer_sequence<int, Ids...>) noexcept
{
    return FieldsOf<Description>(&label<Ids + 1>...);
}

#define SIXTEEN(make, first)                                                                                           \
    make(first), make(first + 1), make(first + 2), make(first + 3), make(first + 4), make(first + 5), make(first + 6), \
        make(first + 7), make(first + 8), make(first + 9), make(first + 10), make(first + 11), make(first + 12),       \
        make(first + 13), make(first + 14), make(first + 15)
#define LAST_TAB(id) Label(id, 15)
#define FIRST_TAB(id) Label(id, 0)

#if ORVA_CASE == 0  // the most a form holds: 16 controls, tab orders up to 15, 16 fields, in any order
constexpr ControlDescription kControls[] = {SIXTEEN(LAST_TAB, 1)};
constexpr FormDescription kForm = {.name = "limits", .caption = L"", .controls = kControls};
FormFields Fields() noexcept
{
    return FieldsOf<kForm>(&label<16>, &label<15>, &label<14>, &label<13>, &label<12>, &label<11>, &label<10>,
                           &label<9>, &label<8>, &label<7>, &label<6>, &label<5>, &label<4>, &label<3>, &label<2>,
                           &label<1>);
}
#elif ORVA_CASE == 1  // 17 controls
constexpr ControlDescription kControls[] = {SIXTEEN(FIRST_TAB, 1), Label(17)};
constexpr FormDescription kForm = {.name = "limits", .caption = L"", .controls = kControls};
FormFields Fields() noexcept { return LabelsOf<kForm>(std::make_integer_sequence<int, 17>()); }
#elif ORVA_CASE == 2  // a tab order of 16
constexpr ControlDescription kControls[] = {Label(1, 16)};
constexpr FormDescription kForm = {.name = "limits", .caption = L"", .controls = kControls};
FormFields Fields() noexcept { return FieldsOf<kForm>(&label<1>); }
#elif ORVA_CASE == 3  // 17 fields
constexpr ControlDescription kControls[] = {Label(1)};
constexpr FormDescription kForm = {.name = "limits", .caption = L"", .controls = kControls};
FormFields Fields() noexcept { return LabelsOf<kForm>(std::make_integer_sequence<int, 17>()); }
#elif ORVA_CASE == 4  // a described control left out of the field list
constexpr ControlDescription kControls[] = {Label(1), Label(2), Label(3)};
constexpr FormDescription kForm = {.name = "limits", .caption = L"", .controls = kControls};
FormFields Fields() noexcept { return FieldsOf<kForm>(&label<1>, &label<3>); }
#elif ORVA_CASE == 5  // a control listed twice, so that as many fields as controls are listed
constexpr ControlDescription kControls[] = {Label(1), Label(2), Label(3)};
constexpr FormDescription kForm = {.name = "limits", .caption = L"", .controls = kControls};
FormFields Fields() noexcept { return FieldsOf<kForm>(&label<1>, &label<2>, &label<2>); }
#elif ORVA_CASE == 6  // a field the description lacks, in place of one it has
constexpr ControlDescription kControls[] = {Label(1), Label(2)};
constexpr FormDescription kForm = {.name = "limits", .caption = L"", .controls = kControls};
FormFields Fields() noexcept { return FieldsOf<kForm>(&label<1>, &label<2>, &label<3>); }
#elif ORVA_CASE == 7  // a field of another kind than its control
constexpr ControlDescription kControls[] = {Label(1), Label(2)};
constexpr FormDescription kForm = {.name = "limits", .caption = L"", .controls = kControls};
FormFields Fields() noexcept { return FieldsOf<kForm>(&label<1>, &memo<2>); }
#elif ORVA_CASE == 8  // two controls with one id
constexpr ControlDescription kControls[] = {Label(1), Label(1)};
constexpr FormDescription kForm = {.name = "limits", .caption = L"", .controls = kControls};
FormFields Fields() noexcept { return FieldsOf<kForm>(&label<1>); }
#endif

class TLimits : public TForm {
public:
    TLimits() noexcept : TForm(nullptr, Fields()) {}
    ~TLimits() { Destroy(); }
};

}  // namespace

void UseTheForm() { TLimits form; }
