// What the executable carries for the system and for installers: its manifest, its version
// strings, its icon, and the Common Controls it really loads.

#include "DialogRun.h"

#include <objbase.h>
#include <tlhelp32.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>
#include <iterator>
#include <cwctype>
#include <sstream>
#include <string>
#include <vector>

namespace e2e {
namespace {

std::wstring FromEnvironment(const wchar_t* name) { return testsupport::EnvironmentValue(name).value_or(L""); }

std::wstring ExeFromEnvironment() { return FromEnvironment(L"ORVA_EXE"); }

using testsupport::Narrow;

// The project's version, which the build passes as ORVA_VERSION ("1.0.0"), with its missing
// parts as zeros: the four numbers the resource and the manifest carry.
std::array<unsigned, 4> ExpectedVersionNumbers()
{
    std::array<unsigned, 4> numbers = {};
    std::wistringstream parts(FromEnvironment(L"ORVA_VERSION"));
    std::wstring part;
    for (unsigned& number : numbers)
        if (std::getline(parts, part, L'.')) number = static_cast<unsigned>(std::stoul(part));
    return numbers;
}

std::wstring Dotted(const std::array<unsigned, 4>& numbers)
{
    return std::to_wstring(numbers[0]) + L"." + std::to_wstring(numbers[1]) + L"." + std::to_wstring(numbers[2]) +
           L"." + std::to_wstring(numbers[3]);
}

// CompatibilityInformationInActivationContext as the system writes it. mingw-w64's header
// predates the element's MaxVersionTested, which moves the elements and sets their size.
struct CompatibilityInformation {
    DWORD ElementCount;
    struct Element {
        GUID Id;
        ACTCTX_COMPATIBILITY_ELEMENT_TYPE Type;
        ULONGLONG MaxVersionTested;
    } Elements[1];
};

// The activation context the loader builds from the manifest: what the system makes of it.
class ManifestContext {
public:
    ManifestContext()
    {
        const std::wstring exe = ExeFromEnvironment();
        ACTCTXW request = {};
        request.cbSize = sizeof request;
        request.dwFlags = ACTCTX_FLAG_RESOURCE_NAME_VALID;
        request.lpSource = exe.c_str();
        request.lpResourceName = MAKEINTRESOURCEW(1);
        context_ = CreateActCtxW(&request);
    }
    ~ManifestContext()
    {
        if (context_ != INVALID_HANDLE_VALUE) ReleaseActCtx(context_);
    }
    ManifestContext(const ManifestContext&) = delete;
    ManifestContext& operator=(const ManifestContext&) = delete;

    bool Valid() const { return context_ != INVALID_HANDLE_VALUE; }

    // Information of `infoClass` about `subInstance` (an assembly index, or none).
    std::vector<BYTE> Query(ULONG infoClass, const void* subInstance = nullptr) const
    {
        SIZE_T needed = 0;
        QueryActCtxW(0, context_, const_cast<void*>(subInstance), infoClass, nullptr, 0, &needed);
        std::vector<BYTE> data(needed);
        if (needed == 0 ||
            !QueryActCtxW(0, context_, const_cast<void*>(subInstance), infoClass, data.data(), needed, &needed))
            data.clear();
        return data;
    }

    // A setting of the manifest's windowsSettings in `space` (by default the 2005 one).
    std::wstring Setting(const wchar_t* name, const wchar_t* space = nullptr) const
    {
        wchar_t value[64] = L"";
        SIZE_T written = 0;
        if (!QueryActCtxSettingsW(0, context_, space, name, value, ARRAYSIZE(value), &written)) return L"(none)";
        return value;
    }

private:
    HANDLE context_ = INVALID_HANDLE_VALUE;
};

std::wstring Lower(std::wstring text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](wchar_t c) { return std::towlower(c); });
    return text;
}

