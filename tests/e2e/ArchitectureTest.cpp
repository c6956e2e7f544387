// Where the program runs: in a 64-bit prefix (ORVA_ARCH win64, from the prefix's row of the
// table in tests/env/lib.sh) it is a 32-bit process under WOW64, whose System32 is redirected
// to SysWOW64; its entry still lands in the Windows directory itself, which WOW64 does not
// redirect. In a 32-bit prefix there is no WOW64 at all.

#include "DialogRun.h"

namespace e2e {
namespace {

std::wstring Lower(std::wstring text)
{
    CharLowerBuffW(text.data(), static_cast<DWORD>(text.size()));
    return text;
}

// A Unix path as drive Z: shows it.
std::wstring OnDriveZ(const std::wstring& unixPath)
{
    std::wstring path = L"Z:" + unixPath;
    for (wchar_t& c : path)
        if (c == L'/') c = L'\\';
    return path;
}

class Architecture : public DialogRun {};

TEST_F(Architecture, RunsUnderWow64OnlyInA64BitPrefixAndRecordsInTheWindowsDirectory)
{
    const std::optional<std::wstring> arch = testsupport::EnvironmentValue(L"ORVA_ARCH");
    ASSERT_TRUE(arch == L"win32" || arch == L"win64") << "ORVA_ARCH comes from the prefix's row";
    const bool wow64 = *arch == L"win64";
    const std::optional<std::wstring> prefix = testsupport::EnvironmentValue(L"WINEPREFIX");
    ASSERT_TRUE(prefix) << "WINEPREFIX reaches the test";

    ASSERT_TRUE(Start());
    EXPECT_EQ(program_->IsWow64(), std::optional<bool>(wow64)) << "IsWow64Process on the program";
    Press({Alt('A')});
    EXPECT_EQ(program_->WaitForExit(), std::optional<DWORD>(0));

    wchar_t windows[MAX_PATH];
    ASSERT_GT(GetWindowsDirectoryW(windows, MAX_PATH), 0u);
    EXPECT_EQ(Lower(windows), L"c:\\windows");
    // The file as the prefix holds it on the Unix side, where no redirection applies.
    EXPECT_EQ(ReadBytes(OnDriveZ(*prefix + L"/drive_c/windows/ORVA.INI")), std::optional<std::string>(kAccepted));

    wchar_t syswow64[MAX_PATH];
    const UINT length = GetSystemWow64DirectoryW(syswow64, MAX_PATH);
    if (!wow64) {
        EXPECT_EQ(length, 0u) << "a 32-bit system has no SysWOW64";
        return;
    }
    ASSERT_GT(length, 0u);
    EXPECT_EQ(Lower(syswow64), L"c:\\windows\\syswow64");
    EXPECT_EQ(ReadBytes(std::wstring(syswow64) + L"\\ORVA.INI"), std::nullopt) << "nothing lands in SysWOW64";
    EXPECT_EQ(ReadBytes(OnDriveZ(*prefix + L"/drive_c/windows/syswow64/ORVA.INI")), std::nullopt);
}

}  // namespace
}  // namespace e2e
