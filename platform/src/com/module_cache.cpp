// The process's table of loaded in-process servers, by host path. Servers
// load through the platform's loader (LoadLibraryA, GetProcAddress), so a
// server is the same entry of the one module list that every LoadLibraryA of
// its file finds; the table holds one reference of each server, never freed.
#include "com/module_cache.h"

#include <sys/stat.h>

#include <map>
#include <mutex>

#include <libloaderapi.h>

namespace kvwin::com {
namespace {

std::recursive_mutex& CacheLock() {
    static std::recursive_mutex lock;
    return lock;
}

// Entry points of the servers loaded so far.
std::map<std::string, GetClassObjectFunction>& LoadedModules() {
    static auto* modules = new std::map<std::string, GetClassObjectFunction>;
    return *modules;
}

} // namespace

HRESULT LoadServerModule(const std::string& hostPath, GetClassObjectFunction* entry) {
    *entry = nullptr;
    std::lock_guard<std::recursive_mutex> guard(CacheLock());
    auto& modules = LoadedModules();
    if (auto found = modules.find(hostPath); found != modules.end()) {
        *entry = found->second;
        return S_OK;
    }
    struct stat info;
    if (hostPath.empty() || stat(hostPath.c_str(), &info) != 0 || S_ISDIR(info.st_mode))
        return HRESULT_FROM_WIN32(ERROR_MOD_NOT_FOUND);
    // The file is there: whatever keeps it from loading (no module, a module
    // it needs missing) makes it unloadable.
    HMODULE module = LoadLibraryA(hostPath.c_str());
    if (module == nullptr)
        return HRESULT_FROM_WIN32(ERROR_BAD_EXE_FORMAT);
    auto* function =
        reinterpret_cast<GetClassObjectFunction>(GetProcAddress(module, "DllGetClassObject"));
    if (function == nullptr) {
        FreeLibrary(module);
        return CO_E_ERRORINDLL;
    }
    modules.emplace(hostPath, function);
    *entry = function;
    return S_OK;
}

} // namespace kvwin::com
