// The dialog as the real run shows it: centred at its designed size for this display's
// density, the text box ready to read, its context menu. Rectangles and densities are read in
// physical pixels: this process is DPI aware (tests/support/dpi-aware.manifest), as the program is.

#include "DialogRun.h"

namespace e2e {
namespace {

int PixelsPerInch() { return GetDeviceCaps(winui::ScreenDC().get(), LOGPIXELSY); }

// The text height of the form font on this display, measured here as the program must.
int FormTextHeight()
{
    const winui::ScreenDC dc;
    const winui::UniqueFont font = testsupport::CreateDesignFormFont(GetDeviceCaps(dc.get(), LOGPIXELSY));
    const winui::SelectGuard selected(dc.get(), font.get());
    TEXTMETRICW metrics;
    GetTextMetricsW(dc.get(), &metrics);
    return metrics.tmHeight;
}

int Scaled(int value, int textHeight) { return testsupport::DesignedOnThisDisplay(value, PixelsPerInch(), textHeight); }

class Layout : public DialogRun {
protected:
    void SetUp() override
    {
        DialogRun::SetUp();
        // The substitute-font prefix draws the form font with another face than the design's,
        // so that the design density's rule is seen with a font that measures other than 13.
        // Checked first: were it 13 here, the case would show nothing.
        if (testsupport::EnvironmentValue(L"ORVA_SUBSTITUTE_FONT")) {
            ASSERT_NE(FormTextHeight(), 13) << "the form font is the design's own here";
        }
    }
};

// Where the real run puts its window; the controls inside it, their styles and fonts are
// checked on the form in-process.
TEST_F(Layout, DialogIsCentredAtItsDesignedSize)
{
    ASSERT_TRUE(Start());
    const int textHeight = FormTextHeight();
    RecordProperty("FormTextHeight", textHeight);

    RECT client;
    GetClientRect(dialog_, &client);
    EXPECT_EQ(client.right, Scaled(591, textHeight));
    EXPECT_EQ(client.bottom, Scaled(403, textHeight));

    RECT frame;
    GetWindowRect(dialog_, &frame);
    const int width = frame.right - frame.left, height = frame.bottom - frame.top;
    EXPECT_EQ(frame.left, (GetSystemMetrics(SM_CXSCREEN) - width) / 2);
    EXPECT_EQ(frame.top, (GetSystemMetrics(SM_CYSCREEN) - height) / 2);
    CloseDialog();
}

// Showing the dialog puts the focus in the text, at its start, scrolled to the top.
TEST_F(Layout, TextBoxOpensAtTheTopWithNothingSelected)
{
    ASSERT_TRUE(Start());
    const HWND memo = GetDlgItem(dialog_, kMemoId);
    ASSERT_EQ(program_->WaitForFocus(kMemoId), kMemoId);
    DWORD start = 1, end = 1;
    SendMessageW(memo, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    EXPECT_EQ(start, 0u);
    EXPECT_EQ(end, 0u);
    EXPECT_EQ(SendMessageW(memo, EM_GETFIRSTVISIBLELINE, 0, 0), 0);
    CloseDialog();
}

TEST_F(Layout, TextBoxKeepsItsStandardContextMenu)
{
    ASSERT_TRUE(Start());
    const HWND memo = GetDlgItem(dialog_, kMemoId);
    ClickAt(CentreOf(memo), true);

    ASSERT_TRUE(program_->WaitForMenu()) << "a context menu opens on the text box";

    // Its Select All selects the whole read-only text, ready for Copy.
    Press({{'A'}});
    const auto length = static_cast<DWORD>(SendMessageW(memo, WM_GETTEXTLENGTH, 0, 0));
    DWORD start = 1, end = 0;
    WaitUntil([&] {
        SendMessageW(memo, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
        return end == length;
    });
    EXPECT_EQ(start, 0u);
    EXPECT_EQ(end, length);
    EXPECT_TRUE(program_->Running()) << "the menu closes nothing";
    CloseDialog();
}

}  // namespace
}  // namespace e2e
