/* The least a Win32 program can do to put a dialog on the screen: the benchmark's floor. */

#include <windows.h>

int WINAPI WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR commandLine, int show)
{
    (void)instance;
    (void)previous;
    (void)commandLine;
    (void)show;
    MessageBoxA(NULL, "Floor of the OrvaLic benchmark.", "Lumbrel floor", MB_OK);
    return 0;
}
