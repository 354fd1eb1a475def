// Uploads as a page makes them: KVHelper registered with `kvwin regsvr`, a
// script that reads the raw request body (KvReadFile standing in for
// Request.BinaryRead) and hands it to ParseAndSaveFile, then reads the
// fields and the outcome late-bound by name. The bodies come from a real
// encoder (libcurl's multipart form, as `curl -F` posts it), and eight
// pages save the same file name into one folder at once.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <curl/curl.h>

#include <kvtest/process.h>
#include <kvtest/temp_dir.h>

#include "machine_fixture.h"
#include "script_fixture.h"

namespace {

using kvhelper::test::HelperScriptTest;
using kvtest::ProcessRequest;
using kvtest::ProcessResult;
using kvtest::RunProcess;

class UploadScriptTest : public HelperScriptTest {
  protected:
    void SetUp() override {
        HelperScriptTest::SetUp();
        Register();
        dir_ = root() + "/attachments";
        ASSERT_EQ(mkdir(dir_.c_str(), 0777), 0);
    }

    // A page that parses the body file with the code page and prints the
    // outcome and the first one or two fields.
    std::string UploadPage(const std::string& name, const std::string& bodyPath, int count,
                           int codePage, int fields = 2) {
        return WriteTestFile(
            name, "Set helper = CreateObject(\"KVHelper.Helper\")\n"
                  "body = KvReadFile(\"" +
                      bodyPath +
                      "\")\n"
                      "helper.ParseAndSaveFile body, \"" +
                      dir_ + "\", " + std::to_string(count) + ", " + std::to_string(codePage) +
                      "\n"
                      "WScript.Echo helper.GetUploadedErrors\n"
                      "WScript.Echo helper.GetUploadedFileName\n"
                      "n = helper.FormFieldCount\n"
                      "WScript.Echo n\n"
                      "WScript.Echo helper.FormFieldKey(0) & \"=\" & "
                      "helper.FormFieldValueAt(0)\n" +
                      (fields > 1 ? "WScript.Echo helper.FormFieldKey(1) & \"=\" & "
                                    "helper.FormFieldValueAt(1)\n"
                                  : ""));
    }

    std::string dir_;
};

// Accepts one HTTP request on a loopback port and keeps its body.
class BodyCatcher {
  public:
    BodyCatcher() {
        listener_ = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
        socklen_t length = sizeof address;
        getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
        listen(listener_, 1);
        thread_ = std::thread([this] { Serve(); });
    }
    ~BodyCatcher() {
        if (thread_.joinable())
            thread_.join();
        close(listener_);
    }

    int port() const { return port_; }
    // Wakes a thread still waiting for the request (when none came).
    void Cancel() { shutdown(listener_, SHUT_RDWR); }
    // The body, once the request has been answered.
    std::string Body() {
        thread_.join();
        return body_;
    }

  private:
    void Serve() {
        int connection = accept(listener_, nullptr, nullptr);
        if (connection < 0)
            return;
        std::string request;
        char chunk[65536];
        size_t headerEnd = std::string::npos;
        size_t total = std::string::npos;
        while (total == std::string::npos || request.size() < total) {
            ssize_t n = read(connection, chunk, sizeof chunk);
            if (n <= 0)
                break;
            request.append(chunk, static_cast<size_t>(n));
            if (headerEnd == std::string::npos &&
                (headerEnd = request.find("\r\n\r\n")) != std::string::npos) {
                std::string headers = request.substr(0, headerEnd);
                std::transform(headers.begin(), headers.end(), headers.begin(), ::tolower);
                size_t field = headers.find("content-length:");
                if (field == std::string::npos)
                    break;
                total = headerEnd + 4 + std::stoul(headers.substr(field + 15));
            }
        }
        if (headerEnd != std::string::npos)
            body_ = request.substr(headerEnd + 4);
        const char answer[] = "HTTP/1.1 200 OK\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
        write(connection, answer, sizeof answer - 1);
        close(connection);
    }

    int listener_ = -1;
    int port_ = 0;
    std::thread thread_;
    std::string body_;
};

// The body libcurl posts for a text field and a file.
std::string CurlFormBody(const std::string& fieldValue, const std::string& filePath) {
    BodyCatcher catcher;
    CURL* curl = curl_easy_init();
    curl_mime* form = curl_mime_init(curl);
    curl_mimepart* field = curl_mime_addpart(form);
    curl_mime_name(field, "title");
    curl_mime_data(field, fieldValue.c_str(), CURL_ZERO_TERMINATED);
    curl_mimepart* file = curl_mime_addpart(form);
    curl_mime_name(file, "attachment");
    curl_mime_filedata(file, filePath.c_str());
    curl_slist* headers = curl_slist_append(nullptr, "Expect:");
    const std::string url = "http://127.0.0.1:" + std::to_string(catcher.port()) + "/upload";
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_MIMEPOST, form);
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(curl, CURLOPT_NOPROXY, "*");
    CURLcode result = curl_easy_perform(curl);
    curl_slist_free_all(headers);
    curl_mime_free(form);
    curl_easy_cleanup(curl);
    EXPECT_EQ(result, CURLE_OK) << curl_easy_strerror(result);
    if (result != CURLE_OK)
        catcher.Cancel();
    return catcher.Body();
}

