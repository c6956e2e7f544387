// The agreement dialog created in this process, hidden, and inspected through the system: its
// window, controls, fonts, texts, glyphs and colours, on the density this program runs at.
// Every expected position and size is the designed value scaled by a text height that this
// test measures on its own, in physical pixels: this process carries the program's own manifest,
// and so its DPI awareness.

#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "license/frmLic.form.h"
#include "frmLicFixture.h"

namespace frmLicTests {
namespace {

// Sets two system colours for the life of the object: with distinct values, "black" and "the
// system's colour" can no longer pass for one another.
class SystemColours {
public:
    SystemColours(COLORREF windowText, COLORREF window)
    {
        const INT elements[] = {COLOR_WINDOWTEXT, COLOR_WINDOW};
        saved_[0] = ::GetSysColor(COLOR_WINDOWTEXT);
        saved_[1] = ::GetSysColor(COLOR_WINDOW);
        const COLORREF values[] = {windowText, window};
        set_ = ::SetSysColors(2, elements, values) != FALSE;
    }
    ~SystemColours()
    {
        const INT elements[] = {COLOR_WINDOWTEXT, COLOR_WINDOW};
        if (set_) ::SetSysColors(2, elements, saved_);
    }
    SystemColours(const SystemColours&) = delete;
    SystemColours& operator=(const SystemColours&) = delete;
    bool Set() const { return set_; }

private:
    COLORREF saved_[2] = {};
    bool set_ = false;
};

// Wine never turns high contrast on: this only checks that it is off; the memo's colours in high
// contrast are tested with a stand-in for the system's answer (HighContrastStandIn).
struct HighContrast {
    static bool On()
    {
        HIGHCONTRASTW state = {};
        state.cbSize = sizeof state;
        return ::SystemParametersInfoW(SPI_GETHIGHCONTRAST, sizeof state, &state, 0) &&
               (state.dwFlags & HCF_HIGHCONTRASTON);
    }
};

COLORREF BrushColour(HBRUSH brush)
{
    LOGBRUSH logBrush = {};
    if (!brush || ::GetObjectW(brush, sizeof logBrush, &logBrush) != sizeof logBrush) return CLR_INVALID;
    return logBrush.lbColor;
}

std::wstring ReadAgreementFile()
{
    // The source tree as Wine's Z: drive shows it.
    const std::string path = std::string("Z:") + ORVA_AGREEMENT_FILE;
    const std::optional<std::string> bytes = testsupport::ReadBytes(std::wstring(path.begin(), path.end()));
    if (!bytes) return L"<cannot read " + std::wstring(path.begin(), path.end()) + L">";
    std::wstring text(bytes->size(), L'\0');
    const int length = ::MultiByteToWideChar(1252, 0, bytes->data(), static_cast<int>(bytes->size()), text.data(),
                                             static_cast<int>(text.size()));
    text.resize(length > 0 ? static_cast<size_t>(length) : 0);
    return text;
}

int CountOf(const std::wstring& text, const std::wstring& part)
{
    int count = 0;
    for (size_t at = text.find(part); at != std::wstring::npos; at = text.find(part, at + part.size())) ++count;
    return count;
}
TEST_F(frmLic, RunsAtTheDensityItIsRegisteredFor)
{
    // tests/env/wine-run names the density of the prefix it runs this program in.
    char registered[16] = {};
    if (!::GetEnvironmentVariableA("ORVA_DPI", registered, sizeof registered))
        GTEST_SKIP() << "ORVA_DPI is not set: not run through tests/env/wine-run";
    EXPECT_EQ(design_.pixelsPerInch, std::atoi(registered));
    // At the design density the design's own text height must come out, or the fonts the
    // design relies on are missing; at any other, the scaling path must be the one exercised.
    EXPECT_EQ(Narrow(design_.realisedFace), "MS Sans Serif") << "the design's font is not installed here";
    if (design_.pixelsPerInch == kDesignPixelsPerInch) {
        EXPECT_EQ(design_.textHeight, kDesignTextHeight);
    } else {
        EXPECT_NE(design_.textHeight, kDesignTextHeight);
    }
}

// scripts/run.sh, bench/run and the shell tests find the dialog by the caption the build read
// from the form's description (OrvaLic.caption): the one the dialog shows.
TEST_F(frmLic, ToolsFindItByTheCaptionItShows)
{
    const std::string path = std::string("Z:") + ORVA_CAPTION_FILE;
    const std::optional<std::string> read = testsupport::ReadBytes(std::wstring(path.begin(), path.end()));
    EXPECT_EQ(read.value_or("<cannot read " + path + ">"), Narrow(WindowText(dialog_)) + "\n");
}

TEST_F(frmLic, IsAHiddenDialogOwnedByTheApplicationWindow)
{
    EXPECT_EQ(WindowText(dialog_), frmLicForm::kForm.caption);
    EXPECT_FALSE(::IsWindowVisible(dialog_));
    EXPECT_EQ(::GetWindow(dialog_, GW_OWNER), application_->Handle());
    EXPECT_EQ(ClassOf(dialog_), L"#32770");

    const DWORD style = Style(dialog_);
    const auto exStyle = static_cast<DWORD>(::GetWindowLongPtrW(dialog_, GWL_EXSTYLE));
    const struct {
        const char* name;
        DWORD bits, styleSet;
        bool expected;
    } bits[] = {
        {"WS_POPUP", WS_POPUP, style, true},
        {"WS_CAPTION", WS_CAPTION, style, true},
        {"WS_SYSMENU (close box)", WS_SYSMENU, style, true},
        {"WS_EX_DLGMODALFRAME", WS_EX_DLGMODALFRAME, exStyle, true},
        {"WS_CHILD", WS_CHILD, style, false},
        {"WS_THICKFRAME (resizable)", WS_THICKFRAME, style, false},
        {"WS_MINIMIZEBOX", WS_MINIMIZEBOX, style, false},
        {"WS_MAXIMIZEBOX", WS_MAXIMIZEBOX, style, false},
        {"WS_VISIBLE", WS_VISIBLE, style, false},
    };
    for (const auto& bit : bits) {
        SCOPED_TRACE(bit.name);
        EXPECT_EQ((bit.styleSet & bit.bits) == bit.bits, bit.expected);
    }
}

TEST_F(frmLic, SystemMenuOffersExactlyMoveAndClose)
{
    const HMENU menu = ::GetSystemMenu(dialog_, FALSE);
    ASSERT_NE(menu, nullptr);
    const UINT expected[] = {SC_MOVE, SC_CLOSE};
    ASSERT_EQ(::GetMenuItemCount(menu), 2);
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        MENUITEMINFOW item = {};
        item.cbSize = sizeof item;
        item.fMask = MIIM_ID | MIIM_FTYPE | MIIM_SUBMENU;
        ASSERT_TRUE(::GetMenuItemInfoW(menu, static_cast<UINT>(i), TRUE, &item));
        EXPECT_EQ(item.wID, expected[i]);
        EXPECT_EQ(item.fType & MFT_SEPARATOR, 0u);
        EXPECT_EQ(item.hSubMenu, nullptr);
    }
    EXPECT_EQ(::GetMenuState(menu, SC_CLOSE, MF_BYCOMMAND) & (MF_GRAYED | MF_DISABLED), 0u) << "close box disabled";
}

TEST_F(frmLic, ClientAreaIsTheDesignedOneScaled)
{
    RECT client;
    ASSERT_TRUE(::GetClientRect(dialog_, &client));
    EXPECT_EQ(client.right, Scaled(591));
    EXPECT_EQ(client.bottom, Scaled(403));
    RECT frame;
    ::GetWindowRect(dialog_, &frame);
    std::printf("[ measured ] %d ppi: client %ldx%ld, window %ldx%ld\n", design_.pixelsPerInch, client.right,
                client.bottom, frame.right - frame.left, frame.bottom - frame.top);
}

TEST_F(frmLic, ControlsSitWhereDesignedScaled)
{
    const struct {
        const char* name;
        HWND window;
        Rect expected;
    } controls[] = {
        {"Label1",
         form_->Label1.Handle(),
         {Scaled(8), Scaled(8), static_cast<int>(design_.labelExtent.cx), static_cast<int>(design_.labelExtent.cy)}},
        {"Memo1", form_->Memo1.Handle(), Scaled(Rect{8, 29, 577, 332})},
        {"BitBtn1", form_->BitBtn1.Handle(), Scaled(Rect{208, 369, 87, 27})},
        {"BitBtn2", form_->BitBtn2.Handle(), Scaled(Rect{305, 369, 87, 27})},
    };
    for (const auto& control : controls) {
        SCOPED_TRACE(control.name);
        ASSERT_EQ(::GetParent(control.window), dialog_);
        EXPECT_EQ(InClient(control.window), control.expected);
    }
}

TEST_F(frmLic, WindowOrderPutsTheLabelJustBeforeTheMemoThenTheButtons)
{
    std::vector<HWND> order;
    for (HWND child = ::GetWindow(dialog_, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT))
        order.push_back(child);
    const std::vector<HWND> expected = {form_->Label1.Handle(), form_->Memo1.Handle(), form_->BitBtn1.Handle(),
                                        form_->BitBtn2.Handle()};
    EXPECT_EQ(order, expected);
}

TEST_F(frmLic, TabStopsAndGroupFollowTheTabOrder)
{
    const struct {
        const char* name;
        HWND window;
        bool tabStop;
        bool startsGroup;
        bool checkGroup;
    } controls[] = {
        {"Label1", form_->Label1.Handle(), false, false, false},
        {"Memo1", form_->Memo1.Handle(), true, true, true},
        {"BitBtn1", form_->BitBtn1.Handle(), true, false, true},
        {"BitBtn2", form_->BitBtn2.Handle(), true, false, true},
    };
    for (const auto& control : controls) {
        SCOPED_TRACE(control.name);
        EXPECT_EQ((Style(control.window) & WS_TABSTOP) != 0, control.tabStop);
        if (control.checkGroup) {
            EXPECT_EQ((Style(control.window) & WS_GROUP) != 0, control.startsGroup);
        }
    }

    // What the dialog manager makes of those styles: Tab cycles Memo1, BitBtn1, BitBtn2 and
    // never lands on the label; the arrow keys walk the same three as one group.
    const HWND memo = form_->Memo1.Handle(), accept = form_->BitBtn1.Handle(), decline = form_->BitBtn2.Handle();
    EXPECT_EQ(::GetNextDlgTabItem(dialog_, nullptr, FALSE), memo);
    EXPECT_EQ(::GetNextDlgTabItem(dialog_, memo, FALSE), accept);
    EXPECT_EQ(::GetNextDlgTabItem(dialog_, accept, FALSE), decline);
    EXPECT_EQ(::GetNextDlgTabItem(dialog_, decline, FALSE), memo);
    EXPECT_EQ(::GetNextDlgTabItem(dialog_, memo, TRUE), decline);
    EXPECT_EQ(::GetNextDlgGroupItem(dialog_, memo, FALSE), accept);
    EXPECT_EQ(::GetNextDlgGroupItem(dialog_, accept, FALSE), decline);
    EXPECT_EQ(::GetNextDlgGroupItem(dialog_, decline, FALSE), memo);
}

TEST_F(frmLic, ControlsAreTheDesignedKindsWithTheirCaptionsAndIds)
{
    const struct {
        const char* name;
        HWND window;
        const wchar_t* className;
        const wchar_t* caption;  // nullptr: not checked here
        int id;                  // 0: not checked here
    } controls[] = {
        {"Label1", form_->Label1.Handle(), L"Static", kLabelCaption, 0},
        {"Memo1", form_->Memo1.Handle(), L"Edit", nullptr, 0},
        {"BitBtn1", form_->BitBtn1.Handle(), L"Button", L"I &Accept", IDOK},
        {"BitBtn2", form_->BitBtn2.Handle(), L"Button", L"I &Decline", IDCANCEL},
    };
    for (const auto& control : controls) {
        SCOPED_TRACE(control.name);
        EXPECT_EQ(::lstrcmpiW(ClassOf(control.window).c_str(), control.className), 0)
            << Narrow(ClassOf(control.window));
        if (control.caption) {
            EXPECT_EQ(Narrow(WindowText(control.window)), Narrow(control.caption));
        }
        if (control.id) {
            EXPECT_EQ(::GetDlgCtrlID(control.window), control.id);
            EXPECT_EQ(::GetDlgItem(dialog_, control.id), control.window);
        }
    }
    // Its caption holds quotes, not a mnemonic: drawn as written.
    EXPECT_NE(Style(form_->Label1.Handle()) & SS_NOPREFIX, 0u);
}

TEST_F(frmLic, MemoIsAReadOnlyWordWrappingTextBoxWithAVerticalScrollBar)
{
    const HWND memo = form_->Memo1.Handle();
    const DWORD style = Style(memo);
    const struct {
        const char* name;
        DWORD bits;
        bool expected;
    } bits[] = {
        {"ES_MULTILINE", ES_MULTILINE, true},
        {"ES_READONLY", ES_READONLY, true},
        {"ES_WANTRETURN", ES_WANTRETURN, true},
        {"WS_VSCROLL", WS_VSCROLL, true},
        {"WS_HSCROLL (no word wrap)", WS_HSCROLL, false},
        {"ES_AUTOHSCROLL (no word wrap)", ES_AUTOHSCROLL, false},
    };
    for (const auto& bit : bits) {
        SCOPED_TRACE(bit.name);
        EXPECT_EQ((style & bit.bits) != 0, bit.expected);
    }
    // The agreement's long rows wrap into more lines than it has rows.
    EXPECT_GT(::SendMessageW(memo, EM_GETLINECOUNT, 0, 0), 90);
}

TEST_F(frmLic, ControlsUseTheirDesignedFonts)
{
    const struct {
        const char* name;
        HWND window;
        const wchar_t* face;
        LONG height, weight;
    } controls[] = {
        {"Label1", form_->Label1.Handle(), L"MS Sans Serif", design_.formFontHeight, FW_BOLD},
        {"BitBtn1", form_->BitBtn1.Handle(), L"MS Sans Serif", design_.formFontHeight, FW_BOLD},
        {"BitBtn2", form_->BitBtn2.Handle(), L"MS Sans Serif", design_.formFontHeight, FW_BOLD},
        {"Memo1", form_->Memo1.Handle(), L"Times New Roman", Scaled(kDesignMemoFontHeight), FW_NORMAL},
    };
    for (const auto& control : controls) {
        SCOPED_TRACE(control.name);
        const auto font = reinterpret_cast<HFONT>(::SendMessageW(control.window, WM_GETFONT, 0, 0));
        ASSERT_NE(font, nullptr);
        LOGFONTW logFont = {};
        ASSERT_EQ(::GetObjectW(font, sizeof logFont, &logFont), static_cast<int>(sizeof logFont));
        EXPECT_EQ(Narrow(logFont.lfFaceName), Narrow(control.face));
        EXPECT_EQ(logFont.lfHeight, control.height);
        EXPECT_EQ(logFont.lfWeight, control.weight);
        EXPECT_FALSE(logFont.lfItalic);
    }
}

TEST_F(frmLic, MemoHoldsTheAgreementDecodedFromWindows1252)
{
    // Also registered under another ANSI code page, which the text must not depend on.
    char codePage[16] = {};
    if (::GetEnvironmentVariableA("ORVA_ANSI_CODE_PAGE", codePage, sizeof codePage)) {
        ASSERT_EQ(::GetACP(), static_cast<UINT>(std::atoi(codePage))) << "this run did not get its code page";
    }
    const std::wstring expected = ReadAgreementFile();
    ASSERT_EQ(CountOf(expected, L"\r\n"), 90) << Narrow(expected.substr(0, 200));
    const std::wstring text = WindowText(form_->Memo1.Handle());
    EXPECT_EQ(text.size(), expected.size());
    EXPECT_TRUE(text == expected) << "the memo's text differs from agreement.txt";
    for (const wchar_t special : {wchar_t{0x201C}, wchar_t{0x201D}, wchar_t{0x2122}}) {
        SCOPED_TRACE(static_cast<int>(special));
        EXPECT_NE(text.find(special), std::wstring::npos);
    }
}

// Released, the form forgets every control's window and what was made for it; created again,
// it is as new: the text box holds the agreement again, in its own font, and the buttons their
// glyphs.
TEST_F(frmLic, CreatedAgainAfterReleaseIsAsNew)
{
    form_->Destroy();
    EXPECT_FALSE(::IsWindow(dialog_));
    EXPECT_EQ(form_->Handle(), nullptr);
    EXPECT_EQ(form_->Memo1.Handle(), nullptr);
    EXPECT_EQ(form_->BitBtn1.Handle(), nullptr);

    const base::Error error = form_->Create();
    ASSERT_FALSE(error) << error.Message();
    EXPECT_TRUE(WindowText(form_->Memo1.Handle()) == ReadAgreementFile()) << "the text box is empty or differs";
    const HFONT formFont = reinterpret_cast<HFONT>(::SendMessageW(form_->Handle(), WM_GETFONT, 0, 0));
    const HFONT memoFont = reinterpret_cast<HFONT>(::SendMessageW(form_->Memo1.Handle(), WM_GETFONT, 0, 0));
    EXPECT_NE(memoFont, formFont) << "the text box has its own font again";
    EXPECT_NE(::GetObjectType(memoFont), 0u);
    for (const HWND button : {form_->BitBtn1.Handle(), form_->BitBtn2.Handle()}) {
        BUTTON_IMAGELIST images = {};
        EXPECT_TRUE(::SendMessageW(button, BCM_GETIMAGELIST, 0, reinterpret_cast<LPARAM>(&images)));
        EXPECT_TRUE(images.himl) << "control " << ::GetDlgCtrlID(button);
    }
}

TEST_F(frmLic, ButtonsCarryAGlyphPerStateWithAGreyDisabledOne)
{
    // Image lists on buttons exist only in Common Controls 6, which the manifest selects.
    wchar_t comctl[MAX_PATH] = {};
    ::GetModuleFileNameW(::GetModuleHandleW(L"comctl32.dll"), comctl, MAX_PATH);
    ASSERT_NE(std::wstring(CharLowerW(comctl)).find(L"winsxs"), std::wstring::npos) << Narrow(comctl);

    enum class Ink { Green, Red };
    const struct {
        const char* name;
        HWND window;
        Ink ink;
    } buttons[] = {{"BitBtn1", form_->BitBtn1.Handle(), Ink::Green}, {"BitBtn2", form_->BitBtn2.Handle(), Ink::Red}};
    const int size = Scaled(kDesignGlyphSize);
    for (const auto& button : buttons) {
        SCOPED_TRACE(button.name);
        BUTTON_IMAGELIST images = {};
        ASSERT_TRUE(::SendMessageW(button.window, BCM_GETIMAGELIST, 0, reinterpret_cast<LPARAM>(&images)));
        ASSERT_NE(images.himl, nullptr);
        ASSERT_EQ(::ImageList_GetImageCount(images.himl), 6);
        int cx = 0, cy = 0;
        ASSERT_TRUE(::ImageList_GetIconSize(images.himl, &cx, &cy));
        EXPECT_EQ(cx, size);
        EXPECT_EQ(cy, size);

        // Each state drawn onto transparent black: what comes back is the premultiplied glyph.
        BITMAPINFO info = {};
        info.bmiHeader = {sizeof info.bmiHeader, size, -size, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
        void* bits = nullptr;
        const testsupport::UniqueBitmap target(::CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
        ASSERT_NE(target.get(), nullptr);
        std::vector<std::vector<uint32_t>> states;
        {
            const testsupport::UniqueMemoryDC dc(::CreateCompatibleDC(nullptr));
            const winui::SelectGuard selected(dc.get(), target.get());
            for (int state = 0; state < 6; ++state) {
                std::fill_n(static_cast<uint32_t*>(bits), size * size, 0u);
                EXPECT_TRUE(::ImageList_Draw(images.himl, state, dc.get(), 0, 0, ILD_NORMAL));
                ::GdiFlush();
                const auto* pixels = static_cast<const uint32_t*>(bits);
                states.emplace_back(pixels, pixels + size * size);
            }
        }

        for (int state = 0; state < 6; ++state) {
            SCOPED_TRACE("state " + std::to_string(state));
            int inked = 0, coloured = 0, grey = 0;
            for (const uint32_t pixel : states[state]) {
                const unsigned r = (pixel >> 16) & 0xFF, g = (pixel >> 8) & 0xFF, b = pixel & 0xFF;
                if ((pixel & 0xFFFFFF) == 0) continue;
                ++inked;
                grey += r == g && g == b;
                coloured += button.ink == Ink::Green ? (g > r && g > b) : (r > g && r > b);
            }
            EXPECT_GT(inked, size) << "no glyph drawn";
            if (state == 3) {
                EXPECT_EQ(grey, inked) << "the disabled glyph must be grey";
            } else {
                EXPECT_EQ(coloured, inked) << "the glyph must be " << (button.ink == Ink::Green ? "green" : "red");
            }
        }
        // The greyed twin has the normal glyph's shape.
        for (size_t i = 0; i < states[0].size(); ++i)
            ASSERT_EQ(states[3][i] >> 24, states[0][i] >> 24) << "alpha of pixel " << i;
    }
}

TEST_F(frmLic, AcceptIsTheDefaultButton)
{
    EXPECT_EQ(::SendMessageW(dialog_, DM_GETDEFID, 0, 0), MAKELRESULT(IDOK, DC_HASDEFID));
    EXPECT_EQ(Style(form_->BitBtn1.Handle()) & BS_TYPEMASK, DWORD{BS_DEFPUSHBUTTON});
    EXPECT_EQ(Style(form_->BitBtn2.Handle()) & BS_TYPEMASK, DWORD{BS_PUSHBUTTON});
}

// The memo's colours, both as its own handler gives them and as the form answers the
// read-only edit's WM_CTLCOLORSTATIC.
struct ColourRoute {
    const char* name;
    HBRUSH (*paint)(TfrmLic& form, HDC dc);
};

const ColourRoute kColourRoutes[] = {
    {"Memo1.OnControlColor", [](TfrmLic& form, HDC dc) { return form.Memo1.OnControlColor(dc); }},
    {"WM_CTLCOLORSTATIC to the form",
     [](TfrmLic& form, HDC dc) {
         return reinterpret_cast<HBRUSH>(::SendMessageW(form.Handle(), WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc),
                                                        reinterpret_cast<LPARAM>(form.Memo1.Handle())));
     }},
};

// A dark colour scheme (not high contrast): light text on a black window.
constexpr COLORREF kDarkWindowText = RGB(0xF0, 0xF0, 0xF0);
constexpr COLORREF kDarkWindow = RGB(0x00, 0x00, 0x00);

// A stand-in for the system's answer about high contrast, as Windows gives it: only to a query
// that states the structure's size, in the call and in the structure.
struct HighContrastStandIn {
    static inline bool on = false;
    static BOOL WINAPI Query(UINT action, UINT size, void* value, UINT flags)
    {
        if (action != SPI_GETHIGHCONTRAST) return ::SystemParametersInfoW(action, size, value, flags);
        auto* contrast = static_cast<HIGHCONTRASTW*>(value);
        if (size != sizeof *contrast || contrast->cbSize != sizeof *contrast) {
            ::SetLastError(ERROR_INVALID_PARAMETER);
            return FALSE;
        }
        contrast->dwFlags = on ? HCF_HIGHCONTRASTON : 0;
        contrast->lpszDefaultScheme = nullptr;
        return TRUE;
    }
};

// The agreement reads as a page: black on white under any ordinary scheme, a dark one included;
// in high contrast, the scheme's own colours.
TEST_F(frmLic, MemoIsBlackOnWhiteUnlessHighContrast)
{
    ASSERT_FALSE(HighContrast::On()) << "high contrast is on before the test";
    const SystemColours colours(kDarkWindowText, kDarkWindow);
    ASSERT_TRUE(colours.Set());
    ASSERT_EQ(::GetSysColor(COLOR_WINDOW), kDarkWindow);
    const auto system = winui::SystemParametersQuery;
    winui::SystemParametersQuery = HighContrastStandIn::Query;

    const struct {
        bool highContrast;
        COLORREF text, background;
    } cases[] = {
        {false, RGB(0, 0, 0), RGB(0xFF, 0xFF, 0xFF)},
        {true, kDarkWindowText, kDarkWindow},
    };
    for (const auto& c : cases) {
        HighContrastStandIn::on = c.highContrast;
        for (const ColourRoute& route : kColourRoutes) {
            SCOPED_TRACE(testing::Message() << route.name << ", high contrast " << c.highContrast);
            const testsupport::UniqueMemoryDC memory(::CreateCompatibleDC(nullptr));
            const HDC dc = memory.get();
            ::SetTextColor(dc, RGB(0xAA, 0xAA, 0xAA));
            ::SetBkColor(dc, RGB(0x55, 0x55, 0x55));
            const HBRUSH brush = route.paint(*form_, dc);
            EXPECT_EQ(::GetTextColor(dc), c.text);
            EXPECT_EQ(::GetBkColor(dc), c.background);
            EXPECT_EQ(BrushColour(brush), c.background);
        }
    }
    winui::SystemParametersQuery = system;
}

}  // namespace
}  // namespace frmLicTests
