// The application object in-process: its window, and its handling of deactivation that the
// keep-on-top rule builds on.

#include <gtest/gtest.h>

#include "license/License.h"
#include "support/TestSupport.h"

namespace {

using testsupport::IsTopMost;

void DispatchPending()
{
    MSG message;
    while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        ::TranslateMessage(&message);
        ::DispatchMessageW(&message);
    }
}

class Application : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        application_ = new winui::TApplication;
        ASSERT_FALSE(application_->Create()) << "the application window is created";
        winui::Application = application_;
    }
    static void TearDownTestSuite()
    {
        winui::Application = nullptr;
        delete application_;
    }
    void TearDown() override
    {
        application_->OnDeactivate = nullptr;
        frmLic = nullptr;
    }

    void Deactivate() const { ::SendMessageW(application_->Handle(), WM_ACTIVATEAPP, FALSE, 0); }
    void Activate() const { ::SendMessageW(application_->Handle(), WM_ACTIVATEAPP, TRUE, 0); }

    static inline winui::TApplication* application_ = nullptr;
};

TEST_F(Application, WindowIsTitledAfterTheExecutable)
{
    wchar_t title[64];
    ::GetWindowTextW(application_->Handle(), title, 64);
    EXPECT_STREQ(title, L"application_unit_tests");
    EXPECT_FALSE(::IsWindowVisible(application_->Handle())) << "hidden until a form is shown modally";
}

// The taskbar and Alt+Tab show the window's icons. Each is the image drawn for the system's
// icon size at this density (48 and 24 pixels at 144 dpi), not another size scaled to it.
TEST_F(Application, IconsAreTheImagesDrawnForTheSystemsIconSizes)
{
    const HMODULE exe = ::GetModuleHandleW(nullptr);  // it carries the program's icon
    const struct {
        WPARAM which;
        int size;
    } icons[] = {{ICON_BIG, ::GetSystemMetrics(SM_CXICON)}, {ICON_SMALL, ::GetSystemMetrics(SM_CXSMICON)}};
    for (const auto& icon : icons) {
        SCOPED_TRACE(testing::Message() << (icon.which == ICON_BIG ? "big icon, " : "small icon, ") << icon.size
                                        << " px");
        const auto shown = reinterpret_cast<HICON>(::SendMessageW(application_->Handle(), WM_GETICON, icon.which, 0));
        ASSERT_TRUE(shown);
        EXPECT_EQ(testsupport::IconBitmapSize(shown).cx, icon.size);

        // The image the system picks for that size (the resource test checks there is one of
        // each size), made into an icon of that size.
        const winui::UniqueIcon drawn =
            testsupport::IconFromImage(testsupport::IconImageFor(exe, L"MAINICON", icon.size), icon.size);
        ASSERT_TRUE(drawn);
        EXPECT_EQ(testsupport::DrawnOn(shown, icon.size, 0x00FFFFFFu),
                  testsupport::DrawnOn(drawn.get(), icon.size, 0x00FFFFFFu));
    }
}

// What the deactivation event saw when it ran.
struct Observed {
    int calls = 0;
    winui::TObject* sender = nullptr;
    bool windowWasTopMost = true;
    HWND window = nullptr;
};
Observed observed;

void Record(winui::TObject* sender)
{
    ++observed.calls;
    observed.sender = sender;
    observed.windowWasTopMost = IsTopMost(observed.window);
}

TEST_F(Application, DeactivationPutsTopMostsOutThenRaisesTheEventFromTheLoop)
{
    const HWND window = ::CreateWindowExW(WS_EX_TOPMOST, L"STATIC", L"topmost", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50,
                                          nullptr, nullptr, nullptr, nullptr);
    ASSERT_TRUE(window);
    ASSERT_TRUE(IsTopMost(window));
    DispatchPending();
    observed = {};
    observed.window = window;
    application_->OnDeactivate = Record;

    Deactivate();
    EXPECT_FALSE(IsTopMost(window)) << "taken out of the topmost band at once";
    EXPECT_EQ(observed.calls, 0) << "the event waits for the message loop";

    DispatchPending();
    EXPECT_EQ(observed.calls, 1);
    EXPECT_EQ(observed.sender, static_cast<winui::TObject*>(application_));
    EXPECT_FALSE(observed.windowWasTopMost) << "the event runs after the platform's own handling";

    Activate();
    EXPECT_TRUE(IsTopMost(window)) << "put back when the application is activated again";
    ::DestroyWindow(window);
}

TEST_F(Application, KeepOnTopActsOnTheDialogOnlyWhileItExists)
{
    application_->OnDeactivate = &TfrmLic::AppOnDeActivate;

    // Attached before any dialog exists: a deactivation then does nothing.
    Deactivate();
    DispatchPending();

    TfrmLic dialog(application_);
    ASSERT_FALSE(dialog.Create());
    frmLic = &dialog;
    ::ShowWindow(dialog.Handle(), SW_SHOWNOACTIVATE);
    RECT before;
    ::GetWindowRect(dialog.Handle(), &before);
    EXPECT_FALSE(IsTopMost(dialog.Handle()));

    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(testing::Message() << "deactivation " << round);
        Deactivate();
        DispatchPending();
        EXPECT_TRUE(IsTopMost(dialog.Handle()));
        Activate();
        EXPECT_TRUE(IsTopMost(dialog.Handle())) << "stays topmost on reactivation";
    }
    RECT after;
    ::GetWindowRect(dialog.Handle(), &after);
    EXPECT_TRUE(::EqualRect(&before, &after)) << "position and size unchanged";

    // Released: the handler finds no dialog and does nothing.
    frmLic = nullptr;
    dialog.Destroy();
    Deactivate();
    DispatchPending();
    TfrmLic::AppOnDeActivate(nullptr);
}

}  // namespace
