// The agreement dialog when the display's density changes under it (WM_DPICHANGED): laid out
// again by the rule, what the user did with the text kept, what it replaced released, and what
// the message carries distrusted.

#include <utility>

#include "frmLicFixture.h"

namespace frmLicTests {
namespace {

// What a change of the display's density leaves: every control, font, glyph and the client area
// as the rule gives them when the dialog opens at that density, and what the user did with the
// text (focus, selection, caret, scroll position) where they left it.
struct Layout {
    Rect label, memo, accept, decline;
    int clientWidth, clientHeight;
    LONG formFontHeight, memoFontHeight;
    int glyphSize;
    friend bool operator==(const Layout&, const Layout&) = default;
};

void PrintTo(const Layout& l, std::ostream* os)
{
    *os << "label ";
    PrintTo(l.label, os);
    *os << " memo ";
    PrintTo(l.memo, os);
    *os << " accept ";
    PrintTo(l.accept, os);
    *os << " decline ";
    PrintTo(l.decline, os);
    *os << " client " << l.clientWidth << "x" << l.clientHeight << " fonts " << l.formFontHeight << "/"
        << l.memoFontHeight << " glyph " << l.glyphSize;
}

// The layout at `pixelsPerInch` by the rule, from a text height measured here.
Layout ExpectedLayout(int pixelsPerInch)
{
    const Metrics m = MeasureDesign(pixelsPerInch);
    const auto scaled = [&](int value) {
        return testsupport::DesignedOnThisDisplay(value, pixelsPerInch, m.textHeight);
    };
    const auto scaledRect = [&](Rect r) {
        return Rect{scaled(r.left), scaled(r.top), scaled(r.width), scaled(r.height)};
    };
    return {{scaled(8), scaled(8), static_cast<int>(m.labelExtent.cx), static_cast<int>(m.labelExtent.cy)},
            scaledRect({8, 29, 577, 332}),
            scaledRect({208, 369, 87, 27}),
            scaledRect({305, 369, 87, 27}),
            scaled(591),
            scaled(403),
            m.formFontHeight,
            scaled(kDesignMemoFontHeight),
            scaled(kDesignGlyphSize)};
}

LONG FontHeightOf(HWND control)
{
    LOGFONTW logFont = {};
    const auto font = reinterpret_cast<HFONT>(::SendMessageW(control, WM_GETFONT, 0, 0));
    return font && ::GetObjectW(font, sizeof logFont, &logFont) ? logFont.lfHeight : 0;
}

int GlyphSizeOf(HWND button)
{
    BUTTON_IMAGELIST images = {};
    int cx = 0, cy = 0;
    if (!::SendMessageW(button, BCM_GETIMAGELIST, 0, reinterpret_cast<LPARAM>(&images)) || !images.himl ||
        !::ImageList_GetIconSize(images.himl, &cx, &cy) || cx != cy)
        return 0;
    return cx;
}

class frmLicDensityChange : public frmLic {
protected:
    Layout ActualLayout() const
    {
        RECT client;
        ::GetClientRect(dialog_, &client);
        return {InClient(form_->Label1.Handle()),
                InClient(form_->Memo1.Handle()),
                InClient(form_->BitBtn1.Handle()),
                InClient(form_->BitBtn2.Handle()),
                client.right,
                client.bottom,
                FontHeightOf(form_->Label1.Handle()),
                FontHeightOf(form_->Memo1.Handle()),
                GlyphSizeOf(form_->BitBtn1.Handle())};
    }

    // What the system sends when the window moves to a display of `to` pixels per inch: the new
    // density and the window's rectangle scaled by it, at a place on that display.
    void ChangeDensity(int from, int to, POINT corner)
    {
        RECT frame;
        ::GetWindowRect(dialog_, &frame);
        RECT suggested = {corner.x, corner.y, corner.x + ::MulDiv(frame.right - frame.left, to, from),
                          corner.y + ::MulDiv(frame.bottom - frame.top, to, from)};
        ::SendMessageW(dialog_, WM_DPICHANGED, MAKEWPARAM(to, to), reinterpret_cast<LPARAM>(&suggested));
    }

