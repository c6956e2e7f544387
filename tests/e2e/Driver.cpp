/*
 * Drives the program under test from outside, by synthesized input, window messages and process
 * handles. A Program owns one process, and its waits poll until a condition holds or time runs
 * out. Keys go to whatever has the focus, so Activate and WaitForDisplayFocus come before Press,
 * as in DialogRun::Start. The INI helpers share the one ORVA.INI in the Windows directory, so a
 * case has to clear it for the next. The display helpers run xdotool on the Unix side and
 * therefore need Wine.
 */
#include "Driver.h"

#include <tlhelp32.h>

#include <algorithm>
#include <cstdlib>
#include <stdexcept>

namespace e2e {

namespace {

// Without KEYEVENTF_SCANCODE the system goes by wVk; the scan code is filled in so that the
// resulting message carries one, as a real key's does.
INPUT KeyInput(WORD vk, bool up)
{
    INPUT input = {};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = vk;
    input.ki.wScan = static_cast<WORD>(MapVirtualKeyW(vk, MAPVK_VK_TO_VSC));
    input.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
    return input;
}

std::wstring ExePath(const wchar_t* variable)
{
    const std::optional<std::wstring> path = testsupport::EnvironmentValue(variable);
    if (!path) throw std::runtime_error("the program's path is not set");
    return *path;
}

// Filter and result of one EnumWindows pass, handed to Collect through its LPARAM. A null caption
// accepts any title; otherwise the whole title must match, case included.
struct FindData {
    DWORD processId;
    const wchar_t* caption;
    bool visibleOnly;
    std::vector<HWND> found;
};

// Returns TRUE for rejected windows too, because FALSE would end the enumeration.
BOOL CALLBACK Collect(HWND window, LPARAM param)
{
    auto* data = reinterpret_cast<FindData*>(param);
    DWORD processId = 0;
    GetWindowThreadProcessId(window, &processId);
    if (processId != data->processId) return TRUE;
    if (data->visibleOnly && !IsWindowVisible(window)) return TRUE;
    if (data->caption && WindowText(window) != data->caption) return TRUE;
    data->found.push_back(window);
    return TRUE;
}

}  // namespace

// Modifiers go down before the key and come up after it in reverse order: Alt('A') sends Alt down,
// A down, A up, Alt up.
void Press(const std::vector<Key>& keys)
{
    for (const Key& key : keys) {
        // The whole chord in one call, made up beforehand: see Program::WaitForDisplayFocus.
        std::vector<INPUT> chord;
        if (key.ctrl) chord.push_back(KeyInput(VK_CONTROL, false));
        if (key.shift) chord.push_back(KeyInput(VK_SHIFT, false));
        if (key.alt) chord.push_back(KeyInput(VK_MENU, false));
        chord.push_back(KeyInput(key.vk, false));
        chord.push_back(KeyInput(key.vk, true));
        if (key.alt) chord.push_back(KeyInput(VK_MENU, true));
        if (key.shift) chord.push_back(KeyInput(VK_SHIFT, true));
        if (key.ctrl) chord.push_back(KeyInput(VK_CONTROL, true));
        SendInput(static_cast<UINT>(chord.size()), chord.data(), sizeof(INPUT));
        // SendInput returns before the target has handled anything; the pause gives it time to
        // react before the next chord.
        Sleep(60);
    }
}

// Key state belongs to the desktop, not to a case: an Alt left down would turn the next case's
// letter into a menu key. The generic codes and the left and right ones are each released.
void ReleaseModifiers()
{
    for (int vk : {VK_MENU, VK_SHIFT, VK_CONTROL, VK_LMENU, VK_RMENU, VK_LSHIFT, VK_RSHIFT, VK_LCONTROL, VK_RCONTROL}) {
        INPUT up = KeyInput(static_cast<WORD>(vk), true);
        SendInput(1, &up, sizeof up);
    }
}

void ClickAt(POINT screen, bool right)
{
    // Every event carries the position, so the press lands where the move went.
    INPUT input[3] = {};
    const DWORD flags[3] = {MOUSEEVENTF_MOVE, static_cast<DWORD>(right ? MOUSEEVENTF_RIGHTDOWN : MOUSEEVENTF_LEFTDOWN),
                            static_cast<DWORD>(right ? MOUSEEVENTF_RIGHTUP : MOUSEEVENTF_LEFTUP)};
    for (int i = 0; i < 3; ++i) {
        input[i].type = INPUT_MOUSE;
        // Absolute coordinates span 0 to 65535 across the screen. The added 1 keeps a truncating
        // conversion back from landing one pixel short: with a width of 1000, x = 2 gives 131,
        // which maps back to 1.99, while 132 maps back to 2.01.
        input[i].mi.dx = MulDiv(screen.x, 65536, GetSystemMetrics(SM_CXSCREEN)) + 1;
        input[i].mi.dy = MulDiv(screen.y, 65536, GetSystemMetrics(SM_CYSCREEN)) + 1;
        input[i].mi.dwFlags = flags[i] | MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
        SendInput(1, &input[i], sizeof input[i]);
        Sleep(30);
    }
}

// The program names the file without a folder, and the private-profile service places such a name
// in the Windows directory; this path must stay in step with ServicePath in IniFile.cpp.
std::wstring IniPath()
{
    wchar_t directory[MAX_PATH];
    GetWindowsDirectoryW(directory, MAX_PATH);
    return std::wstring(directory) + L"\\ORVA.INI";
}

std::optional<std::string> ReadIni() { return ReadBytes(IniPath()); }

// Replaces whatever the file held. The handle shares nothing, so it must be closed before the
// program can open the file.
void WriteIni(const std::string& bytes)
{
    const HANDLE file =
        CreateFileW(IniPath().c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) throw std::runtime_error("cannot create ORVA.INI");
    DWORD written = 0;
    WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    CloseHandle(file);
}

void RemoveIni()
{
    const std::wstring path = IniPath();
    // DeleteFileW refuses a read-only file, so the attributes are reset first. If deletion fails,
    // the name may belong to a folder, which RemoveDirectoryW removes if it is empty. Where
    // nothing exists the calls just fail, and that is ignored.
    SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    if (!DeleteFileW(path.c_str())) RemoveDirectoryW(path.c_str());
}

// The quotes keep a path with spaces in one piece, and CreateProcessW needs a writable command
// line, hence the local string. A null environment means the child inherits this process's own.
// When this throws, the destructor does not run, and no process was started.
Program::Program(const std::wstring& arguments, const wchar_t* environment, const wchar_t* exeVariable)
{
    const std::wstring exe = ExePath(exeVariable);
    std::wstring commandLine = L"\"" + exe + L"\"";
    if (!arguments.empty()) commandLine += L" " + arguments;
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    if (!CreateProcessW(exe.c_str(), commandLine.data(), nullptr, nullptr, FALSE,
                        environment ? CREATE_UNICODE_ENVIRONMENT : 0, const_cast<wchar_t*>(environment), nullptr,
                        &startup, &info_))
        throw std::runtime_error("cannot start OrvaLic.exe");
}

// Takes over a process started elsewhere, such as one found by WaitForDescendant. The rights asked
// for serve the waits, the exit code and Kill; the destructor ends this process too if it is still
// running.
Program::Program(DWORD runningProcessId)
{
    info_.dwProcessId = runningProcessId;
    info_.hProcess = OpenProcess(SYNCHRONIZE | PROCESS_QUERY_INFORMATION | PROCESS_TERMINATE, FALSE, runningProcessId);
    if (!info_.hProcess) throw std::runtime_error("cannot open the process");
}

Program::~Program()
{
    // Must precede closing the handles, since Kill works through hProcess. No run is left behind
    // to disturb the next case.
    if (Running()) Kill();
    if (info_.hProcess) CloseHandle(info_.hProcess);
    if (info_.hThread) CloseHandle(info_.hThread);
}

bool Program::Running() const { return WaitForSingleObject(info_.hProcess, 0) == WAIT_TIMEOUT; }

std::wstring Program::ImagePath() const
{
    wchar_t path[MAX_PATH * 2];
    DWORD length = ARRAYSIZE(path);
    if (!QueryFullProcessImageNameW(info_.hProcess, 0, path, &length)) return L"";
    return std::wstring(path, length);
}

std::optional<bool> Program::IsWow64() const
{
    BOOL wow64 = FALSE;
    if (!IsWow64Process(info_.hProcess, &wow64)) return std::nullopt;
    return wow64 != FALSE;
}

// Termination is only requested by the first call; the wait, 5 seconds at most, lets the process
// really end before the caller goes on to remove its files.
void Program::Kill()
{
    TerminateProcess(info_.hProcess, 255);
    WaitForSingleObject(info_.hProcess, 5000);
}

// Hidden windows are included, which EndSession relies on; callers after something on screen check
// visibility themselves.
std::vector<HWND> Program::TopLevelWindows() const
{
    FindData data = {info_.dwProcessId, nullptr, false, {}};
    EnumWindows(Collect, reinterpret_cast<LPARAM>(&data));
    return data.found;
}

// Gives up as soon as the process has ended, so a program that fails at startup does not cost the
// full wait; the result is then null.
HWND Program::WaitForWindow(const wchar_t* caption, DWORD ms) const
{
    HWND window = nullptr;
    WaitUntil(
        [&] {
            FindData data = {info_.dwProcessId, caption, true, {}};
            EnumWindows(Collect, reinterpret_cast<LPARAM>(&data));
            if (!data.found.empty()) window = data.found.front();
            return window || !Running();
        },
        ms);
    return window;
}

// Looks for the system's dialog class, #32770. `except` leaves out a window already known, which
// could otherwise be taken for the box.
HWND Program::WaitForMessageBox(HWND except, DWORD ms) const
{
    HWND box = nullptr;
    WaitUntil(
        [&] {
            for (HWND window : TopLevelWindows()) {
                DWORD_PTR ignored = 0;
                // One that answers has finished WM_INITDIALOG and waits in its own loop.
                if (window != except && IsWindowVisible(window) && ClassOf(window) == L"#32770" &&
                    SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 1000, &ignored))
                    box = window;
            }
            return box || !Running();
        },
        ms);
    return box;
}

