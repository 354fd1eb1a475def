// Runs dbadmin as a CGI program through the test support library's child
// runner: the CGI environment of one request, exactly, and the body as
// standard input.
#include "support/cgi_run.h"

#include <cstdlib>
#include <fstream>

#include <kvtest/process.h>
#include <kvwin/ascii.h>

namespace kvtest {
namespace {

// Variables the sanitizer runtimes read; kept so that instrumented builds
// behave the same under the clean environment.
constexpr const char* kPassedThrough[] = {"ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS",
                                          "TMPDIR"};

std::map<std::string, std::string> BuildEnvironment(const CgiRequest& request,
                                                    const std::string& body) {
    std::map<std::string, std::string> env;
    for (const char* name : kPassedThrough) {
        if (const char* value = std::getenv(name))
            env[name] = value;
    }
    env["GATEWAY_INTERFACE"] = "CGI/1.1";
    env["SERVER_PROTOCOL"] = "HTTP/1.1";
    env["REQUEST_METHOD"] = request.method;
    if (request.method == "POST") {
        env["QUERY_STRING"] = "";
        env["CONTENT_LENGTH"] = std::to_string(body.size());
        env["CONTENT_TYPE"] = "application/x-www-form-urlencoded";
    } else {
        env["QUERY_STRING"] = EncodeFields(request.fields);
    }
    for (const auto& [name, value] : request.env) {
        if (value)
            env[name] = *value;
        else
            env.erase(name);
    }
    return env;
}

} // namespace

std::string UrlEncode(std::string_view text) {
    std::string encoded;
    encoded.reserve(text.size());
    for (unsigned char c : text) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
            c == '-' || c == '_' || c == '.' || c == '~') {
            encoded += static_cast<char>(c);
        } else if (c == ' ') {
            encoded += '+';
        } else {
            encoded += '%';
            encoded += kvwin::HexDigitUpper(c >> 4);
            encoded += kvwin::HexDigitUpper(c);
        }
    }
    return encoded;
}

std::string EncodeFields(const FormFields& fields) {
    std::string query;
    for (const auto& [name, value] : fields) {
        if (!query.empty())
            query += '&';
        query += UrlEncode(name);
        query += '=';
        query += UrlEncode(value);
    }
    return query;
}

CgiResult RunDbadmin(const CgiRequest& request) {
    ProcessRequest child;
    child.argv = {request.program.empty() ? KV_DBADMIN_EXE : request.program};
    if (request.method == "POST")
        child.input = request.rawBody ? *request.rawBody : EncodeFields(request.fields);
    std::vector<std::string> environment;
    for (const auto& [name, value] : BuildEnvironment(request, child.input))
        environment.push_back(name + "=" + value);
    child.environment = std::move(environment);
    child.workingDir = request.workingDir;
    child.timeoutSeconds = request.timeoutSeconds;
    child.onOutput = request.onOutput;

    const ProcessResult run = RunProcess(child);
    CgiResult result;
    result.output = run.output;
    result.errors = run.errors;
    result.exitStatus = run.exitStatus;
    result.termSignal = run.termSignal;
    if (run.timedOut)
        result.errors += "\n[killed after time-out]";
    return result;
}

std::string LighttpdStateDir() {
    return std::string(KV_BINARY_DIR) + "/dbadmin/tests/lighttpd";
}

int LighttpdPort() {
    std::ifstream portFile(LighttpdStateDir() + "/port");
    int port = 0;
    portFile >> port;
    return port > 0 && port < 65536 ? port : 0;
}

} // namespace kvtest
