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

TEST_F(Application, WindowIsTitledAfterTheExecutableAndCarriesTheIcon)
{
    wchar_t title[64];
    ::GetWindowTextW(application_->Handle(), title, 64);
    EXPECT_STREQ(title, L"application_unit_tests");
    EXPECT_FALSE(::IsWindowVisible(application_->Handle())) << "hidden until a form is shown modally";
    for (WPARAM size : {ICON_BIG, ICON_SMALL})
        EXPECT_NE(::SendMessageW(application_->Handle(), WM_GETICON, size, 0), 0) << "icon " << size;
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
    dialog.Release();
    Deactivate();
    DispatchPending();
    TfrmLic::AppOnDeActivate(nullptr);
}

}  // namespace
