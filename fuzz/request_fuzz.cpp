// Fuzzes the CGI request parser and the URL decoder with arbitrary input:
// the first byte picks query string, request body (with a CONTENT_LENGTH
// taken from the input) or a bare value, and the invariants of the field
// table are checked on every run.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "request/cgi_request.h"

namespace {

void Check(bool condition) {
    if (!condition)
        abort();
}

void CheckFields(const dbadmin::CgiRequest& request, size_t inputSize) {
    Check(request.Fields().size() <= dbadmin::CgiRequest::kMaxFields);
    for (const dbadmin::FormField& field : request.Fields()) {
        Check(!field.name.empty());
        Check(field.name.find_first_of("=&;") == std::string::npos);
        Check(field.name.size() <= inputSize);
        if (field.value)
            Check(field.value->size() <= inputSize);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    const int mode = data[0] % 3;
    std::string input(reinterpret_cast<const char*>(data + 1), size - 1);
    if (mode == 0) {
        dbadmin::CgiRequest request(nullptr, nullptr, nullptr);
        request.ParseQueryString(input);
        CheckFields(request, input.size());
        return 0;
    }
    if (mode == 1) {
        // "<length>\n<body>": the length as CGI would give it.
        const size_t newline = input.find('\n');
        const std::string length = input.substr(0, newline);
        std::string body = newline == std::string::npos ? "" : input.substr(newline + 1);
        FILE* stream =
            body.empty() ? fopen("/dev/null", "rb") : fmemopen(body.data(), body.size(), "rb");
        if (!stream)
            return 0;
        dbadmin::CgiRequest request("", length.c_str(), stream);
        fclose(stream);
        CheckFields(request, body.size());
        return 0;
    }
    // Values never hold a zero byte (the environment and the body end at
    // one), and decoding never makes one.
    const size_t before = input.size();
    const bool hadZero = input.find('\0') != std::string::npos;
    dbadmin::CgiRequest::UrlDecode(input);
    Check(input.size() <= before);
    Check(hadZero || input.find('\0') == std::string::npos);
    return 0;
}
