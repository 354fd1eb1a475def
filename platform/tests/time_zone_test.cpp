// GetTimeZoneInformation under several TZ settings.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include <timezoneapi.h>

namespace {

TEST(TimeZoneTest, TheProcessZoneUnderItsWindowsName) {
    std::optional<std::string> old;
    if (const char* tz = std::getenv("TZ"))
        old = tz;
    struct Case {
        const char* tz;
        const char16_t* standard;
        const char16_t* daylight;
        LONG bias;
        LONG daylightBias;
    };
    for (Case c :
         {Case{"America/New_York", u"Eastern Standard Time", u"Eastern Daylight Time", 300, -60},
          Case{"Asia/Kolkata", u"India Standard Time", u"India Daylight Time", -330, 0},
          Case{":/usr/share/zoneinfo/Europe/Paris", u"Romance Standard Time",
               u"Romance Daylight Time", -60, -60},
          Case{"Australia/Adelaide", u"Cen. Australia Standard Time",
               u"Cen. Australia Daylight Time", -570, -60},
          Case{"UTC", u"UTC", u"UTC", 0, 0}, Case{"", u"UTC", u"UTC", 0, 0},
          Case{"Mars/Olympus_Mons", u"UTC", u"UTC", 0, 0}}) {
        SCOPED_TRACE(c.tz);
        setenv("TZ", c.tz, 1);
        TIME_ZONE_INFORMATION info;
        DWORD id = GetTimeZoneInformation(&info);
        EXPECT_NE(id, TIME_ZONE_ID_INVALID);
        EXPECT_EQ(std::u16string(info.StandardName), c.standard);
        EXPECT_EQ(std::u16string(info.DaylightName), c.daylight);
        EXPECT_EQ(info.Bias, c.bias);
        EXPECT_EQ(info.DaylightBias, c.daylightBias);
        EXPECT_EQ(info.StandardBias, 0);
        if (c.daylightBias == 0)
            EXPECT_EQ(id, static_cast<DWORD>(TIME_ZONE_ID_UNKNOWN));
        else
            EXPECT_TRUE(id == TIME_ZONE_ID_STANDARD || id == TIME_ZONE_ID_DAYLIGHT);
    }
    if (old)
        setenv("TZ", old->c_str(), 1);
    else
        unsetenv("TZ");
}

} // namespace
