// The owner of a registry key closes what it holds: when it goes, when it is
// given a new key through out() or reset(), and never twice after a move.
#include <gtest/gtest.h>

#include <utility>

#include "machine_fixture.h"
#include <kvwin/reg_key.h>
#include <winreg.h>

namespace {

using kvwin::RegKey;

class RegKeyTest : public kvwin::test::MachineTest {
  protected:
    void SetUp() override {
        MachineTest::SetUp();
        ASSERT_EQ(kvwin::test::SetMachineString("SOFTWARE\\Owned", "v", "x"), ERROR_SUCCESS);
    }
    static LONG Open(RegKey& key) {
        return RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Owned", 0, KEY_READ, key.out());
    }
    static bool IsOpen(HKEY key) {
        DWORD size = 0;
        return RegQueryValueExA(key, "v", nullptr, nullptr, nullptr, &size) == ERROR_SUCCESS;
    }
};

TEST_F(RegKeyTest, ClosesWhatItHoldsExactlyOnce) {
    HKEY first = nullptr;
    {
        RegKey key;
        ASSERT_EQ(Open(key), ERROR_SUCCESS);
        first = key.get();
        ASSERT_TRUE(IsOpen(first));
        // A second open through out() closes the first key.
        ASSERT_EQ(Open(key), ERROR_SUCCESS);
        EXPECT_FALSE(IsOpen(first));
        first = key.get();

        RegKey moved(std::move(key));
        EXPECT_FALSE(key);
        EXPECT_EQ(moved.get(), first);
        EXPECT_TRUE(IsOpen(first));
    }
    EXPECT_FALSE(IsOpen(first));

    RegKey kept;
    ASSERT_EQ(Open(kept), ERROR_SUCCESS);
    HKEY released = kept.release();
    EXPECT_FALSE(kept);
    EXPECT_TRUE(IsOpen(released));
    EXPECT_EQ(RegCloseKey(released), ERROR_SUCCESS);

    // A predefined root may be held too; it stays open.
    { RegKey root(HKEY_LOCAL_MACHINE); }
    HKEY again = nullptr;
    EXPECT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Owned", 0, KEY_READ, &again),
              ERROR_SUCCESS);
    RegCloseKey(again);
}

} // namespace
