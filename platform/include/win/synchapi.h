// Waiting.
#pragma once

#include "windef.h"

#define INFINITE 0xFFFFFFFF

extern "C" {
void WINAPI Sleep(DWORD dwMilliseconds);
}
