#pragma once
// The application object: a hidden top-level window that owns every form, carries the
// program's taskbar entry and turns the system's activation notices into events.

#include <windows.h>

#include "base/Error.h"
#include "Handle.h"

// Sent from Windows 8.1 on; the program is built for older Windows too, whose headers lack it.
#ifndef WM_DPICHANGED
#define WM_DPICHANGED 0x02E0
#endif

namespace winui {

using base::Error;

class TObject {
protected:
    TObject() = default;
    ~TObject() = default;
};

using TNotifyEvent = void (*)(TObject* Sender);

class TApplication : public TObject {
public:
    TApplication() = default;
    ~TApplication();
    TApplication(const TApplication&) = delete;
    TApplication& operator=(const TApplication&) = delete;

    // Registers the window class and creates the hidden application window, titled with the
    // executable's file name and carrying the icon resource "MAINICON". From then on, no message
    // loop of the thread hands on a message that only the system may send (IsSentOnly).
    Error Create() noexcept;

    HWND Handle() const noexcept { return window_.get(); }

    // Raised from the message loop, after the application has put its own topmost windows
    // out of the topmost band, whenever another application becomes active.
    TNotifyEvent OnDeactivate = nullptr;

    // A modal form shows the application's taskbar entry; it stays shown once the form has
    // ended, through the error box if one follows, until the program ends.
    void BeginModal(HWND form) noexcept;
    void EndModal() noexcept;

    // The top-level handler of errors: the message goes into an error box that waits for the
    // user or, where no box can be shown, to the standard error handle when one is attached.
    // From then on the process ends with the error's status, even when the session ends while
    // the box is shown.
    void ShowError(const Error& error) noexcept;

private:
    static LRESULT CALLBACK DropSentOnly(int code, WPARAM removed, LPARAM message) noexcept;
    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) noexcept;
    LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam) noexcept;
    void OnActivateApp(bool active) noexcept;
    void NormalizeTopMosts() noexcept;
    void RestoreTopMosts() noexcept;
    static BOOL CALLBACK CollectTopMost(HWND window, LPARAM self) noexcept;

    UniqueHook sentOnlyFilter_;
    UniqueWindow window_;
    HWND modalForm_ = nullptr;
    UINT sessionEndExitStatus_ = base::kExitSucceeded;
    UniqueIcon bigIcon_;
    UniqueIcon smallIcon_;
    wchar_t title_[MAX_PATH] = {};
    HWND topMosts_[32] = {};
    int topMostCount_ = 0;
};

// The one application object, alive from start-up to shutdown.
extern TApplication* Application;

// Whether `message` is one the system only ever sends, from the receiver's own thread, with a
// pointer valid there in its lParam. The same message posted, or sent from another thread or
// process, carries whatever the sender chose: acted upon, it would crash the program.
bool IsSentOnly(UINT message) noexcept;

// Whether the message being handled was sent from another thread or process.
inline bool IsFromAnotherThread() noexcept { return ::InSendMessageEx(nullptr) != ISMEX_NOSEND; }

}  // namespace winui
