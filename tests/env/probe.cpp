// Helper of the test environment, run inside a prefix by tests/env, scripts/run.sh and bench/run:
//   probe check DPI WIDTH HEIGHT [VER] the desktop has this size and density, and the system
//                                      reports Windows version VER (MAJOR.MINOR) (exit 0, else 1)
//   probe wait-window CLASS TITLE MS   a visible top-level window that answers messages
//                                      appears within MS milliseconds (exit 0, else 2)
//   probe close-window CLASS TITLE     posts WM_CLOSE to that window (exit 0, else 2)
//   probe hold                         stays on the desktop, without a window, until killed
// Its first run in a server session also starts Wine's services and the virtual desktop.
// Wine ends the desktop's process (explorer) a moment after the desktop's last other process
// exits, and the next program then starts a new one that inherits that program's output:
// hold keeps the desktop up for the whole session.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr int kUsage = 64;
constexpr int kNotFound = 2;

int Check(int dpi, int width, int height, const char* windows)
{
    HDC screen = GetDC(nullptr);
    const int actualDpi = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    const int actualWidth = GetSystemMetrics(SM_CXSCREEN);
    const int actualHeight = GetSystemMetrics(SM_CYSCREEN);

    char desktop[128] = "?";
    DWORD needed = 0;
    GetUserObjectInformationA(GetThreadDesktop(GetCurrentThreadId()), UOI_NAME, desktop, sizeof desktop, &needed);
    std::printf("probe: desktop \"%s\" %dx%d at %d dpi\n", desktop, actualWidth, actualHeight, actualDpi);
    if (actualWidth != width || actualHeight != height || actualDpi != dpi) {
        std::printf("probe: expected %dx%d at %d dpi\n", width, height, dpi);
        return 1;
    }
    if (windows) {
        // The probe carries no manifest, so nothing hides the version the prefix is set to.
        OSVERSIONINFOA version{};
        version.dwOSVersionInfoSize = sizeof version;
        GetVersionExA(&version);
        char actual[32];
        std::snprintf(actual, sizeof actual, "%lu.%lu", version.dwMajorVersion, version.dwMinorVersion);
        std::printf("probe: Windows %s %s\n", actual, version.szCSDVersion);
        if (std::strcmp(actual, windows) != 0) {
            std::printf("probe: expected Windows %s\n", windows);
            return 1;
        }
    }
    return 0;
}

HWND FindVisible(const char* windowClass, const char* title)
{
    HWND window = FindWindowA(windowClass, title);
    return window && IsWindowVisible(window) ? window : nullptr;
}

int WaitWindow(const char* windowClass, const char* title, DWORD timeoutMs)
{
    const DWORD start = GetTickCount();
    do {
        if (HWND window = FindVisible(windowClass, title)) {
            // A window that answers has finished WM_INITDIALOG and is in its message loop.
            DWORD_PTR ignored = 0;
            if (SendMessageTimeoutA(window, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 1000, &ignored)) {
                std::printf("probe: window %p is up\n", static_cast<void*>(window));
                return 0;
            }
        }
        Sleep(50);
    } while (GetTickCount() - start < timeoutMs);
    std::printf("probe: no visible window \"%s\" of class %s after %lu ms\n", title, windowClass,
                static_cast<unsigned long>(timeoutMs));
    return kNotFound;
}

int PostClose(const char* windowClass, const char* title)
{
    HWND window = FindWindowA(windowClass, title);
    if (!window) {
        std::printf("probe: no window \"%s\" of class %s\n", title, windowClass);
        return kNotFound;
    }
    PostMessageA(window, WM_CLOSE, 0, 0);
    return 0;
}

int Hold()
{
    GetDesktopWindow();
    for (;;) Sleep(INFINITE);
}

}  // namespace

int main(int argc, char** argv)
{
    if ((argc == 5 || argc == 6) && std::strcmp(argv[1], "check") == 0) {
        return Check(std::atoi(argv[2]), std::atoi(argv[3]), std::atoi(argv[4]), argc == 6 ? argv[5] : nullptr);
    }
    if (argc == 5 && std::strcmp(argv[1], "wait-window") == 0) {
        return WaitWindow(argv[2], argv[3], std::strtoul(argv[4], nullptr, 10));
    }
    if (argc == 4 && std::strcmp(argv[1], "close-window") == 0) {
        return PostClose(argv[2], argv[3]);
    }
    if (argc == 2 && std::strcmp(argv[1], "hold") == 0) {
        return Hold();
    }
    std::fprintf(stderr, "usage: probe check DPI WIDTH HEIGHT [MAJOR.MINOR] | wait-window CLASS TITLE MS |"
                         " close-window CLASS TITLE | hold\n");
    return kUsage;
}
