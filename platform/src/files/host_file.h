// The record behind a file handle: the host's descriptor, closed with the
// handle (or with the last holder of the record, when another thread is
// still writing through it).
#pragma once

#include <unistd.h>

#include "handles/handle_table.h"

namespace kvwin {

class HostFile : public handles::HandleObject {
  public:
    explicit HostFile(int fd) : fd_(fd) {}
    HostFile(const HostFile&) = delete;
    HostFile& operator=(const HostFile&) = delete;
    ~HostFile() override { close(fd_); }

    int fd() const { return fd_; }

  private:
    int fd_;
};

} // namespace kvwin
