/*
 * Implements the form's controls as child windows of the standard static, edit and button classes.
 * Create makes the window through CreateWindowFor and ends in Realise; ApplyDensity goes straight
 * to Realise, so first layout and later changes of density share one path. Both scale from the
 * described bounds, not from the window's present size, so rounding does not build up. Fonts and
 * glyphs made here belong to the control and are replaced only after the window has taken the new
 * ones. ForgetWindow runs after the form has destroyed its window and brings a control back to the
 * state Create expects.
 */
#include "Controls.h"

#include <commctrl.h>

#include <utility>

#include "Glyph.h"

namespace winui {

// The description is kept by address, so it must outlive the window. An error from Realise leaves
// the window in place; the form then destroys its own window and calls ForgetWindow on each field.
Error TControl::Create(const ControlDescription& description, const DisplayContext& context,
                       bool firstInTabOrder) noexcept
{
    description_ = &description;
    const Bounds bounds = ScaleByTextHeight(description.bounds, context.textHeight, context.designTextHeight);
    if (Error error = CreateWindowFor(description, bounds, context, firstInTabOrder)) return error;
    return Realise(bounds, context);
}

void TControl::ForgetWindow() noexcept
{
    window_ = nullptr;
    description_ = nullptr;
}

// Runs once the edit window is gone, so the font it used can be released. A top line of -1 matches
// no real line, and the cleared flag makes the next Realise load the text again.
void TMemo::ForgetWindow() noexcept
{
    TControl::ForgetWindow();
    font_.reset();
    topCharacter_ = 0;
    topLine_ = -1;
    textLoaded_ = false;
}

void TBitBtn::ForgetWindow() noexcept
{
    TControl::ForgetWindow();
    glyphs_.reset();
}

// Without a window there is nothing to adapt, and that counts as success.
Error TControl::ApplyDensity(const DisplayContext& context) noexcept
{
    if (!window_ || !description_) return {};
    return Realise(ScaleByTextHeight(description_->bounds, context.textHeight, context.designTextHeight), context);
}

// The z-order is left alone because the form arranges it as the tab order, which a move must not
// disturb.
void TControl::Place(const Bounds& b) const noexcept
{
    ::SetWindowPos(window_, nullptr, b.left, b.top, b.width, b.height, SWP_NOZORDER | SWP_NOACTIVATE);
}

Error TControl::CreateChild(const wchar_t* windowClass, const wchar_t* text, DWORD style, DWORD exStyle,
                            const ControlDescription& description, const Bounds& b, HWND parent) noexcept
{
    // For a child window the menu argument carries the control's id, which comes back in
    // WM_COMMAND and which the dialog manager uses to find the default button.
    window_ = ::CreateWindowExW(exStyle, windowClass, text, WS_CHILD | WS_VISIBLE | style, b.left, b.top, b.width,
                                b.height, parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(description.id)),
                                ::GetModuleHandleW(nullptr), nullptr);
    if (!window_) return Error::System(::GetLastError(), L"Unable to create the control %hs", description.name);
    return {};
}

namespace {

DWORD TabStyle(const ControlDescription& description, bool firstInTabOrder)
{
    // A negative order keeps the control out of the tab order: it gets no WS_TABSTOP.
    if (description.tabOrder < 0) return WS_GROUP;
    // One group from the first control in tab order on: the arrow keys walk it like Tab does.
    return WS_TABSTOP | (firstInTabOrder ? WS_GROUP : 0);
}

// A query that fails counts as high contrast being off. The structure's size must be filled in
// before the call.
bool HighContrastOn()
{
    HIGHCONTRASTW contrast = {};
    contrast.cbSize = sizeof contrast;
    return SystemParametersQuery(SPI_GETHIGHCONTRAST, sizeof contrast, &contrast, 0) &&
           (contrast.dwFlags & HCF_HIGHCONTRASTON);
}

}  // namespace

BOOL(WINAPI* SystemParametersQuery)(UINT, UINT, void*, UINT) = ::SystemParametersInfoW;

