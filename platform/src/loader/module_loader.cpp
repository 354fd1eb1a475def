// LoadLibraryA, FreeLibrary and GetProcAddress over dlopen. Each loaded
// library is one LoadedModule, an entry of the handle table holding one
// reference of the system loader; the list of loaded modules finds it again
// when the same library is loaded once more. The system loader runs outside
// our lock, since a module's constructors and destructors may load and free
// modules themselves.
#include <dlfcn.h>
#include <fcntl.h>
#include <link.h>
#include <mutex>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_map>

#include "handles/handle_table.h"
#include <errhandlingapi.h>
#include <kvwin/host_path.h>
#include <libloaderapi.h>

namespace {

using kvwin::handles::HandleKind;
using kvwin::handles::HandleTable;

struct LoadedModule : kvwin::handles::HandleObject {
    explicit LoadedModule(void* library) : library(library) {}
    ~LoadedModule() override { dlclose(library); }

    void* const library;
    HMODULE handle = nullptr;
    int references = 1; // LoadLibraryA calls not yet freed
};

struct ModuleList {
    std::mutex mutex;
    std::unordered_map<void*, std::shared_ptr<LoadedModule>> byLibrary;

    // Never destroyed, like the handle table.
    static ModuleList& Get() {
        static auto* list = new ModuleList();
        return *list;
    }
};

bool StartsAsElf(const std::string& path) {
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    char magic[4] = {};
    bool elf = read(fd, magic, sizeof(magic)) == 4 && magic[0] == 0x7f && magic[1] == 'E' &&
               magic[2] == 'L' && magic[3] == 'F';
    close(fd);
    return elf;
}

// Why the system loader refused `path`: a file that is there but is no
// module is a bad format; anything else means a module was not found (the
// file itself or one it needs).
DWORD LoadError(const std::string& path) {
    struct stat st {};
    if (path.find('/') == std::string::npos || stat(path.c_str(), &st) != 0)
        return ERROR_MOD_NOT_FOUND;
    return StartsAsElf(path) ? ERROR_MOD_NOT_FOUND : ERROR_BAD_EXE_FORMAT;
}

// Whether the address lies in the library itself rather than in one it uses.
bool DefinedIn(void* library, void* address) {
    struct link_map* own = nullptr;
    struct link_map* found = nullptr;
    Dl_info info{};
    if (dlinfo(library, RTLD_DI_LINKMAP, &own) != 0 ||
        dladdr1(address, &info, reinterpret_cast<void**>(&found), RTLD_DL_LINKMAP) == 0)
        return false;
    return own == found;
}

} // namespace

extern "C" HMODULE WINAPI LoadLibraryA(LPCSTR lpLibFileName) {
    if (lpLibFileName == nullptr || *lpLibFileName == '\0') {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    std::string path = ToHostPath(lpLibFileName);
    void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
        SetLastError(LoadError(path));
        return nullptr;
    }
    ModuleList& list = ModuleList::Get();
    std::lock_guard lock(list.mutex);
    auto it = list.byLibrary.find(library);
    if (it != list.byLibrary.end()) {
        dlclose(library); // the module holds its one loader reference already
        ++it->second->references;
        return it->second->handle;
    }
    auto module = std::make_shared<LoadedModule>(library);
    module->handle = static_cast<HMODULE>(HandleTable::Get().Add(HandleKind::Module, module));
    list.byLibrary.emplace(library, module);
    return module->handle;
}

extern "C" BOOL WINAPI FreeLibrary(HMODULE hLibModule) {
    std::shared_ptr<LoadedModule> module;
    {
        ModuleList& list = ModuleList::Get();
        std::lock_guard lock(list.mutex);
        module = HandleTable::Get().Find<LoadedModule>(hLibModule, HandleKind::Module);
        if (module == nullptr) {
            SetLastError(ERROR_INVALID_HANDLE);
            return FALSE;
        }
        if (--module->references > 0)
            return TRUE;
        HandleTable::Get().Remove(hLibModule, HandleKind::Module);
        list.byLibrary.erase(module->library);
    }
    // Unloaded here, or by the last caller still holding it, outside the lock.
    module.reset();
    return TRUE;
}

extern "C" FARPROC WINAPI GetProcAddress(HMODULE hModule, LPCSTR lpProcName) {
    auto module = HandleTable::Get().Find<LoadedModule>(hModule, HandleKind::Module);
    if (module == nullptr) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    // A value below 0x10000 is an ordinal, which our modules do not have.
    if (reinterpret_cast<uintptr_t>(lpProcName) < 0x10000) {
        SetLastError(ERROR_PROC_NOT_FOUND);
        return nullptr;
    }
    void* symbol = dlsym(module->library, lpProcName);
    if (symbol == nullptr || !DefinedIn(module->library, symbol)) {
        SetLastError(ERROR_PROC_NOT_FOUND);
        return nullptr;
    }
    return reinterpret_cast<FARPROC>(symbol);
}
