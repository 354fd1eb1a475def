// Reading a whole value in one call: every size from none to large comes back
// byte for byte with its type, the default value by a null or empty name,
// and failures give the registry's error and no data.
#include <gtest/gtest.h>

#include <string>

#include "machine_fixture.h"
#include <kvwin/reg_key.h>
#include <kvwin/reg_value.h>
#include <winreg.h>

namespace {

using kvwin::ReadRegValue;
using kvwin::RegKey;

class RegValueTest : public kvwin::test::MachineTest {};

TEST_F(RegValueTest, ReadsEveryValueWhole) {
    struct Row {
        const char* name;
        DWORD type;
        std::string data;
    };
    const Row rows[] = {
        {"empty", REG_BINARY, ""},
        {"text", REG_SZ, std::string("text\0", 5)},
        {"embedded", REG_MULTI_SZ, std::string("a\0b\0\0", 5)},
        {"large", REG_BINARY, std::string(300000, '\xA5')},
        {"", REG_SZ, std::string("default\0", 8)},
    };
    for (const Row& row : rows) {
        ASSERT_EQ(kvwin::test::SetMachineValue("SOFTWARE\\Whole", row.name, row.type,
                                               row.data.data(),
                                               static_cast<DWORD>(row.data.size())),
                  ERROR_SUCCESS);
    }
    RegKey key;
    ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Whole", 0, KEY_READ, key.out()),
              ERROR_SUCCESS);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        DWORD type = 0;
        std::string data = "stale";
        EXPECT_EQ(ReadRegValue(key.get(), row.name, &type, &data), ERROR_SUCCESS);
        EXPECT_EQ(type, row.type);
        EXPECT_EQ(data, row.data);
    }
    DWORD type = 0;
    std::string data;
    EXPECT_EQ(ReadRegValue(key.get(), nullptr, &type, &data), ERROR_SUCCESS);
    EXPECT_EQ(data, std::string("default\0", 8));
}

TEST_F(RegValueTest, FailuresLeaveNoData) {
    ASSERT_EQ(kvwin::test::SetMachineString("SOFTWARE\\Whole", "v", "x"), ERROR_SUCCESS);
    RegKey key;
    ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Whole", 0, KEY_READ, key.out()),
              ERROR_SUCCESS);
    RegKey noQuery;
    ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Whole", 0, KEY_ENUMERATE_SUB_KEYS,
                            noQuery.out()),
              ERROR_SUCCESS);
    struct Row {
        const char* what;
        HKEY key;
        const char* name;
        LONG err;
    };
    const Row rows[] = {
        {"missing value", key.get(), "absent", ERROR_FILE_NOT_FOUND},
        {"no query right", noQuery.get(), "v", ERROR_ACCESS_DENIED},
        {"not a key", reinterpret_cast<HKEY>(static_cast<uintptr_t>(0x7654)), "v",
         ERROR_INVALID_HANDLE},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        DWORD type = 0;
        std::string data = "stale";
        EXPECT_EQ(ReadRegValue(row.key, row.name, &type, &data), row.err);
        EXPECT_EQ(data, "");
    }
}

} // namespace
