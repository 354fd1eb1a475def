// The Java runtime installed on this machine, as kvwin machine init records
// it under SOFTWARE\JavaSoft\Java Runtime Environment: its version and the
// path of its libjvm.so.
#pragma once

#include <optional>
#include <string>

namespace kvwin::tool {

struct JavaRuntime {
    std::string version;    // "17" (the major version; "1.8" before 9)
    std::string home;       // the JDK or JRE folder
    std::string runtimeLib; // its lib/server/libjvm.so
};

// The runtime in JAVA_HOME when that is set, else the one that `java` on
// PATH belongs to (its links followed). Nothing when neither holds a
// libjvm.so.
std::optional<JavaRuntime> FindJavaRuntime();

} // namespace kvwin::tool
