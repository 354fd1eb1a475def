// Takes every write bit from a folder and the files in it, as a machine store
// is made read-only for everyone. kvtest::TempDir gives the bits back when it
// removes the folder.
#pragma once

#include <filesystem>
#include <string>

namespace kvtest {

inline void MakeReadOnly(const std::string& folder) {
    namespace fs = std::filesystem;
    const auto writeBits =
        fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write;
    for (const auto& entry : fs::directory_iterator(folder))
        fs::permissions(entry.path(), writeBits, fs::perm_options::remove);
    fs::permissions(folder, writeBits, fs::perm_options::remove);
}

} // namespace kvtest
