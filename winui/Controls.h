#pragma once
// The controls a form description can hold. Each is a field of its form, created from its
// entry in the description; the window itself is owned by the form's window.

#include <windows.h>

#include "base/Error.h"
#include "Handle.h"
#include "Layout.h"

namespace winui {

using base::Error;

// A font as described, `height` pixels high (negative: character height).
HFONT CreateFontFrom(const FontDescription& font, int height) noexcept;

// The memo's colours: black text on white where the design asks for black, whatever the colour
// scheme (black on a dark scheme's window colour could not be read); the scheme's window-text
// and window colours in high contrast, and where the design asks for nothing else.
struct MemoColours {
    COLORREF text, background;
};
MemoColours MemoColoursFor(bool designedBlack, bool highContrast, COLORREF windowText, COLORREF window) noexcept;

// The system's settings query, which the memo asks whether high contrast is on. A test puts a
// stand-in here: the runtime it runs on may never report high contrast.
extern BOOL(WINAPI* SystemParametersQuery)(UINT action, UINT size, void* value, UINT flags);

// What a control needs from its form to realise its description on this display, at creation
// and at every change of density.
struct DisplayContext {
    HWND parent;
    HFONT formFont;
    int textHeight;        // the text height the design is scaled by on this display
    int designTextHeight;  // the same at the design density
};

// A control of a form. A form's field is a Field of one kind, which names the entry of the
// form's description it is bound to.
class TControl {
public:
    TControl(const TControl&) = delete;
    TControl& operator=(const TControl&) = delete;

    HWND Handle() const noexcept { return window_; }
    const ControlDescription* Description() const noexcept { return description_; }

    // `firstInTabOrder`: the control starts the group that the arrow keys walk.
    Error Create(const ControlDescription& description, const DisplayContext& context, bool firstInTabOrder) noexcept;
    // Forgets the window, which its form has destroyed, and everything made for it, so that the
    // control can be created again as new.
    virtual void ForgetWindow() noexcept;
    // Places and sizes the control again, with the form's fonts and glyphs, for the density
    // that `context` describes; what the user did with it (focus, text position) stays.
    Error ApplyDensity(const DisplayContext& context) noexcept;

    // WM_CTLCOLOR*: the brush to paint the control with, or nullptr for the system's default.
    virtual HBRUSH OnControlColor(HDC) noexcept { return nullptr; }

protected:
    TControl() = default;
    // Destroyed only as the field it is, never through this class.
    ~TControl() = default;

    // Creates the window with the control's styles; Realise then places it and gives it its
    // fonts and images, on creation and on every change of density.
    virtual Error CreateWindowFor(const ControlDescription& description, const Bounds& bounds,
                                  const DisplayContext& context, bool firstInTabOrder) noexcept = 0;
    virtual Error Realise(const Bounds& bounds, const DisplayContext& context) noexcept = 0;
    void Place(const Bounds& bounds) const noexcept;
    Error CreateChild(const wchar_t* windowClass, const wchar_t* text, DWORD style, DWORD exStyle,
                      const ControlDescription& description, const Bounds& bounds, HWND parent) noexcept;

private:
    HWND window_ = nullptr;
    const ControlDescription* description_ = nullptr;
};

class TLabel : public TControl {
public:
    static constexpr ControlKind kKind = ControlKind::Label;

private:
    Error CreateWindowFor(const ControlDescription&, const Bounds&, const DisplayContext&, bool) noexcept override;
    Error Realise(const Bounds&, const DisplayContext&) noexcept override;
};

class TMemo : public TControl {
public:
    static constexpr ControlKind kKind = ControlKind::Memo;
    HBRUSH OnControlColor(HDC dc) noexcept override;
    void ForgetWindow() noexcept override;

private:
    Error CreateWindowFor(const ControlDescription&, const Bounds&, const DisplayContext&, bool) noexcept override;
    Error Realise(const Bounds&, const DisplayContext&) noexcept override;
    Error LoadLines(const wchar_t* resourceName) noexcept;
    static LRESULT CALLBACK KeyFilter(HWND, UINT, WPARAM, LPARAM, UINT_PTR, DWORD_PTR) noexcept;

    UniqueFont font_;
    // The character kept at the top across changes of density: the start of the first visible
    // line, taken again only once the user has scrolled, so a round trip ends where it began.
    int topCharacter_ = 0;
    int topLine_ = -1;
    bool textLoaded_ = false;
};

class TBitBtn : public TControl {
public:
    static constexpr ControlKind kKind = ControlKind::BitBtn;

    // Glyph edge at the design density, in pixels.
    static constexpr int kDesignGlyphSize = 16;

    void ForgetWindow() noexcept override;

private:
    Error CreateWindowFor(const ControlDescription&, const Bounds&, const DisplayContext&, bool) noexcept override;
    Error Realise(const Bounds&, const DisplayContext&) noexcept override;
    Error CreateGlyphs(BitBtnKind kind, int size) noexcept;

    UniqueImageList glyphs_;
};

// A form's field: a control of kind `Control` (TLabel, TMemo, TBitBtn), bound to the entry of
// its form's description that has the id `Id`. Both are known when the form is compiled, so that
// the form's field list is checked against its description then (FieldsOf).
template <class Control, int Id>
class Field final : public Control {
public:
    static constexpr int kId = Id;
};

}  // namespace winui