TEST(Resources, SystemReadsTheManifestAsWritten)
{
    const ManifestContext context;
    ASSERT_TRUE(context.Valid()) << "the system rejects the manifest, error " << GetLastError();

    const std::vector<BYTE> runLevel = context.Query(RunlevelInformationInActivationContext);
    ASSERT_EQ(runLevel.size(), sizeof(ACTIVATION_CONTEXT_RUN_LEVEL_INFORMATION));
    // No execution level: callers keep file virtualisation.
    EXPECT_EQ(reinterpret_cast<const ACTIVATION_CONTEXT_RUN_LEVEL_INFORMATION*>(runLevel.data())->RunLevel,
              ACTCTX_RUN_LEVEL_UNSPECIFIED);
    // Per-monitor (v2) where the system has it, system awareness where it has not: a system
    // without per-monitor support reads only dpiAware, and one without v2 takes the next entry.
    EXPECT_EQ(Narrow(context.Setting(L"dpiAware")), "true");
    EXPECT_EQ(Narrow(context.Setting(L"dpiAwareness", L"http://schemas.microsoft.com/SMI/2016/WindowsSettings")),
              "PerMonitorV2, System");

    // Vista, 7, 8, 8.1, and 10 with 11, in the manifest's order.
    const wchar_t* const supported[] = {
        L"{e2011457-1546-43c5-a5fe-008deee3d3f0}", L"{35138b9a-5d96-4fbd-8e2d-a2440225f93a}",
        L"{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}", L"{1f676c76-80e1-4239-95bb-83d0f6d0da78}",
        L"{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"};
    const std::vector<BYTE> compatibility = context.Query(CompatibilityInformationInActivationContext);
    ASSERT_GE(compatibility.size(), sizeof(CompatibilityInformation));
    const auto* info = reinterpret_cast<const CompatibilityInformation*>(compatibility.data());
    ASSERT_EQ(info->ElementCount, ARRAYSIZE(supported));
    ASSERT_EQ(compatibility.size(), offsetof(CompatibilityInformation, Elements) +
                                        info->ElementCount * sizeof(CompatibilityInformation::Element));
    for (DWORD i = 0; i < info->ElementCount; ++i) {
        wchar_t id[40];
        StringFromGUID2(info->Elements[i].Id, id, ARRAYSIZE(id));
        EXPECT_EQ(Lower(id), supported[i]);
        EXPECT_EQ(info->Elements[i].Type, ACTCTX_COMPATIBILITY_ELEMENT_TYPE_OS);
    }
}

TEST(Resources, OneVersionNumberInResourceAndManifest)
{
    const std::wstring text = FromEnvironment(L"ORVA_VERSION");
    ASSERT_FALSE(text.empty()) << "the build passes the project's version as ORVA_VERSION";
    const std::array<unsigned, 4> n = ExpectedVersionNumbers();

    const std::wstring exe = ExeFromEnvironment();
    DWORD handle = 0;
    std::vector<BYTE> data(GetFileVersionInfoSizeW(exe.c_str(), &handle));
    ASSERT_FALSE(data.empty());
    ASSERT_TRUE(GetFileVersionInfoW(exe.c_str(), 0, static_cast<DWORD>(data.size()), data.data()));
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    ASSERT_TRUE(VerQueryValueW(data.data(), L"\\", reinterpret_cast<void**>(&fixed), &length));
    EXPECT_EQ(fixed->dwFileVersionMS, MAKELONG(n[1], n[0]));
    EXPECT_EQ(fixed->dwFileVersionLS, MAKELONG(n[3], n[2]));
    EXPECT_EQ(fixed->dwProductVersionMS, MAKELONG(n[1], n[0]));
    EXPECT_EQ(fixed->dwProductVersionLS, MAKELONG(n[3], n[2]));
    for (const wchar_t* name : {L"FileVersion", L"ProductVersion"}) {
        wchar_t* value = nullptr;
        const std::wstring key = std::wstring(L"\\StringFileInfo\\040904B0\\") + name;
        ASSERT_TRUE(VerQueryValueW(data.data(), key.c_str(), reinterpret_cast<void**>(&value), &length));
        EXPECT_EQ(Narrow(value), Narrow(text)) << Narrow(name);
    }

    // The identity the loader gives the program's own assembly, the first in its context.
    const ManifestContext context;
    ASSERT_TRUE(context.Valid());
    ACTIVATION_CONTEXT_QUERY_INDEX index = {1, 0};
    const std::vector<BYTE> assembly = context.Query(AssemblyDetailedInformationInActivationContext, &index);
    ASSERT_FALSE(assembly.empty());
    const std::wstring identity =
        reinterpret_cast<const ACTIVATION_CONTEXT_ASSEMBLY_DETAILED_INFORMATION*>(assembly.data())
            ->lpAssemblyEncodedAssemblyIdentity;
    EXPECT_NE(identity.find(L"Orva.OrvaLic"), std::wstring::npos) << Narrow(identity);
    EXPECT_NE(identity.find(L"version=\"" + Dotted(n) + L"\""), std::wstring::npos) << Narrow(identity);
}

