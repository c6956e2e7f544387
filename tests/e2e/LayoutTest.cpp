// The dialog as it appears on screen: centred, fixed, and every control where the design puts
// it once scaled for this display's density.

#include "Session.h"

namespace e2e {
namespace {

int PixelsPerInch()
{
    const HDC dc = GetDC(nullptr);
    const int pixelsPerInch = GetDeviceCaps(dc, LOGPIXELSY);
    ReleaseDC(nullptr, dc);
    return pixelsPerInch;
}

// The text height of the form font on this display, measured here as the program must.
int FormTextHeight()
{
    const HDC dc = GetDC(nullptr);
    const int pixelsPerInch = GetDeviceCaps(dc, LOGPIXELSY);
    const HFONT font = CreateFontW(-MulDiv(11, pixelsPerInch, 96), 0, 0, 0, FW_BOLD, 0, 0, 0, DEFAULT_CHARSET, 0, 0,
                                   0, 0, L"MS Sans Serif");
    const HGDIOBJ previous = SelectObject(dc, font);
    TEXTMETRICW metrics;
    GetTextMetricsW(dc, &metrics);
    SelectObject(dc, previous);
    DeleteObject(font);
    ReleaseDC(nullptr, dc);
    return metrics.tmHeight;
}

// The design's numbers at 96 pixels per inch, whatever the font measures there; on another
// density each scaled by the form font's text height over the design's 13.
int Scaled(int value, int textHeight) { return PixelsPerInch() == 96 ? value : MulDiv(value, textHeight, 13); }

class Layout : public Session {
protected:
    void SetUp() override
    {
        Session::SetUp();
        // The prefix without Wine's font links draws the form font with a substitute face, so
        // that the design density's rule is seen with a font that measures other than 13.
        if (GetEnvironmentVariableW(L"ORVA_SUBSTITUTE_FONT", nullptr, 0))
            ASSERT_NE(FormTextHeight(), 13) << "the form font is the design's own here";
    }
};

TEST_F(Layout, DialogIsCentredFixedAndSizedByTheDesign)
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

