// The program entry of the system. The platform supplies main(), which calls
// WinMain with the usual four arguments and ends the process with its result
// as the exit status (-1 is 255 to a Linux parent).
#pragma once

#include "win/types.h"

#define SW_SHOWNORMAL 1

extern "C" int WINAPI WinMain(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPSTR lpCmdLine,
                              int nShowCmd);