TEST_F(UploadScriptTest, CurlFormWithABinaryFile) {
    std::string allBytes;
    for (int round = 0; round < 4; ++round)
        for (int i = 0; i < 256; ++i)
            allBytes += static_cast<char>(i);
    const std::string source = WriteTestFile("bytes.bin", allBytes);
    const std::string body = CurlFormBody("caf\xC3\xA9", source);
    ASSERT_FALSE(body.empty());
    const std::string bodyPath = WriteTestFile("request-body.bin", body);

    ProcessResult run =
        RunScript(UploadPage("page.vbs", bodyPath, static_cast<int>(body.size()), 65001));
    EXPECT_EQ(run.exitStatus, 0) << run.errors;
    EXPECT_EQ(run.output, "upload ok\nbytes.bin\n2\ntitle=caf\xC3\xA9\nattachment=bytes.bin\n");
    EXPECT_EQ(kvtest::ReadFile(dir_ + "/bytes.bin"), allBytes);

    // The same page again: a second file, the field extended.
    run = RunScript(UploadPage("page.vbs", bodyPath, static_cast<int>(body.size()), 1252));
    EXPECT_EQ(run.output,
              "upload ok\nbytes1.bin\n2\ntitle=caf\xC3\x83\xC2\xA9\nattachment=bytes.bin\n");
    EXPECT_EQ(kvtest::ReadFile(dir_ + "/bytes1.bin"), allBytes);
}

TEST_F(UploadScriptTest, RefusedBodyAndFieldErrorsAsThePageSeesThem) {
    const std::string bodyPath = WriteTestFile("flat.bin", "--XyZ no line ends at all --XyZ--");
    const std::string page = WriteTestFile(
        "page.vbs", "Set helper = CreateObject(\"KVHelper.Helper\")\n"
                    "body = KvReadFile(\"" +
                        bodyPath +
                        "\")\n"
                        "On Error Resume Next\n"
                        "helper.ParseAndSaveFile body, \"" +
                        dir_ +
                        "\", 33, 1252\n"
                        "WScript.Echo Err.Number & \"|\" & Err.Source & \"|\" & Err.Description\n"
                        "Err.Clear\n"
                        "x = helper.FormFieldValue(\"title\")\n"
                        "WScript.Echo Err.Number & \"|\" & Err.Description & \"|\" & "
                        "TypeName(x)\n"
                        "Err.Clear\n"
                        "x = helper.FormFieldKey(-1)\n"
                        "WScript.Echo Err.Description\n"
                        "Err.Clear\n"
                        "x = helper.FormFieldValueAt(0)\n"
                        "WScript.Echo Err.Description\n"
                        "Err.Clear\n"
                        "WScript.Echo \"[\" & helper.GetUploadedErrors & \"|\" & "
                        "helper.GetUploadedFileName & \"]\" & helper.FormFieldCount\n");
    ProcessResult run = RunScript(page);
    EXPECT_EQ(run.exitStatus, 0) << run.errors;
    EXPECT_EQ(run.output, "-2147467259|KVHelper|Invalid buffer\n"
                          "-2147467259|Key not found|Empty\n"
                          "Invalid Index to retrieve key\n"
                          "Invalid Index to retrieve value\n"
                          "[|]0\n");
    EXPECT_TRUE(std::filesystem::is_empty(dir_));
}

TEST_F(UploadScriptTest, EightPagesSaveOneNameAtOnce) {
    constexpr int kPages = 8;
    std::vector<std::string> contents;
    std::vector<std::string> pages;
    for (int i = 0; i < kPages; ++i) {
        // Large enough that interleaved writers would mix.
        std::string content(256 * 1024, static_cast<char>('a' + i));
        content += "page " + std::to_string(i);
        contents.push_back(content);
        const std::string body = "--B\r\nContent-Disposition: form-data; name=\"f\"; "
                                 "filename=\"C:\\same.txt\"\r\n\r\n" +
                                 content + "\r\n--B--\r\n";
        const std::string bodyPath = WriteTestFile("body" + std::to_string(i), body);
        pages.push_back(UploadPage("page" + std::to_string(i) + ".vbs", bodyPath,
                                   static_cast<int>(body.size()), 1252, 1));
    }
    std::vector<ProcessResult> runs(kPages);
    std::vector<std::thread> threads;
    for (int i = 0; i < kPages; ++i)
        threads.emplace_back([&, i] { runs[i] = RunScript(pages[i]); });
    for (std::thread& t : threads)
        t.join();

    std::set<std::string> namesReported;
    for (int i = 0; i < kPages; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(runs[i].exitStatus, 0) << runs[i].errors;
        const std::string& out = runs[i].output;
        ASSERT_EQ(out.rfind("upload ok\n", 0), 0u) << out;
        const std::string name = out.substr(10, out.find('\n', 10) - 10);
        namesReported.insert(name);
        EXPECT_EQ(kvtest::ReadFile(dir_ + "/" + name), contents[i]) << name;
    }
    EXPECT_EQ(namesReported,
              (std::set<std::string>{"same.txt", "same1.txt", "same2.txt", "same3.txt", "same4.txt",
                                     "same5.txt", "same6.txt", "same7.txt"}));
}

} // namespace
