// The system clock, which a test can stop at a given time through
// KVWIN_CLOCK (seconds since 1970).
#include <kvwin/clock.h>

#include <cerrno>
#include <cstdlib>

namespace {

constexpr const char* kClockEnv = "KVWIN_CLOCK";

// The fixed time from the environment; false when unset or not a number.
bool FixedTime(time_t* out) {
    const char* text = std::getenv(kClockEnv);
    if (text == nullptr || *text == '\0')
        return false;
    char* end = nullptr;
    long long value = std::strtoll(text, &end, 10);
    if (end == text || *end != '\0')
        return false;
    *out = static_cast<time_t>(value);
    return true;
}

} // namespace

extern "C" time_t WinTime(time_t* out) {
    time_t now = 0;
    if (!FixedTime(&now))
        now = time(nullptr);
    if (out != nullptr)
        *out = now;
    return now;
}

extern "C" int localtime_s(struct tm* result, const time_t* time) {
    if (!result)
        return EINVAL;
    if (!time || !localtime_r(time, result)) {
        *result = tm{};
        return EINVAL;
    }
    return 0;
}
