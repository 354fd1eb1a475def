// The product registry settings over a fresh machine store: where values go,
// the read limit of 253 characters, values of other types, missing keys and
// a store that cannot be written.
#include <cstdlib>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "settings/product_settings.h"
#include <kvtest/temp_dir.h>

#include "support/machine_values.h"
#include "support/read_only.h"
#include <kvwin/reg_key.h>
#include <winreg.h>

namespace dbadmin {
namespace {

class ProductSettingsTest : public ::testing::Test {
  protected:
    void SetUp() override { setenv("KVWIN_MACHINE", store_.Path().c_str(), 1); }
    // kvtest::TempDir gives a read-only store its write bits back when it
    // removes it.
    void TearDown() override { unsetenv("KVWIN_MACHINE"); }

    // Sets a value of any type directly, below HKLM.
    static void SetRaw(const char* path, const char* name, DWORD type, const void* data,
                       DWORD size) {
        kvtest::SetMachineValue(path, name, type, data, size);
    }

    // The stored type and size of a value, or an error code as size -1.
    static std::pair<DWORD, long> Stored(const char* path, const char* name) {
        kvwin::RegKey key;
        if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, path, 0, KEY_READ, key.out()) != ERROR_SUCCESS)
            return {REG_NONE, -1};
        DWORD type = REG_NONE;
        DWORD size = 0;
        const LSTATUS status = RegQueryValueExA(key.get(), name, nullptr, &type, nullptr, &size);
        if (status != ERROR_SUCCESS)
            return {REG_NONE, -1};
        return {type, static_cast<long>(size)};
    }

    kvtest::TempDir store_{"kv-settings"};
};

TEST_F(ProductSettingsTest, EmptySubkeyMeansTheVersionKey) {
    ASSERT_EQ(WriteProductSetting("", "WebHost", "kvhost"), 0);
    EXPECT_EQ(ReadProductSetting("", "WebHost"), "kvhost");
    // A string value with its terminating zero, in the version key itself.
    EXPECT_EQ(Stored("SOFTWARE\\Dalvorn\\Korvane\\5", "WebHost"),
              std::make_pair(DWORD{REG_SZ}, 7L));
    EXPECT_EQ(ReadProductSetting("4.5", "WebHost"), "");
}

TEST_F(ProductSettingsTest, NestedSubkeyIsCreatedAndNotSeenFromTheVersionKey) {
    ASSERT_EQ(WriteProductSetting("4.5\\sqlserver", "CaseSensitive", "True"), 0);
    EXPECT_EQ(ReadProductSetting("4.5\\sqlserver", "CaseSensitive"), "True");
    EXPECT_EQ(Stored("SOFTWARE\\Dalvorn\\Korvane\\5\\4.5\\sqlserver", "CaseSensitive").first,
              DWORD{REG_SZ});
    EXPECT_EQ(ReadProductSetting("4.5", "CaseSensitive"), "");
    EXPECT_EQ(ReadProductSetting("", "CaseSensitive"), "");

    // Writing again replaces the value; an empty text is a value too.
    ASSERT_EQ(WriteProductSetting("4.5\\sqlserver", "CaseSensitive", ""), 0);
    EXPECT_EQ(Stored("SOFTWARE\\Dalvorn\\Korvane\\5\\4.5\\sqlserver", "CaseSensitive"),
              std::make_pair(DWORD{REG_SZ}, 1L));
    EXPECT_EQ(ReadProductSetting("4.5\\sqlserver", "CaseSensitive"), "");
}

TEST_F(ProductSettingsTest, ReadsUpTo253Characters) {
    const struct {
        size_t length;
        bool readWhole;
    } cases[] = {{0, true}, {1, true}, {253, true}, {254, false}, {300, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.length) + " characters");
        const std::string value(c.length, 'v');
        ASSERT_EQ(WriteProductSetting("", "VersionString", value), 0);
        EXPECT_EQ(ReadProductSetting("", "VersionString"), c.readWhole ? value : "");
    }
}

TEST_F(ProductSettingsTest, OtherTypesAndMissingKeysReadAsEmpty) {
    EXPECT_EQ(ReadProductSetting("", "WebServer"), "") << "no product key at all";
    const DWORD number = 0x41424344;
    SetRaw("SOFTWARE\\Dalvorn\\Korvane\\5", "Number", REG_DWORD, &number, sizeof number);
    SetRaw("SOFTWARE\\Dalvorn\\Korvane\\5", "Expand", REG_EXPAND_SZ, "abc", 4);
    SetRaw("SOFTWARE\\Dalvorn\\Korvane\\5", "Binary", REG_BINARY, "abc", 4);
    // A string stored without its terminating zero still reads as its text.
    SetRaw("SOFTWARE\\Dalvorn\\Korvane\\5", "Unterminated", REG_SZ, "abc", 3);
    const struct {
        const char* subkey;
        const char* name;
        const char* expected;
    } cases[] = {
        {"", "Number", ""},
        {"", "Expand", ""},
        {"", "Binary", ""},
        {"", "Unterminated", "abc"},
        {"", "Missing", ""},
        {"NoSuchVersion", "Number", ""},
        {"NoSuch\\Nested", "Number", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.subkey) + " / " + c.name);
        EXPECT_EQ(ReadProductSetting(c.subkey, c.name), c.expected);
    }
}

TEST_F(ProductSettingsTest, ReadOnlyStoreRefusesWrites) {
    ASSERT_EQ(WriteProductSetting("", "WebHost", "kvhost"), 0);
    kvtest::MakeReadOnly(store_.Path());

    EXPECT_EQ(WriteProductSetting("", "WebHost", "other"), -1);
    EXPECT_EQ(WriteProductSetting("4.5", "DatabaseUserId", "sa"), -1);
    EXPECT_EQ(ReadProductSetting("", "WebHost"), "kvhost");
    EXPECT_EQ(ReadProductSetting("4.5", "DatabaseUserId"), "");
}

} // namespace
} // namespace dbadmin
