// The example callers of the README, driven as a user would: what ORVA.INI held before, what the
// user does in OrvaLic's dialog, and whether the product is then installed. The same table runs
// on the NSIS installer silently, on its pages, on the C custom action, and on the Windows
// Installer package quietly and with its basic UI; then the unattended installs of both
// installers. The package's cases (suites Msi*) each need a prefix of their own, since msiexec
// registers what it installs: they run one by one in fresh prefixes (tests/env/each-fresh). In
// a 64-bit prefix the installers run OrvaLic under WOW64, and the package goes through the
// 64-bit msiexec.

#include <stdexcept>

#include "Session.h"

namespace e2e {
namespace {

// NSIS names its window after the page shown; a message box bears the name alone.
constexpr wchar_t kDirectoryPage[] = L"Lumbrel Setup: Installation Folder";
constexpr wchar_t kCompletedPage[] = L"Lumbrel Setup: Completed";
constexpr wchar_t kNotAccepted[] = L"The licence agreement was not accepted.";
constexpr wchar_t kFailedWithOne[] = L"The licence agreement failed (exit status 1).";
// NSIS's status for an installer that its script aborts; the C caller uses the same.
constexpr DWORD kRefused = 2;
// msiexec's: a custom action's ERROR_INSTALL_USEREXIT and ERROR_INSTALL_FAILURE.
constexpr DWORD kUserExit = ERROR_INSTALL_USEREXIT;
constexpr DWORD kFailure = ERROR_INSTALL_FAILURE;
// The package's ProductCode (examples/msi/Lumbrel.wxs).
constexpr wchar_t kProductCode[] = L"{887E9736-CA79-4F6B-8CEC-C41515037754}";

std::wstring Environment(const wchar_t* name)
{
    const std::optional<std::wstring> value = testsupport::EnvironmentValue(name);
    if (!value) throw std::runtime_error("a path is not set");
    return *value;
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

enum class Runner { NsisSilent, NsisPages, CCaller, MsiQuiet, MsiBasic };
enum class Before { NoFile, EarlierAccept, EarlierDecline, DirectoryInItsPlace, EarlierAcceptImmutable };
enum class User { Accepts, Declines, ClosesWithCloseBox, EndsTheSession };

bool IsMsi(Runner runner) { return runner == Runner::MsiQuiet || runner == Runner::MsiBasic; }

// Whether this is a 64-bit prefix, as its row of the table in tests/env/lib.sh says.
bool In64BitPrefix() { return testsupport::EnvironmentValue(L"ORVA_ARCH") == std::optional<std::wstring>(L"win64"); }

// Whether the package is registered as installed, as the system's list of installed programs
// reads it: in the registry's 64-bit view or its 32-bit one (on a 64-bit system a 32-bit
// package may be listed in either). Read from the registry, not asked of msi.dll: after this
// process had called into it, Wine's GetSystemMetrics gave it a screen 0 pixels wide, and the
// close box's click landed in the corner.
bool PackageRegistered()
{
    const std::wstring path = std::wstring(L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\") + kProductCode;
    for (const REGSAM view : {KEY_WOW64_64KEY, KEY_WOW64_32KEY}) {
        HKEY key;
        if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_READ | view, &key) != ERROR_SUCCESS) continue;
        RegCloseKey(key);
        return true;
    }
    return false;
}

// The system's own msiexec: on a 64-bit system the 64-bit one, which this 32-bit process
// reaches through Sysnative (its System32 is SysWOW64); elsewhere the one in System32.
std::wstring SystemMsiexec()
{
    wchar_t directory[MAX_PATH];
    if (In64BitPrefix()) {
        const UINT length = GetWindowsDirectoryW(directory, MAX_PATH);
        if (length == 0 || length >= MAX_PATH) throw std::runtime_error("no Windows directory");
        return std::wstring(directory) + L"\\sysnative\\msiexec.exe";
    }
    const UINT length = GetSystemDirectoryW(directory, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) throw std::runtime_error("no system directory");
    return std::wstring(directory) + L"\\msiexec.exe";
}

// A prefix's installer runs of one product: the folder it installs into, what ORVA.INI holds
// before, OrvaLic's dialog answered as a user would, and what is left afterwards.
class InstallerRun : public Session {
protected:
    void SetUp() override
    {
        Session::SetUp();
        SetEnvironmentVariableW(L"ORVA_MSIEXEC", SystemMsiexec().c_str());
        copiesBefore_ = OrvaLicCopiesUnder(TempFolder());
    }

    void TearDown() override
    {
        orvalic_.reset();
        installer_.reset();
        if (immutable_) SetImmutable(false);
        RemoveTarget();
        Session::TearDown();
    }

