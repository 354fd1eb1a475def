// The one conversion of a Windows path into a path of this host.
#include <string>

#include <kvwin/host_path.h>

std::string ToHostPath(const char* windowsPath) {
    if (windowsPath == nullptr)
        return std::string();
    std::string path(windowsPath);
    for (char& c : path) {
        if (c == '\\')
            c = '/';
    }
    return path;
}
