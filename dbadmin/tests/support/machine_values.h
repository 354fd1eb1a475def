// Writes a value of any type below HKEY_LOCAL_MACHINE of the current machine
// store, creating its key, for tests that set up what the program reads.
#pragma once

#include <gtest/gtest.h>

#include <kvwin/reg_key.h>
#include <winreg.h>

namespace kvtest {

inline void SetMachineValue(const char* path, const char* name, DWORD type, const void* data,
                            DWORD size) {
    kvwin::RegKey key;
    ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, path, 0, nullptr, REG_OPTION_NON_VOLATILE,
                              KEY_WRITE, nullptr, key.out(), nullptr),
              ERROR_SUCCESS);
    EXPECT_EQ(RegSetValueExA(key.get(), name, 0, type, static_cast<const BYTE*>(data), size),
              ERROR_SUCCESS);
}

} // namespace kvtest