// #32768 is the system's window class for popup menus.
HWND Program::WaitForMenu(DWORD ms) const
{
    HWND menu = nullptr;
    WaitUntil(
        [&] {
            for (HWND window : TopLevelWindows())
                if (IsWindowVisible(window) && ClassOf(window) == L"#32768") menu = window;
            return menu != nullptr;
        },
        ms);
    return menu;
}

// No value means still running after `ms`, which keeps a timeout apart from exit code 0.
std::optional<DWORD> Program::WaitForExit(DWORD ms) const
{
    if (WaitForSingleObject(info_.hProcess, ms) != WAIT_OBJECT_0) return std::nullopt;
    DWORD status = 0;
    GetExitCodeProcess(info_.hProcess, &status);
    return status;
}

// Focus is kept per thread, so this asks about the program's main thread, the one CreateProcessW
// reported. 0 stands for no focus or a failed query.
int Program::FocusedControlId() const
{
    GUITHREADINFO gui = {};
    gui.cbSize = sizeof gui;
    if (!GetGUIThreadInfo(info_.dwThreadId, &gui) || !gui.hwndFocus) return 0;
    return GetDlgCtrlID(gui.hwndFocus);
}

namespace {

// The display's own window for a top-level window of any process of the prefix.
unsigned long DisplayWindowOf(HWND window)
{
    // Wine's X11 driver keeps the X window id in this property. A window without it gives 0, which
    // the callers treat as failure.
    return static_cast<unsigned long>(reinterpret_cast<ULONG_PTR>(GetPropW(window, L"__wine_x11_whole_window")));
}

// The window that has the display's keyboard focus, asked of the display; 0 if that fails.
unsigned long DisplayFocus()
{
    wchar_t folder[MAX_PATH];
    GetTempPathW(MAX_PATH, folder);
    const std::wstring answer = std::wstring(folder) + L"orva-display-focus";
    // An answer left from an earlier call would otherwise satisfy the wait below at once.
    DeleteFileW(answer.c_str());
    const std::string path = UnixPath(answer);
    // StartUnixCommand gives nothing to wait on, so the file's appearance is the signal. The
    // output goes to a .part file and is renamed only when xdotool succeeds, so the final name
    // never shows a half-written answer.
    if (!StartUnixCommand("/bin/sh -c \"/usr/bin/xdotool getwindowfocus -f >'" + path + ".part' && mv '" + path +
                          ".part' '" + path + "'\""))
        return 0;
    if (!WaitUntil([&] { return GetFileAttributesW(answer.c_str()) != INVALID_FILE_ATTRIBUTES; })) return 0;
    const std::optional<std::string> text = ReadBytes(answer);
    DeleteFileW(answer.c_str());
    return text ? std::strtoul(text->c_str(), nullptr, 10) : 0;
}

}  // namespace

