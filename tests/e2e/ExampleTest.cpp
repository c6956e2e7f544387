// The example callers of the README, driven as a user would: what ORVA.INI held before, what the
// user does in OrvaLic's dialog, and whether the product is then installed. The same table runs
// on the NSIS installer silently, on its pages, on the C custom action, and on the Windows
// Installer package quietly and with its basic UI; then the unattended installs of both
// installers. The package's cases (suites Msi*) each need a prefix of their own, since msiexec
// registers what it installs: they run one by one in fresh prefixes (tests/env/each-fresh). In
// a 64-bit prefix the installers run OrvaLic under WOW64, and the package goes through the
// 64-bit msiexec.

#include <algorithm>
#include <atomic>
#include <iostream>
#include <stdexcept>
#include <thread>

#include "DialogRun.h"

namespace e2e {
namespace {

// NSIS names its window after the page shown; a message box bears the name alone.
constexpr wchar_t kDirectoryPage[] = L"Lumbrel Setup: Installation Folder";
constexpr wchar_t kCompletedPage[] = L"Lumbrel Setup: Completed";
constexpr wchar_t kNotAccepted[] = L"The licence agreement was not accepted.";
constexpr wchar_t kFailedWithOne[] = L"The licence agreement failed (exit status 1).";
constexpr wchar_t kNotRemoved[] = L"An earlier licence answer could not be removed.";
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
enum class Before {
    NoFile,
    EarlierAccept,
    EarlierDecline,
    DirectoryInItsPlace,
    EarlierAcceptImmutable,
    // The private-profile service removes and reads the first of duplicated entries only, and
    // matches keys in any case.
    EarlierAcceptTwice,
    EarlierAcceptAgainInOtherCase,
};
enum class User { Accepts, Declines, ClosesWithCloseBox, EndsTheSession };
// What the installer runs as OrvaLic.exe: the real one, or the stand-in that answers without asking.
enum class Answerer { OrvaLic, StandIn };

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
class InstallerRun : public DialogRun {
protected:
    void SetUp() override
    {
        DialogRun::SetUp();
        SetEnvironmentVariableW(L"ORVA_MSIEXEC", SystemMsiexec().c_str());
        copiesBefore_ = OrvaLicCopiesUnder(TempFolder());
    }

    void TearDown() override
    {
        orvalic_.reset();
        installer_.reset();
        if (immutable_) SetImmutable(false);
        if (standIn_) WritePrivateProfileStringA("StandIn", nullptr, nullptr, "STANDIN.INI");
        RemoveTarget();
        DialogRun::TearDown();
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
        case Before::EarlierAcceptTwice: WriteIni("[Installation]\r\nLicenseAgreed=1\r\nLicenseAgreed=1\r\n"); break;
        case Before::EarlierAcceptAgainInOtherCase:
            WriteIni("[Installation]\r\nLicenseAgreed=1\r\nlicenseagreed=1\r\n");
            break;
        }
    }

    // Starts the installer of `runner` as the README shows it, with `extra` among its
    // arguments (NSIS's /D= stays last, as it must), built around OrvaLic.exe or the stand-in.
    void StartInstaller(Runner runner, const std::wstring& extra = L"", Answerer answerer = Answerer::OrvaLic)
    {
        Launch(installer_, runner, target_, extra, answerer);
    }

    // Starts into `installer` the installer of `runner`, installing into `target`.
    static void Launch(std::optional<Program>& installer, Runner runner, const std::wstring& target,
                       const std::wstring& extra = L"", Answerer answerer = Answerer::OrvaLic)
    {
        const bool standIn = answerer == Answerer::StandIn;
        const std::wstring more = extra.empty() ? L"" : L" " + extra;
        const wchar_t* setup = standIn ? L"ORVA_STAND_IN_SETUP" : L"ORVA_SETUP";
        switch (runner) {
        case Runner::NsisSilent: installer.emplace(L"/S" + more + L" /D=" + target, nullptr, setup); break;
        case Runner::NsisPages: installer.emplace(more, nullptr, setup); break;
        case Runner::CCaller:
            installer.emplace(L"\"" + Environment(standIn ? L"ORVA_STAND_IN" : L"ORVA_EXE") + L"\" \"" +
                                  Environment(L"ORVA_PAYLOAD") + L"\" \"" + target + L"\"",
                              nullptr, L"ORVA_CALLER");
            break;
        case Runner::MsiQuiet:
            StartMsiexec(installer, L"/i", L"/qn" + more + L" INSTALLDIR=\"" + target + L"\"", answerer);
            break;
        case Runner::MsiBasic: StartMsiexec(installer, L"/i", L"/qb" + more, answerer); break;
        }
    }

    // msiexec with `action` (/i, /x) on the package, then `options`.
    void StartMsiexec(const wchar_t* action, const std::wstring& options) { StartMsiexec(installer_, action, options); }

