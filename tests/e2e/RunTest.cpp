// Every way the dialog closes, what each leaves in ORVA.INI, and how the process ends.

#include "DialogRun.h"

namespace e2e {
namespace {

enum class Close { AcceptClick, DeclineClick, CloseBox, SystemMenuClose, AltF4, QuitRequest, CancelledSessionEnd };

struct CloseCase {
    const char* name;
    Close how;
    const char* record;
};

void PrintTo(const CloseCase& c, std::ostream* os) { *os << c.name; }

class Closing : public DialogRun, public ::testing::WithParamInterface<CloseCase> {};

TEST_P(Closing, RecordsItsAnswerAndExitsZero)
{
    const CloseCase& c = GetParam();
    ASSERT_TRUE(Start());
    switch (c.how) {
    case Close::AcceptClick: ClickAt(CentreOf(GetDlgItem(dialog_, kAcceptId))); break;
    case Close::DeclineClick: ClickAt(CentreOf(GetDlgItem(dialog_, kDeclineId))); break;
    case Close::CloseBox: ASSERT_TRUE(ClickCloseBox(dialog_)) << "the dialog has a close box"; break;
    case Close::SystemMenuClose:
        // Opened with the command that Alt+Space gives the window: Alt+Space sent as keys left no
        // menu open in about one run of fifty under Wine, and what is tested here is its Close.
        PostMessageW(dialog_, WM_SYSCOMMAND, SC_KEYMENU, VK_SPACE);
        ASSERT_TRUE(program_->WaitForMenu()) << "the system menu opens";
        Press({{'C'}});
        break;
    case Close::AltF4: Press({Alt(VK_F4)}); break;
    case Close::QuitRequest: ASSERT_TRUE(PostThreadMessageW(program_->ThreadId(), WM_QUIT, 0, 0)); break;
    case Close::CancelledSessionEnd:
        // The session was to end and another program cancelled that: the dialog stays and
        // answers as usual.
        EXPECT_TRUE(EndSession(*program_, false));
        EXPECT_FALSE(program_->WaitForExit(0)) << "a cancelled session end ends nothing";
        ASSERT_TRUE(program_->Activate(dialog_));
        Press({Alt('A')});
        break;
    }
    EXPECT_EQ(program_->WaitForExit(), std::optional<DWORD>(0));
    EXPECT_EQ(ReadIni(), std::optional<std::string>(c.record));
}

const CloseCase kCloseCases[] = {
    {"AcceptButton", Close::AcceptClick, kAccepted},
    {"DeclineButton", Close::DeclineClick, kDeclined},
    {"CloseBox", Close::CloseBox, kDeclined},
    {"SystemMenuClose", Close::SystemMenuClose, kDeclined},
    {"AltF4", Close::AltF4, kDeclined},
    // A quit request is no acceptance.
    {"QuitRequest", Close::QuitRequest, kDeclined},
    {"CancelledSessionEndThenAccept", Close::CancelledSessionEnd, kAccepted},
};

INSTANTIATE_TEST_SUITE_P(Ways, Closing, ::testing::ValuesIn(kCloseCases),
                         [](const ::testing::TestParamInfo<CloseCase>& param) {
                             return std::string(param.param.name);
                         });

// Every completed run writes the entry, whatever an earlier run left; how the service merges
// it with the rest of the file is the settings file's own test.
struct IniCase {
    const char* name;
    std::optional<std::string> before;
    bool accept;
    std::string after;
};

void PrintTo(const IniCase& c, std::ostream* os) { *os << c.name; }

class Record : public DialogRun, public ::testing::WithParamInterface<IniCase> {};

TEST_P(Record, WritesTheAnswerOverWhatWasThere)
{
    const IniCase& c = GetParam();
    if (c.before) WriteIni(*c.before);
    ASSERT_TRUE(Start());
    Press({Alt(c.accept ? 'A' : 'D')});
    EXPECT_EQ(program_->WaitForExit(), std::optional<DWORD>(0));
    EXPECT_EQ(ReadIni(), std::optional<std::string>(c.after));
}

const IniCase kIniCases[] = {
    {"NoFileAccepted", std::nullopt, true, kAccepted},
    {"NoFileDeclined", std::nullopt, false, kDeclined},
    {"EarlierOneBecomesZero", std::string(kAccepted), false, kDeclined},
    {"EarlierZeroBecomesOne", std::string(kDeclined), true, kAccepted},
};

INSTANTIATE_TEST_SUITE_P(Cases, Record, ::testing::ValuesIn(kIniCases),
                         [](const ::testing::TestParamInfo<IniCase>& param) { return std::string(param.param.name); });

class Run : public DialogRun {};

TEST_F(Run, IgnoresCommandLineArguments)
{
    for (const wchar_t* arguments : {L"/S", L"--decline extra \"quoted arg\"", L"/LicenseAgreed=1 ORVA.INI"}) {
        SCOPED_TRACE(testing::Message() << "arguments: " << std::string(arguments, arguments + lstrlenW(arguments)));
        RemoveIni();
        ASSERT_TRUE(Start(arguments));
        EXPECT_EQ(program_->WaitForFocus(kMemoId), kMemoId);
        Press({Alt('D')});
        EXPECT_EQ(program_->WaitForExit(), std::optional<DWORD>(0));
        EXPECT_EQ(ReadIni(), std::optional<std::string>(kDeclined));
        program_.reset();
    }
}

// Why ORVA.INI cannot be written, how the dialog is then ended, and how its error box is ended.
enum class Unwritable {
    // The private-profile service reports the failure itself.
    Directory,
    // The service reports success and writes nothing; only the file itself tells.
    FullDiskWithoutFile,
    FullDiskFileMustGrow,
    LinkToDevFull,
    FifoWithoutReader,
};
enum class DialogEnd { AltA, QuitRequest, TwoQuitRequests };
enum class BoxEnd { Enter, SessionEnds, QuitToThreadThenEnter, QuitToApplicationWindowThenEnter, ForeignInitThenEnter };

struct ErrorCase {
    const char* name;
    Unwritable why;
    DialogEnd dialogEnd;
    BoxEnd boxEnd;
};

void PrintTo(const ErrorCase& c, std::ostream* os) { *os << c.name; }

// Runs `script` (no double quotes in it) with the Unix shell and waits for it; gives whether it
// exited 0.
bool RunShell(const std::string& script)
{
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    const std::wstring status = std::wstring(temp) + L"orva-shell-status";
    DeleteFileW(status.c_str());
    const std::string statusPath = UnixPath(status);
    // Wine splits the command line as Windows does: the script is one argument in double quotes.
    if (!StartUnixCommand("/bin/sh -c \"" + script + "; echo $? >" + statusPath + ".part; mv " + statusPath + ".part " +
                          statusPath + "\""))
        return false;
    if (!WaitUntil([&] { return GetFileAttributesW(status.c_str()) != INVALID_FILE_ATTRIBUTES; }, 30000)) return false;
    const std::optional<std::string> result = ReadBytes(status);
    DeleteFileW(status.c_str());
    return result && result->rfind("0", 0) == 0;
}

class UnwritableFile : public DialogRun, public ::testing::WithParamInterface<ErrorCase> {
protected:
    // A file system of 8 KB (two pages) in the temporary folder, and ORVA.INI a link to a file
    // there. Without the file, the whole disk is taken. With it, the file fills one page (4084
    // bytes, its section [Installation] last) and the other page is taken, so that the file the
    // service writes back, 17 bytes longer, ends at 4096 before the entry.
    bool MakeFullDisk(bool withFile)
    {
        wchar_t temp[MAX_PATH];
        GetTempPathW(MAX_PATH, temp);
        const std::string disk = UnixPath(std::wstring(temp) + L"orva-full-disk");
        const std::string fill =
            withFile ? "{ printf '[Notes]\\r\\n'; i=1000; while [ $i -lt 1451 ]; do printf 'N%d=x\\r\\n' $i; "
                       "i=$((i+1)); done; printf '[Installation]\\r\\n'; } >" +
                           disk + "/ORVA.INI && head -c 4096 /dev/zero >" + disk + "/filler"
                     : "head -c 8192 /dev/zero >" + disk + "/filler";
        if (!RunShell("mkdir -p " + disk + " && mount -t tmpfs -o size=8k orva-full-disk " + disk)) return false;
        disk_ = disk;
        return RunShell(fill + "; ln -s " + disk + "/ORVA.INI " + UnixPath(IniPath()));
    }

