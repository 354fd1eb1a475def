// The version resource and the string table of KVHelper.
#include "module_resources.h"

namespace kvhelper {

namespace {
constexpr const char* kModuleDescription = "KVHelper Module";
}

const VersionResource kVersionResource = {
    {1, 0, 0, 1}, {1, 0, 0, 1}, kModuleDescription, kModuleDescription, kModuleName, 0x0409,
    1200,         true,
};

const char* LoadModuleString(UINT id) {
    return id == kModuleNameStringId ? kModuleName : nullptr;
}

} // namespace kvhelper
