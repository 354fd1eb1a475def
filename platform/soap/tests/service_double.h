// Test support: the add-record service double that the CTest fixture runs
// (service_double/): its addresses, and what it recorded of a request.
// Each test names its requests by an id of its own, so that tests running
// at the same time never read each other's records.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

namespace kvwin::soap::test {

inline std::string ReadWholeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

inline std::string DoubleState() {
    return KV_SOAP_DOUBLE_STATE;
}

inline std::string DoublePort(const char* file = "port") {
    std::string port = ReadWholeFile(DoubleState() + "/" + file);
    while (!port.empty() && (port.back() == '\n' || port.back() == '\r'))
        port.pop_back();
    return port;
}

// An id unique to the running test and the given tag.
inline std::string RequestId(const std::string& tag) {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string id = std::string(info->test_suite_name()) + "." + info->name() + "." + tag;
    for (char& c : id)
        if (!isalnum(static_cast<unsigned char>(c)) && c != '.' && c != '-')
            c = '_';
    return id;
}

// The workgroup address whose add-record page answers as behaviour says.
inline std::string WorkgroupUrl(const std::string& id, const std::string& behaviour,
                                bool https = false) {
    return std::string(https ? "https" : "http") +
           "://127.0.0.1:" + DoublePort(https ? "https_port" : "port") + "/" + id + "/" +
           behaviour + "/";
}

inline std::string RecordedBody(const std::string& id) {
    return ReadWholeFile(DoubleState() + "/requests/" + id + ".body");
}

inline std::string RecordedHead(const std::string& id) {
    return ReadWholeFile(DoubleState() + "/requests/" + id + ".head");
}

inline bool WasRecorded(const std::string& id) {
    return std::ifstream(DoubleState() + "/requests/" + id + ".head").good();
}

// The value of header name in a recorded head ("" when absent); names
// compare ignoring case.
inline std::string HeaderOf(const std::string& head, const std::string& name) {
    std::istringstream lines(head);
    std::string line;
    while (std::getline(lines, line)) {
        const size_t colon = line.find(": ");
        if (colon == std::string::npos || colon != name.size())
            continue;
        bool same = true;
        for (size_t i = 0; i < colon && same; ++i)
            same = tolower(static_cast<unsigned char>(line[i])) ==
                   tolower(static_cast<unsigned char>(name[i]));
        if (same)
            return line.substr(colon + 2);
    }
    return {};
}

} // namespace kvwin::soap::test