    void TearDown() override
    {
        DialogRun::TearDown();
        // Wine's DeleteFile leaves a link whose target is gone, or on a file system about to go.
        const std::string ini = UnixPath(IniPath());
        EXPECT_TRUE(RunShell("rm -f " + ini + (disk_.empty() ? "" : " && umount " + disk_ + " && rmdir " + disk_)));
    }

    std::string disk_;
};

// Whatever ends the dialog and the box, the box waits for the user and the status is 1.
TEST_P(UnwritableFile, ShowsTheErrorAndExitsOne)
{
    const ErrorCase& c = GetParam();
    const std::string ini = UnixPath(IniPath());
    switch (c.why) {
    case Unwritable::Directory:
        // A directory in the file's place makes the private-profile service fail.
        ASSERT_TRUE(CreateDirectoryW(IniPath().c_str(), nullptr));
        break;
    case Unwritable::FullDiskWithoutFile:
    case Unwritable::FullDiskFileMustGrow:
        if (!MakeFullDisk(c.why == Unwritable::FullDiskFileMustGrow))
            GTEST_SKIP() << "a small file system could not be mounted (that needs root); LinkToDevFull shows the fault";
        break;
    case Unwritable::LinkToDevFull: ASSERT_TRUE(RunShell("ln -s /dev/full " + ini)); break;
    case Unwritable::FifoWithoutReader: ASSERT_TRUE(RunShell("mkfifo " + ini)); break;
    }
    ASSERT_TRUE(Start());
    const HWND application = GetWindow(dialog_, GW_OWNER);
    if (c.dialogEnd == DialogEnd::AltA) {
        Press({Alt('A')});
    } else {
        const int requests = c.dialogEnd == DialogEnd::TwoQuitRequests ? 2 : 1;
        for (int i = 0; i < requests; ++i) ASSERT_TRUE(PostThreadMessageW(program_->ThreadId(), WM_QUIT, 0, 0));
    }

    // The box comes once the dialog is gone; until then the application window, which bears the
    // same title, is still shown.
    ASSERT_TRUE(WaitUntil([this] { return !IsWindow(dialog_); })) << "the dialog closes first";
    const HWND box = program_->WaitForMessageBox(dialog_);
    ASSERT_TRUE(box) << "an error box";
    EXPECT_EQ(WindowText(box), L"OrvaLic") << "titled with the program's name";
    EXPECT_EQ(MessageOf(box), L"Unable to write to ORVA.INI");
    ASSERT_TRUE(program_->Activate(box)) << "the box waits for the user";

    switch (c.boxEnd) {
    case BoxEnd::Enter: Press({{VK_RETURN}}); break;
    case BoxEnd::ForeignInitThenEnter: {
        // The box's creation message from another process, its parameter pointing nowhere:
        // the system's box would take it for its own and read there.
        ASSERT_TRUE(PostMessageW(box, WM_INITDIALOG, 0, 0x1000));
        ASSERT_TRUE(WaitUntilHandled(box)) << "the box is still up";
        ASSERT_TRUE(program_->Activate(box));
        Press({{VK_RETURN}});
        break;
    }
    case BoxEnd::SessionEnds: EXPECT_TRUE(EndSession(*program_)) << "the program lets the session end"; break;
    case BoxEnd::QuitToThreadThenEnter:
    case BoxEnd::QuitToApplicationWindowThenEnter:
        if (c.boxEnd == BoxEnd::QuitToThreadThenEnter)
            ASSERT_TRUE(PostThreadMessageW(program_->ThreadId(), WM_QUIT, 0, 0));
        else
            ASSERT_TRUE(PostMessageW(application, WM_QUIT, 0, 0));
        // The box's own loop obeys the request and closes; the program shows the box again.
        // Until the closed box is gone, it can be found in the new one's place.
        ASSERT_TRUE(WaitUntil([box] { return !IsWindow(box); })) << "the quit request closes the system's box";
        {
            const HWND shown = program_->WaitForMessageBox(dialog_, 5000);
            ASSERT_TRUE(shown) << "the box still waits for the user";
            EXPECT_EQ(MessageOf(shown), L"Unable to write to ORVA.INI");
            ASSERT_TRUE(program_->Activate(shown));
        }
        Press({{VK_RETURN}});
        break;
    }
    EXPECT_EQ(program_->WaitForExit(), std::optional<DWORD>(1));
    if (c.why == Unwritable::Directory) {
        EXPECT_EQ(GetFileAttributesW(IniPath().c_str()) & FILE_ATTRIBUTE_DIRECTORY, FILE_ATTRIBUTE_DIRECTORY)
            << "nothing was written in its place";
    }
    if (c.why == Unwritable::FullDiskWithoutFile || c.why == Unwritable::FullDiskFileMustGrow) {
        EXPECT_EQ(ReadIni().value_or("").find("LicenseAgreed"), std::string::npos) << "the file holds no entry";
    }
}

const ErrorCase kErrorCases[] = {
    {"AcceptedThenEnter", Unwritable::Directory, DialogEnd::AltA, BoxEnd::Enter},
    // The modal loop leaves the quit request pending; the box must not obey it.
    {"QuitRequestThenEnter", Unwritable::Directory, DialogEnd::QuitRequest, BoxEnd::Enter},
    // Exit 0 would tell the caller that the entry was written.
    {"AcceptedThenSessionEnds", Unwritable::Directory, DialogEnd::AltA, BoxEnd::SessionEnds},
    // However many quit requests come, before the box or while it is shown.
    {"TwoQuitRequestsThenEnter", Unwritable::Directory, DialogEnd::TwoQuitRequests, BoxEnd::Enter},
    {"AcceptedThenQuitToTheThreadThenEnter", Unwritable::Directory, DialogEnd::AltA, BoxEnd::QuitToThreadThenEnter},
    {"AcceptedThenQuitToTheApplicationWindowThenEnter", Unwritable::Directory, DialogEnd::AltA,
     BoxEnd::QuitToApplicationWindowThenEnter},
    {"AcceptedThenForeignInitThenEnter", Unwritable::Directory, DialogEnd::AltA, BoxEnd::ForeignInitThenEnter},
    // A write the service calls a success, which never reached the file.
    {"FullDiskWithoutFile", Unwritable::FullDiskWithoutFile, DialogEnd::AltA, BoxEnd::Enter},
    {"FullDiskFileMustGrow", Unwritable::FullDiskFileMustGrow, DialogEnd::AltA, BoxEnd::Enter},
    {"LinkToDevFull", Unwritable::LinkToDevFull, DialogEnd::AltA, BoxEnd::Enter},
    {"FifoWithoutReader", Unwritable::FifoWithoutReader, DialogEnd::AltA, BoxEnd::Enter},
};

INSTANTIATE_TEST_SUITE_P(Cases, UnwritableFile, ::testing::ValuesIn(kErrorCases),
                         [](const ::testing::TestParamInfo<ErrorCase>& param) {
                             return std::string(param.param.name);
                         });

TEST_F(Run, LogOffWhileShownExitsZeroWithoutRecord)
{
    ASSERT_TRUE(Start());
    EXPECT_TRUE(EndSession(*program_)) << "the program lets the session end";
    EXPECT_EQ(program_->WaitForExit(), std::optional<DWORD>(0));
    EXPECT_EQ(ReadIni(), std::nullopt);
}

// What a taskbar's Close sends the window that carries the entry: the command, as a real
// taskbar does, or the message itself.
struct TaskbarClose {
    const char* name;
    UINT message;
    WPARAM wParam;
};

void PrintTo(const TaskbarClose& c, std::ostream* os) { *os << c.name; }

class TaskbarEntry : public DialogRun, public ::testing::WithParamInterface<TaskbarClose> {};

TEST_P(TaskbarEntry, ClosingItDeclinesLikeTheCloseBox)
{
    ASSERT_TRUE(Start());
    PostMessageW(GetWindow(dialog_, GW_OWNER), GetParam().message, GetParam().wParam, 0);
    EXPECT_EQ(program_->WaitForExit(), std::optional<DWORD>(0)) << "the modal loop ends, nothing hangs";
    EXPECT_EQ(ReadIni(), std::optional<std::string>(kDeclined));
}

const TaskbarClose kTaskbarCloses[] = {
    {"CloseCommand", WM_SYSCOMMAND, SC_CLOSE},
    {"CloseMessage", WM_CLOSE, 0},
};

INSTANTIATE_TEST_SUITE_P(Ways, TaskbarEntry, ::testing::ValuesIn(kTaskbarCloses),
                         [](const ::testing::TestParamInfo<TaskbarClose>& param) {
                             return std::string(param.param.name);
                         });

// Its icon is checked in-process: Wine answers WM_GETICON from another process with nothing.
TEST_F(Run, ApplicationWindowCarriesTitleAndOwnsTheDialog)
{
    ASSERT_TRUE(Start());
    const HWND application = GetWindow(dialog_, GW_OWNER);
    ASSERT_TRUE(application);
    EXPECT_EQ(WindowText(application), L"OrvaLic");
    EXPECT_TRUE(IsWindowVisible(application)) << "it carries the taskbar entry while the dialog is shown";
    EXPECT_FALSE(GetWindowLongW(application, GWL_EXSTYLE) & WS_EX_TOOLWINDOW);
    EXPECT_FALSE(GetWindowLongW(dialog_, GWL_EXSTYLE) & WS_EX_APPWINDOW) << "the dialog has no entry of its own";
    CloseDialog();
}

}  // namespace
}  // namespace e2e
