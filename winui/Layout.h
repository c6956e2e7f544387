#pragma once
// Declarative description of a form: its settings and controls as plain data, and the pure
// functions that place it on a display of any density.

namespace winui {

struct Bounds {
    int left, top, width, height;
    friend bool operator==(const Bounds&, const Bounds&) = default;
};

struct FontDescription {
    const wchar_t* face;
    int height;  // pixels; negative means character height, as in LOGFONT
    bool bold;
};

enum class ControlKind { Label, Memo, BitBtn };
// A bitmap button's stock kind: its glyph, and whether it is the default button.
enum class BitBtnKind { Ok, Cancel };
enum class ScrollBars { None, Vertical };

struct ControlDescription {
    ControlKind kind;
    const char* name;
    int id;
    Bounds bounds;
    int tabOrder = -1;  // -1: the control takes no focus
    const wchar_t* caption = nullptr;
    bool autoSize = false;                     // label: fits itself to its caption
    int focusControl = 0;                      // label: the id of the control it names, for screen readers
    const FontDescription* ownFont = nullptr;  // nullptr: the form's font
    bool blackText = false;                    // memo: black text instead of the system colour
    bool readOnly = false;
    bool wordWrap = false;
    bool wantReturns = false;
    ScrollBars scrollBars = ScrollBars::None;
    const wchar_t* linesResource = nullptr;  // memo: RCDATA holding its lines, Windows-1252
    BitBtnKind buttonKind = BitBtnKind::Ok;  // button only
};

// The most controls a form holds; tab orders run below it.
constexpr int kMaxFormControls = 16;

// Stop a constant evaluation: a description that calls either does not compile.
void DescriptionExceedsAForm() noexcept;
void DescriptionRepeatsAnId() noexcept;

// A form's controls, checked where the description is made: at most kMaxFormControls, each
// tab order below that number (or -1), each id a control's own, which binds it to its field.
struct ControlList {
    template <int N>
    // Implicit, so that a description names its array of controls as it is.
    consteval ControlList(const ControlDescription (&controls)[N]) : items(controls), count(N)
    {
        static_assert(N <= kMaxFormControls, "a form holds at most kMaxFormControls controls");
        for (int i = 0; i < N; ++i) {
            if (controls[i].tabOrder < -1 || controls[i].tabOrder >= kMaxFormControls) DescriptionExceedsAForm();
            for (int j = 0; j < i; ++j)
                if (controls[j].id == controls[i].id) DescriptionRepeatsAnId();
        }
    }
    const ControlDescription* items;
    int count;
};

struct FormDescription {
    const char* name;
    const wchar_t* caption;
    int clientWidth, clientHeight;
    int designLeft, designTop;
    FontDescription font;
    int designPixelsPerInch;
    int designTextHeight;
    ControlList controls;
};

// The form font's pixel height on a display of `pixelsPerInch`.
int FontHeightForDensity(int designHeight, int pixelsPerInch, int designPixelsPerInch) noexcept;

// The text height that the design's positions and sizes are scaled by: on a display of the
// design density the design's own, whatever the font measures there (a substitute face must not
// move every control); on any other density the form font's measured text height.
int TextHeightToScaleBy(int measuredTextHeight, int pixelsPerInch, int designPixelsPerInch,
                        int designTextHeight) noexcept;

// A design value scaled by actual text height / design text height, rounded to nearest.
int ScaleByTextHeight(int value, int textHeight, int designTextHeight) noexcept;
Bounds ScaleByTextHeight(const Bounds& bounds, int textHeight, int designTextHeight) noexcept;

struct Point {
    int x, y;
    friend bool operator==(const Point&, const Point&) = default;
};

// Top-left corner that centres a window on the screen: each coordinate rounded toward zero,
// never negative.
Point CentreOnScreen(int windowWidth, int windowHeight, int screenWidth, int screenHeight) noexcept;

}  // namespace winui
