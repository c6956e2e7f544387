// The example callers of the README, driven as a user would: what ORVA.INI held before, what the
// user does in OrvaLic's dialog, and whether the product is then installed. The same table runs
// on the NSIS installer silently, on its pages, and on the C custom action.

#include "Session.h"

#include <stdexcept>

namespace e2e {
namespace {

// NSIS names its window after the page shown; a message box bears the name alone.
constexpr wchar_t kDirectoryPage[] = L"Lumbrel Setup: Installation Folder";
constexpr wchar_t kCompletedPage[] = L"Lumbrel Setup: Completed";
constexpr wchar_t kNotAccepted[] = L"The licence agreement was not accepted.";
constexpr wchar_t kFailedWithOne[] = L"The licence agreement failed (exit status 1).";
// NSIS's status for an installer that its script aborts; the C caller uses the same.
constexpr DWORD kRefused = 2;

std::wstring Environment(const wchar_t* name)
{
    wchar_t value[MAX_PATH * 2];
    const DWORD length = GetEnvironmentVariableW(name, value, ARRAYSIZE(value));
    if (length == 0 || length >= ARRAYSIZE(value)) throw std::runtime_error("a path is not set");
    return value;
}

bool Exists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

bool IsDirectory(const std::wstring& path)
{
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool Writable(const std::wstring& path)
{
    const HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    CloseHandle(file);
    return true;
}

// Every file named OrvaLic.exe under `directory`, at any depth.
std::vector<std::wstring> OrvaLicCopiesUnder(const std::wstring& directory)
{
    std::vector<std::wstring> found;
    WIN32_FIND_DATAW data;
    const HANDLE search = FindFirstFileW((directory + L"\\*").c_str(), &data);
    if (search == INVALID_HANDLE_VALUE) return found;
    do {
        const std::wstring name = data.cFileName;
        if (name == L"." || name == L"..") continue;
        const std::wstring path = directory + L"\\" + name;
        if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            for (const std::wstring& copy : OrvaLicCopiesUnder(path)) found.push_back(copy);
        } else if (lstrcmpiW(name.c_str(), L"OrvaLic.exe") == 0) {
            found.push_back(path);
        }
    } while (FindNextFileW(search, &data));
    FindClose(search);
    return found;
}

std::vector<HWND> VisibleWindows(const Program& program)
{
    std::vector<HWND> visible;
    for (HWND window : program.TopLevelWindows())
        if (IsWindowVisible(window)) visible.push_back(window);
    return visible;
}

std::wstring TempFolder()
{
    wchar_t path[MAX_PATH];
    const DWORD length = GetTempPathW(MAX_PATH, path);
    std::wstring folder(path, length);
    if (!folder.empty() && folder.back() == L'\\') folder.pop_back();
    return folder;
}

enum class Runner { NsisSilent, NsisPages, CCaller };
enum class Before { NoFile, EarlierAccept, DirectoryInItsPlace, EarlierAcceptImmutable };
enum class User { Accepts, Declines, ClosesWithCloseBox, EndsTheSession };

struct Row {
    const char* name;
    Before before;
    User user;
    DWORD orvalicStatus;
    bool installs;
    // What the installer's pages say when it refuses.
    const wchar_t* reason;
    // ORVA.INI afterwards; nothing where no file can be read (none, or a directory).
    std::optional<std::string> iniAfter;
};

const Row kRows[] = {
    {"NoFileAccepts", Before::NoFile, User::Accepts, 0, true, nullptr, kAccepted},
    {"NoFileDeclines", Before::NoFile, User::Declines, 0, false, kNotAccepted, kDeclined},
    {"NoFileClosesWithTheCloseBox", Before::NoFile, User::ClosesWithCloseBox, 0, false, kNotAccepted, kDeclined},
    {"EarlierAcceptDeclines", Before::EarlierAccept, User::Declines, 0, false, kNotAccepted, kDeclined},
    // OrvaLic writes nothing; only the installer's own clearing stands between the earlier 1
    // and an installation.
    {"EarlierAcceptSessionEnds", Before::EarlierAccept, User::EndsTheSession, 0, false, kNotAccepted,
     "[Installation]\r\n"},
    {"EarlierAcceptAccepts", Before::EarlierAccept, User::Accepts, 0, true, nullptr, kAccepted},
    {"DirectoryInItsPlaceAccepts", Before::DirectoryInItsPlace, User::Accepts, 1, false, kFailedWithOne, std::nullopt},
    // Neither the clearing nor OrvaLic can write: the earlier 1 stays, and only the exit status
    // tells the installer that it is not this run's answer.
    {"EarlierAcceptImmutableAccepts", Before::EarlierAcceptImmutable, User::Accepts, 1, false, kFailedWithOne,
     kAccepted},
};

struct Case {
    Runner runner;
    Row row;
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.row.name; }

class Example : public Session, public ::testing::WithParamInterface<Case> {
protected:
    void SetUp() override
    {
        Session::SetUp();
        copiesBefore_ = OrvaLicCopiesUnder(TempFolder());
        target_ = GetParam().runner == Runner::NsisPages ? Environment(L"ProgramFiles") + L"\\Lumbrel"
                                                         : std::wstring(L"C:\\Lumbrel Test");
        RemoveTarget();
    }

