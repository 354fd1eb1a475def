// A fresh machine store for one test or benchmark: while the object lives,
// KVWIN_MACHINE names a folder that does not exist yet (the platform makes
// it on the first write) inside a fresh temporary folder; afterwards the
// variable is as it was and the folder is gone.
#pragma once

#include <optional>
#include <string>

#include "kvtest/temp_dir.h"

namespace kvtest {

class ScopedMachineStore {
  public:
    ScopedMachineStore();
    ~ScopedMachineStore();
    ScopedMachineStore(const ScopedMachineStore&) = delete;
    ScopedMachineStore& operator=(const ScopedMachineStore&) = delete;

    // The folder that holds the store folder; free for the caller's files.
    const std::string& Root() const { return root_.Path(); }
    const std::string& Store() const { return store_; }
    std::string RegistryFile() const { return store_ + "/registry.db"; }
    // "KVWIN_MACHINE=..." for the environment of a child process.
    std::string EnvironmentEntry() const;

  private:
    TempDir root_{"kvwin-machine"};
    std::string store_;
    std::optional<std::string> previous_;
};

} // namespace kvtest
