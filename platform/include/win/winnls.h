// National language support: the machine's code pages.
#pragma once

#include "windef.h"

extern "C" {
// The machine's ANSI code page: value ACP of
// HKLM\SYSTEM\CurrentControlSet\Control\Nls\CodePage, 1252 when missing or
// not a number.
UINT WINAPI GetACP(void);
}
