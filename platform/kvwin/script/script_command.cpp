// `kvwin script FILE` (or `-` for standard input): parses the whole script,
// then runs it on a thread with COM initialised. An error that the script
// does not handle is written to standard error as
//   FILE(LINE, COLUMN) SOURCE: DESCRIPTION (0xHRESULT)
// and gives exit status 1; WScript.Quit gives its own status.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include <objbase.h>

#include "commands.h"
#include "interpreter.h"
#include "parser.h"

namespace kvwin::tool {
namespace {

using script::ScriptError;

constexpr const char* kStandardInputName = "<stdin>";

void ReportScriptError(const std::string& file, const ScriptError& error) {
    std::string description = error.description + error.detail;
    // Descriptions from components may end in a line break of their own.
    while (!description.empty() && (description.back() == '\n' || description.back() == '\r'))
        description.pop_back();
    std::fprintf(stderr, "%s(%d, %d) %s: %s (0x%08X)\n", file.c_str(), error.position.line,
                 error.position.column, error.source.c_str(), description.c_str(),
                 static_cast<unsigned>(error.code));
}

// Reads the whole script; false with errno set when it cannot be read
// (a folder among them).
bool ReadSource(const std::string& file, std::string* source) {
    std::FILE* in = file == "-" ? stdin : std::fopen(file.c_str(), "rb");
    if (in == nullptr)
        return false;
    char buffer[65536];
    size_t count = 0;
    errno = 0;
    while ((count = std::fread(buffer, 1, sizeof(buffer), in)) > 0)
        source->append(buffer, count);
    bool failed = std::ferror(in) != 0;
    int error = errno;
    if (in != stdin)
        std::fclose(in);
    errno = error != 0 ? error : EIO;
    return !failed;
}

} // namespace

int RunScript(const Args& args) {
    if (args.size() != 1)
        return ReportUsageError("kvwin script takes one FILE (or - for standard input)");
    const std::string& file = args[0];
    std::string source;
    if (!ReadSource(file, &source)) {
        std::fprintf(stderr, "ERROR: cannot read script '%s': %s\n", file.c_str(),
                     std::strerror(errno));
        return 1;
    }
    // A UTF-8 byte order mark is no part of the script.
    if (source.compare(0, 3, "\xEF\xBB\xBF") == 0)
        source.erase(0, 3);
    std::string shownName = file == "-" ? kStandardInputName : file;

    script::Program program;
    ScriptError error;
    if (!script::ParseScript(source, &program, &error)) {
        ReportScriptError(shownName, error);
        return 1;
    }

    HRESULT hr = CoInitialize(nullptr);
    if (FAILED(hr)) {
        std::fprintf(stderr, "ERROR: CoInitialize failed (0x%08X)\n", static_cast<unsigned>(hr));
        return 1;
    }
    int status = 0;
    {
        script::Interpreter interpreter(stdout);
        int quitCode = 0;
        switch (interpreter.Run(program, &error, &quitCode)) {
        case script::Interpreter::Outcome::Finished:
            break;
        case script::Interpreter::Outcome::Quit:
            status = quitCode;
            break;
        case script::Interpreter::Outcome::Failed:
            std::fflush(stdout);
            ReportScriptError(shownName, error);
            status = 1;
            break;
        }
        interpreter.ReleaseVariables();
    }
    CoUninitialize();
    std::fflush(stdout);
    return status;
}

} // namespace kvwin::tool
