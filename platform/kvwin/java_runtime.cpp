// Finding the installed Java runtime: JAVA_HOME, or `java` on PATH resolved
// through its links to <home>/bin/java; the version from <home>/release.
#include "java_runtime.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace kvwin::tool {

namespace {

namespace fs = std::filesystem;

std::optional<fs::path> JavaOnPath() {
    const char* path = std::getenv("PATH");
    if (!path)
        return std::nullopt;
    std::stringstream folders(path);
    std::string folder;
    while (std::getline(folders, folder, ':')) {
        if (folder.empty())
            continue;
        const fs::path candidate = fs::path(folder) / "java";
        std::error_code ec;
        if (fs::is_regular_file(candidate, ec))
            return fs::canonical(candidate, ec);
    }
    return std::nullopt;
}

// JAVA_VERSION="17.0.15" gives "17"; "1.8.0_392" gives "1.8".
std::string VersionOf(const fs::path& home) {
    std::ifstream release(home / "release");
    std::string line;
    while (std::getline(release, line)) {
        const std::string prefix = "JAVA_VERSION=\"";
        if (line.rfind(prefix, 0) != 0)
            continue;
        std::string full = line.substr(prefix.size());
        full = full.substr(0, full.find('"'));
        const size_t dot = full.find('.');
        if (full.rfind("1.", 0) == 0)
            return full.substr(0, full.find('.', 2));
        return full.substr(0, dot);
    }
    return "";
}

} // namespace

std::optional<JavaRuntime> FindJavaRuntime() {
    fs::path home;
    if (const char* javaHome = std::getenv("JAVA_HOME"); javaHome && *javaHome) {
        home = javaHome;
    } else if (std::optional<fs::path> java = JavaOnPath()) {
        home = java->parent_path().parent_path();
    } else {
        return std::nullopt;
    }
    const fs::path library = home / "lib" / "server" / "libjvm.so";
    std::error_code ec;
    if (!fs::is_regular_file(library, ec))
        return std::nullopt;
    const std::string version = VersionOf(home);
    if (version.empty())
        return std::nullopt;
    return JavaRuntime{version, home.string(), library.string()};
}

} // namespace kvwin::tool
