// Once the user switches to another application, the dialog stays in front of that
// application's ordinary windows until it closes.

#include "Session.h"

namespace e2e {
namespace {

bool IsTopMost(HWND window) { return GetWindowLongW(window, GWL_EXSTYLE) & WS_EX_TOPMOST; }

// The top-level window seen at `point`, judged from this third process.
HWND TopLevelAt(POINT point) { return GetAncestor(WindowFromPoint(point), GA_ROOT); }

class KeepOnTop : public Session {
protected:
    void TearDown() override
    {
        if (cover_) PostMessageW(cover_, WM_CLOSE, 0, 0);
        coverProgram_.reset();
        Session::TearDown();
    }

    // Opens another program's window over the dialog's centre; it takes the foreground.
    void OpenCover()
    {
        RECT frame;
        GetWindowRect(dialog_, &frame);
        const int width = (frame.right - frame.left) / 2, height = (frame.bottom - frame.top) / 2;
        wchar_t arguments[96];
        wsprintfW(arguments, L"%d %d %d %d", frame.left + width / 2, frame.top + height / 2, width, height);
        coverProgram_.emplace(arguments, nullptr, L"ORVA_COVER");
        cover_ = coverProgram_->WaitForWindow(L"Cover");
    }

    POINT OverlapPoint() const
    {
        RECT frame;
        GetWindowRect(cover_, &frame);
        return {(frame.left + frame.right) / 2, (frame.top + frame.bottom) / 2};
    }

    // The dialog is topmost and, where the two overlap, in front of the cover.
    bool DialogInFront() const { return IsTopMost(dialog_) && TopLevelAt(OverlapPoint()) == dialog_; }

    std::optional<Program> coverProgram_;
    HWND cover_ = nullptr;
};

TEST_F(KeepOnTop, SwitchingAwayKeepsTheDialogInFront)
{
    ASSERT_TRUE(Start());
    RECT before;
    GetWindowRect(dialog_, &before);
    EXPECT_FALSE(IsTopMost(dialog_)) << "an ordinary window before the first switch";

    OpenCover();
    ASSERT_TRUE(cover_);
    // The program handles a switch in its own time: each check waits for the state it expects.
    EXPECT_TRUE(WaitUntil([this] { return DialogInFront(); })) << "topmost and in front from the first switch away";

    for (int round = 0; round < 4; ++round) {
        SCOPED_TRACE(testing::Message() << "switch " << round);
        EXPECT_TRUE(program_->Activate(dialog_));
        EXPECT_TRUE(WaitUntil([this] { return DialogInFront(); })) << "switching back keeps it topmost";
        // Under Wine the dialog's own SetWindowPos, which does not suppress activation, takes
        // the foreground straight back, so this does not wait for the cover to stay active.
        SetForegroundWindow(cover_);
        EXPECT_TRUE(WaitUntil([this] { return DialogInFront(); })) << "in front after switching away again";
    }

    RECT after;
    GetWindowRect(dialog_, &after);
    EXPECT_TRUE(EqualRect(&before, &after)) << "position and size never change";

    // The dialog still answers: accepting records 1 and ends the run normally.
    ASSERT_TRUE(program_->Activate(dialog_));
    Press({{'A', false, false, true}});
    EXPECT_EQ(program_->WaitForExit(5000), std::optional<DWORD>(0));
    EXPECT_EQ(ReadIni(), std::optional<std::string>(kAccepted));
    EXPECT_TRUE(WaitUntil([this] { return TopLevelAt(OverlapPoint()) == cover_; }))
        << "the other window is in front once the dialog is gone";
}

}  // namespace
}  // namespace e2e
