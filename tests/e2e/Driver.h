#pragma once
// Drives the real OrvaLic.exe from another process of the same Wine prefix: starts it, finds
// its windows, presses real keys and reads back ORVA.INI and the exit status.

#include <windows.h>

#include <optional>
#include <string>
#include <vector>

#include "license/frmLic.form.h"
#include "license/frmLicIds.h"
#include "support/TestSupport.h"

namespace e2e {

using testsupport::ClassOf;
using testsupport::IsTopMost;
using testsupport::ReadBytes;
using testsupport::WindowText;

constexpr int kMemoId = frmLicIds::kMemo1;
constexpr int kAcceptId = frmLicIds::kBitBtn1;
constexpr int kDeclineId = frmLicIds::kBitBtn2;
static_assert(kAcceptId == IDOK && kDeclineId == IDCANCEL);

constexpr const wchar_t* kDialogCaption = frmLicForm::kForm.caption;

struct Key {
    WORD vk;
    bool shift = false;
    bool ctrl = false;
    bool alt = false;
};
// Chords: the key with one modifier held.
constexpr Key Shift(WORD vk) { return {vk, true, false, false}; }
constexpr Key Ctrl(WORD vk) { return {vk, false, true, false}; }
constexpr Key Alt(WORD vk) { return {vk, false, false, true}; }

// Polls `condition` until it holds, for up to `ms`; gives whether it held. Every test waits for
// states this way, never for a fixed time; the limits are generous, since they are reached only
// when something is wrong, and a loaded machine must not make a good run fail.
template <typename Condition>
bool WaitUntil(Condition condition, DWORD ms = 10000)
{
    const DWORD start = GetTickCount();
    while (!condition()) {
        if (GetTickCount() - start > ms) return false;
        Sleep(10);
    }
    return true;
}

// Presses each key in turn, with its modifiers held, through SendInput.
void Press(const std::vector<Key>& keys);
// Lets every modifier go, so that one case cannot leave Alt or Shift down for the next.
void ReleaseModifiers();
void ClickAt(POINT screen, bool right = false);
// The middle of `window` on the screen, where a click lands on it.
POINT CentreOf(HWND window);

// Full path of C:\windows\ORVA.INI in this prefix.
std::wstring IniPath();
std::optional<std::string> ReadIni();
void WriteIni(const std::string& bytes);
void RemoveIni();

class Program {
public:
    // Starts the program whose path the environment variable `exeVariable` holds (OrvaLic.exe
    // by default) with `arguments` after the program name.
    explicit Program(const std::wstring& arguments = L"", const wchar_t* environment = nullptr,
                     const wchar_t* exeVariable = L"ORVA_EXE");
    // Takes hold of a process that another one started (see WaitForChild), while it runs; its
    // ThreadId() is then 0.
    explicit Program(DWORD runningProcessId);
    ~Program();
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    DWORD ProcessId() const { return info_.dwProcessId; }
    DWORD ThreadId() const { return info_.dwThreadId; }
    bool Running() const;
    // The full Windows path of the file the process runs.
    std::wstring ImagePath() const;
    // Whether the process is a 32-bit one under WOW64 (on a 64-bit system); nothing when the
    // system cannot tell.
    std::optional<bool> IsWow64() const;

    // The visible top-level window of this process with `caption`, waited for up to `ms`.
    HWND WaitForWindow(const wchar_t* caption, DWORD ms = 30000) const;
    HWND WaitForDialog(DWORD ms = 30000) const { return WaitForWindow(kDialogCaption, ms); }
    // A message box of this process, other than `except`, once it is visible and in its
    // modal loop: a dialog of class #32770. Its title is not enough, since the application
    // window carries the same one.
    HWND WaitForMessageBox(HWND except, DWORD ms = 30000) const;
    // A popup menu of this process (class #32768) once it is open.
    HWND WaitForMenu(DWORD ms = 10000) const;
    // Every top-level window of the process, visible or not.
    std::vector<HWND> TopLevelWindows() const;

    // The exit status once the process has ended, or nothing after `ms`.
    std::optional<DWORD> WaitForExit(DWORD ms = 30000) const;
    // Control ID of the window that has the keyboard focus in the program's thread, 0 if none.
    int FocusedControlId() const;
    // Waits until FocusedControlId() is `id`; returns the last value seen.
    int WaitForFocus(int id, DWORD ms = 5000) const;

    // Brings `window` to the foreground and waits until it is, and until the program has taken
    // in whatever the display says about its focus; gives whether it became so.
    bool Activate(HWND window) const;
    // Waits until the display has given its keyboard focus to `window`, a window new on the
    // screen, and the program has taken in what the display told it about that. Wine sets its
    // modifier keys to the display's whenever one of its windows gets the display's focus or
    // pointer, and the display never sees the keys the tests send: such a resynchronisation
    // between a chord's Alt and its letter would let the Alt go. Gives whether that happened.
    bool WaitForDisplayFocus(HWND window) const;
    void Kill();

private:
    PROCESS_INFORMATION info_ = {};
};

// The id of a process started from a file named `exeName` by `ancestor` or by a process it
// started, at any depth (msiexec runs custom actions in a process of its own), once it runs; 0
// if none does within `ms` or the ancestor ends first.
DWORD WaitForDescendant(const Program& ancestor, const wchar_t* exeName, DWORD ms = 30000);

// The close box of `window`, found by asking the window which part of its frame is where.
std::optional<POINT> CloseBoxOf(HWND window);
// Clicks the close box of `window`; gives whether it has one.
bool ClickCloseBox(HWND window);
// Returns once the thread of `window` has handled everything posted to it before; gives whether
// it still answers.
bool WaitUntilHandled(HWND window);
// Sends every top-level window of the program what the system sends when the session ends
// (or, with `ends` false, when it was to end and another program cancelled that); gives
// whether the program had windows and every one let the session end.
bool EndSession(const Program& program, bool ends = true);

// Wine only: the Unix path of a Windows one, and a Unix command run for its effect (Wine starts
// it without a process handle, so the caller waits for what it does).
std::string UnixPath(const std::wstring& windowsPath);
bool StartUnixCommand(const std::string& commandLine);

// The message of a message box: the text of its static controls that carry one.
std::wstring MessageOf(HWND box);
RECT ClientRectOnScreen(HWND window);

}  // namespace e2e
