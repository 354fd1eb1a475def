// Fresh temporary directories for tests, removed when the object goes away.
#pragma once

#include <string>

namespace kvtest {

class TempDir {
  public:
    // A new empty directory whose name starts with prefix, under TMPDIR
    // (or /tmp).
    explicit TempDir(const std::string& prefix = "kvtest");
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& Path() const { return path_; }
    // Path() joined with a relative name by a slash.
    std::string operator/(const std::string& name) const { return path_ + "/" + name; }

  private:
    std::string path_;
};

// Writes a whole file (binary), creating its parent directories.
void WriteFile(const std::string& path, const std::string& content);
// Reads a whole file (binary); "" when it cannot be read.
std::string ReadFile(const std::string& path);
bool FileExists(const std::string& path);

} // namespace kvtest
