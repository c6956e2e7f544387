#pragma once
// What the cover window (Cover.cpp) answers.

#include <windows.h>

namespace e2e {

// Sent to the cover window: answers how many keys, modifiers aside, were typed into it.
constexpr UINT kKeysSeen = WM_APP + 7;

}  // namespace e2e