// The background is either `window` or white, and TMemo::OnControlColor picks its brush on that
// assumption; a third colour here would need a brush there too.
MemoColours MemoColoursFor(bool designedBlack, bool highContrast, COLORREF windowText, COLORREF window) noexcept
{
    if (designedBlack && !highContrast) return {RGB(0, 0, 0), RGB(0xFF, 0xFF, 0xFF)};
    return {windowText, window};
}

// The caller owns the returned font and must delete it; null means that it could not be created.
HFONT CreateFontFrom(const FontDescription& font, int height) noexcept
{
    return ::CreateFontW(height, 0, 0, 0, font.bold ? FW_BOLD : FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                         OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE,
                         font.face);
}

Error TLabel::CreateWindowFor(const ControlDescription& description, const Bounds& bounds,
                              const DisplayContext& context, bool firstInTabOrder) noexcept
{
    return CreateChild(L"STATIC", description.caption,
                       SS_LEFTNOWORDWRAP | SS_NOPREFIX | TabStyle(description, firstInTabOrder), 0, description, bounds,
                       context.parent);
}

Error TLabel::Realise(const Bounds& scaled, const DisplayContext& context) noexcept
{
    Bounds bounds = scaled;
    // An auto-sized label keeps its scaled corner but takes its width and height from the caption,
    // measured in the form's font. That font must be selected first, since a fresh screen DC
    // measures in its own. DT_NOPREFIX matches SS_NOPREFIX, so an ampersand is measured as it is
    // drawn.
    if (Description()->autoSize) {
        ScreenDC dc;
        SelectGuard font(dc.get(), context.formFont);
        RECT extent = {0, 0, 0, 0};
        ::DrawTextW(dc.get(), Description()->caption, -1, &extent, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
        bounds.width = extent.right;
        bounds.height = extent.bottom;
    }
    Place(bounds);
    ::SendMessageW(Handle(), WM_SETFONT, reinterpret_cast<WPARAM>(context.formFont), TRUE);
    return {};
}

Error TMemo::CreateWindowFor(const ControlDescription& description, const Bounds& bounds, const DisplayContext& context,
                             bool firstInTabOrder) noexcept
{
    DWORD style = ES_MULTILINE | TabStyle(description, firstInTabOrder);
    if (description.readOnly) style |= ES_READONLY;
    if (description.wantReturns) style |= ES_WANTRETURN;
    if (description.scrollBars == ScrollBars::Vertical) style |= WS_VSCROLL | ES_AUTOVSCROLL;
    // ES_AUTOHSCROLL is what turns wrapping off; without it the edit control breaks lines at its
    // own width.
    if (!description.wordWrap) style |= WS_HSCROLL | ES_AUTOHSCROLL;
    if (Error error = CreateChild(L"EDIT", L"", style, WS_EX_CLIENTEDGE, description, bounds, context.parent))
        return error;
    ::SetWindowSubclass(Handle(), KeyFilter, 0, 0);
    return {};
}

Error TMemo::Realise(const Bounds& bounds, const DisplayContext& context) noexcept
{
    const HWND memo = Handle();
    // Read before the control is resized or given a new font, since either can wrap the text anew
    // and change the line numbers. If the first line is still the one recorded last time, the user
    // has not scrolled and the remembered character stands.
    const auto firstLine = static_cast<int>(::SendMessageW(memo, EM_GETFIRSTVISIBLELINE, 0, 0));
    if (firstLine != topLine_)
        topCharacter_ = static_cast<int>(::SendMessageW(memo, EM_LINEINDEX, static_cast<WPARAM>(firstLine), 0));

    HFONT font = context.formFont;
    UniqueFont ownFont;
    if (Description()->ownFont) {
        const int height =
            ScaleByTextHeight(Description()->ownFont->height, context.textHeight, context.designTextHeight);
        ownFont.reset(CreateFontFrom(*Description()->ownFont, height));
        // Returning here, before anything is changed, leaves the control with its old place and
        // font.
        if (!ownFont) return Error::Format(L"Unable to create the font of %hs", Description()->name);
        font = ownFont.get();
    }
    Place(bounds);
    ::SendMessageW(memo, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
    // The previous font is released only once the control no longer uses it.
    if (ownFont) font_ = std::move(ownFont);

    if (!textLoaded_) {
        // The text comes once the font is set, so that its 8 KB wrap once, in the right face.
        textLoaded_ = true;
        if (Description()->linesResource)
            if (Error error = LoadLines(Description()->linesResource)) return error;
        // Open at the start of line 1, scrolled to the top, with nothing selected.
        ::SendMessageW(memo, EM_SETSEL, 0, 0);
        ::SendMessageW(memo, EM_SCROLLCARET, 0, 0);
        topLine_ = static_cast<int>(::SendMessageW(memo, EM_GETFIRSTVISIBLELINE, 0, 0));
        return {};
    }

    // The lines wrap anew and the control scrolls to its caret; the selection stays, and so must
    // the text the user scrolled to.
    const auto wantedTop =
        static_cast<int>(::SendMessageW(memo, EM_LINEFROMCHAR, static_cast<WPARAM>(topCharacter_), 0));
    const auto shownTop = static_cast<int>(::SendMessageW(memo, EM_GETFIRSTVISIBLELINE, 0, 0));
    ::SendMessageW(memo, EM_LINESCROLL, 0, wantedTop - shownTop);
    // The line actually reached is recorded, not the wanted one, because the control may stop
    // short near the end of the text. Otherwise the next change would take the difference for
    // scrolling by the user.
    topLine_ = static_cast<int>(::SendMessageW(memo, EM_GETFIRSTVISIBLELINE, 0, 0));
    return {};
}

Error TMemo::LoadLines(const wchar_t* resourceName) noexcept
{
    const HMODULE module = ::GetModuleHandleW(nullptr);
    const HRSRC info = ::FindResourceW(module, resourceName, RT_RCDATA);
    const HGLOBAL data = info ? ::LoadResource(module, info) : nullptr;
    const auto* bytes = data ? static_cast<const unsigned char*>(::LockResource(data)) : nullptr;
    if (!bytes) return Error::System(::GetLastError(), L"Unable to load the text of %hs", Description()->name);
    const auto size = static_cast<int>(::SizeofResource(module, info));
    // Windows-1252 gives one UTF-16 unit per byte, so `size` units hold the text and one more the
    // terminator, which the conversion does not write when given an explicit length.
    HeapArray<wchar_t> text(static_cast<size_t>(size) + 1);
    if (!text) return Error::Format(L"Out of memory");
    // Decoded from the code page it is stored in, not the system's ANSI one, so that it reads
    // the same everywhere.
    const int length = ::MultiByteToWideChar(1252, 0, reinterpret_cast<const char*>(bytes), size, text.get(), size);
    // An empty resource also converts to 0 characters; that is no error and gives an empty memo.
    if (length <= 0 && size > 0)
        return Error::System(::GetLastError(), L"Unable to decode the text of %hs", Description()->name);
    text.get()[length > 0 ? length : 0] = L'\0';
    ::SetWindowTextW(Handle(), text.get());
    return {};
}

HBRUSH TMemo::OnControlColor(HDC dc) noexcept
{
    // Read-only edits paint like statics; this one paints like a page.
    const MemoColours colours = MemoColoursFor(Description()->blackText, HighContrastOn(),
                                               ::GetSysColor(COLOR_WINDOWTEXT), ::GetSysColor(COLOR_WINDOW));
    ::SetTextColor(dc, colours.text);
    ::SetBkColor(dc, colours.background);
    // Both brushes belong to the system, so nothing is created per paint and nobody has to delete
    // them.
    return colours.background == ::GetSysColor(COLOR_WINDOW) ? ::GetSysColorBrush(COLOR_WINDOW)
                                                             : static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH));
}

