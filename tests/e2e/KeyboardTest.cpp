// Every keyboard rule of the dialog, by where the focus is, pressed as real keys.

#include "DialogRun.h"

namespace e2e {
namespace {

Key K(WORD vk) { return {vk}; }

// What a key sequence leads to: the dialog closed with the recorded value, or still open with
// the focus on a control.
struct Outcome {
    bool closes;
    int value;  // LicenseAgreed once closed
    int focus;  // control id while open
};
constexpr Outcome Accepts{true, 1, 0};
constexpr Outcome Declines{true, 0, 0};
constexpr Outcome FocusOn(int id) { return {false, 0, id}; }

struct KeyCase {
    const char* name;
    std::vector<Key> keys;
    Outcome outcome;
};

void PrintTo(const KeyCase& c, std::ostream* os) { *os << c.name; }

// The control that Tab moves the focus to from `id`.
int NextInTabOrder(int id)
{
    switch (id) {
    case kMemoId: return kAcceptId;
    case kAcceptId: return kDeclineId;
    default: return kMemoId;
    }
}

class Keyboard : public DialogRun, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(Keyboard, LeadsToItsOutcome)
{
    const KeyCase& c = GetParam();
    ASSERT_TRUE(Start());
    ASSERT_EQ(program_->WaitForFocus(kMemoId), kMemoId) << "the focus starts in the text box";
    const std::wstring textBefore = WindowText(GetDlgItem(dialog_, kMemoId));

    Press(c.keys);

    if (c.outcome.closes) {
        EXPECT_EQ(program_->WaitForExit(), std::optional<DWORD>(0));
        EXPECT_EQ(ReadIni(), std::optional<std::string>(c.outcome.value ? kAccepted : kDeclined));
        return;
    }
    EXPECT_EQ(program_->WaitForFocus(c.outcome.focus), c.outcome.focus);
    // Input is handled in order: once a Tab pressed after the case has moved the focus on,
    // every key of the case has been handled, and none of them closed the dialog.
    Press({K(VK_TAB)});
    EXPECT_EQ(program_->WaitForFocus(NextInTabOrder(c.outcome.focus)), NextInTabOrder(c.outcome.focus))
        << "the dialog still takes keys";
    EXPECT_TRUE(program_->Running()) << "the dialog closed";
    EXPECT_EQ(ReadIni(), std::nullopt) << "nothing is written while the dialog is open";
    EXPECT_EQ(WindowText(GetDlgItem(dialog_, kMemoId)), textBefore) << "the text box is read-only";
    CloseDialog();
}

const KeyCase kCases[] = {
    // Focus in the text box.
    {"NothingPressed", {}, FocusOn(kMemoId)},
    {"EnterInTextDoesNotAccept", {K(VK_RETURN)}, FocusOn(kMemoId)},
    {"EscapeInTextDoesNotDecline", {K(VK_ESCAPE)}, FocusOn(kMemoId)},
    {"TypingInTextChangesNothing", {K('X'), K(VK_SPACE), K(VK_BACK), K(VK_DELETE), Ctrl('V')}, FocusOn(kMemoId)},
    {"CaretKeysStayInText", {K(VK_DOWN), K(VK_NEXT), K(VK_END), K(VK_UP), K(VK_HOME), K(VK_RIGHT)}, FocusOn(kMemoId)},
    {"LetterAInTextIsTyping", {K('A')}, FocusOn(kMemoId)},
    {"AltAInTextAccepts", {Alt('A')}, Accepts},
    {"AltDInTextDeclines", {Alt('D')}, Declines},
    {"CtrlEnterInText", {Ctrl(VK_RETURN)}, FocusOn(kMemoId)},
    {"ShiftEscapeInText", {Shift(VK_ESCAPE)}, FocusOn(kMemoId)},

    // Tab order: text box, accept, decline.
    {"TabToAccept", {K(VK_TAB)}, FocusOn(kAcceptId)},
    {"TabTabToDecline", {K(VK_TAB), K(VK_TAB)}, FocusOn(kDeclineId)},
    {"TabWrapsToText", {K(VK_TAB), K(VK_TAB), K(VK_TAB)}, FocusOn(kMemoId)},
    {"ShiftTabToDecline", {Shift(VK_TAB)}, FocusOn(kDeclineId)},
    {"ShiftTabTwiceToAccept", {Shift(VK_TAB), Shift(VK_TAB)}, FocusOn(kAcceptId)},

    // Focus on a button.
    {"EnterOnAcceptAccepts", {K(VK_TAB), K(VK_RETURN)}, Accepts},
    {"EnterOnDeclineDeclines", {K(VK_TAB), K(VK_TAB), K(VK_RETURN)}, Declines},
    {"EscapeOnAcceptDeclines", {K(VK_TAB), K(VK_ESCAPE)}, Declines},
    {"EscapeOnDeclineDeclines", {K(VK_TAB), K(VK_TAB), K(VK_ESCAPE)}, Declines},
    {"SpaceOnAcceptAccepts", {K(VK_TAB), K(VK_SPACE)}, Accepts},
    {"SpaceOnDeclineDeclines", {K(VK_TAB), K(VK_TAB), K(VK_SPACE)}, Declines},
    {"LetterAOnDeclineAccepts", {K(VK_TAB), K(VK_TAB), K('A')}, Accepts},
    {"LetterDOnAcceptDeclines", {K(VK_TAB), K('D')}, Declines},
    {"AltAOnDeclineAccepts", {K(VK_TAB), K(VK_TAB), Alt('A')}, Accepts},
    {"AltDOnAcceptDeclines", {K(VK_TAB), Alt('D')}, Declines},
    {"RightFromAccept", {K(VK_TAB), K(VK_RIGHT)}, FocusOn(kDeclineId)},
    {"DownFromAccept", {K(VK_TAB), K(VK_DOWN)}, FocusOn(kDeclineId)},
    {"LeftFromDecline", {K(VK_TAB), K(VK_TAB), K(VK_LEFT)}, FocusOn(kAcceptId)},
    {"UpFromDecline", {K(VK_TAB), K(VK_TAB), K(VK_UP)}, FocusOn(kAcceptId)},
    {"LeftFromAcceptToText", {K(VK_TAB), K(VK_LEFT)}, FocusOn(kMemoId)},
    {"RightFromDeclineToText", {K(VK_TAB), K(VK_TAB), K(VK_RIGHT)}, FocusOn(kMemoId)},

    // Enter and Escape act only with no Shift, Ctrl or Alt held.
    {"ShiftEnterOnAccept", {K(VK_TAB), Shift(VK_RETURN)}, FocusOn(kAcceptId)},
    {"CtrlEnterOnAccept", {K(VK_TAB), Ctrl(VK_RETURN)}, FocusOn(kAcceptId)},
    {"AltEnterOnAccept", {K(VK_TAB), Alt(VK_RETURN)}, FocusOn(kAcceptId)},
    {"ShiftEscapeOnAccept", {K(VK_TAB), Shift(VK_ESCAPE)}, FocusOn(kAcceptId)},
    {"CtrlEscapeOnDecline", {K(VK_TAB), K(VK_TAB), Ctrl(VK_ESCAPE)}, FocusOn(kDeclineId)},
};

INSTANTIATE_TEST_SUITE_P(Rules, Keyboard, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<KeyCase>& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace e2e
