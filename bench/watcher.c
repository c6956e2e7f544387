/* The benchmark's eyes and hand inside the Wine session. It stays up for the whole run, so that
   the desktop and Wine's services outlive each measured program, and on "watch" it polls for a
   visible top-level dialog ("#32770": the class of all three programs' windows), reports it at
   once on stdout and posts WM_CLOSE to it (the close box). The Linux side keeps the clock: it
   stamps the moment it reads "shown", so no clock has to be translated between the two sides.

   It greets with "hello WIDTHxHEIGHT", the size of its desktop, so that the caller can tell
   that the prefix's virtual desktop is in use. Commands, one per line on stdin:
     watch TIMEOUT_MS  -> "busy CAPTION" if a dialog is already up, else "ready", then
                          "shown POLLS" and "caption CAPTION" once one is up, or "timeout"
     quit              -> ends the watcher */

#include <windows.h>
#include <stdlib.h>
#include <string.h>

#define DIALOG_CLASS ((LPCWSTR)(ULONG_PTR)32770)

static HANDLE input, output;

static void Say(const char* text)
{
    DWORD written;
    WriteFile(output, text, (DWORD)strlen(text), &written, NULL);
}

static int ReadLine(char* line, int size)
{
    int length = 0;
    for (;;) {
        char c;
        DWORD got;
        if (!ReadFile(input, &c, 1, &got, NULL) || got == 0) return 0;
        if (c == '\n') break;
        if (length < size - 1) line[length++] = c;
    }
    line[length] = '\0';
    return 1;
}

static HWND FindShownDialog(void)
{
    HWND window = NULL;
    while ((window = FindWindowExW(NULL, window, DIALOG_CLASS, NULL)) != NULL)
        if (IsWindowVisible(window)) return window;
    return NULL;
}

/* The caption goes out as UTF-8 so that the Linux side can print it as it is. */
static void SayCaption(const char* prefix, HWND window)
{
    WCHAR caption[256];
    char text[1024];
    int length = GetWindowTextW(window, caption, 256);
    caption[length] = 0;
    lstrcpyA(text, prefix);
    WideCharToMultiByte(CP_UTF8, 0, caption, -1, text + strlen(text), 700, NULL, NULL);
    lstrcatA(text, "\n");
    Say(text);
}

static void Watch(DWORD timeout)
{
    HWND window = FindShownDialog();
    DWORD start, polls = 1;
    char shown[32];
    if (window) {
        SayCaption("busy ", window);
        return;
    }
    Say("ready\n");
    start = GetTickCount();
    /* Sleep(1) is about 1.1 ms here: fine enough against launches of 100 ms and more, and it
       leaves the CPU and the wineserver to the program being measured. */
    while (!(window = FindShownDialog())) {
        if (GetTickCount() - start > timeout) {
            Say("timeout\n");
            return;
        }
        Sleep(1);
        ++polls;
    }
    wsprintfA(shown, "shown %lu\n", polls);
    Say(shown);
    PostMessageW(window, WM_CLOSE, 0, 0);
    SayCaption("caption ", window);
}

int WINAPI WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR commandLine, int show)
{
    char line[128];
    (void)instance;
    (void)previous;
    (void)commandLine;
    (void)show;
    input = GetStdHandle(STD_INPUT_HANDLE);
    output = GetStdHandle(STD_OUTPUT_HANDLE);
    {
        RECT desktop;
        char hello[64];
        GetWindowRect(GetDesktopWindow(), &desktop);
        wsprintfA(hello, "hello %ldx%ld\n", desktop.right - desktop.left, desktop.bottom - desktop.top);
        Say(hello);
    }
    while (ReadLine(line, sizeof line)) {
        if (strncmp(line, "watch ", 6) == 0)
            Watch((DWORD)strtoul(line + 6, NULL, 10));
        else if (strcmp(line, "quit") == 0)
            break;
        else
            Say("what\n");
    }
    return 0;
}