bool Program::WaitForDisplayFocus(HWND window) const
{
    const unsigned long own = DisplayWindowOf(window);
    return own && WaitUntil([own] { return DisplayFocus() == own; }) && WaitUntilHandled(window);
}

// Returns the last id seen, not just success, so a failed expectation can show where the focus was
// instead.
int Program::WaitForFocus(int id, DWORD ms) const
{
    int focused = 0;
    WaitUntil([&] { return (focused = FocusedControlId()) == id; }, ms);
    return focused;
}

bool Program::Activate(HWND window) const
{
    SetForegroundWindow(window);
    if (!WaitUntil([window] { return GetForegroundWindow() == window; }, 5000)) return false;
    // Wine 10 moves the display's focus to the window it activates; Wine 8 leaves it where it
    // was. The program asks the display for it while it takes in its activation, and sends
    // the request the next time it waits: once it has answered twice, the display has it. If
    // the display's focus is then the window's, the program must also take in the display's
    // word about that before a key comes (see WaitForDisplayFocus); if not, none is coming.
    if (!WaitUntilHandled(window)) return false;
    const unsigned long own = DisplayWindowOf(window);
    // Display focus elsewhere is no failure here; WaitForDisplayFocus is the call that insists on
    // it. The foreground is checked again because it can change during the waits.
    return own && (DisplayFocus() != own || WaitUntilHandled(window)) && GetForegroundWindow() == window;
}

