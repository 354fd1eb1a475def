// What the registry database gives back: a value and a subkey as listed.
#pragma once

#include <cstdint>
#include <string>

#include <windef.h>

namespace kvwin::registry {

struct ValueRecord {
    std::string name;
    DWORD type = 0;
    std::string data;
};

struct SubkeyRecord {
    std::string name;
    int64_t lastWrite = 0; // seconds since 1970
};

} // namespace kvwin::registry
