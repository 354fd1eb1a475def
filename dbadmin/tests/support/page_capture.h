// Points dbadmin's page stream at a kvtest::StreamCapture while it lives, so
// a test reads back the page that the code under test wrote; captures nest.
#pragma once

#include <string>

#include <kvtest/capture.h>

#include "pages/pages.h"

namespace kvtest {

class PageCapture {
  public:
    PageCapture() : previous_(dbadmin::PageStream()) { dbadmin::SetPageStream(capture_.Stream()); }
    ~PageCapture() { dbadmin::SetPageStream(previous_ == stdout ? nullptr : previous_); }
    PageCapture(const PageCapture&) = delete;
    PageCapture& operator=(const PageCapture&) = delete;

    // Everything written to the page so far.
    std::string Text() const { return capture_.Text(); }
    // What was written since the last call of Take.
    std::string Take() {
        std::string text = capture_.Text();
        std::string taken = text.substr(taken_);
        taken_ = text.size();
        return taken;
    }

  private:
    StreamCapture capture_;
    FILE* previous_;
    size_t taken_ = 0;
};

} // namespace kvtest