    int FirstVisibleLine() const
    {
        return static_cast<int>(::SendMessageW(form_->Memo1.Handle(), EM_GETFIRSTVISIBLELINE, 0, 0));
    }
    std::pair<DWORD, DWORD> Selection() const
    {
        DWORD start = 0, end = 0;
        ::SendMessageW(form_->Memo1.Handle(), EM_GETSEL, reinterpret_cast<WPARAM>(&start),
                       reinterpret_cast<LPARAM>(&end));
        return {start, end};
    }
    int LineOfCharacter(int character) const
    {
        return static_cast<int>(
            ::SendMessageW(form_->Memo1.Handle(), EM_LINEFROMCHAR, static_cast<WPARAM>(character), 0));
    }
};

TEST_F(frmLicDensityChange, AppliesTheRuleForEachNewDensityAndKeepsWhatTheUserDid)
{
    const int start = design_.pixelsPerInch;
    ASSERT_EQ(ActualLayout(), ExpectedLayout(start)) << "as it opens";

    // The user has scrolled, selected and put the focus in the text.
    ::ShowWindow(dialog_, SW_SHOW);
    const HWND memo = form_->Memo1.Handle();
    ::SetForegroundWindow(dialog_);
    ::SetFocus(memo);
    ASSERT_EQ(::GetFocus(), memo);
    // The selection lies above the visible lines: a control that scrolled to its caret would lose
    // the place the user scrolled to.
    ::SendMessageW(memo, EM_SETSEL, 100, 160);
    ::SendMessageW(memo, EM_LINESCROLL, 0, 40 - FirstVisibleLine());
    const int firstLine = FirstVisibleLine();
    const int topCharacter = static_cast<int>(::SendMessageW(memo, EM_LINEINDEX, static_cast<WPARAM>(firstLine), 0));
    ASSERT_EQ(firstLine, 40);
    const std::pair<DWORD, DWORD> selection = Selection();
    ASSERT_EQ(selection, std::make_pair(DWORD{100}, DWORD{160}));

    // The client sizes, as the dialog opens at each density with this prefix's fonts.
    const struct {
        int pixelsPerInch, clientWidth, clientHeight;
    } sizes[] = {{96, 591, 403}, {120, 727, 496}, {144, 909, 620}};
    const auto clientAt = [&](int pixelsPerInch) {
        for (const auto& size : sizes)
            if (size.pixelsPerInch == pixelsPerInch) return std::make_pair(size.clientWidth, size.clientHeight);
        return std::make_pair(0, 0);
    };
    const int trip[] = {start == 144 ? 96 : 144, 120, start};
    int from = start;
    for (const int to : trip) {
        SCOPED_TRACE(testing::Message() << from << " to " << to << " pixels per inch");
        const POINT corner = {40 + to, 30 + to / 2};
        ChangeDensity(from, to, corner);
        const Layout layout = ActualLayout();
        EXPECT_EQ(layout, ExpectedLayout(to));
        EXPECT_EQ(std::make_pair(layout.clientWidth, layout.clientHeight), clientAt(to));
        RECT frame;
        ::GetWindowRect(dialog_, &frame);
        EXPECT_EQ(frame.left, corner.x) << "placed where the system suggests";
        EXPECT_EQ(frame.top, corner.y);
        EXPECT_EQ(::GetFocus(), memo);
        EXPECT_EQ(Selection(), selection) << "the selection, and the caret at its end, stay";
        EXPECT_EQ(FirstVisibleLine(), LineOfCharacter(topCharacter)) << "the same text stays at the top";
        from = to;
    }
    EXPECT_EQ(FirstVisibleLine(), firstLine) << "back where it began";
    EXPECT_TRUE(::IsWindowVisible(dialog_));
}

// A density change that no system sends, or whose rectangle is missing or lies off every
// screen, must neither crash the program nor put the dialog out of reach or out of shape.
TEST_F(frmLicDensityChange, DistrustsWhatTheMessageCarries)
{
    const int start = design_.pixelsPerInch;
    const int other = start == 144 ? 96 : 144;
    RECT work;
    ASSERT_TRUE(::SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0));
    RECT frame;
    ::GetWindowRect(dialog_, &frame);
    const POINT centre = {(frame.left + frame.right) / 2, (frame.top + frame.bottom) / 2};
    const Layout unchanged = ActualLayout();

