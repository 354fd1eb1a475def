// The owner of an open registry key: closes it when it goes. Moving hands the
// key on; out() gives the place RegOpenKeyExA or RegCreateKeyExA write the
// new handle to, after closing the key held before.
#pragma once

#include <utility>

#include <winreg.h>

namespace kvwin {

class RegKey {
  public:
    RegKey() = default;
    explicit RegKey(HKEY key) : key_(key) {}
    ~RegKey() { reset(); }
    RegKey(RegKey&& other) noexcept : key_(other.release()) {}
    RegKey& operator=(RegKey&& other) noexcept {
        if (this != &other)
            reset(other.release());
        return *this;
    }
    RegKey(const RegKey&) = delete;
    RegKey& operator=(const RegKey&) = delete;

    HKEY get() const { return key_; }
    explicit operator bool() const { return key_ != nullptr; }
    PHKEY out() {
        reset();
        return &key_;
    }
    // Gives up the key without closing it.
    HKEY release() { return std::exchange(key_, nullptr); }
    // Closes the key held (a predefined root stays open) and holds `key`.
    void reset(HKEY key = nullptr) {
        if (key_ != nullptr)
            RegCloseKey(key_);
        key_ = key;
    }

  private:
    HKEY key_ = nullptr;
};

} // namespace kvwin
