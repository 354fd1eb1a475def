// kvwin regsvr [/u] MODULE: loads an in-process COM server and calls its
// DllRegisterServer (or, with /u, DllUnregisterServer), as regsvr32 does,
// reporting the outcome; any failure exits with status 1.
#include <dlfcn.h>

#include <cstdio>
#include <string>

#include <combaseapi.h>
#include <kvwin/host_path.h>

#include "commands.h"

namespace kvwin::tool {

namespace {

bool IsUnregisterSwitch(const std::string& word) {
    return word == "/u" || word == "/U" || word == "-u" || word == "-U";
}

// A switch is a slash or dash and one letter; a module path is anything
// else (paths here start with a slash too).
bool IsSwitch(const std::string& word) {
    return word.size() == 2 && (word[0] == '/' || word[0] == '-');
}

// COM initialised for the calls into the module, as regsvr32 does.
class ComScope {
  public:
    ComScope() { CoInitialize(nullptr); }
    ~ComScope() { CoUninitialize(); }
    ComScope(const ComScope&) = delete;
    ComScope& operator=(const ComScope&) = delete;
};

} // namespace

int RunRegsvr(const Args& args) {
    bool unregister = false;
    std::string module;
    for (const std::string& word : args) {
        if (IsUnregisterSwitch(word)) {
            unregister = true;
            continue;
        }
        if (!module.empty() || word.empty() || IsSwitch(word))
            return ReportUsageError("regsvr takes [/u] and one module path");
        module = word;
    }
    if (module.empty())
        return ReportUsageError("regsvr needs the path of a module");

    const char* entryName = unregister ? "DllUnregisterServer" : "DllRegisterServer";
    std::string hostPath = ToHostPath(module.c_str());
    // A bare file name is a file of the current folder, as for regsvr32;
    // dlopen would search the library path for it instead.
    if (hostPath.find('/') == std::string::npos)
        hostPath = "./" + hostPath;
    ComScope com;
    void* handle = dlopen(hostPath.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* reason = dlerror();
        std::fprintf(stderr, "ERROR: The module \"%s\" failed to load: %s\n", module.c_str(),
                     reason ? reason : "unknown reason");
        return 1;
    }
    auto* entry = reinterpret_cast<HRESULT (*)()>(dlsym(handle, entryName));
    if (!entry) {
        std::fprintf(stderr,
                     "ERROR: The module \"%s\" was loaded but the entry point %s was not found.\n",
                     module.c_str(), entryName);
        return 1;
    }
    const HRESULT hr = entry();
    if (FAILED(hr)) {
        std::fprintf(stderr, "ERROR: %s in %s failed: 0x%08X\n", entryName, module.c_str(),
                     static_cast<unsigned>(hr));
        return 1;
    }
    std::printf("%s in %s succeeded.\n", entryName, module.c_str());
    return 0;
}

} // namespace kvwin::tool
