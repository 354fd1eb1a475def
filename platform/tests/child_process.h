// Test support for cross-process tests: a function run in a forked child
// (which ends with _exit and the function's result, never returning into
// the test runner), its exit status, and a pipe to step parent and child
// through a sequence.
#pragma once

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <sys/wait.h>
#include <unistd.h>

namespace kvwin::test {

template <class Fn> pid_t StartChild(Fn fn) {
    std::fflush(nullptr);
    pid_t pid = fork();
    if (pid == 0)
        _exit(fn());
    return pid;
}

// The child's exit status, or 128 + the signal that ended it.
inline int WaitChild(pid_t pid) {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR)
            return -1;
    }
    if (WIFSIGNALED(status))
        return 128 + WTERMSIG(status);
    return WEXITSTATUS(status);
}

// One-way messages of one byte. After the fork, each side closes the end it
// does not use, so that a reader sees the end of the pipe when the writer
// dies instead of waiting for ever.
class Pipe {
  public:
    Pipe() {
        if (pipe(fds_) != 0)
            fds_[0] = fds_[1] = -1;
    }
    ~Pipe() {
        CloseRead();
        CloseWrite();
    }
    Pipe(const Pipe&) = delete;
    Pipe& operator=(const Pipe&) = delete;

    bool Send(char c = 'x') { return write(fds_[1], &c, 1) == 1; }
    // The next byte, or 0 when the writer is gone.
    char Receive() {
        char c = 0;
        while (read(fds_[0], &c, 1) < 0 && errno == EINTR) {
        }
        return c;
    }
    void CloseRead() { CloseEnd(0); }
    void CloseWrite() { CloseEnd(1); }

  private:
    void CloseEnd(int end) {
        if (fds_[end] >= 0)
            close(fds_[end]);
        fds_[end] = -1;
    }
    int fds_[2];
};

} // namespace kvwin::test
