// kvwin: the command-line tool of the platform layer. It reads and changes
// the machine store named by KVWIN_MACHINE: `reg` for registry keys and
// values, `machine init` to seed a fresh store with sensible defaults.
#include <cstdio>
#include <string>

#include "commands.h"
#include "messages.h"

int main(int argc, char** argv) {
    kvwin::tool::Args args(argv + 1, argv + argc);
    if (args.empty()) {
        std::fprintf(stderr, "%s\n", kvwin::tool::kUsage);
        return 1;
    }
    std::string command = args.front();
    args.erase(args.begin());
    if (command == "reg")
        return kvwin::tool::RunReg(args);
    if (command == "machine")
        return kvwin::tool::RunMachine(args);
    if (command == "regsvr")
        return kvwin::tool::RunRegsvr(args);
    if (command == "script")
        return kvwin::tool::RunScript(args);
    if (command == "net")
        return kvwin::tool::RunNet(args);
    std::fprintf(stderr, "ERROR: unknown command '%s'\n%s\n", command.c_str(), kvwin::tool::kUsage);
    return 1;
}
