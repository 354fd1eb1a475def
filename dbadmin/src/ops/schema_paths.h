// The Windows paths of a table's files, joined as the workgroup's folders
// are laid out: nothing is inserted after wg_path, so it ends in a separator
// or the folder that follows begins with one.
#pragma once

#include <cstddef>
#include <string>

namespace dbadmin {

// The CSV reader keeps a path in 512 bytes: longer paths are refused.
inline constexpr size_t kMaxFilePathLength = 511;

inline std::string ColumnDefinitionPath(const std::string& wgPath, const std::string& schemaFolder,
                                        const std::string& db, const std::string& tableName) {
    return wgPath + schemaFolder + "\\" + db + "\\" + tableName + ".csv";
}

inline std::string InitialDataPath(const std::string& wgPath, const std::string& initDataFolder,
                                   const std::string& kvVersion, const std::string& tableName) {
    return wgPath + initDataFolder + "\\" + kvVersion + "\\" + tableName + ".csv";
}

inline std::string ImportDataPath(const std::string& wgPath, const std::string& dataFolder,
                                  const std::string& tableName) {
    return wgPath + dataFolder + "\\" + tableName + ".csv";
}

inline bool IsPathTooLong(const std::string& path) {
    return path.size() > kMaxFilePathLength;
}

} // namespace dbadmin
