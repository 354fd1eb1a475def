// dbadmin under a real web server: lighttpd (started by the CTest fixture
// "lighttpd" on a loopback port) runs it as /cgi-bin/dbadmin, and the tests
// send real HTTP requests with libcurl and check the status and the page.
#include <string>

#include <curl/curl.h>
#include <gtest/gtest.h>

#include "support/cgi_run.h"

namespace {

const std::string kFooter = "</BODY></HTML>\n";

struct HttpResult {
    long status = 0;
    std::string contentType;
    std::string body;
};

size_t Collect(char* data, size_t size, size_t count, void* out) {
    static_cast<std::string*>(out)->append(data, size * count);
    return size * count;
}

int ServerPort() {
    return kvtest::LighttpdPort();
}

// One request to dbadmin; a body makes it a POST of form data.
HttpResult Request(const std::string& query, const std::string* postBody = nullptr) {
    HttpResult result;
    const int port = ServerPort();
    if (port <= 0)
        return result;
    std::string url = "http://127.0.0.1:" + std::to_string(port) + "/cgi-bin/dbadmin";
    if (!query.empty())
        url += "?" + query;
    CURL* curl = curl_easy_init();
    if (!curl)
        return result;
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_NOPROXY, "*");
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, 30L);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, Collect);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &result.body);
    if (postBody) {
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, postBody->data());
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE, static_cast<long>(postBody->size()));
    }
    if (curl_easy_perform(curl) == CURLE_OK) {
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &result.status);
        char* type = nullptr;
        if (curl_easy_getinfo(curl, CURLINFO_CONTENT_TYPE, &type) == CURLE_OK && type)
            result.contentType = type;
    }
    curl_easy_cleanup(curl);
    return result;
}

void ExpectPage(const HttpResult& result) {
    EXPECT_EQ(result.status, 200);
    EXPECT_EQ(result.contentType, "text/html");
    EXPECT_EQ(result.body.rfind("<HTML>\n<HEAD><TITLE>Korvane Administrator</TITLE>", 0), 0u)
        << result.body;
    ASSERT_GE(result.body.size(), kFooter.size());
    EXPECT_EQ(result.body.substr(result.body.size() - kFooter.size()), kFooter);
}

TEST(CgiEndToEndTest, ServerIsRunning) {
    ASSERT_GT(ServerPort(), 0);
}

TEST(CgiEndToEndTest, GetVersionByGet) {
    const HttpResult result = Request(kvtest::EncodeFields(
        {{"importer_function", "get_version"}, {"image_dir", "/kv images"}, {"wg_name", "wg"}}));
    ExpectPage(result);
    EXPECT_NE(result.body.find("Korvane Database Administration Utility <br>Version 4 <br>"),
              std::string::npos);
    EXPECT_NE(result.body.find("<img src = \"/kv images/Images/company.gif\" >"),
              std::string::npos);
    EXPECT_NE(result.body.find("<b>Database Administration</b>"), std::string::npos);
}

TEST(CgiEndToEndTest, PostedFormValuesAreEscaped) {
    const std::string body = kvtest::EncodeFields({{"importer_function", "get_version"},
                                                   {"ok_msg", "<b>\"done\"</b>"},
                                                   {"ok_href", "back.asp"},
                                                   {"wg_name", "a&b"}});
    const HttpResult result = Request("", &body);
    ExpectPage(result);
    EXPECT_NE(result.body.find("&lt;b&gt;&quot;done&quot;&lt;/b&gt;"), std::string::npos);
    EXPECT_NE(result.body.find("VALUE=\"a&amp;b\"></FORM>"), std::string::npos);
    EXPECT_EQ(result.body.find("Version 4"), std::string::npos);
}

TEST(CgiEndToEndTest, UnknownKeywordByPost) {
    const std::string body = "importer_function=Get_Version&hide_bar=no&image_dir=%2Fkv";
    const HttpResult result = Request("", &body);
    ExpectPage(result);
    EXPECT_NE(result.body.find("Form field data not submitted."), std::string::npos);
    EXPECT_NE(result.body.find("http://YourWebServerName/YourWorkgroupName/Admin/korvimport.asp"),
              std::string::npos);
    EXPECT_EQ(result.body.find("import_top_left.gif"), std::string::npos);
}

} // namespace
