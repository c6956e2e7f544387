// Form descriptions and field lists at and past what a form holds, compiled by form_limits.sh
// one case at a time (ORVA_CASE): the first compiles, every other must not.
#include "winui/Form.h"

namespace {

using namespace winui;

constexpr ControlDescription Label(int tabOrder) { return {.kind = ControlKind::Label, .tabOrder = tabOrder}; }

#define SIXTEEN(make) make, make, make, make, make, make, make, make, make, make, make, make, make, make, make, make

#if ORVA_CASE == 0  // the most a form holds: 16 controls, tab orders up to 15, 16 fields
constexpr ControlDescription kControls[] = {SIXTEEN(Label(15))};
constexpr int kFields = 16;
#elif ORVA_CASE == 1  // 17 controls
constexpr ControlDescription kControls[] = {SIXTEEN(Label(0)), Label(1)};
constexpr int kFields = 1;
#elif ORVA_CASE == 2  // a tab order of 16
constexpr ControlDescription kControls[] = {Label(16)};
constexpr int kFields = 1;
#elif ORVA_CASE == 3  // 17 fields
constexpr ControlDescription kControls[] = {Label(0)};
constexpr int kFields = 17;
#endif

constexpr FormDescription kForm = {.name = "limits", .caption = L"", .controls = kControls};

TLabel label{1};
TControl* const kFieldList[kFields] = {&label};

class TLimits : public TForm {
public:
    TLimits() noexcept : TForm(nullptr, kForm, kFieldList) {}
    ~TLimits() { Release(); }
};

}  // namespace

void UseTheForm() { TLimits form; }
