// The driver's own answers, checked against a real dialog: every case that asks the driver where
// the focus is would pass with a driver that answered what it was asked.

#include "DialogRun.h"

namespace e2e {
namespace {

using Driver = DialogRun;

TEST_F(Driver, WaitForFocusAnswersTheFocusItFinds)
{
    ASSERT_TRUE(Start());
    // Read without WaitForFocus, the answer under test.
    ASSERT_TRUE(WaitUntil([&] { return program_->FocusedControlId() == kMemoId; }))
        << "the focus starts in the text box";

    EXPECT_EQ(program_->WaitForFocus(kAcceptId, 500), kMemoId)
        << "asked for the accept button, it must answer the text box";
    Press({{VK_TAB}});
    EXPECT_EQ(program_->WaitForFocus(kAcceptId), kAcceptId);
    CloseDialog();
}

}  // namespace
}  // namespace e2e
