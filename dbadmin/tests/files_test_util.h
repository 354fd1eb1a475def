// Shared helpers of the file layer's tests: a fixture that resets the run
// state and captures the page, and a transcript of every token a reader hands out.
#pragma once

#include <cstdio>
#include <string>

#include <gtest/gtest.h>

#include "files/csv_reader.h"
#include "files/sql_literals.h"
#include "pages/pages.h"
#include "request/request_settings.h"
#include "run_state.h"
#include <kvtest/temp_dir.h>

#include "support/page_capture.h"

namespace kvtest {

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
