// The memo's colour choice, with the high-contrast state as an input, for a design that asks
// for black text and for one that does not; the form's own tests check the wiring.

#include <windows.h>

#include <gtest/gtest.h>

#include "winui/Controls.h"

namespace {

constexpr COLORREF kWindowText = RGB(0x12, 0x34, 0x56);
// A dark scheme's window colour, on which black text could not be read.
constexpr COLORREF kWindow = RGB(0x10, 0x10, 0x10);

TEST(MemoColours, BlackOnWhiteAsDesignedUnlessHighContrastOrTheDesignSaysOtherwise)
{
    const struct {
        bool designedBlack, highContrast;
        COLORREF text, background;
    } cases[] = {
        {true, false, RGB(0, 0, 0), RGB(0xFF, 0xFF, 0xFF)},
        {true, true, kWindowText, kWindow},
        {false, false, kWindowText, kWindow},
        {false, true, kWindowText, kWindow},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "designed black " << c.designedBlack << ", high contrast "
                                        << c.highContrast);
        const winui::MemoColours colours = winui::MemoColoursFor(c.designedBlack, c.highContrast, kWindowText, kWindow);
        EXPECT_EQ(colours.text, c.text);
        EXPECT_EQ(colours.background, c.background);
    }
}

}  // namespace