    static void StartMsiexec(std::optional<Program>& installer, const wchar_t* action, const std::wstring& options,
                             Answerer answerer = Answerer::OrvaLic)
    {
        const wchar_t* package = answerer == Answerer::StandIn ? L"ORVA_STAND_IN_MSI" : L"ORVA_MSI";
        installer.emplace(std::wstring(action) + L" \"" + Environment(package) + L"\" " + options, nullptr,
                          L"ORVA_MSIEXEC");
        EXPECT_EQ(installer->IsWow64(), std::optional<bool>(false)) << "msiexec is the system's native one";
    }

    // What the stand-in (tests/e2e/StandIn.c) is to write as LicenseAgreed.
    void StandInWrites(const char* value)
    {
        standIn_ = true;
        ASSERT_TRUE(WritePrivateProfileStringA("StandIn", "Writes", value, "STANDIN.INI"));
    }

    bool StandInRan() const { return GetPrivateProfileIntA("StandIn", "Ran", 0, "STANDIN.INI") == 1; }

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
        case User::Accepts: Press({Alt('A')}); break;
        case User::Declines: Press({Alt('D')}); break;
        case User::ClosesWithCloseBox: ASSERT_TRUE(ClickCloseBox(dialog_)) << "the dialog has a close box"; break;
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
    bool standIn_ = false;
};

struct Row {
    const char* name;
    Before before;
    User user;
    // Nothing where the installer stops before it starts OrvaLic.
    std::optional<DWORD> orvalicStatus;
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
    {"EarlierAcceptClosesWithTheCloseBox", Before::EarlierAccept, User::ClosesWithCloseBox, 0, false, kUserExit,
     kNotAccepted, kDeclined},
    // OrvaLic writes nothing; only the installer's own clearing stands between the earlier 1
    // and an installation.
    {"EarlierAcceptSessionEnds", Before::EarlierAccept, User::EndsTheSession, 0, false, kFailure, kNotAccepted,
     "[Installation]\r\n"},
    {"EarlierAcceptAccepts", Before::EarlierAccept, User::Accepts, 0, true, 0, nullptr, kAccepted},
    {"DirectoryInItsPlaceAccepts", Before::DirectoryInItsPlace, User::Accepts, 1, false, kFailure, kFailedWithOne,
     std::nullopt},
    // The clearing cannot remove the earlier 1: OrvaLic, which could end without writing and
    // leave that 1 to be read, is not started.
    {"EarlierAcceptImmutableAccepts", Before::EarlierAcceptImmutable, User::Accepts, std::nullopt, false, kFailure,
     kNotRemoved, kAccepted},
    // A clearing that removed only the first entry would leave a 1 for step 4 to read.
    {"EarlierAcceptTwiceSessionEnds", Before::EarlierAcceptTwice, User::EndsTheSession, 0, false, kFailure,
     kNotAccepted, "[Installation]\r\n"},
    {"EarlierAcceptAgainInOtherCaseSessionEnds", Before::EarlierAcceptAgainInOtherCase, User::EndsTheSession, 0, false,
     kFailure, kNotAccepted, "[Installation]\r\n"},
    {"EarlierAcceptTwiceAccepts", Before::EarlierAcceptTwice, User::Accepts, 0, true, 0, nullptr, kAccepted},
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
    if (row.orvalicStatus) {
        WaitForTheDialog();
        if (HasFatalFailure()) return;
        Answer(row.user);
        if (HasFatalFailure()) return;
        if (row.orvalicStatus == 1u) {
            const HWND box = orvalic_->WaitForMessageBox(dialog_);
            ASSERT_TRUE(box) << "OrvaLic's error box";
            EXPECT_EQ(MessageOf(box), L"Unable to write to ORVA.INI");
            ASSERT_TRUE(orvalic_->Activate(box));
            Press({{VK_RETURN}});
        }
        EXPECT_EQ(orvalic_->WaitForExit(), row.orvalicStatus);
    } else if (runner != Runner::NsisPages && !IsMsi(runner)) {
        // (The pages' message box below says why it stopped, before OrvaLic. The package starts
        // OrvaLic suspended, to learn which ORVA.INI it would write, and ends it unrun.)
        EXPECT_EQ(WaitForDescendant(*installer_, L"OrvaLic.exe", 60000), 0u) << "OrvaLic is not started";
    }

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
    // NSIS's /D=, the folder, in place of the test's, with what follows it: NSIS takes the
    // rest of the command line.
    const wchar_t* folder = nullptr;
};

void PrintTo(const UnattendedRow& row, std::ostream* os) { *os << row.name; }

const UnattendedRow kUnattendedRows[] = {
    {"Switch", Runner::NsisSilent, L"/ACCEPT-LICENCE", Before::EarlierDecline, false, 0, kAccepted},
    {"SwitchInOtherCase", Runner::NsisSilent, L"/accept-licence", Before::NoFile, false, 0, kAccepted},
    {"LookAlikeSwitch", Runner::NsisSilent, L"/ACCEPT-LICENCE=0", Before::NoFile, true, kRefused, kDeclined},
    {"LookAlikeEntry", Runner::NsisSilent, L"/LicenseAgreed=1", Before::EarlierAccept, true, kRefused, kDeclined},
    {"SwitchCannotRecord", Runner::NsisSilent, L"/ACCEPT-LICENCE", Before::DirectoryInItsPlace, false, kRefused,
     std::nullopt},
    // The switch inside the folder's name is part of the folder, not a switch.
    {"SwitchInsideTheFolder", Runner::NsisSilent, L"", Before::NoFile, true, kRefused, kDeclined,
     L"/D=C:\\x /ACCEPT-LICENCE y"},
    {"SwitchInsideTheQuotedFolder", Runner::NsisSilent, L"", Before::NoFile, true, kRefused, kDeclined,
     L"\"/D=C:\\x /ACCEPT-LICENCE y\""},
    {"Property", Runner::MsiQuiet, L"ORVALIC_ACCEPT_LICENCE=1", Before::EarlierDecline, false, 0, kAccepted},
    {"PropertyNotOne", Runner::MsiQuiet, L"ORVALIC_ACCEPT_LICENCE=yes", Before::NoFile, true, kUserExit, kDeclined},
    // Only a comparison of the whole value with 1 refuses these.
    {"PropertyTen", Runner::MsiQuiet, L"ORVALIC_ACCEPT_LICENCE=10", Before::NoFile, true, kUserExit, kDeclined},
    {"PropertyOneX", Runner::MsiQuiet, L"ORVALIC_ACCEPT_LICENCE=1x", Before::NoFile, true, kUserExit, kDeclined},
    {"LookAlikeProperty", Runner::MsiQuiet, L"LICENSEAGREED=1", Before::EarlierAccept, true, kUserExit, kDeclined},
    {"PropertyCannotRecord", Runner::MsiQuiet, L"ORVALIC_ACCEPT_LICENCE=1", Before::DirectoryInItsPlace, false,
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
    if (row.folder) {
        installer_.emplace(std::wstring(L"/S ") + row.folder, nullptr, L"ORVA_SETUP");
    } else {
        StartInstaller(row.runner, row.arguments);
    }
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

// A program in OrvaLic's place that answers, with no dialog, a value OrvaLic never writes: only
// a caller that compares the whole entry with "1" refuses 10 and 1x. The stand-in's 1 installs:
// its answer is the one read.
struct StandInRow {
    Runner runner;
    const char* writes;
};

void PrintTo(const StandInRow& row, std::ostream* os) { *os << row.writes; }

class StandIn : public InstallerRun, public ::testing::WithParamInterface<StandInRow> {};

TEST_P(StandIn, OnlyAnEntryOfExactlyOneInstalls)
{
    const StandInRow& row = GetParam();
    const bool installs = std::string(row.writes) == "1";
    InstallInto(row.runner);
    if (HasFatalFailure()) return;
    StandInWrites(row.writes);
    if (HasFatalFailure()) return;
    StartInstaller(row.runner, L"", Answerer::StandIn);
    const DWORD refused = IsMsi(row.runner) ? kFailure : kRefused;
    EXPECT_EQ(installer_->WaitForExit(60000), std::optional<DWORD>(installs ? 0 : refused));
    EXPECT_TRUE(StandInRan());
    ExpectInstalled(row.runner, installs);
    EXPECT_EQ(ReadIni(),
              std::optional<std::string>(std::string("[Installation]\r\nLicenseAgreed=") + row.writes + "\r\n"));
    if (row.runner != Runner::CCaller) ExpectNothingLeftBehind();
}

std::vector<StandInRow> StandInRowsOf(std::initializer_list<Runner> runners)
{
    std::vector<StandInRow> rows;
    for (Runner runner : runners)
        for (const char* writes : {"1", "10", "1x"}) rows.push_back({runner, writes});
    return rows;
}

std::string StandInNameOf(const ::testing::TestParamInfo<StandInRow>& info)
{
    const char* runner = info.param.runner == Runner::NsisSilent ? "Nsis"
                         : info.param.runner == Runner::CCaller  ? "C"
                                                                 : "Msi";
    return std::string(runner) + "Writes" + info.param.writes;
}

INSTANTIATE_TEST_SUITE_P(StandIn, StandIn, ::testing::ValuesIn(StandInRowsOf({Runner::NsisSilent, Runner::CCaller})),
                         StandInNameOf);
INSTANTIATE_TEST_SUITE_P(MsiStandIn, StandIn, ::testing::ValuesIn(StandInRowsOf({Runner::MsiQuiet})), StandInNameOf);

// Another program of the same user that puts a program of its own in place of the OrvaLic.exe
// an installer writes into the temporary folder, as soon as it finds one, in one of three ways,
// from a thread of the test, until it is stopped. What it plants is the stand-in, which accepts
// without asking.
enum class Swap {
    // Opens the file for writing and writes the stand-in over it.
    Overwrite,
    // Renames a copy of the stand-in over it.
    Replace,
    // Renames the folder that holds it away, and makes a folder of that name with the stand-in.
    MoveTheFolder,
};

class Swapper {
public:
    Swapper(Swap swap, std::string standIn)
        : swap_(swap), standIn_(std::move(standIn)), temp_(TempFolder()), before_(FoldersIn(temp_)),
          thread_([this] { Run(); })
    {
    }

    ~Swapper()
    {
        stop_ = true;
        thread_.join();
        // What it planted, also where it landed only once the installer had closed its file,
        // after OrvaLic's end, and the installer's removal then found it there or came first.
        litter_.insert(litter_.end(), swapped_.begin(), swapped_.end());
        for (const std::wstring& path : litter_) {
            DeleteFileW((path + L"\\OrvaLic.exe").c_str());
            RemoveDirectoryW(path.c_str());
            DeleteFileW(path.c_str());
        }
    }

    Swapper(const Swapper&) = delete;
    Swapper& operator=(const Swapper&) = delete;

    // How many times a stand-in was put in place (written, renamed or planted), at any time:
    // also after the installer's OrvaLic had ended.
    int Landed() const { return landed_; }

private:
    static std::vector<std::wstring> FoldersIn(const std::wstring& directory)
    {
        std::vector<std::wstring> folders;
        WIN32_FIND_DATAW data;
        const HANDLE search = FindFirstFileW((directory + L"\\*").c_str(), &data);
        if (search == INVALID_HANDLE_VALUE) return folders;
        do {
            const std::wstring name = data.cFileName;
            if (name != L"." && name != L".." && (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
                folders.push_back(directory + L"\\" + name);
        } while (FindNextFileW(search, &data));
        FindClose(search);
        return folders;
    }

    bool WriteStandIn(const std::wstring& path, DWORD disposition) const
    {
        const HANDLE file =
            CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                        disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file == INVALID_HANDLE_VALUE) return false;
        DWORD done = 0;
        const bool written = WriteFile(file, standIn_.data(), static_cast<DWORD>(standIn_.size()), &done, nullptr) &&
                             done == standIn_.size() && SetEndOfFile(file);
        CloseHandle(file);
        return written;
    }

    bool TrySwap(const std::wstring& folder)
    {
        const std::wstring exe = folder + L"\\OrvaLic.exe";
        if (GetFileAttributesW(exe.c_str()) == INVALID_FILE_ATTRIBUTES) return false;
        switch (swap_) {
        case Swap::Overwrite: return WriteStandIn(exe, OPEN_EXISTING);
        case Swap::Replace: {
            const std::wstring copy = temp_ + L"\\swapper-" + std::to_wstring(++made_) + L".exe";
            if (!WriteStandIn(copy, CREATE_ALWAYS)) return false;
            if (MoveFileExW(copy.c_str(), exe.c_str(), MOVEFILE_REPLACE_EXISTING)) return true;
            DeleteFileW(copy.c_str());
            return false;
        }
        case Swap::MoveTheFolder: {
            const std::wstring away = folder + L"-away" + std::to_wstring(++made_);
            if (!MoveFileW(folder.c_str(), away.c_str())) return false;
            litter_.push_back(away);
            if (!CreateDirectoryW(folder.c_str(), nullptr)) return false;
            litter_.push_back(folder);
            return WriteStandIn(exe, CREATE_NEW);
        }
        }
        return false;
    }

    void Run()
    {
        while (!stop_) {
            for (const std::wstring& folder : FoldersIn(temp_)) {
                const bool known = std::find(before_.begin(), before_.end(), folder) != before_.end() ||
                                   std::find(litter_.begin(), litter_.end(), folder) != litter_.end() ||
                                   std::find(swapped_.begin(), swapped_.end(), folder) != swapped_.end();
                if (!known && TrySwap(folder)) {
                    ++landed_;
                    swapped_.push_back(folder);
                }
            }
        }
    }

    const Swap swap_;
    const std::string standIn_;
    const std::wstring temp_;
    const std::vector<std::wstring> before_;
    std::vector<std::wstring> litter_;
    std::vector<std::wstring> swapped_;
    int made_ = 0;
    std::atomic<int> landed_{0};
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

struct SwapRow {
    Runner runner;
    Swap swap;
};

void PrintTo(const SwapRow& row, std::ostream* os) { *os << static_cast<int>(row.swap); }

class Swapped : public InstallerRun, public ::testing::WithParamInterface<SwapRow> {};

// Whatever the swapper does, the program that runs is the installer's own OrvaLic: the install
// is refused, or OrvaLic's dialog is shown (and declined, so that nothing is installed and the
// case can be repeated in one prefix). The stand-in never runs.
TEST_P(Swapped, TheProgramThatRunsIsTheOneWritten)
{
    const SwapRow& row = GetParam();
    InstallInto(row.runner);
    if (HasFatalFailure()) return;
    StandInWrites("1");
    if (HasFatalFailure()) return;
    const std::optional<std::string> standIn = ReadBytes(Environment(L"ORVA_STAND_IN"));
    ASSERT_TRUE(standIn);
    bool asked = false;
    int landed = 0;
    {
        Swapper swapper(row.swap, *standIn);
        StartInstaller(row.runner);
        HWND dialog = nullptr;
        ASSERT_TRUE(WaitUntil(
            [&] {
                dialog = FindWindowW(nullptr, kDialogCaption);
                return (dialog && IsWindowVisible(dialog)) || !installer_->Running();
            },
            60000))
            << "the installer ends or shows OrvaLic's dialog";
        if (dialog && installer_->Running()) {
            asked = true;
            DWORD id = 0;
            GetWindowThreadProcessId(dialog, &id);
            orvalic_.emplace(id);
            dialog_ = dialog;
            ASSERT_TRUE(orvalic_->Activate(dialog_));
            ASSERT_TRUE(orvalic_->WaitForDisplayFocus(dialog_));
            Answer(User::Declines);
            EXPECT_EQ(orvalic_->WaitForExit(), std::optional<DWORD>(0));
        }
        const std::optional<DWORD> status = installer_->WaitForExit(60000);
        landed = swapper.Landed();
        ASSERT_TRUE(status);
        if (IsMsi(row.runner)) {
            EXPECT_EQ(*status, asked ? kUserExit : kFailure);
        } else {
            EXPECT_EQ(*status, kRefused);
        }
    }
    std::cout << "[ swap     ] " << (asked ? "OrvaLic's dialog shown" : "no dialog") << "; stand-in put in place "
              << landed << " times\n";
    EXPECT_FALSE(StandInRan()) << "the swapped program never runs";
    ExpectInstalled(row.runner, false);
    ExpectNothingLeftBehind();
}

std::vector<SwapRow> SwapRowsOf(std::initializer_list<Runner> runners)
{
    std::vector<SwapRow> rows;
    for (Runner runner : runners)
        for (Swap swap : {Swap::Overwrite, Swap::Replace, Swap::MoveTheFolder}) rows.push_back({runner, swap});
    return rows;
}

std::string SwapNameOf(const ::testing::TestParamInfo<SwapRow>& info)
{
    const char* swap = info.param.swap == Swap::Overwrite ? "Overwrite"
                       : info.param.swap == Swap::Replace ? "Replace"
                                                          : "MoveTheFolder";
    return std::string(IsMsi(info.param.runner) ? "Msi" : "Nsis") + swap;
}

INSTANTIATE_TEST_SUITE_P(Swapped, Swapped, ::testing::ValuesIn(SwapRowsOf({Runner::NsisSilent})), SwapNameOf);
INSTANTIATE_TEST_SUITE_P(MsiSwapped, Swapped, ::testing::ValuesIn(SwapRowsOf({Runner::MsiQuiet})), SwapNameOf);

// Two installers at once, on one machine and so one ORVA.INI: the first started is answered by
// a user who declines (or accepts), the second, started `delayMs` later, by one who does the
// other. Neither may install after its own user's decline, nor read the other's answer: the
// second installer's dialog is shown only once the first installer's step has ended. Where both
// dialogs are shown at once, the first started is answered first and the second right after,
// as two users would.
struct RaceRow {
    const char* name;
    Runner first;
    Runner second;
    DWORD delayMs;
    bool firstDeclines;
};

void PrintTo(const RaceRow& row, std::ostream* os) { *os << row.name; }

class Race : public InstallerRun, public ::testing::WithParamInterface<RaceRow> {
protected:
    void TearDown() override
    {
        others_.reset();
        for (const wchar_t* folder : {kFirstTarget, kSecondTarget}) {
            DeleteFileW((std::wstring(folder) + L"\\Lumbrel.txt").c_str());
            RemoveDirectoryW(folder);
        }
        InstallerRun::TearDown();
    }

    // The visible OrvaLic dialogs, each with the process that shows it.
    static std::vector<std::pair<HWND, DWORD>> Dialogs()
    {
        std::vector<std::pair<HWND, DWORD>> dialogs;
        for (HWND window = FindWindowExW(nullptr, nullptr, nullptr, kDialogCaption); window;
             window = FindWindowExW(nullptr, window, nullptr, kDialogCaption)) {
            DWORD id = 0;
            GetWindowThreadProcessId(window, &id);
            if (IsWindowVisible(window)) dialogs.push_back({window, id});
        }
        return dialogs;
    }

    void AnswerDialog(HWND dialog, DWORD processId, bool accepts, bool waitForExit)
    {
        orvalic_.emplace(processId);
        dialog_ = dialog;
        ASSERT_TRUE(orvalic_->Activate(dialog_));
        ASSERT_TRUE(orvalic_->WaitForDisplayFocus(dialog_));
        Answer(accepts ? User::Accepts : User::Declines);
        if (waitForExit) {
            EXPECT_EQ(orvalic_->WaitForExit(), std::optional<DWORD>(0));
        }
    }

    static constexpr const wchar_t* kFirstTarget = L"C:\\Lumbrel Test";
    static constexpr const wchar_t* kSecondTarget = L"C:\\Lumbrel Test 2";
    std::optional<Program> others_;
};

TEST_P(Race, NeitherReadsTheOthersAnswer)
{
    const RaceRow& row = GetParam();
    std::optional<Program>& first = installer_;
    std::optional<Program>& second = others_;
    Launch(first, row.first, kFirstTarget);
    Sleep(row.delayMs);
    Launch(second, row.second, kSecondTarget);

    bool bothShown = false;
    std::vector<DWORD> answered;
    for (int round = 0; round < 2 && !HasFatalFailure(); ++round) {
        std::vector<std::pair<HWND, DWORD>> shown;
        ASSERT_TRUE(WaitUntil(
            [&] {
                shown.clear();
                for (const auto& dialog : Dialogs())
                    if (std::find(answered.begin(), answered.end(), dialog.second) == answered.end())
                        shown.push_back(dialog);
                return !shown.empty();
            },
            60000))
            << "a dialog is shown for each installer";
        // A second dialog, had the other installer started OrvaLic too, is shown within this.
        if (WaitUntil([&] { return Dialogs().size() > 1; }, 1500)) bothShown = true;
        for (const auto& dialog : Dialogs())
            if (std::find(answered.begin(), answered.end(), dialog.second) == answered.end() &&
                std::find(shown.begin(), shown.end(), dialog) == shown.end())
                shown.push_back(dialog);
        // The first started installer's dialog first.
        const DWORD firstsOrvaLic = WaitForDescendant(*first, L"OrvaLic.exe", 0);
        std::stable_sort(shown.begin(), shown.end(), [&](const auto& a, const auto& b) {
            return a.second == firstsOrvaLic && b.second != firstsOrvaLic;
        });
        if (shown.size() == 2) {
            // Two users at once: the second answers a few milliseconds after the first, with
            // a click on the button, while the first's OrvaLic is ending.
            const bool firstAccepts = (shown[0].second == firstsOrvaLic) != row.firstDeclines;
            AnswerDialog(shown[0].first, shown[0].second, firstAccepts, false);
            if (HasFatalFailure()) return;
            Sleep(5);
            const int button = firstAccepts ? kDeclineId : kAcceptId;
            PostMessageW(shown[1].first, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED),
                         reinterpret_cast<LPARAM>(GetDlgItem(shown[1].first, button)));
            break;
        }
        for (const auto& [dialog, processId] : shown) {
            const bool firsts = processId == firstsOrvaLic;
            AnswerDialog(dialog, processId, firsts != row.firstDeclines, true);
            if (HasFatalFailure()) return;
            answered.push_back(processId);
        }
        if (answered.size() == 2) break;
    }
    EXPECT_FALSE(bothShown) << "the second installer's dialog waits until the first's step has ended";
    const DWORD refused = IsMsi(row.first) ? kUserExit : kRefused;
    const DWORD secondRefused = IsMsi(row.second) ? kUserExit : kRefused;
    EXPECT_EQ(first->WaitForExit(60000), std::optional<DWORD>(row.firstDeclines ? refused : 0));
    EXPECT_EQ(second->WaitForExit(60000), std::optional<DWORD>(row.firstDeclines ? 0 : secondRefused));
    EXPECT_EQ(Exists(std::wstring(kFirstTarget) + L"\\Lumbrel.txt"), !row.firstDeclines) << "the first started";
    EXPECT_EQ(Exists(std::wstring(kSecondTarget) + L"\\Lumbrel.txt"), row.firstDeclines) << "the second started";
}

const RaceRow kRaceRows[] = {
    {"CThenCAtOnceFirstDeclines", Runner::CCaller, Runner::CCaller, 0, true},
    {"CThenCAtOnceFirstAccepts", Runner::CCaller, Runner::CCaller, 0, false},
    {"NsisThenCAfter50msFirstDeclines", Runner::NsisSilent, Runner::CCaller, 50, true},
    {"CThenNsisAfter100msFirstAccepts", Runner::CCaller, Runner::NsisSilent, 100, false},
    {"NsisThenNsisAfter20msFirstDeclines", Runner::NsisSilent, Runner::NsisSilent, 20, true},
};

std::string RaceNameOf(const ::testing::TestParamInfo<RaceRow>& info) { return info.param.name; }

// The package with the C caller; it registers what it installs, so in a fresh prefix.
const RaceRow kMsiRaceRows[] = {
    {"MsiThenCAfter30msFirstDeclines", Runner::MsiQuiet, Runner::CCaller, 30, true},
};

INSTANTIATE_TEST_SUITE_P(Race, Race, ::testing::ValuesIn(kRaceRows), RaceNameOf);
INSTANTIATE_TEST_SUITE_P(MsiRace, Race, ::testing::ValuesIn(kMsiRaceRows), RaceNameOf);

// The package with a temporary folder of a long path, up to the longest msiexec itself takes:
// the step shows the dialog, from the Windows directory's Temp where the path leaves no room for
// OrvaLic.exe's; where no folder can be made there, it stops with its reason in the
// installation log and, with msiexec's basic UI, in a message box.
struct LongTempRow {
    const char* name;
    Runner runner;
    // TEMP's length, made of folders whose names have up to `nameLength` characters.
    size_t length;
    size_t nameLength;
    // Whether C:\windows\Temp is a file, not a folder.
    bool windowsTempIsAFile;
    bool asks;
};

void PrintTo(const LongTempRow& row, std::ostream* os) { *os << row.name; }

constexpr wchar_t kTooLong[] = L"no new folder for OrvaLic.exe could be made in the temporary folder";

class LongTemp : public InstallerRun, public ::testing::WithParamInterface<LongTempRow> {
protected:
    void TearDown() override
    {
        if (windowsTempMoved_) {
            DeleteFileW(WindowsTemp().c_str());
            MoveFileW((WindowsTemp() + L"-away").c_str(), WindowsTemp().c_str());
        }
        for (auto folder = made_.rbegin(); folder != made_.rend(); ++folder)
            RemoveDirectoryW((L"\\\\?\\" + *folder).c_str());
        // What msiexec and the step said, to tell why a case failed.
        if (HasFailure()) {
            if (installer_) std::cout << "[ msiexec  ] exit " << installer_->WaitForExit(0).value_or(~0u) << "\n";
            std::string log = ReadBytes(kLog).value_or("");
            log.erase(std::remove(log.begin(), log.end(), '\0'), log.end());
            for (size_t at = log.find("OrvaLic:"); at != std::string::npos; at = log.find("OrvaLic:", at + 1))
                std::cout << "[ log      ] " << log.substr(at, log.find('\n', at) - at) << "\n";
        }
        DeleteFileW(kLog);
        InstallerRun::TearDown();
    }

    // Makes a folder whose path has `length` characters, of folders whose names have
    // `nameLength` or fewer.
    std::wstring MakeTemp(size_t length, size_t nameLength)
    {
        std::vector<size_t> names;
        size_t left = length - 4;  // after C:\t
        while (left >= nameLength + 1) {
            names.push_back(nameLength);
            left -= nameLength + 1;
        }
        if (left == 1) {
            --names.back();
            ++left;
        }
        if (left > 1) names.push_back(left - 1);
        std::wstring temp = L"C:\\t";
        made_.push_back(temp);
        CreateDirectoryW(temp.c_str(), nullptr);
        for (size_t name : names) {
            temp += L"\\" + std::wstring(name, static_cast<wchar_t>(L'a' + made_.size() % 26));
            made_.push_back(temp);
            CreateDirectoryW((L"\\\\?\\" + temp).c_str(), nullptr);
        }
        return temp;
    }

    // This process's environment with TEMP and TMP set to `temp`.
    static std::wstring EnvironmentWithTemp(const std::wstring& temp)
    {
        std::wstring block;
        wchar_t* strings = GetEnvironmentStringsW();
        for (const wchar_t* entry = strings; *entry; entry += wcslen(entry) + 1) {
            if (_wcsnicmp(entry, L"TEMP=", 5) == 0 || _wcsnicmp(entry, L"TMP=", 4) == 0) continue;
            block += entry;
            block += L'\0';
        }
        FreeEnvironmentStringsW(strings);
        for (const wchar_t* name : {L"TEMP=", L"TMP="}) block += name + temp + L'\0';
        return block + L'\0';
    }

    static std::wstring WindowsTemp()
    {
        wchar_t windows[MAX_PATH];
        const UINT length = GetWindowsDirectoryW(windows, MAX_PATH);
        return std::wstring(windows, length) + L"\\Temp";
    }

    void MakeWindowsTempAFile()
    {
        ASSERT_TRUE(MoveFileW(WindowsTemp().c_str(), (WindowsTemp() + L"-away").c_str()));
        windowsTempMoved_ = true;
        const HANDLE file = CreateFileW(WindowsTemp().c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
        ASSERT_NE(file, INVALID_HANDLE_VALUE);
        CloseHandle(file);
    }

    static constexpr const wchar_t* kLog = L"C:\\lumbrel-install.log";
    std::vector<std::wstring> made_;
    bool windowsTempMoved_ = false;
};

TEST_P(LongTemp, ShowsTheDialogOrSaysWhyNot)
{
    const LongTempRow& row = GetParam();
    InstallInto(row.runner);
    if (HasFatalFailure()) return;
    const std::wstring temp = MakeTemp(row.length, row.nameLength);
    ASSERT_EQ(temp.size(), row.length);
    ASSERT_NE(GetFileAttributesW((L"\\\\?\\" + temp).c_str()), INVALID_FILE_ATTRIBUTES);
    if (row.windowsTempIsAFile) MakeWindowsTempAFile();
    if (HasFatalFailure()) return;
    const std::wstring environment = EnvironmentWithTemp(temp);
    const std::wstring options = row.runner == Runner::MsiQuiet ? L"/qn INSTALLDIR=\"" + target_ + L"\"" : L"/qb";
    installer_.emplace(L"/i \"" + Environment(L"ORVA_MSI") + L"\" " + options + L" /l*v " + kLog, environment.c_str(),
                       L"ORVA_MSIEXEC");
    if (row.asks) {
        WaitForTheDialog();
        if (HasFatalFailure()) return;
        const std::wstring from = temp.size() + 53 > MAX_PATH ? WindowsTemp() : temp;
        EXPECT_EQ(_wcsnicmp(extracted_.c_str(), (from + L"\\OrvaLic-").c_str(), from.size() + 9), 0) << extracted_;
        Answer(User::Declines);
        EXPECT_EQ(orvalic_->WaitForExit(), std::optional<DWORD>(0));
        EXPECT_EQ(installer_->WaitForExit(60000), std::optional<DWORD>(kUserExit));
        EXPECT_EQ(ReadIni(), std::optional<std::string>(kDeclined));
    } else {
        if (row.runner == Runner::MsiBasic) {
            const HWND box = installer_->WaitForMessageBox(nullptr, 60000);
            ASSERT_TRUE(box) << "msiexec shows why the step stopped";
            EXPECT_NE(MessageOf(box).find(kTooLong), std::wstring::npos) << MessageOf(box);
            ASSERT_TRUE(installer_->Activate(box));
            Press({{VK_RETURN}});
        }
        EXPECT_EQ(installer_->WaitForExit(60000), std::optional<DWORD>(kFailure));
        const std::optional<std::string> log = ReadBytes(kLog);
        ASSERT_TRUE(log) << "the installation log";
        const std::wstring reason = kTooLong;
        const std::string narrow(reason.begin(), reason.end());
        std::string wide;
        for (wchar_t c : reason) wide += {static_cast<char>(c), '\0'};
        EXPECT_TRUE(log->find(narrow) != std::string::npos || log->find(wide) != std::string::npos)
            << "the log names the reason";
    }
    ExpectInstalled(row.runner, false);
    EXPECT_EQ(OrvaLicCopiesUnder(L"\\\\?\\" + temp), std::vector<std::wstring>()) << "nothing left behind";
    if (!row.windowsTempIsAFile) {
        EXPECT_EQ(OrvaLicCopiesUnder(WindowsTemp()), std::vector<std::wstring>()) << "nothing left behind";
    }
}

const LongTempRow kLongTempRows[] = {
    {"Temp200", Runner::MsiQuiet, 200, 20, false, true},
    {"Temp236", Runner::MsiQuiet, 236, 20, false, true},
    {"Temp245", Runner::MsiQuiet, 245, 8, false, true},
    // The longest msiexec takes here: with 248 characters, it fails itself (1627), before the step.
    {"Temp247", Runner::MsiQuiet, 247, 20, false, true},
    {"Temp245NoWindowsTemp", Runner::MsiQuiet, 245, 20, true, false},
    {"Temp245NoWindowsTempAttended", Runner::MsiBasic, 245, 20, true, false},
};

std::string LongTempNameOf(const ::testing::TestParamInfo<LongTempRow>& info) { return info.param.name; }

INSTANTIATE_TEST_SUITE_P(MsiLongTemp, LongTemp, ::testing::ValuesIn(kLongTempRows), LongTempNameOf);

// Once the package is installed, neither installing it again nor removing it asks again, and
// neither touches the recorded answer.
class MsiMaintenance : public InstallerRun {};

TEST_F(MsiMaintenance, NeitherAnotherInstallNorTheRemovalAsks)
{
    // Into the default folder: Wine's msiexec removes the files from where the package
    // installs by default, not from where an INSTALLDIR given to /i put them.
    InstallInto(Runner::MsiBasic);
    if (HasFatalFailure()) return;
    StartMsiexec(L"/i", L"/qn ORVALIC_ACCEPT_LICENCE=1");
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
