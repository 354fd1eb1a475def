// Fresh temporary folders for tests, benchmarks and fuzz targets, removed
// with everything in them when the object goes (also parts a test made
// read-only), and whole-file helpers.
#pragma once

#include <string>

namespace kvtest {

class TempDir {
  public:
    // A new empty folder named prefix-XXXXXX under TMPDIR (or /tmp); throws
    // std::runtime_error when none can be made.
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

// Gives every file and folder below `path` (and `path` itself) its owner's
// read, write and search bits back, then removes the whole tree.
void RemoveTree(const std::string& path);

// Writes a whole file (binary), creating its parent folders; false when it
// cannot be written.
bool WriteFile(const std::string& path, const std::string& content);
// Reads a whole file (binary); "" when it cannot be read.
std::string ReadFile(const std::string& path);
bool FileExists(const std::string& path);

// The first path that matches the glob pattern; "" when none does.
std::string FindFile(const std::string& pattern);

} // namespace kvtest
