// The CGI request: splitting the input into fields, URL decoding, the choice
// between query string and body, the body length, the field table's bound
// and the copy of the seventeen settings.
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "request/cgi_request.h"
#include "request/request_settings.h"
#include "run_state.h"
#include "support/cgi_run.h"

namespace dbadmin {
namespace {

using Fields = std::vector<std::pair<std::string, std::optional<std::string>>>;

// A FILE* over a fixed body, as standard input would deliver it.
class BodyStream {
  public:
    explicit BodyStream(const std::string& body) : data_(body) {
        stream_ =
            data_.empty() ? fopen("/dev/null", "rb") : fmemopen(data_.data(), data_.size(), "rb");
    }
    ~BodyStream() {
        if (stream_)
            fclose(stream_);
    }
    FILE* Get() const { return stream_; }
    // Bytes left unread.
    long Remaining() const {
        const long pos = ftell(stream_);
        return static_cast<long>(data_.size()) - pos;
    }

  private:
    std::string data_;
    FILE* stream_ = nullptr;
};

Fields FieldsOf(const CgiRequest& request) {
    Fields fields;
    for (const FormField& field : request.Fields())
        fields.emplace_back(field.name, field.value);
    return fields;
}

std::string Describe(const Fields& fields) {
    std::string text;
    for (const auto& [name, value] : fields)
        text += "[" + name + (value ? "=" + *value : std::string(" none")) + "]";
    return text;
}

struct ParseCase {
    const char* name;
    const char* queryString;   // nullptr: unset
    const char* contentLength; // nullptr: unset
    std::string body;
    Fields expected;
};

TEST(CgiRequestTest, SplitsInputIntoFields) {
    const std::optional<std::string> none;
    const ParseCase cases[] = {
        {"both separators and empty pieces",
         "a=1&&b=2;c=3;",
         nullptr,
         "",
         {{"a", "1"}, {"b", "2"}, {"c", "3"}}},
        {"separators at the start", ";&;a=1", nullptr, "", {{"a", "1"}}},
        {"only separators", "&;&", nullptr, "", {}},
        {"piece without equals", "flag&x=1", nullptr, "", {{"flag", none}, {"x", "1"}}},
        {"piece starting with equals", "=x&y=2&=", nullptr, "", {{"y", "2"}}},
        {"value holding equals", "a=b=c", nullptr, "", {{"a", "b=c"}}},
        {"nothing after equals", "a=&b", nullptr, "", {{"a", none}, {"b", none}}},
        {"encoded separators stay in the value",
         "x=%26&y=%3B",
         nullptr,
         "",
         {{"x", "&"}, {"y", ";"}}},
        {"names are not decoded", "wg%5Fname=a+b", nullptr, "", {{"wg%5Fname", "a b"}}},
        {"value decoding to nothing", "a=%00", nullptr, "", {{"a", ""}}},
        {"query string wins over the body", "q=1", "3", "b=2", {{"q", "1"}}},
        {"empty query string reads the body", "", "7", "b=2&c=3", {{"b", "2"}, {"c", "3"}}},
        {"no input at all", nullptr, nullptr, "b=2", {}},
        {"empty content length", nullptr, "", "b=2", {}},
        {"content length read like atoi", nullptr, " \t+5xyz", "a=123456", {{"a", "123"}}},
        {"content length without digits", nullptr, "abc", "a=1", {}},
        {"content length zero", nullptr, "0", "a=1", {}},
        {"negative content length", nullptr, "-3", "a=1", {}},
        {"body shorter than content length",
         nullptr,
         "2000000000",
         "a=1&b=2",
         {{"a", "1"}, {"b", "2"}}},
        {"content length beyond int range", nullptr, "99999999999999999999", "a=1", {{"a", "1"}}},
        {"body ends at a zero byte", nullptr, "9", std::string("a=1\0&b=2", 8), {{"a", "1"}}},
        {"separators in the body", nullptr, "11", "&a=1;;b=2&", {{"a", "1"}, {"b", "2"}}},
    };
    for (const ParseCase& c : cases) {
        SCOPED_TRACE(c.name);
        BodyStream body(c.body);
        CgiRequest request(c.queryString, c.contentLength, body.Get());
        EXPECT_EQ(Describe(FieldsOf(request)), Describe(c.expected));
    }
}

TEST(CgiRequestTest, QueryStringLeavesStandardInputUnread) {
    BodyStream body("b=2");
    CgiRequest request("q=1", "3", body.Get());
    EXPECT_EQ(body.Remaining(), 3);
}

TEST(CgiRequestTest, ReadsNoMoreThanContentLength) {
    BodyStream body("a=12345");
    CgiRequest request(nullptr, "4", body.Get());
    EXPECT_EQ(body.Remaining(), 3);
    EXPECT_EQ(request.GetField("a"), "12");
}

TEST(CgiRequestTest, FirstFieldOfANameWins) {
    CgiRequest noValueFirst("a=&a=5", nullptr, nullptr);
    EXPECT_EQ(noValueFirst.GetField("a"), std::nullopt);
    EXPECT_EQ(GetFormFieldCopy("a"), "");

    CgiRequest valueFirst("a=1&A=3&a=2", nullptr, nullptr);
    EXPECT_EQ(valueFirst.GetField("a"), "1");
    EXPECT_EQ(valueFirst.GetField("A"), "3");
    EXPECT_EQ(valueFirst.GetField("a "), std::nullopt);
    EXPECT_EQ(valueFirst.GetField(""), std::nullopt);
}

TEST(CgiRequestTest, IgnoresPiecesBeyondTheTable) {
    std::string query = "=skipped&";
    for (int i = 0; i < 300; ++i)
        query += "f" + std::to_string(i) + "=" + std::to_string(i) + "&";
    CgiRequest request(query.c_str(), nullptr, nullptr);
    ASSERT_EQ(request.Fields().size(), CgiRequest::kMaxFields);
    EXPECT_EQ(request.Fields().back().name, "f255");
    EXPECT_EQ(request.GetField("f255"), "255");
    EXPECT_EQ(request.GetField("f256"), std::nullopt);

    // AddField itself keeps the bound too.
    request.AddField("late=1");
    EXPECT_EQ(request.Fields().size(), CgiRequest::kMaxFields);
    EXPECT_EQ(request.GetField("late"), std::nullopt);
}

TEST(CgiRequestTest, ConstructionSetsCurrentRequest) {
    {
        CgiRequest request("a=1", nullptr, nullptr);
        EXPECT_EQ(CurrentRun().CurrentRequest, &request);
        EXPECT_EQ(GetFormFieldCopy("a"), "1");
        EXPECT_EQ(GetFormFieldCopy("b"), "");
    }
    EXPECT_EQ(CurrentRun().CurrentRequest, nullptr);
    EXPECT_EQ(GetFormFieldCopy("a"), "");
}

struct DecodeCase {
    const char* name;
    std::string input;
    std::string expected;
};

TEST(UrlDecodeTest, DecodesEveryRule) {
    const DecodeCase cases[] = {
        {"plain text", "abc", "abc"},
        {"escapes and plus", "%41%42+c", "AB c"},
        {"lower-case hex", "%4a%4B", "JK"},
        {"CR LF pair", "%0D%0A", "\n"},
        {"CR LF pair in lower case", "%0d%0a", "\n"},
        {"CR LF pair inside text", "a%0D%0Ab", "a\nb"},
        {"two CR LF pairs", "%0D%0A%0D%0A", "\n\n"},
        {"CR before a CR LF pair", "%0D%0D%0A", "\r\n"},
        {"CR followed by a letter", "%0Dy", "\ry"},
        {"CR followed by another escape", "%0D%41", "\rA"},
        {"CR followed by an escape of zero", "%0D%00x", "\r"},
        {"CR at the end", "x%0D", "x\r"},
        {"CR then a cut LF escape", "%0D%A", "\n"},
        {"plain CR LF characters are copied", "a\r\nb", "a\r\nb"},
        {"pair that is not hex ends the value", "ab%zzcd", "ab"},
        {"escape of zero ends the value", "ab%00cd", "ab"},
        {"escape cut by the end", "ab%4", "ab\x04"},
        {"percent at the end", "ab%", "ab"},
        {"second character not hex is used up", "%4gz", "\x04z"},
        {"blank before a digit", "% A", "\n"},
        {"sign before a digit", "%+9%-1", "\x09\xFF"},
        {"percent as the first character", "%%41", ""},
        {"encoded plus", "+%2B+", " + "},
    };
    for (const DecodeCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::string text = c.input;
        CgiRequest::UrlDecode(text);
        EXPECT_EQ(text, c.expected);
    }
}

// Every two-character escape decodes to the byte that the C library's "%x"
// reads from those two characters (0, which ends the value, when it reads
// none).
TEST(UrlDecodeTest, EscapeMatchesScanfForEveryPair) {
    for (int first = 1; first < 256; ++first) {
        for (int second = 1; second < 256; ++second) {
            const char pair[3] = {static_cast<char>(first), static_cast<char>(second), '\0'};
            unsigned number = 0;
            const unsigned char byte =
                sscanf(pair, "%x", &number) == 1 ? static_cast<unsigned char>(number) : 0;
            std::string text = std::string("%") + pair + "!";
            CgiRequest::UrlDecode(text);
            std::string expected;
            if (byte != 0)
                expected = std::string(1, static_cast<char>(byte)) + "!";
            ASSERT_EQ(text, expected) << "escape %" << pair;
        }
    }
}

// The tests' form encoder and the request's decoder agree on every byte but
// the zero byte, which ends a value.
TEST(UrlDecodeTest, DecodesWhatTheTestEncoderSends) {
    std::string every;
    for (int c = 1; c < 256; ++c)
        every += static_cast<char>(c);
    const kvtest::FormFields fields = {
        {"all", every}, {"crlf", "a\r\nb"}, {"separators", "x&y;z=w"}, {"blank", " + "}};
    const std::string query = kvtest::EncodeFields(fields);
    CgiRequest request(query.c_str(), nullptr, nullptr);
    ASSERT_EQ(request.Fields().size(), fields.size());
    for (const auto& [name, value] : fields) {
        SCOPED_TRACE(name);
        // An encoded CR LF pair arrives as one line feed.
        std::string expected = value;
        for (size_t at = expected.find("\r\n"); at != std::string::npos;
             at = expected.find("\r\n", at))
            expected.erase(at, 1);
        EXPECT_EQ(request.GetField(name), expected);
    }
}

TEST(ReadFormFieldsTest, CopiesTheSeventeenFields) {
    const std::pair<const char*, std::string RequestSettings::*> names[] = {
        {"importer_function", &RequestSettings::importer_function},
        {"importer_overwrite", &RequestSettings::importer_overwrite},
        {"datasource", &RequestSettings::datasource},
        {"db_user_id", &RequestSettings::db_user_id},
        {"db_pwd", &RequestSettings::db_pwd},
        {"db", &RequestSettings::db},
        {"kv_version", &RequestSettings::kv_version},
        {"sql_stmt", &RequestSettings::sql_stmt},
        {"image_dir", &RequestSettings::image_dir},
        {"hide_bar", &RequestSettings::hide_bar},
        {"ok_href", &RequestSettings::ok_href},
        {"ok_msg", &RequestSettings::ok_msg},
        {"charset", &RequestSettings::charset},
        {"button_label", &RequestSettings::button_label},
        {"wg_name", &RequestSettings::wg_name},
        {"wg_path", &RequestSettings::wg_path},
        {"db_def_path", &RequestSettings::db_def_path},
    };
    std::string query;
    for (const auto& [name, member] : names)
        query += std::string(name) + "=v_" + name + "&";
    {
        CgiRequest request(query.c_str(), nullptr, nullptr);
        ReadFormFields();
        for (const auto& [name, member] : names) {
            SCOPED_TRACE(name);
            EXPECT_EQ(CurrentRun().Settings.*member, std::string("v_") + name);
        }
    }
    // Fields the form did not give, or gave without a value, read as "".
    CgiRequest sparse("importer_function&db=&other=1", nullptr, nullptr);
    ReadFormFields();
    for (const auto& [name, member] : names) {
        SCOPED_TRACE(name);
        EXPECT_EQ(CurrentRun().Settings.*member, "");
    }
}

} // namespace
} // namespace dbadmin
