// A program that loads the test module before it makes any registry call,
// has the module keep a key open, and exits: the module's static object
// then uses the registry after everything the platform made later would be
// destroyed, had it not been made to last.
//   module_exit_probe MODULE SUBKEY
#include <cstdio>
#include <dlfcn.h>

#include <winreg.h>

int main(int argc, char** argv) {
    if (argc != 3)
        return 2;
    void* module = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
    if (module == nullptr) {
        std::fprintf(stderr, "%s\n", dlerror());
        return 3;
    }
    auto hold = reinterpret_cast<LSTATUS (*)(LPCSTR)>(dlsym(module, "ModuleHoldKeyUntilExit"));
    if (hold == nullptr)
        return 4;
    std::printf("held: %ld\n", static_cast<long>(hold(argv[2])));
    return 0;
}
