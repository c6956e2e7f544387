// The pure placement functions of a form description: density, text-height scaling, centring.

#include <gtest/gtest.h>

#include <ostream>

#include "winui/Layout.h"

namespace winui {
// Readable failures for the layout's value types.
void PrintTo(const Bounds& b, std::ostream* os)
{
    *os << "{" << b.left << ", " << b.top << ", " << b.width << ", " << b.height << "}";
}
void PrintTo(const Point& p, std::ostream* os) { *os << "(" << p.x << ", " << p.y << ")"; }
}  // namespace winui

namespace {

struct DensityCase {
    int designHeight, pixelsPerInch, expected;
};

class FontHeightForDensity : public testing::TestWithParam<DensityCase> {};

TEST_P(FontHeightForDensity, ScalesByDensityRoundingToNearest)
{
    const DensityCase& c = GetParam();
    EXPECT_EQ(winui::FontHeightForDensity(c.designHeight, c.pixelsPerInch, 96), c.expected);
}

// -11 x 120/96 = -13.75 and -11 x 144/96 = -16.5: a truncating scale would give -13 and -16.
INSTANTIATE_TEST_SUITE_P(FormFont, FontHeightForDensity,
                         testing::Values(DensityCase{-11, 96, -11}, DensityCase{-11, 120, -14},
                                         DensityCase{-11, 144, -17}, DensityCase{-11, 192, -22},
                                         DensityCase{11, 144, 17}, DensityCase{-15, 72, -11}));

struct ScalingCase {
    int measuredTextHeight, pixelsPerInch, expected;
};

class TextHeightToScaleBy : public testing::TestWithParam<ScalingCase> {};

TEST_P(TextHeightToScaleBy, IsTheDesignsAtTheDesignDensityTheMeasuredOneElsewhere)
{
    const ScalingCase& c = GetParam();
    EXPECT_EQ(winui::TextHeightToScaleBy(c.measuredTextHeight, c.pixelsPerInch, 96, 13), c.expected);
}

INSTANTIATE_TEST_SUITE_P(FormFont, TextHeightToScaleBy,
                         testing::Values(
                             // At 96 a substitute face (12 or 16 pixels high) leaves the design's numbers alone.
                             ScalingCase{13, 96, 13}, ScalingCase{12, 96, 13}, ScalingCase{16, 96, 13},
                             // On another density the measured height scales the design, even when it is 13.
                             ScalingCase{20, 144, 20}, ScalingCase{16, 120, 16}, ScalingCase{13, 120, 13},
                             ScalingCase{26, 192, 26},
                             // A font that reports no height falls back to the design's.
                             ScalingCase{0, 144, 13}));

TEST(ScaledDesign, AtTheDesignDensityIsTheDesignWhateverTheFontMeasures)
{
    const winui::Bounds memo = {8, 29, 577, 332};
    EXPECT_EQ(winui::ScaleByTextHeight(memo, winui::TextHeightToScaleBy(12, 96, 96, 13), 13), memo);
    // 577 x 20/13 = 887.7 and 332 x 20/13 = 510.8.
    EXPECT_EQ(winui::ScaleByTextHeight(memo, winui::TextHeightToScaleBy(20, 144, 96, 13), 13),
              (winui::Bounds{12, 45, 888, 511}));
}

struct TextHeightCase {
    int value, textHeight, designTextHeight, expected;
};

class ScaleByTextHeight : public testing::TestWithParam<TextHeightCase> {};

TEST_P(ScaleByTextHeight, ScalesEachValueRoundingToNearest)
{
    const TextHeightCase& c = GetParam();
    EXPECT_EQ(winui::ScaleByTextHeight(c.value, c.textHeight, c.designTextHeight), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Values, ScaleByTextHeight,
                         testing::Values(
                             // The design text height leaves every value as designed.
                             TextHeightCase{591, 13, 13, 591}, TextHeightCase{-15, 13, 13, -15},
                             TextHeightCase{0, 13, 13, 0}, TextHeightCase{7, 26, 26, 7},
                             // Rounded to nearest, away from zero on both sides (7 x 16/13 = 8.6, -15 x 17/13 = -19.6).
                             TextHeightCase{7, 16, 13, 9}, TextHeightCase{591, 16, 13, 727},
                             TextHeightCase{403, 16, 13, 496}, TextHeightCase{-15, 16, 13, -18},
                             TextHeightCase{-15, 17, 13, -20}, TextHeightCase{-15, 20, 13, -23},
                             TextHeightCase{16, 20, 13, 25}, TextHeightCase{591, 10, 13, 455},
                             // An exact half rounds away from zero, as MulDiv does.
                             TextHeightCase{1, 3, 2, 2}, TextHeightCase{-1, 3, 2, -2}));

TEST(ScaleBoundsByTextHeight, ScalesEveryFieldOnItsOwn)
{
    const winui::Bounds memo = {8, 29, 577, 332};
    EXPECT_EQ(winui::ScaleByTextHeight(memo, 13, 13), memo);
    // 8 x 20/13 = 12.3, 29 x 20/13 = 44.6, 577 x 20/13 = 887.7, 332 x 20/13 = 510.8: scaling
    // the right and bottom edges instead of the sizes would give other widths and heights.
    EXPECT_EQ(winui::ScaleByTextHeight(memo, 20, 13), (winui::Bounds{12, 45, 888, 511}));
    EXPECT_EQ(winui::ScaleByTextHeight(winui::Bounds{208, 369, 87, 27}, 16, 13), (winui::Bounds{256, 454, 107, 33}));
    // 5 and 3 scale to 8 and 5, while the right edge 8 scales to 12: 12 - 8 would be a width of 4.
    EXPECT_EQ(winui::ScaleByTextHeight(winui::Bounds{5, 5, 3, 3}, 20, 13), (winui::Bounds{8, 8, 5, 5}));
}

struct CentreCase {
    int windowWidth, windowHeight, screenWidth, screenHeight;
    winui::Point expected;
};

class CentreOnScreen : public testing::TestWithParam<CentreCase> {};

TEST_P(CentreOnScreen, HalvesTheFreeSpaceTowardZeroNeverNegative)
{
    const CentreCase& c = GetParam();
    EXPECT_EQ(winui::CentreOnScreen(c.windowWidth, c.windowHeight, c.screenWidth, c.screenHeight), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Screens, CentreOnScreen,
    testing::Values(CentreCase{600, 400, 1280, 1024, {340, 312}},
                    // Odd differences: 679/2 and 623/2 round down.
                    CentreCase{601, 401, 1280, 1024, {339, 311}}, CentreCase{607, 441, 1280, 1024, {336, 291}},
                    CentreCase{1280, 1024, 1280, 1024, {0, 0}},
                    // Larger than the screen: held at the top-left corner.
                    CentreCase{1281, 1025, 1280, 1024, {0, 0}}, CentreCase{1403, 1101, 1280, 1024, {0, 0}},
                    CentreCase{1400, 400, 1280, 1024, {0, 312}}, CentreCase{600, 1100, 1280, 1024, {340, 0}}));

}  // namespace