TEST(Resources, VersionStringsAvoidTheInstallerDetectionWords)
{
    const std::wstring exe = ExeFromEnvironment();
    DWORD handle = 0;
    std::vector<BYTE> data(GetFileVersionInfoSizeW(exe.c_str(), &handle));
    ASSERT_FALSE(data.empty());
    ASSERT_TRUE(GetFileVersionInfoW(exe.c_str(), 0, static_cast<DWORD>(data.size()), data.data()));

    int found = 0;
    for (const wchar_t* name : {L"CompanyName", L"FileDescription", L"FileVersion", L"InternalName", L"LegalCopyright",
                                L"OriginalFilename", L"ProductName", L"ProductVersion"}) {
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

// The executable's resources, read as data: nothing of it runs.
class ResourceFile {
public:
    ResourceFile() : module_(LoadLibraryExW(ExeFromEnvironment().c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE)) {}
    ~ResourceFile()
    {
        if (module_) FreeLibrary(module_);
    }
    ResourceFile(const ResourceFile&) = delete;
    ResourceFile& operator=(const ResourceFile&) = delete;

    bool Valid() const { return module_ != nullptr; }
    HMODULE Module() const { return module_; }

private:
    HMODULE module_;
};

#pragma pack(push, 2)
struct IconGroupEntry {  // GRPICONDIRENTRY
    BYTE width, height, colours, reserved;
    WORD planes, bitCount;
    DWORD bytes;
    WORD id;
};
struct IconGroup {  // GRPICONDIR
    WORD reserved, type, count;
    IconGroupEntry entries[1];
};
#pragma pack(pop)

// What an icon image is, read from its own bytes rather than from the group's directory.
struct IconImage {
    bool png = false;
    LONG width = 0, height = 0;
    WORD bitCount = 0;
};

IconImage ReadIconImage(const std::vector<BYTE>& bytes)
{
    IconImage image;
    static const BYTE kPngSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    auto bigEndian = [&](size_t at) {
        return static_cast<LONG>(bytes[at] << 24 | bytes[at + 1] << 16 | bytes[at + 2] << 8 | bytes[at + 3]);
    };
    if (bytes.size() >= 33 && std::equal(std::begin(kPngSignature), std::end(kPngSignature), bytes.begin())) {
        image.png = true;  // the signature, then IHDR: length, type, width, height, depth, colour type
        image.width = bigEndian(16);
        image.height = bigEndian(20);
        image.bitCount = bytes[24] == 8 && bytes[25] == 6 ? 32 : 0;
    } else if (bytes.size() >= sizeof(BITMAPINFOHEADER)) {
        BITMAPINFOHEADER header;
        std::memcpy(&header, bytes.data(), sizeof header);
        if (header.biSize == sizeof header) {
            image.width = header.biWidth;
            image.height = header.biHeight / 2;  // the colour image and the mask, one above the other
            image.bitCount = header.biBitCount;
        }
    }
    return image;
}

// Every size the system asks for at 96, 120, 144 and 192 dpi (small and large icons, and the
// shell's 48 and 64) and the 256 of large views. The system picks the closest size and scales
// it, so a missing size still gives an icon, only a blurred one: the test asks which image the
// system picks and reads that image's own size.
TEST(Resources, IconHasAnImageForEverySizeTheSystemAsksFor)
{
    const ResourceFile exe;
    ASSERT_TRUE(exe.Valid()) << "error " << GetLastError();
    std::vector<BYTE> groupBytes = testsupport::ResourceBytes(exe.Module(), L"MAINICON", RT_GROUP_ICON);
    ASSERT_GE(groupBytes.size(), sizeof(IconGroup));
    const auto* group = reinterpret_cast<const IconGroup*>(groupBytes.data());
    ASSERT_EQ(groupBytes.size(), offsetof(IconGroup, entries) + group->count * sizeof(IconGroupEntry));

    std::vector<int> listed;
    for (WORD i = 0; i < group->count; ++i) listed.push_back(group->entries[i].width ? group->entries[i].width : 256);
    std::sort(listed.begin(), listed.end());
    EXPECT_EQ(listed, (std::vector<int>{16, 20, 24, 32, 40, 48, 64, 256}));

    for (int size : {16, 20, 24, 32, 40, 48, 64, 256}) {
        SCOPED_TRACE(testing::Message() << size << " px");
        const std::vector<BYTE> bytes = testsupport::IconImageFor(exe.Module(), L"MAINICON", size);
        ASSERT_FALSE(bytes.empty());
        const IconImage image = ReadIconImage(bytes);
        EXPECT_EQ(image.width, size);
        EXPECT_EQ(image.height, size);
        EXPECT_EQ(image.bitCount, 32) << "alpha-blended edges";
        // Windows XP reads no PNG image, and asks for these three sizes.
        if (size == 16 || size == 32 || size == 48) {
            EXPECT_FALSE(image.png) << "XP's sizes are DIBs";
        }

        // The system makes an icon of it, of that size.
        const winui::UniqueIcon icon = testsupport::IconFromImage(bytes, size);
        ASSERT_NE(icon.get(), nullptr) << "error " << GetLastError();
        const SIZE made = testsupport::IconBitmapSize(icon.get());
        EXPECT_EQ(made.cx, size);
        EXPECT_EQ(made.cy, size);

        // It is the drawing: a page on a see-through square, its text lines blue-grey and its
        // check mark green. Red and blue swapped, or a lost alpha channel, shows here.
        const std::vector<DWORD> onMagenta = testsupport::DrawnOn(icon.get(), size, 0x00FF00FFu);
        EXPECT_EQ(onMagenta[size - 1], 0x00FF00FFu) << "the top right corner, beside the page's folded corner";
        EXPECT_GT(std::count(onMagenta.begin(), onMagenta.end(), 0x00FF00FFu), size * size / 10) << "see-through";
        int green = 0, bluish = 0, reddish = 0;
        for (DWORD pixel : testsupport::DrawnOn(icon.get(), size, 0x00FFFFFFu)) {
            const int r = pixel >> 16 & 0xFF, g = pixel >> 8 & 0xFF, b = pixel & 0xFF;
            if (g > 100 && r < 80 && b < 80)
                ++green;
            else if (b > r + 8)
                ++bluish;
            else if (r > b + 8)
                ++reddish;
        }
        EXPECT_GT(green, size * size / 40);
        EXPECT_GT(bluish, 2 * reddish) << bluish << " blue-grey pixels, " << reddish << " red-grey";
    }
}

class LoadedModules : public DialogRun {};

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