    const LONG style = GetWindowLongW(dialog_, GWL_STYLE);
    EXPECT_TRUE(style & WS_CAPTION);
    EXPECT_TRUE(style & WS_SYSMENU) << "a close box";
    EXPECT_FALSE(style & WS_THICKFRAME) << "not resizable";
    EXPECT_FALSE(style & WS_MINIMIZEBOX);
    EXPECT_FALSE(style & WS_MAXIMIZEBOX);
    EXPECT_TRUE(GetWindowLongW(dialog_, GWL_EXSTYLE) & WS_EX_DLGMODALFRAME);
    EXPECT_FALSE(GetWindowLongW(dialog_, GWL_EXSTYLE) & WS_EX_TOPMOST) << "an ordinary window until a switch away";
    EXPECT_EQ(WindowText(dialog_), kDialogCaption);
    CloseDialog();
}

struct Placement {
    int id;
    const wchar_t* windowClass;
    RECT design;  // left, top, right, bottom at 96 pixels per inch
    const wchar_t* text;
};

TEST_F(Layout, ControlsSitWhereTheDesignPutsThem)
{
    ASSERT_TRUE(Start());
    const int textHeight = FormTextHeight();
    const Placement placements[] = {
        {kMemoId, L"Edit", {8, 29, 8 + 577, 29 + 332}, nullptr},
        {kAcceptId, L"Button", {208, 369, 208 + 87, 369 + 27}, L"I &Accept"},
        {kDeclineId, L"Button", {305, 369, 305 + 87, 369 + 27}, L"I &Decline"},
    };
    for (const Placement& p : placements) {
        SCOPED_TRACE(testing::Message() << "control " << p.id);
        const HWND control = GetDlgItem(dialog_, p.id);
        ASSERT_TRUE(control);
        wchar_t className[64];
        GetClassNameW(control, className, 64);
        EXPECT_STRCASEEQ(std::string(className, className + lstrlenW(className)).c_str(),
                         std::string(p.windowClass, p.windowClass + lstrlenW(p.windowClass)).c_str());
        const RECT rect = ChildRectInParentClient(dialog_, p.id);
        // Each value scales on its own, so the width is compared, not the right edge.
        EXPECT_EQ(rect.left, Scaled(p.design.left, textHeight));
        EXPECT_EQ(rect.top, Scaled(p.design.top, textHeight));
        EXPECT_EQ(rect.right - rect.left, Scaled(p.design.right - p.design.left, textHeight));
        EXPECT_EQ(rect.bottom - rect.top, Scaled(p.design.bottom - p.design.top, textHeight));
        if (p.text) EXPECT_EQ(WindowText(control), p.text);
    }

    // The label sits at its design corner and sizes itself to its caption.
    const HWND label = GetDlgItem(dialog_, kLabelId);
    ASSERT_TRUE(label);
    EXPECT_EQ(WindowText(label),
              L"Please read the License Agreement carefully, then click \"I Accept\" to proceed.");
    const RECT labelRect = ChildRectInParentClient(dialog_, kLabelId);
    EXPECT_EQ(labelRect.left, Scaled(8, textHeight));
    EXPECT_EQ(labelRect.top, Scaled(8, textHeight));
    EXPECT_EQ(labelRect.bottom - labelRect.top, textHeight);
    EXPECT_LE(labelRect.right, Scaled(591, textHeight)) << "the caption fits the dialog";

    // Window order: the label names the text box, then the tab order.
    EXPECT_EQ(GetWindow(dialog_, GW_CHILD), label);
    EXPECT_EQ(GetWindow(label, GW_HWNDNEXT), GetDlgItem(dialog_, kMemoId));
    EXPECT_EQ(GetWindow(GetDlgItem(dialog_, kMemoId), GW_HWNDNEXT), GetDlgItem(dialog_, kAcceptId));
    EXPECT_EQ(GetWindow(GetDlgItem(dialog_, kAcceptId), GW_HWNDNEXT), GetDlgItem(dialog_, kDeclineId));

    // The buttons stand 10 pixels apart at the design density.
    const RECT accept = ChildRectInParentClient(dialog_, kAcceptId);
    const RECT decline = ChildRectInParentClient(dialog_, kDeclineId);
    EXPECT_EQ(decline.left - accept.right, Scaled(305, textHeight) - Scaled(208, textHeight) - Scaled(87, textHeight));
    CloseDialog();
}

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
    const LONG style = GetWindowLongW(memo, GWL_STYLE);
    EXPECT_TRUE(style & ES_READONLY);
    EXPECT_TRUE(style & WS_VSCROLL);
    EXPECT_FALSE(style & WS_HSCROLL) << "long lines wrap";
    // Wrapped lines make more visual lines than the 90 stored ones.
    EXPECT_GT(SendMessageW(memo, EM_GETLINECOUNT, 0, 0), 90);

    // The Windows-1252 text reads right whatever the system's ANSI code page.
    std::wstring text(static_cast<size_t>(SendMessageW(memo, WM_GETTEXTLENGTH, 0, 0)) + 1, L'\0');
    text.resize(static_cast<size_t>(SendMessageW(memo, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()))));
    EXPECT_EQ(text.rfind(L"PLEASE READ THIS LICENCE AGREEMENT", 0), 0u);
    for (wchar_t c : {L'\x201C', L'\x201D', L'\x2122'}) EXPECT_NE(text.find(c), std::wstring::npos) << int(c);
    CloseDialog();
}

TEST_F(Layout, TextBoxKeepsItsStandardContextMenu)
{
    ASSERT_TRUE(Start());
    const HWND memo = GetDlgItem(dialog_, kMemoId);
    RECT rect;
    GetWindowRect(memo, &rect);
    ClickAt({(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2}, true);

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