LRESULT CALLBACK TMemo::KeyFilter(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR) noexcept
{
    switch (message) {
    case WM_GETDLGCODE:
        // The text box takes Enter and Escape itself, and the dialog manager must not select
        // its whole text when it receives the focus.
        return (::DefSubclassProc(window, message, wParam, lParam) | DLGC_WANTALLKEYS) & ~DLGC_HASSETSEL;
    case WM_KEYDOWN:
    // VK_ESCAPE and the Escape character share the value 0x1B, so one test covers both messages.
    case WM_CHAR:
        // A multi-line edit in a dialog closes it on Escape; here Escape does nothing.
        if (wParam == VK_ESCAPE) return 0;
        break;
    // The filter removes itself at the window's last message, then still passes that message on
    // below.
    case WM_NCDESTROY: ::RemoveWindowSubclass(window, KeyFilter, 0); break;
    }
    return ::DefSubclassProc(window, message, wParam, lParam);
}

Error TBitBtn::CreateWindowFor(const ControlDescription& description, const Bounds& bounds,
                               const DisplayContext& context, bool firstInTabOrder) noexcept
{
    const DWORD style = (description.buttonKind == BitBtnKind::Ok ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON) |
                        TabStyle(description, firstInTabOrder);
    return CreateChild(L"BUTTON", description.caption, style, 0, description, bounds, context.parent);
}

