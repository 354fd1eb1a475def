// Character case in the machine's ANSI code page.
#pragma once

#include "windef.h"

extern "C" {
// Lower-cases a string in place (or, when the pointer's upper bits are zero,
// the one character in its low word) and returns its argument.
LPSTR WINAPI CharLowerA(LPSTR lpsz);
}