// Searches a fresh snapshot on each poll. If process 100 started 200 and 200 started 300, the
// family grows from {100} to {100, 200} to {100, 200, 300}. A link that has already exited is not
// in the snapshot, so its children are not reached through it.
DWORD WaitForDescendant(const Program& ancestor, const wchar_t* exeName, DWORD ms)
{
    DWORD found = 0;
    WaitUntil(
        [&] {
            std::vector<PROCESSENTRY32W> processes;
            const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
            PROCESSENTRY32W process = {};
            process.dwSize = sizeof process;
            for (BOOL more = Process32FirstW(snapshot, &process); more; more = Process32NextW(snapshot, &process))
                processes.push_back(process);
            CloseHandle(snapshot);
            // The ancestor's descendants, generation by generation.
            std::vector<DWORD> family{ancestor.ProcessId()};
            for (size_t i = 0; i < family.size() && !found; ++i)
                for (const PROCESSENTRY32W& p : processes) {
                    // Ids already in the family are skipped, since parent ids can form a loop, and
                    // the list would then grow without end.
                    if (p.th32ParentProcessID != family[i] ||
                        std::find(family.begin(), family.end(), p.th32ProcessID) != family.end())
                        continue;
                    if (lstrcmpiW(p.szExeFile, exeName) == 0) found = p.th32ProcessID;
                    family.push_back(p.th32ProcessID);
                }
            return found || !ancestor.Running();
        },
        ms);
    return found;
}

// Asks the window itself what lies at each point above its client area, from the right edge
// leftwards, so any theme or border width works. With a right edge of 600 it tries x from 599 down
// to 521. The first hit is the box's top right corner, so the result moves 3 pixels inwards: (595,
// 4) gives (592, 7).
std::optional<POINT> CloseBoxOf(HWND window)
{
    RECT frame;
    GetWindowRect(window, &frame);
    const RECT client = ClientRectOnScreen(window);
    for (int y = frame.top; y < client.top; ++y)
        for (int x = frame.right - 1; x > frame.right - 80; --x) {
            DWORD_PTR hit = 0;
            // On a timeout `hit` stays 0, which is not HTCLOSE, and the scan goes on.
            SendMessageTimeoutW(window, WM_NCHITTEST, 0, MAKELPARAM(x, y), SMTO_ABORTIFHUNG, 1000, &hit);
            if (hit == HTCLOSE) return POINT{x - 3, y + 3};
        }
    return std::nullopt;
}