    // The folder `runner` installs into: the default one where the pages or the basic UI are
    // shown, a folder whose name holds a space where the command line names it.
    void InstallInto(Runner runner)
    {
        target_ = runner == Runner::NsisPages || runner == Runner::MsiBasic
                      ? Environment(L"ProgramFiles") + L"\\Lumbrel"
                      : std::wstring(L"C:\\Lumbrel Test");
        RemoveTarget();
        if (IsMsi(runner)) {
            ASSERT_FALSE(PackageRegistered()) << "a fresh prefix, where the package is not installed";
        }
    }

    void RemoveTarget()
    {
        if (target_.empty()) return;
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
        case Before::EarlierDecline: WriteIni(kDeclined); break;
        case Before::DirectoryInItsPlace: ASSERT_TRUE(CreateDirectoryW(IniPath().c_str(), nullptr)); break;
        case Before::EarlierAcceptImmutable:
            WriteIni(kAccepted);
            SetImmutable(true);
            break;
        }
    }

    // Starts the installer of `runner` as the README shows it, with `extra` among its
    // arguments (NSIS's /D= stays last, as it must).
    void StartInstaller(Runner runner, const std::wstring& extra = L"")
    {
        const std::wstring more = extra.empty() ? L"" : L" " + extra;
        switch (runner) {
        case Runner::NsisSilent: installer_.emplace(L"/S" + more + L" /D=" + target_, nullptr, L"ORVA_SETUP"); break;
        case Runner::NsisPages: installer_.emplace(more, nullptr, L"ORVA_SETUP"); break;
        case Runner::CCaller:
            installer_.emplace(L"\"" + Environment(L"ORVA_EXE") + L"\" \"" + Environment(L"ORVA_PAYLOAD") + L"\" \"" +
                                   target_ + L"\"",
                               nullptr, L"ORVA_CALLER");
            break;
        case Runner::MsiQuiet: StartMsiexec(L"/i", L"/qn" + more + L" INSTALLDIR=\"" + target_ + L"\""); break;
        case Runner::MsiBasic: StartMsiexec(L"/i", L"/qb" + more); break;
        }
    }

    // msiexec with `action` (/i, /x) on the package, then `options`.
    void StartMsiexec(const wchar_t* action, const std::wstring& options)
    {
        installer_.emplace(std::wstring(action) + L" \"" + Environment(L"ORVA_MSI") + L"\" " + options, nullptr,
                           L"ORVA_MSIEXEC");
        EXPECT_EQ(installer_->IsWow64(), std::optional<bool>(false)) << "msiexec is the system's native one";
    }

