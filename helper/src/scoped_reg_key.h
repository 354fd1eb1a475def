// An open registry key, closed when it goes out of scope.
#pragma once

#include <winreg.h>

namespace kvhelper {

class ScopedRegKey {
  public:
    ScopedRegKey() = default;
    ScopedRegKey(const ScopedRegKey&) = delete;
    ScopedRegKey& operator=(const ScopedRegKey&) = delete;
    ~ScopedRegKey() {
        if (key_ != nullptr)
            RegCloseKey(key_);
    }

    // Opens `subKey` below HKEY_LOCAL_MACHINE; the registry's error code.
    LONG OpenMachineKey(const char* subKey, REGSAM access) {
        return RegOpenKeyExA(HKEY_LOCAL_MACHINE, subKey, 0, access, &key_);
    }
    HKEY get() const { return key_; }

  private:
    HKEY key_ = nullptr;
};

} // namespace kvhelper
