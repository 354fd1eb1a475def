// The process entry of every program of the system: Windows starts a program
// at WinMain, so main() only hands over and returns its result as the exit
// status.
#include <string>

#include <winbase.h>

int main(int argc, char** argv) {
    std::string commandLine;
    for (int i = 1; i < argc; ++i) {
        if (i > 1)
            commandLine += ' ';
        commandLine += argv[i];
    }
    return WinMain(nullptr, nullptr, commandLine.data(), SW_SHOWNORMAL);
}
