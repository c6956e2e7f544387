// Another application's ordinary window: `cover X Y WIDTH HEIGHT` opens it there, takes the
// foreground and stays until it is closed.

#include <windows.h>

#include <stdlib.h>

static LRESULT CALLBACK CoverProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_DESTROY) PostQuitMessage(0);
    return DefWindowProcW(window, message, wParam, lParam);
}

int main(int argc, char** argv)
{
    if (argc != 5) return 2;
    WNDCLASSW windowClass = {};
    windowClass.lpfnWndProc = CoverProc;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.hbrBackground = GetSysColorBrush(COLOR_HIGHLIGHT);
    windowClass.lpszClassName = L"OrvaTestCover";
    RegisterClassW(&windowClass);
    const HWND window = CreateWindowExW(0, L"OrvaTestCover", L"Cover", WS_OVERLAPPEDWINDOW | WS_VISIBLE, atoi(argv[1]),
                                        atoi(argv[2]), atoi(argv[3]), atoi(argv[4]), nullptr, nullptr,
                                        windowClass.hInstance, nullptr);
    if (!window) return 3;
    SetForegroundWindow(window);
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    return 0;
}
