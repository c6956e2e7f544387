#pragma once
// Functions of the system that only some of its versions have, looked up at run time, so that
// the program still starts where they are missing.

#include <windows.h>

namespace winui {

// `name` in the loaded module `module`, as a `Function`; nullptr where either is missing.
template <typename Function>
Function SystemFunction(const wchar_t* module, const char* name) noexcept
{
    const HMODULE handle = ::GetModuleHandleW(module);
    return handle ? reinterpret_cast<Function>(reinterpret_cast<void*>(::GetProcAddress(handle, name))) : nullptr;
}

}  // namespace winui