    void TearDown() override
    {
        orvalic_.reset();
        installer_.reset();
        if (immutable_) SetImmutable(false);
        RemoveTarget();
        Session::TearDown();
    }

    void RemoveTarget()
    {
        DeleteFileW(InstalledFile().c_str());
        RemoveDirectoryW(target_.c_str());
    }

    std::wstring InstalledFile() const { return target_ + L"\\Lumbrel.txt"; }

    // Through chattr (as root): Wine writes a read-only file all the same.
    void SetImmutable(bool on)
    {
        // Set first, so that the case cleans up even after a chattr that took effect late.
        if (on) immutable_ = true;
        const std::wstring ini = IniPath();
        ASSERT_TRUE(
            StartUnixCommand(std::string("/usr/bin/chattr ") + (on ? "+i" : "-i") + " \"" + UnixPath(ini) + "\""));
        ASSERT_TRUE(WaitUntil([&] { return Writable(ini) != on; })) << "chattr took effect";
        immutable_ = on;
    }

    void Prepare(Before before)
    {
        switch (before) {
        case Before::NoFile: break;
        case Before::EarlierAccept: WriteIni(kAccepted); break;
        case Before::DirectoryInItsPlace: ASSERT_TRUE(CreateDirectoryW(IniPath().c_str(), nullptr)); break;
        case Before::EarlierAcceptImmutable:
            WriteIni(kAccepted);
            SetImmutable(true);
            break;
        }
    }

    void StartInstaller(Runner runner)
    {
        switch (runner) {
        case Runner::NsisSilent: installer_.emplace(L"/S /D=" + target_, nullptr, L"ORVA_SETUP"); break;
        case Runner::NsisPages: installer_.emplace(L"", nullptr, L"ORVA_SETUP"); break;
        case Runner::CCaller:
            installer_.emplace(L"\"" + Environment(L"ORVA_EXE") + L"\" \"" + Environment(L"ORVA_PAYLOAD") + L"\" \"" +
                                   target_ + L"\"",
                               nullptr, L"ORVA_CALLER");
            break;
        }
    }

    void Answer(User user)
    {
        switch (user) {
        case User::Accepts: Press({{'A', false, false, true}}); break;
        case User::Declines: Press({{'D', false, false, true}}); break;
        case User::ClosesWithCloseBox: {
            const std::optional<POINT> box = CloseBoxOf(dialog_);
            ASSERT_TRUE(box) << "the dialog has a close box";
            ClickAt(*box);
            break;
        }
        case User::EndsTheSession: EXPECT_TRUE(EndSession(*orvalic_)) << "OrvaLic lets the session end"; break;
        }
    }

    // The directory page's Install, then the last page's Close once the files are in.
    void InstallThroughThePages()
    {
        const HWND setup = installer_->WaitForWindow(kDirectoryPage);
        ASSERT_TRUE(setup) << "the directory page comes first";
        ASSERT_TRUE(installer_->Activate(setup));
        const HWND next = GetDlgItem(setup, IDOK);
        EXPECT_EQ(WindowText(next), L"&Install");
        Press({{VK_RETURN}});
        ASSERT_TRUE(WaitUntil([&] {
            return WindowText(setup) == kCompletedPage && IsWindowEnabled(next) && WindowText(next) == L"&Close";
        })) << "the files are installed";
        ASSERT_TRUE(installer_->Activate(setup));
        Press({{VK_RETURN}});
    }

