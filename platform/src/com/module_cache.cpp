// The process's table of loaded in-process servers, by host path. dlopen
// with RTLD_NOW (every symbol resolved at load, so a broken module fails
// here and not in the middle of a call) and RTLD_LOCAL (modules do not see
// each other's symbols, as DLLs do not).
#include "com/module_cache.h"

#include <dlfcn.h>
#include <sys/stat.h>

#include <map>
#include <mutex>

namespace kvwin::com {
namespace {

std::recursive_mutex& CacheLock() {
    static std::recursive_mutex lock;
    return lock;
}

// Entry points of the modules loaded so far; handles are never closed.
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
    void* handle = dlopen(hostPath.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle)
        return HRESULT_FROM_WIN32(ERROR_BAD_EXE_FORMAT);
    auto* function = reinterpret_cast<GetClassObjectFunction>(dlsym(handle, "DllGetClassObject"));
    if (!function) {
        dlclose(handle);
        return CO_E_ERRORINDLL;
    }
    modules.emplace(hostPath, function);
    *entry = function;
    return S_OK;
}

} // namespace kvwin::com
