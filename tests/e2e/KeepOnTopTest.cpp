// Once the user switches to another application, the dialog stays in front of that
// application's ordinary windows until it closes. Rectangles and points are physical pixels:
// the driver and the cover are DPI aware (tests/support/dpi-aware.manifest).

#include "Cover.h"
#include "DialogRun.h"

namespace e2e {
namespace {

// The top-level window seen at `point`, judged from this third process.
HWND TopLevelAt(POINT point) { return GetAncestor(WindowFromPoint(point), GA_ROOT); }

class KeepOnTop : public DialogRun {
protected:
    void TearDown() override
    {
        if (cover_) PostMessageW(cover_, WM_CLOSE, 0, 0);
        coverProgram_.reset();
        DialogRun::TearDown();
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
    // ... while the keyboard stays with the cover.
    bool InFrontOfTheActiveCover() const { return GetForegroundWindow() == cover_ && DialogInFront(); }

    LRESULT KeysSeenByCover() const
    {
        DWORD_PTR keys = 0;
        SendMessageTimeoutW(cover_, kKeysSeen, 0, 0, SMTO_ABORTIFHUNG, 2000, &keys);
        return static_cast<LRESULT>(keys);
    }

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
    EXPECT_TRUE(WaitUntil([this] { return InFrontOfTheActiveCover(); }))
        << "topmost and in front from the first switch away, the other program active";

    for (int round = 0; round < 4; ++round) {
        SCOPED_TRACE(testing::Message() << "switch " << round);
        EXPECT_TRUE(program_->Activate(dialog_));
        EXPECT_TRUE(WaitUntil([this] { return DialogInFront(); })) << "switching back keeps it topmost";
        SetForegroundWindow(cover_);
        EXPECT_TRUE(WaitUntil([this] { return InFrontOfTheActiveCover(); })) << "in front after switching away again";
    }

    RECT after;
    GetWindowRect(dialog_, &after);
    EXPECT_TRUE(EqualRect(&before, &after)) << "position and size never change";

    // The dialog still answers: accepting records 1 and ends the run normally.
    ASSERT_TRUE(program_->Activate(dialog_));
    Press({Alt('A')});
    EXPECT_EQ(program_->WaitForExit(), std::optional<DWORD>(0));
    EXPECT_EQ(ReadIni(), std::optional<std::string>(kAccepted));
    EXPECT_TRUE(WaitUntil([this] { return TopLevelAt(OverlapPoint()) == cover_; }))
        << "the other window is in front once the dialog is gone";
}

// The dialog stays in front, but what the user types goes to the program they switched to.
TEST_F(KeepOnTop, KeysTypedForTheOtherProgramStayWithIt)
{
    ASSERT_TRUE(Start());
    Press({{VK_TAB}});
    ASSERT_EQ(program_->WaitForFocus(kAcceptId), kAcceptId) << "Space or Enter reaching the dialog would accept";
    OpenCover();
    ASSERT_TRUE(cover_);
    ASSERT_TRUE(WaitUntil([this] { return InFrontOfTheActiveCover(); }));

    const std::vector<Key> keys = {Alt('A'), Alt('D'), {VK_SPACE}, {VK_RETURN}};
    Press(keys);
    EXPECT_TRUE(WaitUntil([&] { return KeysSeenByCover() == static_cast<LRESULT>(keys.size()); }))
        << "every key reached the other program; it saw " << KeysSeenByCover();
    EXPECT_TRUE(InFrontOfTheActiveCover());
    EXPECT_TRUE(program_->Running()) << "the keys answered the dialog";
    EXPECT_EQ(ReadIni(), std::nullopt);
    CloseDialog();
}

// Each instance moves into the topmost band when the other is activated, and neither takes the
// foreground back: they settle, and each answers only the keys typed while it is active.
TEST_F(KeepOnTop, TwoInstancesSettleAndEachAnswersOnlyItsOwnKeys)
{
    ASSERT_TRUE(Start());
    Program second;
    const HWND secondDialog = second.WaitForDialog();
    ASSERT_TRUE(secondDialog);
    ASSERT_TRUE(second.Activate(secondDialog));
    EXPECT_TRUE(WaitUntil([&] { return IsTopMost(dialog_) && GetForegroundWindow() == secondDialog; }))
        << "the first moves into the topmost band and leaves the foreground to the second";

    ASSERT_TRUE(program_->Activate(dialog_));
    EXPECT_TRUE(WaitUntil([&] { return IsTopMost(secondDialog) && GetForegroundWindow() == dialog_; }))
        << "the second does the same once the first is active again";
    // Four Tabs move the first's focus from the text to I Accept; one that reached the second,
    // while the two took the foreground from each other, would show in both.
    Press({{VK_TAB}, {VK_TAB}, {VK_TAB}, {VK_TAB}});
    EXPECT_EQ(program_->WaitForFocus(kAcceptId), kAcceptId);
    Press({Alt('D')});
    EXPECT_EQ(program_->WaitForExit(), std::optional<DWORD>(0)) << "the first declines";
    EXPECT_EQ(ReadIni(), std::optional<std::string>(kDeclined));
    EXPECT_TRUE(second.Running()) << "the second still waits for its own answer";

    ASSERT_TRUE(second.Activate(secondDialog));
    // Activation gives the focus back where it was: still in the text.
    EXPECT_EQ(second.WaitForFocus(kMemoId), kMemoId) << "the second took none of the first's keys";
    Press({Alt('A')});
    EXPECT_EQ(second.WaitForExit(), std::optional<DWORD>(0));
    EXPECT_EQ(ReadIni(), std::optional<std::string>(kAccepted));
}

// The instance whose write fails shows its error box in front of the other instance's topmost
// dialog, in the foreground, with its taskbar entry: what the user types answers the box they
// see.
TEST_F(KeepOnTop, ErrorBoxComesInFrontOfTheOtherInstanceAndTakesTheKeys)
{
    // A directory in the file's place makes the private-profile service fail.
    ASSERT_TRUE(CreateDirectoryW(IniPath().c_str(), nullptr));
    ASSERT_TRUE(Start());
    const HWND application = GetWindow(dialog_, GW_OWNER);
    Program second;
    const HWND secondDialog = second.WaitForDialog();
    ASSERT_TRUE(secondDialog);
    ASSERT_TRUE(second.Activate(secondDialog));
    ASSERT_TRUE(program_->Activate(dialog_));
    ASSERT_TRUE(WaitUntil([&] { return IsTopMost(secondDialog); })) << "the second is in the topmost band";
    // Moving into the band restacks the second's dialog on the display, which then tells both
    // programs what that uncovered and where its focus and pointer are. Wine takes that in
    // whenever the program next waits for messages: it brings a window the display reports
    // uncovered to the front of its own order above any topmost window that covers it there
    // (over the box, if that is shown by then), and sets its modifier keys to the display's,
    // which never sees the keys the tests send (an Alt let go between Alt and A). Both take it
    // in before the chord.
    ASSERT_TRUE(WaitUntilHandled(secondDialog));
    ASSERT_TRUE(WaitUntilHandled(dialog_));

    Press({Alt('A')});
    ASSERT_TRUE(WaitUntil([this] { return !IsWindow(dialog_); })) << "the first's dialog closes";
    const HWND box = program_->WaitForMessageBox(dialog_);
    ASSERT_TRUE(box) << "an error box";
    RECT frame;
    GetWindowRect(box, &frame);
    const POINT centre = {(frame.left + frame.right) / 2, (frame.top + frame.bottom) / 2};
    RECT other;
    GetWindowRect(secondDialog, &other);
    ASSERT_TRUE(PtInRect(&other, centre)) << "the box lies over the second's dialog";
    EXPECT_TRUE(WaitUntil([&] { return GetForegroundWindow() == box; })) << "the box has the foreground";
    EXPECT_TRUE(WaitUntil([&] { return GetAncestor(WindowFromPoint(centre), GA_ROOT) == box; }))
        << "the box is in front of the second's topmost dialog";
    EXPECT_TRUE(IsWindowVisible(application)) << "its taskbar entry is shown";

    // Enter, typed for the box the user sees, answers it, and only it.
    Press({{VK_RETURN}});
    EXPECT_EQ(program_->WaitForExit(), std::optional<DWORD>(1));
    EXPECT_TRUE(second.Running()) << "the second still waits for its own answer";
    second.Kill();
}

}  // namespace
}  // namespace e2e
