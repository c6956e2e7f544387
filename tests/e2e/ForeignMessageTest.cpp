// Messages that the system only ever sends from the program's own thread, with a pointer valid
// there, coming instead from another process (this one): posted, or sent across. The program
// must not act on them, and the dialog then answers as usual.

#include "DialogRun.h"

#ifndef WM_DPICHANGED
#define WM_DPICHANGED 0x02E0
#endif

namespace e2e {
namespace {

enum class Delivery { Posted, Sent };

struct ForeignCase {
    const char* name;
    Delivery delivery;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

void PrintTo(const ForeignCase& c, std::ostream* os) { *os << c.name; }

bool Deliver(HWND window, const ForeignCase& c)
{
    if (c.delivery == Delivery::Posted) return PostMessageW(window, c.message, c.wParam, c.lParam);
    DWORD_PTR result = 0;
    // Across processes Wine swallows a fault in the receiver's handler: the send still returns.
    SendMessageTimeoutW(window, c.message, c.wParam, c.lParam, SMTO_ABORTIFHUNG, 5000, &result);
    return true;
}

class ForeignMessage : public DialogRun, public ::testing::WithParamInterface<ForeignCase> {};

TEST_P(ForeignMessage, IsIgnoredAndTheDialogStillAnswers)
{
    const ForeignCase& c = GetParam();
    ASSERT_TRUE(Start());
    RECT before;
    GetWindowRect(dialog_, &before);

    ASSERT_TRUE(Deliver(dialog_, c)) << "the message was delivered";
    ASSERT_TRUE(WaitUntilHandled(dialog_)) << "the program is still running";
    RECT after;
    GetWindowRect(dialog_, &after);
    EXPECT_TRUE(EqualRect(&before, &after)) << "the dialog kept its size and place";

    ASSERT_TRUE(program_->Activate(dialog_));
    Press({Alt('A')});
    EXPECT_EQ(program_->WaitForExit(), std::optional<DWORD>(0));
    EXPECT_EQ(ReadIni(), std::optional<std::string>(kAccepted));
}

const ForeignCase kForeignCases[] = {
    // A density change of 144 dpi whose suggested rectangle lies in unmapped memory.
    {"PostedDensityChange", Delivery::Posted, WM_DPICHANGED, MAKEWPARAM(144, 144), 0x1000},
    {"PostedDensityChangeAtTheTopOfMemory", Delivery::Posted, WM_DPICHANGED, MAKEWPARAM(144, 144),
     static_cast<LPARAM>(0xFFFFFFF0u)},
    {"SentDensityChange", Delivery::Sent, WM_DPICHANGED, MAKEWPARAM(144, 144), 0x1000},
    // The dialog's creation, whose parameter would be taken for the form. (Sent across, Wine
    // swallows the fault before anything changes; posting the application window's creation
    // Wine refuses itself.)
    {"PostedInitDialog", Delivery::Posted, WM_INITDIALOG, 0, 0x1000},
};

INSTANTIATE_TEST_SUITE_P(Cases, ForeignMessage, ::testing::ValuesIn(kForeignCases),
                         [](const ::testing::TestParamInfo<ForeignCase>& param) {
                             return std::string(param.param.name);
                         });

}  // namespace
}  // namespace e2e
