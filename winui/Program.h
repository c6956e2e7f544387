#pragma once
// The program's entry, shared by every program built on this layer.

#include "base/Error.h"

namespace winui {

using base::Error;

// The program's start and end around `run`: safe DLL search, common controls, the application
// object; an error from any of them is shown by the top-level handler. Returns the exit status:
// the error's, 0 without one.
int RunProgram(Error (*run)()) noexcept;

}  // namespace winui
