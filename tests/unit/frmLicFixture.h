#pragma once
// The agreement dialog created in this process, hidden, for the tests that inspect it: the
// design's figures, the form font measured here as the design describes it, and the fixture
// that makes a new form for each test.

#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

#include "license/License.h"
#include "support/TestSupport.h"

namespace frmLicTests {

constexpr wchar_t kLabelCaption[] = L"Please read the License Agreement carefully, then click \"I Accept\" to proceed.";
using testsupport::kDesignFormFontHeight;
using testsupport::kDesignPixelsPerInch;
using testsupport::kDesignTextHeight;
constexpr int kDesignMemoFontHeight = -15;
constexpr int kDesignGlyphSize = 16;

struct Rect {
    int left, top, width, height;
    friend bool operator==(const Rect&, const Rect&) = default;
};

inline void PrintTo(const Rect& r, std::ostream* os)
{
    *os << "{" << r.left << ", " << r.top << ", " << r.width << ", " << r.height << "}";
}

using testsupport::ClassOf;
using testsupport::Narrow;
using testsupport::WindowText;

inline DWORD Style(HWND window) { return static_cast<DWORD>(::GetWindowLongPtrW(window, GWL_STYLE)); }

// The form font as the design describes it, made here rather than taken from the form.
struct Metrics {
    int pixelsPerInch = 0;
    int formFontHeight = 0;
    int textHeight = 0;
    SIZE labelExtent = {};
    std::wstring realisedFace;  // the face the system actually chose for "MS Sans Serif"
};

// At `pixelsPerInch`, or the display's density when 0.
inline Metrics MeasureDesign(int pixelsPerInch = 0)
{
    Metrics m;
    const winui::ScreenDC dc;
    const HDC screen = dc.get();
    m.pixelsPerInch = pixelsPerInch ? pixelsPerInch : ::GetDeviceCaps(screen, LOGPIXELSY);
    m.formFontHeight = ::MulDiv(kDesignFormFontHeight, m.pixelsPerInch, kDesignPixelsPerInch);
    const winui::UniqueFont font = testsupport::CreateDesignFormFont(m.pixelsPerInch);
    const winui::SelectGuard selected(screen, font.get());
    TEXTMETRICW metrics = {};
    ::GetTextMetricsW(screen, &metrics);
    m.textHeight = metrics.tmHeight;
    wchar_t face[LF_FACESIZE] = {};
    ::GetTextFaceW(screen, LF_FACESIZE, face);
    m.realisedFace = face;
    RECT extent = {0, 0, 0, 0};
    ::DrawTextW(screen, kLabelCaption, -1, &extent, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
    m.labelExtent = {extent.right - extent.left, extent.bottom - extent.top};
    return m;
}

class frmLic : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // As the program's start-up does before any form exists.
        INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_STANDARD_CLASSES};
        ::InitCommonControlsEx(&controls);
        application_ = new winui::TApplication;
        const base::Error error = application_->Create();
        if (error) applicationError_ = error.Message();
        winui::Application = application_;
        design_ = MeasureDesign();
        std::printf("[ measured ] %d ppi: form font %d px realised as %s, tmHeight %d, label extent %ldx%ld\n",
                    design_.pixelsPerInch, design_.formFontHeight, Narrow(design_.realisedFace).c_str(),
                    design_.textHeight, design_.labelExtent.cx, design_.labelExtent.cy);
    }

    static void TearDownTestSuite()
    {
        winui::Application = nullptr;
        delete application_;
        application_ = nullptr;
    }

    void SetUp() override
    {
        ASSERT_TRUE(applicationError_.empty()) << Narrow(applicationError_);
        form_ = std::make_unique<TfrmLic>(application_);
        const base::Error error = form_->Create();
        ASSERT_FALSE(error) << error.Message();
        dialog_ = form_->Handle();
        ASSERT_TRUE(::IsWindow(dialog_));
    }

    void TearDown() override { form_.reset(); }

    // A designed position or size on this display: as designed at the design density, scaled
    // by the measured text height on any other.
    static int Scaled(int value)
    {
        return testsupport::DesignedOnThisDisplay(value, design_.pixelsPerInch, design_.textHeight);
    }
    static Rect Scaled(const Rect& r) { return {Scaled(r.left), Scaled(r.top), Scaled(r.width), Scaled(r.height)}; }

    Rect InClient(HWND control) const
    {
        RECT r;
        ::GetWindowRect(control, &r);
        ::MapWindowPoints(HWND_DESKTOP, dialog_, reinterpret_cast<POINT*>(&r), 2);
        return {r.left, r.top, r.right - r.left, r.bottom - r.top};
    }

    static inline winui::TApplication* application_ = nullptr;
    static inline std::wstring applicationError_;
    static inline Metrics design_;
    std::unique_ptr<TfrmLic> form_;
    HWND dialog_ = nullptr;
};

}  // namespace frmLicTests
