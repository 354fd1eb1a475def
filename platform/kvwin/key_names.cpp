// Parsing full key names.
#include "key_names.h"

#include <kvwin/ascii.h>

namespace kvwin::tool {

namespace {

struct RootEntry {
    const char* shortName;
    const char* longName;
    HKEY root;
};

const RootEntry kRoots[] = {
    {"HKLM", "HKEY_LOCAL_MACHINE", HKEY_LOCAL_MACHINE},
    {"HKCU", "HKEY_CURRENT_USER", HKEY_CURRENT_USER},
    {"HKCR", "HKEY_CLASSES_ROOT", HKEY_CLASSES_ROOT},
    {"HKU", "HKEY_USERS", HKEY_USERS},
};

} // namespace

bool ParseKeyName(const std::string& text, KeyName* out) {
    size_t slash = text.find('\\');
    std::string root = text.substr(0, slash);
    for (const RootEntry& entry : kRoots) {
        if (!EqualsIgnoringAsciiCase(root, entry.shortName) &&
            !EqualsIgnoringAsciiCase(root, entry.longName))
            continue;
        out->root = entry.root;
        out->rootName = entry.longName;
        out->subkey = slash == std::string::npos ? std::string() : text.substr(slash + 1);
        while (!out->subkey.empty() && out->subkey.back() == '\\')
            out->subkey.pop_back();
        return true;
    }
    return false;
}

} // namespace kvwin::tool