Error TBitBtn::Realise(const Bounds& bounds, const DisplayContext& context) noexcept
{
    Place(bounds);
    ::SendMessageW(Handle(), WM_SETFONT, reinterpret_cast<WPARAM>(context.formFont), TRUE);
    return CreateGlyphs(Description()->buttonKind,
                        ScaleByTextHeight(kDesignGlyphSize, context.textHeight, context.designTextHeight));
}

Error TBitBtn::CreateGlyphs(BitBtnKind kind, int size) noexcept
{
    // One image per push-button state: normal, hot, pressed, disabled, default, stylus hot.
    constexpr int kStates = 6;
    constexpr int kDisabledState = 3;
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = size * kStates;
    // A negative height stores the rows top-down, so row 0 of the glyph is the first row in
    // `bits`.
    info.bmiHeader.biHeight = -size;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    // The pixels at `bits` belong to the bitmap and go with it; `strip` must live until the image
    // list has been filled.
    UniqueBitmap strip(::CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
    // Two images: the glyph as it is, which every state but one shows, and greyed.
    const size_t area = static_cast<size_t>(size) * size;
    HeapArray<uint32_t> glyphs(2 * area);
    if (!strip || !glyphs) return Error::Format(L"Unable to create the glyph of %hs", Description()->name);
    // Every kind other than Ok gets the Cancel glyph.
    const StockGlyph stock = kind == BitBtnKind::Ok ? StockGlyph::Ok : StockGlyph::Cancel;
    RenderStockGlyph(stock, false, size, glyphs.get());
    RenderStockGlyph(stock, true, size, glyphs.get() + area);

    auto* pixels = static_cast<uint32_t*>(bits);
    for (int state = 0; state < kStates; ++state) {
        const uint32_t* glyph = glyphs.get() + (state == kDisabledState ? area : 0);
        // The states lie side by side in the strip, so each of its rows is six glyphs wide. With
        // size 16, the disabled state (3) at x = 5, y = 2 goes to 2 * 96 + 48 + 5 = 245, read from
        // index 37 of the greyed glyph.
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x) pixels[y * size * kStates + state * size + x] = glyph[y * size + x];
    }

    UniqueImageList list(::ImageList_Create(size, size, ILC_COLOR32, kStates, 0));
    // One call adds all six images, as the list cuts the strip by its image width. It copies the
    // pixels, so the strip and the glyph buffer can be freed on return.
    if (!list || ::ImageList_Add(list.get(), strip.get(), nullptr) < 0)
        return Error::Format(L"Unable to create the glyph of %hs", Description()->name);

    BUTTON_IMAGELIST images = {};
    images.himl = list.get();
    images.uAlign = BUTTON_IMAGELIST_ALIGN_LEFT;
    ::SendMessageW(Handle(), BCM_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(&images));
    // The previous images are released only once the button shows the new ones.
    glyphs_ = std::move(list);
    return {};
}

}  // namespace winui
