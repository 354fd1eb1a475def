// Feeding fuzz input to the file layer the way production reads it: the bytes
// become a real file, opened through the platform's text mode, and the page
// the loaders write goes to /dev/null.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <unistd.h>

#include "pages/pages.h"

namespace kvfuzz {

// One file per process, rewritten for every input and removed at exit.
class InputFile {
  public:
    InputFile() {
        const char* base = std::getenv("TMPDIR");
        std::string dir = base && *base ? base : "/tmp";
        path_ = dir + "/kv_files_fuzz_" + std::to_string(getpid()) + ".csv";
    }
    ~InputFile() { std::remove(path_.c_str()); }
    const std::string& Path() const { return path_; }

  private:
    std::string path_;
};

inline const std::string& InputPath() {
    static const InputFile file;
    return file.Path();
}

inline void SilencePage() {
    static FILE* sink = [] {
        FILE* f = std::fopen("/dev/null", "w");
        dbadmin::SetPageStream(f);
        return f;
    }();
    (void)sink;
}

inline const std::string& WriteInput(const uint8_t* data, size_t size) {
    const std::string& path = InputPath();
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        std::abort();
    if (size && std::fwrite(data, 1, size, f) != size)
        std::abort();
    std::fclose(f);
    return path;
}

} // namespace kvfuzz
