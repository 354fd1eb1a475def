// Splitting subkey paths into key names.
#include "registry/key_path.h"

#include <kvwin/ascii.h>

namespace kvwin::registry {

std::vector<std::string> SplitKeyPath(const char* path) {
    std::vector<std::string> parts;
    if (path == nullptr)
        return parts;
    std::string part;
    for (const char* p = path; *p != '\0'; ++p) {
        if (*p != '\\') {
            part += *p;
            continue;
        }
        if (!part.empty())
            parts.push_back(std::move(part));
        part.clear();
    }
    if (!part.empty())
        parts.push_back(std::move(part));
    return parts;
}

std::string FoldedKeyPath(const std::vector<std::string>& names) {
    std::string path;
    for (const std::string& name : names) {
        if (!path.empty())
            path += '\\';
        path += FoldAscii(name);
    }
    return path;
}

} // namespace kvwin::registry
