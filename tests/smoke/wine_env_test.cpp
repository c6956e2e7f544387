// The environment that every other test relies on, proven from inside the prefix: the Wine
// virtual desktop (its size, and window frames that Wine itself draws), the density that the
// prefix was made for, Wine's own fonts, and C:\windows lying in that prefix. Sizes and the
// density are read in physical pixels: this process is DPI aware (tests/support/dpi-aware.manifest).
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cstdlib>
#include <string>

namespace {

std::string EnvironmentValue(const char* name)
{
    char value[MAX_PATH];
    const DWORD length = GetEnvironmentVariableA(name, value, sizeof value);
    return length > 0 && length < sizeof value ? std::string(value, length) : std::string();
}

// Pumps the calling thread's messages until `done` holds or about two seconds have passed.
template <typename Condition>
bool PumpUntil(Condition done)
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        MSG message;
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
            DispatchMessageA(&message);
        }
        if (done()) return true;
        Sleep(20);
    }
    return done();
}

bool Between(int value, int a, int b)
{
    const int slack = 2;
    return value >= std::min(a, b) - slack && value <= std::max(a, b) + slack;
}

// A caption pixel lies on the gradient between the two active-caption colours.
bool IsActiveCaptionColour(COLORREF pixel)
{
    const COLORREF left = GetSysColor(COLOR_ACTIVECAPTION);
    const COLORREF right = GetSysColor(COLOR_GRADIENTACTIVECAPTION);
    return Between(GetRValue(pixel), GetRValue(left), GetRValue(right)) &&
           Between(GetGValue(pixel), GetGValue(left), GetGValue(right)) &&
           Between(GetBValue(pixel), GetBValue(left), GetBValue(right));
}

class TopLevelWindow {
public:
    TopLevelWindow()
    {
        WNDCLASSA windowClass = {};
        windowClass.lpfnWndProc = DefWindowProcA;
        windowClass.hInstance = GetModuleHandleA(nullptr);
        windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
        windowClass.lpszClassName = kClassName;
        RegisterClassA(&windowClass);
        // No title text, so that the middle of the caption shows only the caption's colour.
        handle_ = CreateWindowExA(0, kClassName, "", WS_OVERLAPPEDWINDOW, 200, 150, 400, 300, nullptr, nullptr,
                                  windowClass.hInstance, nullptr);
    }
    ~TopLevelWindow()
    {
        if (handle_) DestroyWindow(handle_);
        UnregisterClassA(kClassName, GetModuleHandleA(nullptr));
    }
    TopLevelWindow(const TopLevelWindow&) = delete;
    TopLevelWindow& operator=(const TopLevelWindow&) = delete;

    HWND handle() const { return handle_; }

private:
    static constexpr const char* kClassName = "OrvaWineEnvTest";
    HWND handle_ = nullptr;
};

TEST(VirtualDesktop, ScreenIsTheDesktopSize)
{
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1280);
    EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 1024);
}

TEST(VirtualDesktop, DensityIsThePrefixDensity)
{
    const std::string expected = EnvironmentValue("ORVA_DPI");
    ASSERT_TRUE(expected == "96" || expected == "144") << "ORVA_DPI is \"" << expected << "\"";

    HDC screen = GetDC(nullptr);
    ASSERT_NE(screen, nullptr);
    const int dpiX = GetDeviceCaps(screen, LOGPIXELSX);
    const int dpiY = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    EXPECT_EQ(dpiY, std::atoi(expected.c_str()));
    EXPECT_EQ(dpiX, dpiY);
}

