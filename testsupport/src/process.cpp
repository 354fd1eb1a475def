// The child-process runner: fork and exec, pipes served by poll() together
// with a pidfd that tells when the child has ended, wait4 for its status and
// resources. SIGPIPE is blocked in the calling thread while input is
// written, so a child that stops reading cannot end the caller.
#include <kvtest/process.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <ctime>
#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace kvtest {

namespace {

class Fd {
  public:
    Fd() = default;
    explicit Fd(int fd) : fd_(fd) {}
    ~Fd() { Close(); }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd_; }
    void Close() {
        if (fd_ >= 0)
            close(fd_);
        fd_ = -1;
    }
    void Reset(int fd) {
        Close();
        fd_ = fd;
    }

  private:
    int fd_ = -1;
};

// One end for the child, one for us; both close on exec.
bool MakePipe(Fd* read, Fd* write) {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0)
        return false;
    read->Reset(fds[0]);
    write->Reset(fds[1]);
    return true;
}

// The child's standard stream `target`: the file when one is named, else
// the child's end of the pipe.
bool Redirect(const std::string& file, int flags, int pipeEnd, int target) {
    int fd = pipeEnd;
    if (!file.empty()) {
        fd = open(file.c_str(), flags, 0600);
        if (fd < 0)
            return false;
    }
    return dup2(fd, target) == target;
}

[[noreturn]] void ExecChild(const ProcessRequest& request, char* const* argv, char* const* envp,
                            int in, int out, int err) {
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    if (!Redirect(request.inputFile, O_RDONLY, in, STDIN_FILENO) ||
        !Redirect(request.outputFile, O_WRONLY | O_CREAT | O_TRUNC, out, STDOUT_FILENO) ||
        !Redirect(request.errorFile, O_WRONLY | O_CREAT | O_TRUNC, err, STDERR_FILENO))
        _exit(126);
    if (!request.workingDir.empty() && chdir(request.workingDir.c_str()) != 0)
        _exit(126);
    execvpe(argv[0], argv, envp);
    _exit(127);
}

std::vector<char*> Pointers(const std::vector<std::string>& strings) {
    std::vector<char*> pointers;
    for (const std::string& s : strings)
        pointers.push_back(const_cast<char*>(s.c_str()));
    pointers.push_back(nullptr);
    return pointers;
}

// Reads what the pipe holds now into text; false at its end or on an error.
bool Drain(int fd, std::string* text) {
    char buffer[65536];
    for (;;) {
        const ssize_t n = read(fd, buffer, sizeof(buffer));
        if (n > 0) {
            text->append(buffer, static_cast<size_t>(n));
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        return n < 0 && errno == EAGAIN;
    }
}

void SetNonBlocking(int fd) {
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
}

// Blocks SIGPIPE for the calling thread while it lives; a SIGPIPE raised
// meanwhile is taken before the old mask comes back.
class SigpipeBlock {
  public:
    SigpipeBlock() {
        sigset_t pipeOnly;
        sigemptyset(&pipeOnly);
        sigaddset(&pipeOnly, SIGPIPE);
        pthread_sigmask(SIG_BLOCK, &pipeOnly, &previous_);
    }
    ~SigpipeBlock() {
        sigset_t pipeOnly;
        sigemptyset(&pipeOnly);
        sigaddset(&pipeOnly, SIGPIPE);
        const timespec now{0, 0};
        while (sigtimedwait(&pipeOnly, nullptr, &now) == SIGPIPE) {
        }
        pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
    }

  private:
    sigset_t previous_;
};

} // namespace

ProcessResult RunProcess(const ProcessRequest& request) {
    ProcessResult result;
    if (request.argv.empty()) {
        result.exitStatus = 127;
        return result;
    }
    std::vector<char*> argv = Pointers(request.argv);
    std::vector<char*> envp;
    if (request.environment)
        envp = Pointers(*request.environment);

    Fd inRead, inWrite, outRead, outWrite, errRead, errWrite;
    if (!MakePipe(&inRead, &inWrite) || !MakePipe(&outRead, &outWrite) ||
        !MakePipe(&errRead, &errWrite)) {
        result.errors = "pipe failed";
        return result;
    }

    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid < 0) {
        result.errors = "fork failed";
        return result;
    }
    if (pid == 0)
        ExecChild(request, argv.data(), request.environment ? envp.data() : environ, inRead.get(),
                  outWrite.get(), errWrite.get());

    SigpipeBlock sigpipeBlock;
    inRead.Close();
    outWrite.Close();
    errWrite.Close();
    if (!request.inputFile.empty() || request.input.empty())
        inWrite.Close();
    if (!request.outputFile.empty())
        outRead.Close();
    if (!request.errorFile.empty())
        errRead.Close();
    for (const Fd* fd : {&inWrite, &outRead, &errRead}) {
        if (fd->get() >= 0)
            SetNonBlocking(fd->get());
    }
    // Without a pidfd (an old kernel) the loop looks for the child's end
    // every few milliseconds.
    Fd exited(static_cast<int>(syscall(SYS_pidfd_open, pid, 0)));

    const time_t deadline = time(nullptr) + request.timeoutSeconds;
    size_t written = 0;
    bool ended = false;
    int status = 0;
    struct rusage usage {};
    while (!ended) {
        pollfd fds[4];
        int count = 0;
        auto watch = [&](const Fd& fd, short events) {
            if (fd.get() >= 0)
                fds[count++] = pollfd{fd.get(), events, 0};
        };
        watch(outRead, POLLIN);
        watch(errRead, POLLIN);
        watch(inWrite, POLLOUT);
        watch(exited, POLLIN);
        if (poll(fds, count, exited.get() >= 0 ? 1000 : 10) < 0 && errno != EINTR)
            break;
        const size_t outputBefore = result.output.size();
        if (outRead.get() >= 0 && !Drain(outRead.get(), &result.output))
            outRead.Close();
        if (request.onOutput && result.output.size() > outputBefore)
            request.onOutput(static_cast<int>(pid), result.output);
        if (errRead.get() >= 0 && !Drain(errRead.get(), &result.errors))
            errRead.Close();
        while (inWrite.get() >= 0 && written < request.input.size()) {
            const ssize_t n = write(inWrite.get(), request.input.data() + written,
                                    request.input.size() - written);
            if (n > 0) {
                written += static_cast<size_t>(n);
                continue;
            }
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0 && errno != EAGAIN)
                inWrite.Close(); // the child stopped reading
            break;
        }
        if (written == request.input.size())
            inWrite.Close();
        if (wait4(pid, &status, WNOHANG, &usage) == pid) {
            ended = true;
            break;
        }
        if (time(nullptr) > deadline) {
            kill(pid, SIGKILL);
            result.timedOut = true;
            wait4(pid, &status, 0, &usage);
            ended = true;
        }
    }
    if (!ended) { // poll failed: the child is not left behind
        kill(pid, SIGKILL);
        wait4(pid, &status, 0, &usage);
    }
    result.seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // What the child wrote just before it ended; a program it left running
    // may hold the pipes open, so take only what is there.
    if (outRead.get() >= 0)
        Drain(outRead.get(), &result.output);
    if (errRead.get() >= 0)
        Drain(errRead.get(), &result.errors);

    result.maxRssKb = usage.ru_maxrss;
    if (WIFEXITED(status)) {
        result.exitStatus = WEXITSTATUS(status);
    } else if (WIFSIGNALED(status)) {
        result.termSignal = WTERMSIG(status);
        result.exitStatus = 128 + result.termSignal;
    }
    return result;
}

} // namespace kvtest
