// The version resource and the string table of KVHelper.
#include "module_resources.h"

namespace kvhelper {

namespace {
constexpr const char* kModuleDescription = "KVHelper Module";
}

const VersionResource kVersionResource = {
    .fileVersion = {1, 0, 0, 1},
    .productVersion = {1, 0, 0, 1},
    .fileDescription = kModuleDescription,
    .productName = kModuleDescription,
    .internalName = kModuleName,
    .language = 0x0409,
    .codePage = 1200,
    .selfRegisters = true,
};

const char* LoadModuleString(UINT id) {
    return id == kModuleNameStringId ? kModuleName : nullptr;
}

} // namespace kvhelper