// Without the virtual desktop and with no window manager on the display, a window still gets
// a non-client area but nobody paints its title bar: the pixels there stay black.
TEST(VirtualDesktop, TopLevelWindowGetsAPaintedActiveCaption)
{
    ASSERT_GT(GetSystemMetrics(SM_CYCAPTION), 0);

    TopLevelWindow window;
    ASSERT_NE(window.handle(), nullptr) << "CreateWindowEx failed: " << GetLastError();
    ShowWindow(window.handle(), SW_SHOW);
    SetForegroundWindow(window.handle());
    UpdateWindow(window.handle());

    RECT frame;
    RECT client;
    ASSERT_TRUE(GetWindowRect(window.handle(), &frame));
    ASSERT_TRUE(GetClientRect(window.handle(), &client));
    POINT clientOrigin = {0, 0};
    ClientToScreen(window.handle(), &clientOrigin);
    EXPECT_GT(frame.right - frame.left, client.right);
    EXPECT_GE(clientOrigin.y - frame.top, GetSystemMetrics(SM_CYCAPTION));

    EXPECT_TRUE(PumpUntil([&] { return GetForegroundWindow() == window.handle(); }));

    // Halfway down the band above the client area lies the caption, not the border.
    const int x = (frame.left + frame.right) / 2;
    const int y = frame.top + (clientOrigin.y - frame.top) / 2;
    HDC screen = GetDC(nullptr);
    ASSERT_NE(screen, nullptr);
    COLORREF pixel = CLR_INVALID;
    const bool painted = PumpUntil([&] {
        pixel = GetPixel(screen, x, y);
        return IsActiveCaptionColour(pixel);
    });
    ReleaseDC(nullptr, screen);
    EXPECT_TRUE(painted) << std::hex << "caption pixel 0x" << pixel << ", active caption 0x"
                         << GetSysColor(COLOR_ACTIVECAPTION);
}

// Dialog layouts are designed in these faces, and the caption buttons are Marlett glyphs; a
// missing face is silently replaced by Liberation Sans or DejaVu.
TEST(Prefix, WineOwnFontsAreTheFacesSelected)
{
    HDC screen = GetDC(nullptr);
    ASSERT_NE(screen, nullptr);
    for (const char* face : {"Marlett", "MS Sans Serif", "Tahoma"}) {
        LOGFONTA wanted = {};
        wanted.lfHeight = -11;
        wanted.lfCharSet = DEFAULT_CHARSET;
        lstrcpynA(wanted.lfFaceName, face, LF_FACESIZE);
        HFONT font = CreateFontIndirectA(&wanted);
        ASSERT_NE(font, nullptr) << face;
        HGDIOBJ previous = SelectObject(screen, font);
        char selected[LF_FACESIZE] = "";
        GetTextFaceA(screen, LF_FACESIZE, selected);
        SelectObject(screen, previous);
        DeleteObject(font);
        EXPECT_STREQ(selected, face);
    }
    ReleaseDC(nullptr, screen);
}

TEST(Prefix, WindowsDirectoryIsCWindowsOfThisPrefix)
{
    char directory[MAX_PATH];
    const UINT length = GetWindowsDirectoryA(directory, MAX_PATH);
    ASSERT_GT(length, 0u);
    ASSERT_LT(length, static_cast<UINT>(MAX_PATH));
    EXPECT_EQ(lstrcmpiA(directory, "C:\\windows"), 0) << directory;

    // The same file seen through drive Z: (the Unix root) proves which prefix C: belongs to.
    const std::string prefix = EnvironmentValue("WINEPREFIX");
    ASSERT_FALSE(prefix.empty()) << "WINEPREFIX does not reach the program";
    std::string unixSide = "Z:" + prefix + "\\drive_c\\windows\\";
    for (char& c : unixSide) {
        if (c == '/') c = '\\';
    }
    const std::string name = "orva-env-" + std::to_string(GetCurrentProcessId()) + ".tmp";
    const std::string windowsSide = std::string(directory) + "\\" + name;

    HANDLE file =
        CreateFileA(windowsSide.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE) << windowsSide << ": " << GetLastError();
    CloseHandle(file);
    const DWORD attributes = GetFileAttributesA((unixSide + name).c_str());
    DeleteFileA(windowsSide.c_str());
    EXPECT_NE(attributes, INVALID_FILE_ATTRIBUTES) << unixSide << name << " does not exist";
}

// wine-run turns ORVA_EXE_UNIX into ORVA_EXE, the path by which the tests start OrvaLic.exe.
TEST(Prefix, OrvaExeNamesTheBuiltProgram)
{
    const std::string exe = EnvironmentValue("ORVA_EXE");
    if (exe.empty()) GTEST_SKIP() << "no OrvaLic target in this build";
    EXPECT_EQ(exe.rfind("Z:\\", 0), 0u) << exe;
    const DWORD attributes = GetFileAttributesA(exe.c_str());
    ASSERT_NE(attributes, INVALID_FILE_ATTRIBUTES) << exe;
    EXPECT_EQ(attributes & FILE_ATTRIBUTE_DIRECTORY, 0u) << exe;
}

}  // namespace
