// An open registry key that closes itself.
#pragma once

#include <winreg.h>

namespace kvwin::tool {

class ScopedKey {
  public:
    ScopedKey() = default;
    ~ScopedKey() {
        if (key_ != nullptr)
            RegCloseKey(key_);
    }
    ScopedKey(const ScopedKey&) = delete;
    ScopedKey& operator=(const ScopedKey&) = delete;

    HKEY get() const { return key_; }
    PHKEY out() { return &key_; }

  private:
    HKEY key_ = nullptr;
};

} // namespace kvwin::tool
