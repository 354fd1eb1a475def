// Runs dbadmin as a CGI program: fork and exec without a shell, with pipes on
// standard input, output and error that are served together by poll(), so a
// large page or a large body never deadlocks the two processes.
#include "support/cgi_run.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <fstream>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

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

void SetNonBlocking(int fd) {
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
}

class Pipe {
  public:
    Pipe() {
        if (pipe2(fds_, O_CLOEXEC) != 0)
            fds_[0] = fds_[1] = -1;
    }
    ~Pipe() {
        CloseRead();
        CloseWrite();
    }
    Pipe(const Pipe&) = delete;
    Pipe& operator=(const Pipe&) = delete;
    bool Ok() const { return fds_[0] >= 0; }
    int Read() const { return fds_[0]; }
    int Write() const { return fds_[1]; }
    void CloseRead() { CloseFd(fds_[0]); }
    void CloseWrite() { CloseFd(fds_[1]); }

  private:
    static void CloseFd(int& fd) {
        if (fd >= 0)
            close(fd);
        fd = -1;
    }
    int fds_[2];
};

// Child side: never returns.
[[noreturn]] void ExecChild(const std::string& program, const std::string& workingDir,
                            const std::vector<std::string>& envStrings, Pipe& in, Pipe& out,
                            Pipe& err) {
    dup2(in.Read(), STDIN_FILENO);
    dup2(out.Write(), STDOUT_FILENO);
    dup2(err.Write(), STDERR_FILENO);
    if (!workingDir.empty() && chdir(workingDir.c_str()) != 0)
        _exit(126);
    std::vector<char*> envp;
    for (const std::string& entry : envStrings)
        envp.push_back(const_cast<char*>(entry.c_str()));
    envp.push_back(nullptr);
    char* argv[] = {const_cast<char*>(program.c_str()), nullptr};
    execve(program.c_str(), argv, envp.data());
    _exit(127);
}

} // namespace

std::string UrlEncode(std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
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
            encoded += kHex[c >> 4];
            encoded += kHex[c & 15];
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
    CgiResult result;
    const std::string program = request.program.empty() ? KV_DBADMIN_EXE : request.program;
    std::string body;
    if (request.method == "POST")
        body = request.rawBody ? *request.rawBody : EncodeFields(request.fields);

    std::vector<std::string> envStrings;
    for (const auto& [name, value] : BuildEnvironment(request, body))
        envStrings.push_back(name + "=" + value);

    Pipe in, out, err;
    if (!in.Ok() || !out.Ok() || !err.Ok()) {
        result.errors = "pipe failed";
        return result;
    }
    const pid_t pid = fork();
    if (pid < 0) {
        result.errors = "fork failed";
        return result;
    }
    if (pid == 0)
        ExecChild(program, request.workingDir, envStrings, in, out, err);

    in.CloseRead();
    out.CloseWrite();
    err.CloseWrite();
    SetNonBlocking(in.Write());
    if (body.empty())
        in.CloseWrite();

    // A child that stops reading its input must not kill us with SIGPIPE.
    struct sigaction ignore = {}, previous = {};
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGPIPE, &ignore, &previous);

    const time_t deadline = time(nullptr) + request.timeoutSeconds;
    size_t written = 0;
    bool timedOut = false;
    char buffer[65536];
    while (out.Read() >= 0 || err.Read() >= 0) {
        pollfd fds[3];
        int count = 0;
        auto add = [&](int fd, short events) {
            if (fd >= 0)
                fds[count++] = pollfd{fd, events, 0};
        };
        add(out.Read(), POLLIN);
        add(err.Read(), POLLIN);
        add(in.Write(), POLLOUT);
        const int ready = poll(fds, count, 1000);
        if (ready < 0 && errno != EINTR)
            break;
        if (time(nullptr) > deadline) {
            timedOut = true;
            kill(pid, SIGKILL);
            break;
        }
        for (int i = 0; i < count; ++i) {
            if (!fds[i].revents)
                continue;
            const int fd = fds[i].fd;
            if (fd == in.Write()) {
                const ssize_t n = write(fd, body.data() + written, body.size() - written);
                if (n > 0)
                    written += static_cast<size_t>(n);
                if ((n < 0 && errno != EAGAIN && errno != EINTR) || written == body.size())
                    in.CloseWrite();
                continue;
            }
            const ssize_t n = read(fd, buffer, sizeof buffer);
            if (n > 0) {
                (fd == out.Read() ? result.output : result.errors).append(buffer, n);
                if (fd == out.Read() && request.onOutput)
                    request.onOutput(static_cast<int>(pid), result.output);
            } else if (n == 0 || (errno != EAGAIN && errno != EINTR)) {
                if (fd == out.Read())
                    out.CloseRead();
                else
                    err.CloseRead();
            }
        }
    }
    in.CloseWrite();
    out.CloseRead();
    err.CloseRead();

    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    sigaction(SIGPIPE, &previous, nullptr);
    if (WIFEXITED(status)) {
        result.exitStatus = WEXITSTATUS(status);
    } else if (WIFSIGNALED(status)) {
        result.termSignal = WTERMSIG(status);
        result.exitStatus = 128 + result.termSignal;
    }
    if (timedOut)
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
