// A program of the system in miniature: prints the command line WinMain got
// and returns the number it starts with, so that a test can see the exit
// status a Linux parent receives.
#include <cstdio>
#include <cstdlib>

#include <winbase.h>

extern "C" int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR lpCmdLine, int) {
    std::printf("%s", lpCmdLine);
    return std::atoi(lpCmdLine);
}