POINT CentreOf(HWND window)
{
    RECT rect;
    GetWindowRect(window, &rect);
    return {(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
}

// True says only that a box was found and clicked, not that the window closed.
bool ClickCloseBox(HWND window)
{
    const std::optional<POINT> box = CloseBoxOf(window);
    if (box) ClickAt(*box);
    return box.has_value();
}

// Plays the system's two rounds at logoff: every window is asked first, then each is told the
// outcome. `ends` is the caller's choice and does not depend on the answers. A window that does
// not reply in time leaves `answer` at 0 and counts as a refusal, as does having no windows.
bool EndSession(const Program& program, bool ends)
{
    const std::vector<HWND> windows = program.TopLevelWindows();
    bool agreed = !windows.empty();
    for (HWND window : windows) {
        DWORD_PTR answer = 0;
        SendMessageTimeoutW(window, WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF, SMTO_ABORTIFHUNG, 2000, &answer);
        agreed = agreed && answer != 0;
    }
    for (HWND window : windows)
        SendMessageTimeoutW(window, WM_ENDSESSION, ends, ENDSESSION_LOGOFF, SMTO_ABORTIFHUNG, 2000, nullptr);
    return agreed;
}

bool WaitUntilHandled(HWND window)
{
    // A send is handled at the thread's next look at its queue; the second one waits until
    // whatever that look took from the queue has been dispatched.
    DWORD_PTR result = 0;
    // False when the window is gone, hung or silent for 5 seconds in either round.
    for (int i = 0; i < 2; ++i)
        if (!SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 5000, &result)) return false;
    return true;
}

std::string UnixPath(const std::wstring& windowsPath)
{
    using ToUnix = char*(CDECL*)(const wchar_t*);
    // Only Wine's kernel32 exports this function, so it is looked up at run time rather than
    // linked.
    const auto toUnix = reinterpret_cast<ToUnix>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32"), "wine_get_unix_file_name")));
    if (!toUnix) throw std::runtime_error("not running under Wine");
    char* path = toUnix(windowsPath.c_str());
    if (!path) throw std::runtime_error("no Unix path");
    std::string unix(path);
    // The returned string is allocated on the process heap and is the caller's to free, once
    // copied.
    HeapFree(GetProcessHeap(), 0, path);
    return unix;
}

// True means started, not finished; a caller that needs the result has to wait for some trace of
// it, as DisplayFocus does.
bool StartUnixCommand(const std::string& commandLine)
{
    // The command gets the null device as its standard handles: given this process's own, it
    // leaves them unusable here, and the test's output stops.
    SECURITY_ATTRIBUTES inheritable = {sizeof inheritable, nullptr, TRUE};
    const HANDLE null = CreateFileA("NUL", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                    &inheritable, OPEN_EXISTING, 0, nullptr);
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = startup.hStdOutput = startup.hStdError = null;
    PROCESS_INFORMATION info = {};
    std::string line = commandLine;
    const BOOL started =
        CreateProcessA(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &info);
    if (null != INVALID_HANDLE_VALUE) CloseHandle(null);
    if (!started) return false;
    // Wine starts a Unix program without a Windows process, and gives no process handle. The
    // thread handle is then no more to be trusted: Wine 10 leaves a value there that names
    // another object of this process (measured: the handle of the program under test, which
    // closing it took from the test).
    if (info.hProcess) {
        CloseHandle(info.hProcess);
        if (info.hThread) CloseHandle(info.hThread);
    }
    return true;
}

// A message box shows its text in Static children; buttons are passed over, and an icon's Static
// normally adds no text.
std::wstring MessageOf(HWND box)
{
    std::wstring message;
    for (HWND child = GetWindow(box, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
        if (lstrcmpiW(ClassOf(child).c_str(), L"Static") == 0) message += WindowText(child);
    return message;
}

RECT ClientRectOnScreen(HWND window)
{
    RECT rect;
    GetClientRect(window, &rect);
    // Two points, because a RECT is converted as its top left and bottom right corners; the null
    // target means screen coordinates.
    MapWindowPoints(window, nullptr, reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

}  // namespace e2e
