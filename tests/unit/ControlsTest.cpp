// The memo's colour choice, with the high-contrast state as an input: Wine cannot turn high
// contrast on, so the form's own tests see only the ordinary branch.

#include <windows.h>

#include <gtest/gtest.h>

#include "winui/Controls.h"

namespace {

constexpr COLORREF kWindowText = RGB(0x12, 0x34, 0x56);

TEST(MemoTextColour, IsBlackAsDesignedUnlessHighContrastOrTheDesignSaysOtherwise)
{
    const struct {
        bool designedBlack, highContrast;
        COLORREF expected;
    } cases[] = {
        {true, false, RGB(0, 0, 0)},
        {true, true, kWindowText},
        {false, false, kWindowText},
        {false, true, kWindowText},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "designed black " << c.designedBlack << ", high contrast "
                                        << c.highContrast);
        EXPECT_EQ(winui::MemoTextColour(c.designedBlack, c.highContrast, kWindowText), c.expected);
    }
}

}  // namespace
