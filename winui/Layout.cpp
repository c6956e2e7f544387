/*
 * Integer arithmetic for fitting a design to a display. Font height follows pixel density, while
 * positions and sizes follow the ratio of two text heights, the first of which TextHeightToScaleBy
 * chooses.
 */
#include "Layout.h"

#include <windows.h>

namespace winui {

int FontHeightForDensity(int designHeight, int pixelsPerInch, int designPixelsPerInch) noexcept
{
    // The sign survives: -12 taken from 96 to 144 gives -18.
    return ::MulDiv(designHeight, pixelsPerInch, designPixelsPerInch);
}

int TextHeightToScaleBy(int measuredTextHeight, int pixelsPerInch, int designPixelsPerInch,
                        int designTextHeight) noexcept
{
    // A failed measurement, zero or less, also falls back to the design height, which leaves the
    // layout unscaled.
    if (pixelsPerInch == designPixelsPerInch || measuredTextHeight <= 0) return designTextHeight;
    return measuredTextHeight;
}

int ScaleByTextHeight(int value, int textHeight, int designTextHeight) noexcept
{
    if (textHeight == designTextHeight) return value;
    // MulDiv keeps a 64-bit product, so the multiplication cannot overflow.
    return ::MulDiv(value, textHeight, designTextHeight);
}

Bounds ScaleByTextHeight(const Bounds& b, int textHeight, int designTextHeight) noexcept
{
    return {ScaleByTextHeight(b.left, textHeight, designTextHeight),
            ScaleByTextHeight(b.top, textHeight, designTextHeight),
            ScaleByTextHeight(b.width, textHeight, designTextHeight),
            ScaleByTextHeight(b.height, textHeight, designTextHeight)};
}

Point CentreOnScreen(int windowWidth, int windowHeight, int screenWidth, int screenHeight) noexcept
{
    const int x = (screenWidth - windowWidth) / 2;
    const int y = (screenHeight - windowHeight) / 2;
    // A window larger than the screen starts at 0, keeping its top-left corner visible.
    return {x < 0 ? 0 : x, y < 0 ? 0 : y};
}

}  // namespace winui