    // Waits for the OrvaLic.exe that the installer starts and for its dialog, in front.
    void WaitForTheDialog()
    {
        const DWORD child = WaitForDescendant(*installer_, L"OrvaLic.exe");
        ASSERT_NE(child, 0u) << "the installer starts OrvaLic.exe";
        orvalic_.emplace(child);
        EXPECT_EQ(orvalic_->IsWow64(), std::optional<bool>(In64BitPrefix()))
            << "OrvaLic runs under WOW64 exactly in a 64-bit prefix";
        extracted_ = orvalic_->ImagePath();
        dialog_ = orvalic_->WaitForDialog();
        ASSERT_TRUE(dialog_) << "OrvaLic shows its dialog";
        EXPECT_EQ(VisibleWindows(*installer_), std::vector<HWND>()) << "no page is shown before the agreement";
        EXPECT_FALSE(Exists(target_)) << "nothing is copied before the agreement";
        ASSERT_TRUE(orvalic_->Activate(dialog_));
        ASSERT_TRUE(orvalic_->WaitForDisplayFocus(dialog_));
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

    // The payload in the target folder, registered where msiexec installed it; or no target
    // folder at all, and nothing registered.
    void ExpectInstalled(Runner runner, bool installed)
    {
        if (installed) {
            const std::optional<std::string> payload = ReadBytes(Environment(L"ORVA_PAYLOAD"));
            ASSERT_TRUE(payload);
            EXPECT_EQ(ReadBytes(InstalledFile()), payload) << "the payload is installed";
        } else {
            EXPECT_FALSE(Exists(target_)) << "nothing is installed";
        }
        if (IsMsi(runner)) {
            EXPECT_EQ(PackageRegistered(), installed) << "the package is registered as installed";
        }
    }

    // Neither the installer's extracted OrvaLic.exe nor any other copy stays behind.
    void ExpectNothingLeftBehind()
    {
        if (!extracted_.empty()) {
            EXPECT_EQ(extracted_.rfind(TempFolder() + L"\\", 0), 0u) << "extracted to the temporary folder";
            EXPECT_FALSE(Exists(extracted_)) << "OrvaLic.exe is not left behind";
        }
        EXPECT_EQ(OrvaLicCopiesUnder(TempFolder()), copiesBefore_);
    }

    std::wstring target_;
    // Left by an earlier case that had to be killed, which does not count against this one.
    std::vector<std::wstring> copiesBefore_;
    std::wstring extracted_;
    std::optional<Program> installer_;
    std::optional<Program> orvalic_;
    bool immutable_ = false;
};

struct Row {
    const char* name;
    Before before;
    User user;
    DWORD orvalicStatus;
    bool installs;
    // The package's exit status: a decline is the user's exit, no answer a failure.
    DWORD msiStatus;
    // What the installer's pages say when it refuses.
    const wchar_t* reason;
    // ORVA.INI afterwards; nothing where no file can be read (none, or a directory).
    std::optional<std::string> iniAfter;
};

const Row kRows[] = {
    {"NoFileAccepts", Before::NoFile, User::Accepts, 0, true, 0, nullptr, kAccepted},
    {"NoFileDeclines", Before::NoFile, User::Declines, 0, false, kUserExit, kNotAccepted, kDeclined},
    {"NoFileClosesWithTheCloseBox", Before::NoFile, User::ClosesWithCloseBox, 0, false, kUserExit, kNotAccepted,
     kDeclined},
    {"EarlierAcceptDeclines", Before::EarlierAccept, User::Declines, 0, false, kUserExit, kNotAccepted, kDeclined},
    // OrvaLic writes nothing; only the installer's own clearing stands between the earlier 1
    // and an installation.
    {"EarlierAcceptSessionEnds", Before::EarlierAccept, User::EndsTheSession, 0, false, kFailure, kNotAccepted,
     "[Installation]\r\n"},
    {"EarlierAcceptAccepts", Before::EarlierAccept, User::Accepts, 0, true, 0, nullptr, kAccepted},
    {"DirectoryInItsPlaceAccepts", Before::DirectoryInItsPlace, User::Accepts, 1, false, kFailure, kFailedWithOne,
     std::nullopt},
    // Neither the clearing nor OrvaLic can write: the earlier 1 stays, and only the exit status
    // tells the installer that it is not this run's answer.
    {"EarlierAcceptImmutableAccepts", Before::EarlierAcceptImmutable, User::Accepts, 1, false, kFailure, kFailedWithOne,
     kAccepted},
};

struct Case {
    Runner runner;
    Row row;
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.row.name; }

class Example : public InstallerRun, public ::testing::WithParamInterface<Case> {};

TEST_P(Example, InstallsOnlyAfterAFreshAccept)
{
    const Runner runner = GetParam().runner;
    const Row& row = GetParam().row;
    InstallInto(runner);
    if (HasFatalFailure()) return;
    Prepare(row.before);
    if (HasFatalFailure()) return;
    StartInstaller(runner);
    WaitForTheDialog();
    if (HasFatalFailure()) return;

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
    const DWORD refused = IsMsi(runner) ? row.msiStatus : kRefused;
    EXPECT_EQ(installer_->WaitForExit(), std::optional<DWORD>(row.installs ? 0 : refused));

    ExpectInstalled(runner, row.installs);
    EXPECT_EQ(ReadIni(), row.iniAfter);
    if (row.before == Before::DirectoryInItsPlace) {
        EXPECT_TRUE(IsDirectory(IniPath()));
    }
    if (runner != Runner::CCaller) ExpectNothingLeftBehind();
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
INSTANTIATE_TEST_SUITE_P(MsiQuiet, Example, ::testing::ValuesIn(CasesFor(Runner::MsiQuiet)), NameOf);
INSTANTIATE_TEST_SUITE_P(MsiBasic, Example, ::testing::ValuesIn(CasesFor(Runner::MsiBasic)), NameOf);

// Unattended installs: the administrator's switch (NSIS) or property (the package) accepts
// without a dialog; anything that merely looks like one is no answer, and the dialog is shown.
struct UnattendedRow {
    const char* name;
    Runner runner;
    const wchar_t* arguments;
    Before before;
    // Whether OrvaLic's dialog is shown; it is then declined.
    bool asks;
    DWORD status;
    std::optional<std::string> iniAfter;
};

void PrintTo(const UnattendedRow& row, std::ostream* os) { *os << row.name; }

const UnattendedRow kUnattendedRows[] = {
    {"Switch", Runner::NsisSilent, L"/ACCEPT-LICENCE", Before::EarlierDecline, false, 0, kAccepted},
    {"SwitchInOtherCase", Runner::NsisSilent, L"/accept-licence", Before::NoFile, false, 0, kAccepted},
    {"LookAlikeSwitch", Runner::NsisSilent, L"/ACCEPT-LICENCE=0", Before::NoFile, true, kRefused, kDeclined},
    {"LookAlikeEntry", Runner::NsisSilent, L"/LicenseAgreed=1", Before::EarlierAccept, true, kRefused, kDeclined},
    {"SwitchCannotRecord", Runner::NsisSilent, L"/ACCEPT-LICENCE", Before::DirectoryInItsPlace, false, kRefused,
     std::nullopt},
    {"Property", Runner::MsiQuiet, L"LUMBREL_ACCEPT_LICENCE=1", Before::EarlierDecline, false, 0, kAccepted},
    {"PropertyNotOne", Runner::MsiQuiet, L"LUMBREL_ACCEPT_LICENCE=yes", Before::NoFile, true, kUserExit, kDeclined},
    {"LookAlikeProperty", Runner::MsiQuiet, L"LICENSEAGREED=1", Before::EarlierAccept, true, kUserExit, kDeclined},
    {"PropertyCannotRecord", Runner::MsiQuiet, L"LUMBREL_ACCEPT_LICENCE=1", Before::DirectoryInItsPlace, false,
     kFailure, std::nullopt},
};

class Unattended : public InstallerRun, public ::testing::WithParamInterface<UnattendedRow> {};

TEST_P(Unattended, OnlyTheAdministratorsSwitchAcceptsWithoutAsking)
{
    const UnattendedRow& row = GetParam();
    InstallInto(row.runner);
    if (HasFatalFailure()) return;
    Prepare(row.before);
    if (HasFatalFailure()) return;
    StartInstaller(row.runner, row.arguments);
    if (row.asks) {
        WaitForTheDialog();
        if (HasFatalFailure()) return;
        Answer(User::Declines);
        EXPECT_EQ(orvalic_->WaitForExit(), std::optional<DWORD>(0));
    } else {
        // Nobody answers: the installer ends by itself, without starting OrvaLic.
        EXPECT_EQ(WaitForDescendant(*installer_, L"OrvaLic.exe", 60000), 0u) << "OrvaLic is not started";
    }
    EXPECT_EQ(installer_->WaitForExit(), std::optional<DWORD>(row.status));
    ExpectInstalled(row.runner, row.status == 0);
    EXPECT_EQ(ReadIni(), row.iniAfter);
    ExpectNothingLeftBehind();
}

std::vector<UnattendedRow> UnattendedRowsOf(bool msi)
{
    std::vector<UnattendedRow> rows;
    for (const UnattendedRow& row : kUnattendedRows)
        if (IsMsi(row.runner) == msi) rows.push_back(row);
    return rows;
}

std::string UnattendedNameOf(const ::testing::TestParamInfo<UnattendedRow>& info) { return info.param.name; }

INSTANTIATE_TEST_SUITE_P(NsisUnattended, Unattended, ::testing::ValuesIn(UnattendedRowsOf(false)), UnattendedNameOf);
INSTANTIATE_TEST_SUITE_P(MsiUnattended, Unattended, ::testing::ValuesIn(UnattendedRowsOf(true)), UnattendedNameOf);

// Once the package is installed, neither installing it again nor removing it asks again, and
// neither touches the recorded answer.
class MsiMaintenance : public InstallerRun {};

TEST_F(MsiMaintenance, NeitherAnotherInstallNorTheRemovalAsks)
{
    // Into the default folder: Wine's msiexec removes the files from where the package
    // installs by default, not from where an INSTALLDIR given to /i put them.
    InstallInto(Runner::MsiBasic);
    if (HasFatalFailure()) return;
    StartMsiexec(L"/i", L"/qn LUMBREL_ACCEPT_LICENCE=1");
    ASSERT_EQ(installer_->WaitForExit(), std::optional<DWORD>(0));
    ExpectInstalled(Runner::MsiQuiet, true);

    for (const wchar_t* action : {L"/i", L"/x"}) {
        SCOPED_TRACE(action);
        StartMsiexec(action, L"/qn");
        EXPECT_EQ(WaitForDescendant(*installer_, L"OrvaLic.exe", 60000), 0u) << "OrvaLic is not started";
        EXPECT_EQ(installer_->WaitForExit(), std::optional<DWORD>(0));
        EXPECT_EQ(ReadIni(), std::optional<std::string>(kAccepted));
    }
    ExpectInstalled(Runner::MsiQuiet, false);
}

}  // namespace
}  // namespace e2e
