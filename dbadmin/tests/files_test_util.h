// Shared helpers of the file layer's tests: a capture of the page stream, a
// fixture that resets the process-wide state the file layer touches, and a
// transcript of every token a reader hands out.
#pragma once

#include <cstdio>
#include <string>

#include <gtest/gtest.h>

#include "files/csv_reader.h"
#include "files/sql_literals.h"
#include "pages/pages.h"
#include "request/request_settings.h"
#include "run_state.h"
#include "support/temp_dir.h"

namespace kvtest {

// Points the page stream at a temporary file while it lives; captures nest.
class PageCapture {
  public:
    PageCapture() : file_(tmpfile()), previous_(dbadmin::PageStream()) {
        dbadmin::SetPageStream(file_);
    }
    ~PageCapture() {
        dbadmin::SetPageStream(previous_ == stdout ? nullptr : previous_);
        if (file_)
            fclose(file_);
    }
    PageCapture(const PageCapture&) = delete;
    PageCapture& operator=(const PageCapture&) = delete;

    // Everything written to the page so far.
    std::string Text() const {
        fflush(file_);
        std::string text;
        rewind(file_);
        char buffer[4096];
        size_t n;
        while ((n = fread(buffer, 1, sizeof(buffer), file_)) > 0)
            text.append(buffer, n);
        return text;
    }

  private:
    FILE* file_;
    FILE* previous_;
};

// Fresh process-wide state, a page capture and a temporary folder per test.
class FilesTest : public ::testing::Test {
  protected:
    void SetUp() override { dbadmin::ResetRun(); }
    void TearDown() override { dbadmin::ResetRun(); }
    // Writes name in the temporary folder and returns its path.
    std::string File(const std::string& name, const std::string& content) {
        std::string path = dir_ / name;
        WriteFile(path, content);
        return path;
    }

    TempDir dir_{"kvfiles"};
    PageCapture page_;
};

// Every token up to the end of the file: a field as <text>, a line end as
// "/", the end as "$", no file as "#". Stops after the first "$" or "#".
inline std::string Transcript(dbadmin::CsvReader& reader) {
    std::string out;
    for (int guard = 0; guard < 100000; ++guard) {
        dbadmin::TokenStatus status;
        std::string text = reader.NextToken(status);
        switch (status) {
        case dbadmin::TokenField:
            out += "<" + text + ">";
            continue;
        case dbadmin::TokenLineEnd:
            out += "/";
            continue;
        case dbadmin::TokenEndOfFile:
            return out + "$";
        case dbadmin::TokenNoFile:
            return out + "#";
        }
    }
    return out + "(no end)";
}

} // namespace kvtest
