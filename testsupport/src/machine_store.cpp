// The test's machine store.
#include <kvtest/machine_store.h>

#include <cstdlib>

#include <kvwin/machine_store.h>

namespace kvtest {

ScopedMachineStore::ScopedMachineStore() : store_(root_ / "machine") {
    if (const char* value = std::getenv(kvwin::kMachineEnv))
        previous_ = value;
    setenv(kvwin::kMachineEnv, store_.c_str(), 1);
}

ScopedMachineStore::~ScopedMachineStore() {
    if (previous_)
        setenv(kvwin::kMachineEnv, previous_->c_str(), 1);
    else
        unsetenv(kvwin::kMachineEnv);
}

std::string ScopedMachineStore::EnvironmentEntry() const {
    return std::string(kvwin::kMachineEnv) + "=" + store_;
}

} // namespace kvtest