    enum class Expect { Ignored, CentredWhereItWas, OnTheWorkArea };
    const struct {
        const char* name;
        int pixelsPerInch;
        bool withRectangle;
        RECT suggested;
        Expect expect;
    } cases[] = {
        {"NoRectangle", other, false, {}, Expect::CentredWhereItWas},
        {"FarAboveAndLeft", other, true, {-5000, -5000, -4000, -4300}, Expect::OnTheWorkArea},
        {"NearTheLargestCoordinate",
         other,
         true,
         {INT_MAX - 100, INT_MAX - 100, INT_MAX, INT_MAX},
         Expect::OnTheWorkArea},
        {"PastTheRightEdge",
         other,
         true,
         {work.right - 10, work.top + 10, work.right + 900, work.top + 700},
         Expect::OnTheWorkArea},
        {"BelowAQuarterOfTheDesign", 23, true, {0, 0, 100, 100}, Expect::Ignored},
        {"PastEightTimesTheDesign", 769, true, {0, 0, 100, 100}, Expect::Ignored},
        {"LargestDensity", 65535, true, {0, 0, 32767, 32767}, Expect::Ignored},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        form_->Destroy();
        ASSERT_FALSE(form_->Create());
        dialog_ = form_->Handle();
        RECT suggested = row.suggested;
        ::SendMessageW(dialog_, WM_DPICHANGED, MAKEWPARAM(row.pixelsPerInch, row.pixelsPerInch),
                       row.withRectangle ? reinterpret_cast<LPARAM>(&suggested) : 0);
        RECT now;
        ::GetWindowRect(dialog_, &now);
        switch (row.expect) {
        case Expect::Ignored:
            EXPECT_EQ(ActualLayout(), unchanged);
            EXPECT_TRUE(::EqualRect(&now, &frame)) << "neither moved nor resized";
            break;
        case Expect::CentredWhereItWas:
            EXPECT_EQ(ActualLayout(), ExpectedLayout(other)) << "laid out for the new density all the same";
            EXPECT_NEAR((now.left + now.right) / 2, centre.x, 1);
            EXPECT_NEAR((now.top + now.bottom) / 2, centre.y, 1);
            break;
        case Expect::OnTheWorkArea:
            EXPECT_EQ(ActualLayout(), ExpectedLayout(other));
            EXPECT_GE(now.left, work.left);
            EXPECT_GE(now.top, work.top);
            EXPECT_LE(now.right, work.right);
            EXPECT_LE(now.bottom, work.bottom);
            break;
        }
    }
}

// What a change replaces is released: the form font, the text box's font and the buttons'
// glyph image lists of the previous density are gone once the new ones are in use.
TEST_F(frmLicDensityChange, ReleasesWhatItReplaces)
{
    const int start = design_.pixelsPerInch;
    const auto formFont = reinterpret_cast<HFONT>(::SendMessageW(form_->Label1.Handle(), WM_GETFONT, 0, 0));
    const auto memoFont = reinterpret_cast<HFONT>(::SendMessageW(form_->Memo1.Handle(), WM_GETFONT, 0, 0));
    // An image list cannot be asked whether it still exists; the bitmap it holds its images in
    // is deleted with it.
    HIMAGELIST glyphs[2] = {};
    HBITMAP glyphBitmaps[2] = {};
    const HWND buttons[2] = {form_->BitBtn1.Handle(), form_->BitBtn2.Handle()};
    for (int i = 0; i < 2; ++i) {
        BUTTON_IMAGELIST images = {};
        ::SendMessageW(buttons[i], BCM_GETIMAGELIST, 0, reinterpret_cast<LPARAM>(&images));
        glyphs[i] = images.himl;
        IMAGEINFO info = {};
        ASSERT_TRUE(::ImageList_GetImageInfo(glyphs[i], 0, &info));
        glyphBitmaps[i] = info.hbmImage;
        ASSERT_EQ(::GetObjectType(glyphBitmaps[i]), static_cast<DWORD>(OBJ_BITMAP));
    }
    ASSERT_EQ(::GetObjectType(formFont), static_cast<DWORD>(OBJ_FONT));
    ASSERT_EQ(::GetObjectType(memoFont), static_cast<DWORD>(OBJ_FONT));

    ChangeDensity(start, start == 144 ? 96 : 144, {40, 30});
    EXPECT_NE(reinterpret_cast<HFONT>(::SendMessageW(form_->Label1.Handle(), WM_GETFONT, 0, 0)), formFont);
    EXPECT_EQ(::GetObjectType(formFont), 0u) << "the previous form font is deleted";
    EXPECT_EQ(::GetObjectType(memoFont), 0u) << "the text box's previous font is deleted";
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        BUTTON_IMAGELIST images = {};
        ::SendMessageW(buttons[i], BCM_GETIMAGELIST, 0, reinterpret_cast<LPARAM>(&images));
        EXPECT_NE(images.himl, glyphs[i]) << "new glyphs";
        EXPECT_EQ(::GetObjectType(glyphBitmaps[i]), 0u) << "the previous glyphs are destroyed";
    }
}

}  // namespace
}  // namespace frmLicTests
