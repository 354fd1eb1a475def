// A stream that keeps what is written to it, for code that writes a page or
// a log to a FILE* it is handed: give it Stream(), read back Text().
#pragma once

#include <cstdio>
#include <string>

namespace kvtest {

class StreamCapture {
  public:
    // Over an anonymous temporary file; throws std::runtime_error when none
    // can be made.
    StreamCapture();
    ~StreamCapture();
    StreamCapture(const StreamCapture&) = delete;
    StreamCapture& operator=(const StreamCapture&) = delete;

    FILE* Stream() const { return file_; }
    // Everything written so far (the stream is flushed first; writing may go
    // on afterwards).
    std::string Text() const;

  private:
    FILE* file_;
};

} // namespace kvtest
