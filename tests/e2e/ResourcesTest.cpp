// What the executable carries for the system and for installers: its manifest, its version
// strings, and the Common Controls it really loads.

#include "Session.h"

#include <tlhelp32.h>

#include <algorithm>
#include <cwctype>

namespace e2e {
namespace {

std::wstring ExeFromEnvironment()
{
    wchar_t path[MAX_PATH * 2];
    GetEnvironmentVariableW(L"ORVA_EXE", path, ARRAYSIZE(path));
    return path;
}

std::wstring Lower(std::wstring text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](wchar_t c) { return std::towlower(c); });
    return text;
}

TEST(Resources, ManifestAsksForCommonControls6AndPerMonitorDpiAwareness)
{
    const HMODULE exe = LoadLibraryExW(ExeFromEnvironment().c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_TRUE(exe);
    const HRSRC info = FindResourceW(exe, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24));
    ASSERT_TRUE(info) << "an RT_MANIFEST resource with ID 1";
    const char* bytes = static_cast<const char*>(LockResource(LoadResource(exe, info)));
    const std::string manifest(bytes, SizeofResource(exe, info));
    FreeLibrary(exe);

    EXPECT_NE(manifest.find("name=\"Microsoft.Windows.Common-Controls\" version=\"6.0.0.0\""), std::string::npos);
    // Per-monitor (v2) where the system has it, system awareness where it has not: a system
    // without per-monitor support reads only dpiAware, and one without v2 takes the next entry.
    EXPECT_NE(manifest.find(">true</dpiAware>"), std::string::npos) << "system DPI aware";
    EXPECT_NE(manifest.find("<dpiAwareness xmlns=\"http://schemas.microsoft.com/SMI/2016/WindowsSettings\">"
                            "PerMonitorV2, System</dpiAwareness>"),
              std::string::npos)
        << "per-monitor v2, falling back to system awareness";
    EXPECT_EQ(manifest.find("requestedExecutionLevel"), std::string::npos)
        << "no execution level: callers keep file virtualisation";
}

TEST(Resources, VersionStringsAvoidTheInstallerDetectionWords)
{
    const std::wstring exe = ExeFromEnvironment();
    DWORD handle = 0;
    std::vector<BYTE> data(GetFileVersionInfoSizeW(exe.c_str(), &handle));
    ASSERT_FALSE(data.empty());
    ASSERT_TRUE(GetFileVersionInfoW(exe.c_str(), 0, static_cast<DWORD>(data.size()), data.data()));

    int found = 0;
    for (const wchar_t* name : {L"CompanyName", L"FileDescription", L"FileVersion", L"InternalName",
                                L"LegalCopyright", L"OriginalFilename", L"ProductName", L"ProductVersion"}) {
        SCOPED_TRACE(testing::Message() << std::string(name, name + lstrlenW(name)));
        wchar_t* value = nullptr;
        UINT length = 0;
        const std::wstring key = std::wstring(L"\\StringFileInfo\\040904B0\\") + name;
        if (!VerQueryValueW(data.data(), key.c_str(), reinterpret_cast<void**>(&value), &length)) continue;
        ++found;
        const std::wstring text = Lower(value);
        for (const wchar_t* word : {L"install", L"setup", L"update", L"patch"})
            EXPECT_EQ(text.find(word), std::wstring::npos);
    }
    EXPECT_EQ(found, 8) << "every version string is there";
}

class LoadedModules : public Session {};

TEST_F(LoadedModules, CommonControls6IsTheOneInUse)
{
    ASSERT_TRUE(Start());
    const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPMODULE, program_->ProcessId());
    ASSERT_NE(snapshot, INVALID_HANDLE_VALUE);
    MODULEENTRY32W module = {};
    module.dwSize = sizeof module;
    std::wstring comctl;
    for (BOOL more = Module32FirstW(snapshot, &module); more; more = Module32NextW(snapshot, &module))
        if (Lower(module.szModule) == L"comctl32.dll") comctl = Lower(module.szExePath);
    CloseHandle(snapshot);
    EXPECT_NE(comctl.find(L"winsxs"), std::wstring::npos)
        << "comctl32 loaded from " << std::string(comctl.begin(), comctl.end());
    CloseDialog();
}

}  // namespace
}  // namespace e2e
