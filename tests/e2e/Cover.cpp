// Another application's ordinary window: `cover X Y WIDTH HEIGHT` opens it there, takes the
// foreground and stays until it is closed. It counts the keys typed into it (modifiers aside)
// and answers kKeysSeen with that count, so a test can tell where the keys it pressed went.

#include <windows.h>

#include <stdlib.h>

#include "Cover.h"

namespace {

LRESULT keysSeen = 0;

bool IsModifier(WPARAM vk) { return vk == VK_SHIFT || vk == VK_CONTROL || vk == VK_MENU; }

LRESULT CALLBACK CoverProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_KEYDOWN:
        if (!IsModifier(wParam)) ++keysSeen;
        return 0;
    case WM_SYSKEYDOWN:
        if (!IsModifier(wParam)) ++keysSeen;
        return 0;
    // Alt+letter would open the window menu and keep the keys that follow for itself.
    case WM_SYSKEYUP:
    case WM_SYSCHAR: return 0;
    case e2e::kKeysSeen: return keysSeen;
    case WM_DESTROY: PostQuitMessage(0); return 0;
    default: return DefWindowProcW(window, message, wParam, lParam);
    }
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 5) return 2;
    WNDCLASSW windowClass = {};
    windowClass.lpfnWndProc = CoverProc;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.hbrBackground = GetSysColorBrush(COLOR_HIGHLIGHT);
    windowClass.lpszClassName = L"OrvaTestCover";
    RegisterClassW(&windowClass);
    const HWND window =
        CreateWindowExW(0, L"OrvaTestCover", L"Cover", WS_OVERLAPPEDWINDOW | WS_VISIBLE, atoi(argv[1]), atoi(argv[2]),
                        atoi(argv[3]), atoi(argv[4]), nullptr, nullptr, windowClass.hInstance, nullptr);
    if (!window) return 3;
    SetForegroundWindow(window);
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    return 0;
}
