// The program's start and end: what the process sets up before any window, and the
// application object around the program's own run.

#include "Program.h"

#include <commctrl.h>
#include <imm.h>

#include "Application.h"
#include "SystemFunction.h"

namespace winui {

namespace {

// Restricts the DLL search to the system directory, where the system offers that.
void RestrictDllSearch()
{
    using SetDefaultDllDirectoriesFn = BOOL(WINAPI*)(DWORD);
    if (const auto setDefault = SystemFunction<SetDefaultDllDirectoriesFn>(L"kernel32.dll", "SetDefaultDllDirectories"))
        setDefault(LOAD_LIBRARY_SEARCH_SYSTEM32);
}

}  // namespace

int RunProgram(Error (*run)()) noexcept
{
    RestrictDllSearch();
    // No control takes text input, so no input method has anything to serve; without one, the
    // first focus change does not load COM and the IME's windows.
    ::ImmDisableIME(static_cast<DWORD>(-1));

    INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_STANDARD_CLASSES};
    ::InitCommonControlsEx(&controls);

    TApplication application;
    Application = &application;
    Error error = application.Create();
    if (!error) error = run();
    if (error) application.ShowError(error);
    Application = nullptr;
    return static_cast<int>(error.ExitStatus());
}

}  // namespace winui
