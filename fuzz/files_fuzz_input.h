// Feeding fuzz input to the file layer the way production reads it: the bytes
// become a real file, opened through the platform's text mode, and the page
// the loaders write goes to /dev/null.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "pages/pages.h"
#include <kvtest/temp_dir.h>

namespace kvfuzz {

// One file per process, in a folder of its own that goes at exit; rewritten
// for every input.
inline const std::string& InputPath() {
    static const kvtest::TempDir dir("kv_files_fuzz");
    static const std::string path = dir / "input.csv";
    return path;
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