    std::wstring target_;
    // Left by an earlier case that had to be killed, which does not count against this one.
    std::vector<std::wstring> copiesBefore_;
    std::optional<Program> installer_;
    std::optional<Program> orvalic_;
    bool immutable_ = false;
};

TEST_P(Example, InstallsOnlyAfterAFreshAccept)
{
    const Runner runner = GetParam().runner;
    const Row& row = GetParam().row;
    const bool nsis = runner != Runner::CCaller;
    Prepare(row.before);
    if (HasFatalFailure()) return;
    StartInstaller(runner);

    const DWORD child = WaitForChild(*installer_, L"OrvaLic.exe");
    ASSERT_NE(child, 0u) << "the installer starts OrvaLic.exe";
    orvalic_.emplace(child);
    const std::wstring extracted = orvalic_->ImagePath();
    if (nsis) {
        EXPECT_EQ(extracted.rfind(TempFolder() + L"\\", 0), 0u) << "extracted to the temporary folder";
    }
    dialog_ = orvalic_->WaitForDialog();
    ASSERT_TRUE(dialog_) << "OrvaLic shows its dialog";
    EXPECT_EQ(VisibleWindows(*installer_), std::vector<HWND>()) << "no page is shown before the agreement";
    EXPECT_FALSE(Exists(target_)) << "nothing is copied before the agreement";
    ASSERT_TRUE(orvalic_->Activate(dialog_));
    ASSERT_TRUE(orvalic_->WaitForDisplayFocus(dialog_));

    Answer(row.user);
    if (HasFatalFailure()) return;
    if (row.orvalicStatus == 1) {
        const HWND box = orvalic_->WaitForMessageBox(dialog_);
        ASSERT_TRUE(box) << "OrvaLic's error box";
        EXPECT_EQ(MessageOf(box), L"Unable to write to ORVA.INI");
        ASSERT_TRUE(orvalic_->Activate(box));
        Press({{VK_RETURN}});
    }
    EXPECT_EQ(orvalic_->WaitForExit(), std::optional<DWORD>(row.orvalicStatus));

    if (runner == Runner::NsisPages) {
        if (row.installs) {
            InstallThroughThePages();
        } else {
            const HWND box = installer_->WaitForMessageBox(nullptr);
            ASSERT_TRUE(box) << "the installer says why it stops";
            EXPECT_EQ(MessageOf(box), row.reason);
            EXPECT_EQ(VisibleWindows(*installer_), std::vector<HWND>{box}) << "and shows no page";
            ASSERT_TRUE(installer_->Activate(box));
            Press({{VK_RETURN}});
        }
    }
    EXPECT_EQ(installer_->WaitForExit(), std::optional<DWORD>(row.installs ? 0 : kRefused));

    if (row.installs) {
        const std::optional<std::string> payload = ReadBytes(Environment(L"ORVA_PAYLOAD"));
        ASSERT_TRUE(payload);
        EXPECT_EQ(ReadBytes(InstalledFile()), payload) << "the payload is installed";
    } else {
        EXPECT_FALSE(Exists(target_)) << "nothing is installed";
    }
    EXPECT_EQ(ReadIni(), row.iniAfter);
    if (row.before == Before::DirectoryInItsPlace) {
        EXPECT_TRUE(IsDirectory(IniPath()));
    }
    if (nsis) {
        EXPECT_FALSE(Exists(extracted)) << "OrvaLic.exe is not left behind";
        EXPECT_EQ(OrvaLicCopiesUnder(TempFolder()), copiesBefore_);
    }
}

std::vector<Case> CasesFor(Runner runner)
{
    std::vector<Case> cases;
    for (const Row& row : kRows) cases.push_back({runner, row});
    return cases;
}

std::string NameOf(const ::testing::TestParamInfo<Case>& info) { return info.param.row.name; }

INSTANTIATE_TEST_SUITE_P(NsisSilent, Example, ::testing::ValuesIn(CasesFor(Runner::NsisSilent)), NameOf);
INSTANTIATE_TEST_SUITE_P(NsisPages, Example, ::testing::ValuesIn(CasesFor(Runner::NsisPages)), NameOf);
INSTANTIATE_TEST_SUITE_P(CCaller, Example, ::testing::ValuesIn(CasesFor(Runner::CCaller)), NameOf);

}  // namespace
}  // namespace e2e
