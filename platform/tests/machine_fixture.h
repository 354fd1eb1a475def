// Test support of the platform's tests: every test runs against a fresh
// machine store (KVWIN_MACHINE names a folder that does not exist yet, inside
// a fresh temporary folder), plus the Wine-style sentinel and guard byte for
// checking results and last errors, and small registry helpers for setting
// up keys.
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include <errhandlingapi.h>
#include <kvtest/machine_store.h>
#include <kvwin/reg_key.h>
#include <kvwin/reg_value.h>
#include <winreg.h>

namespace kvwin::test {

inline constexpr DWORD kSentinel = 0xdeadbeef;
inline constexpr unsigned char kGuard = 0xAB;

class MachineTest : public ::testing::Test {
  protected:
    void SetUp() override { store_.emplace(); }
    void TearDown() override { store_.reset(); }

    // The folder that holds the store folder; free for a test's own files.
    const std::string& root() const { return store_->Root(); }
    const std::string& store() const { return store_->Store(); }
    std::string registryFile() const { return store_->RegistryFile(); }

  private:
    std::optional<kvtest::ScopedMachineStore> store_;
};

// Creates (or opens) HKLM\path, sets one value and closes the key.
inline LONG SetMachineValue(const char* path, const char* name, DWORD type, const void* data,
                            DWORD size) {
    HKEY key = nullptr;
    LONG err =
        RegCreateKeyExA(HKEY_LOCAL_MACHINE, path, 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr);
    if (err != ERROR_SUCCESS)
        return err;
    err = RegSetValueExA(key, name, 0, type, static_cast<const BYTE*>(data), size);
    RegCloseKey(key);
    return err;
}

inline LONG SetMachineString(const char* path, const char* name, const std::string& text) {
    return SetMachineValue(path, name, REG_SZ, text.c_str(), static_cast<DWORD>(text.size() + 1));
}

inline LONG SetMachineDword(const char* path, const char* name, DWORD value) {
    return SetMachineValue(path, name, REG_DWORD, &value, sizeof(value));
}

// Reads HKLM\path value `name`; type and bytes, or the error.
struct ReadResult {
    LONG err = -1;
    DWORD type = 0;
    std::string data;
};

inline ReadResult ReadMachineValue(const char* path, const char* name) {
    ReadResult r;
    kvwin::RegKey key;
    r.err = RegOpenKeyExA(HKEY_LOCAL_MACHINE, path, 0, KEY_READ, key.out());
    if (r.err == ERROR_SUCCESS)
        r.err = kvwin::ReadRegValue(key.get(), name, &r.type, &r.data);
    return r;
}

} // namespace kvwin::test
