// The program entry and the machine's name.
//
// The platform supplies main(), which calls WinMain with the usual four
// arguments and ends the process with its result as the exit status (-1 is
// 255 to a Linux parent).
#pragma once

#include "windef.h"

#define SW_HIDE 0
#define SW_SHOWNORMAL 1

#define MAX_COMPUTERNAME_LENGTH 15

extern "C" {
int WINAPI WinMain(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPSTR lpCmdLine, int nShowCmd);
// The computer name of the machine store
// (SYSTEM\CurrentControlSet\Control\ComputerName\ComputerName).
BOOL WINAPI GetComputerNameA(LPSTR lpBuffer, LPDWORD nSize);
}
