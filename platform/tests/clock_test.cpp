// WinTime: the real clock, or the time that KVWIN_CLOCK fixes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

#include <kvwin/clock.h>

namespace {

TEST(ClockTest, EnvironmentFixesTheTimeWhenItIsANumber) {
    struct Row {
        const char* value;
        bool fixed;
        time_t expected;
    };
    for (const Row& row : {Row{"1062781629", true, 1062781629}, Row{"0", true, 0},
                           Row{"12abc", false, 0}, Row{"", false, 0}}) {
        SCOPED_TRACE(row.value);
        setenv("KVWIN_CLOCK", row.value, 1);
        time_t out = -7;
        time_t result = WinTime(&out);
        EXPECT_EQ(result, out);
        if (row.fixed) {
            EXPECT_EQ(result, row.expected);
            continue;
        }
        // Not a number: the real clock.
        time_t now = std::time(nullptr);
        EXPECT_LE(std::llabs(static_cast<long long>(result - now)), 5);
    }
    unsetenv("KVWIN_CLOCK");
    EXPECT_GT(WinTime(nullptr), 1600000000);
}

} // namespace
