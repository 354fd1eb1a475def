// An environment variable set for one test (TZ, KVWIN_CLOCK) and restored
// when the test ends, also when an assertion ends it early. The C library
// re-reads the time zone each time.
#pragma once

#include <cstdlib>
#include <ctime>
#include <string>

namespace kvhelper::test {

class ScopedEnv {
  public:
    ScopedEnv(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) {
            hadOld_ = true;
            old_ = old;
        }
        setenv(name, value, 1);
        tzset();
    }
    ~ScopedEnv() {
        if (hadOld_)
            setenv(name_, old_.c_str(), 1);
        else
            unsetenv(name_);
        tzset();
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

  private:
    const char* name_;
    bool hadOld_ = false;
    std::string old_;
};

} // namespace kvhelper::test
