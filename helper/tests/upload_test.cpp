// ParseAndSaveFile and the form-field members on a Helper object: files
// saved byte for byte under their fitted names, the messages and names the
// page reads back, the fields collected over the object's life, and bodies
// and arrays that are refused.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>
#include <vector>

#include "error_report.h"
#include "upload_fixture.h"

namespace {

using kvhelper::test::BodyPart;
using kvhelper::test::ByteArray;
using kvhelper::test::MultipartBody;
using kvhelper::test::UploadTest;
using kvtest::Bstr;
using kvtest::ErrorRecord;
using kvtest::TakeErrorRecord;
using kvtest::Widen;

constexpr const char* kNoUpload = "Browser did not upload file (it may not have found the file).";

void ExpectRecord(const char* description) {
    ErrorRecord record = TakeErrorRecord();
    ASSERT_TRUE(record.present);
    EXPECT_EQ(record.source, u"KVHelper");
    EXPECT_EQ(record.description, Widen(description));
}

// The example body of a page: a plain field and a file sent with its
// client-side path.
const std::string kExampleBody = "--XyZ\r\n"
                                 "Content-Disposition: form-data; name=\"a\"\r\n"
                                 "\r\n"
                                 "1\r\n"
                                 "--XyZ\r\n"
                                 "Content-Disposition: form-data; name=\"f\"; "
                                 "filename=\"C:\\docs\\report.txt\"\r\n"
                                 "Content-Type: text/plain\r\n"
                                 "\r\n"
                                 "xyz\r\n"
                                 "--XyZ--\r\n";

TEST_F(UploadTest, ExampleBodySavesTheFileAndCollectsBothFields) {
    ASSERT_EQ(Parse(kExampleBody), S_OK);
    EXPECT_EQ(kvtest::ReadFile(InDir("report.txt")), "xyz");
    EXPECT_EQ(Saved(), std::vector<std::string>{"report.txt"});
    EXPECT_EQ(UploadedFileName(), u"report.txt");
    EXPECT_EQ(UploadedErrors(), u"upload ok");
    EXPECT_EQ(FieldCount(), 2);
    EXPECT_EQ(FieldValue(u"a"), u"1");
    EXPECT_EQ(FieldValue(u"f"), u"C:\\docs\\report.txt");
    Bstr key;
    ASSERT_EQ(helper_->get_FormFieldKey(0, key.out()), S_OK);
    EXPECT_EQ(key.text(), u"a");

    // The same body again: the name is taken, the value grows.
    ASSERT_EQ(Parse(kExampleBody), S_OK);
    EXPECT_EQ(kvtest::ReadFile(InDir("report1.txt")), "xyz");
    EXPECT_EQ(UploadedFileName(), u"report1.txt");
    EXPECT_EQ(FieldCount(), 2);
    EXPECT_EQ(FieldValue(u"a"), u"1, 1");
}

TEST_F(UploadTest, RepeatedNamesExtendOneEntryAcrossCalls) {
    ASSERT_EQ(Parse(MultipartBody(
                  {{"tag", nullptr, "x"}, {"other", nullptr, "o"}, {"tag", nullptr, "y"}})),
              S_OK);
    EXPECT_EQ(FieldValue(u"tag"), u"x, y");
    ASSERT_EQ(Parse(MultipartBody({{"tag", nullptr, "z"}})), S_OK);
    EXPECT_EQ(FieldValue(u"tag"), u"x, y, z");
    EXPECT_EQ(FieldCount(), 2);
    Bstr key;
    ASSERT_EQ(helper_->get_FormFieldKey(1, key.out()), S_OK);
    EXPECT_EQ(key.text(), u"other");
    // No file part: the upload messages stay as they were.
    EXPECT_EQ(UploadedFileName(), u"");
    EXPECT_EQ(UploadedErrors(), u"");
}

TEST_F(UploadTest, NamesAndIndexesOutsideTheTableFail) {
    ASSERT_EQ(Parse(MultipartBody({{"tag", nullptr, "x"}})), S_OK);
    Bstr wrongCase(u"Tag");
    VARIANT value;
    value.vt = VT_I4;
    EXPECT_EQ(helper_->get_FormFieldValue(wrongCase.get(), &value), E_FAIL);
    EXPECT_EQ(value.vt, VT_EMPTY);
    ExpectRecord("Key not found");

    for (LONG index : {-1, 1, 0x7fffffff}) {
        SCOPED_TRACE(index);
        Bstr key;
        EXPECT_EQ(helper_->get_FormFieldKey(index, key.out()), E_FAIL);
        ExpectRecord("Invalid Index to retrieve key");
        VARIANT at;
        VariantInit(&at);
        EXPECT_EQ(helper_->get_FormFieldValueAt(index, &at), E_FAIL);
        ExpectRecord("Invalid Index to retrieve value");
    }
    VARIANT first;
    VariantInit(&first);
    ASSERT_EQ(helper_->get_FormFieldValueAt(0, &first), S_OK);
    ASSERT_EQ(first.vt, VT_BSTR);
    EXPECT_EQ(std::u16string(first.bstrVal), u"x");
    VariantClear(&first);
}

TEST_F(UploadTest, FilePartsWithoutAFileOrWithoutContent) {
    // No file chosen: an empty filename attribute, an empty content.
    ASSERT_EQ(Parse(MultipartBody({{"f", "", ""}})), S_OK);
    EXPECT_EQ(Saved(), std::vector<std::string>{});
    EXPECT_EQ(UploadedErrors(), u"");
    EXPECT_EQ(UploadedFileName(), u"");
    EXPECT_EQ(FieldValue(u"f"), u"");

    // A name but nothing in it.
    ASSERT_EQ(Parse(MultipartBody({{"g", "C:\\x\\empty.txt", ""}})), S_OK);
    EXPECT_EQ(Saved(), std::vector<std::string>{});
    EXPECT_EQ(UploadedErrors(), Widen(kNoUpload));
    EXPECT_EQ(UploadedFileName(), u"empty.txt");

    // A file part without its own name attribute is saved, and entered
    // under its file name: the marker name= is found inside filename=.
    ASSERT_EQ(Parse(MultipartBody({{nullptr, "anon.txt", "data"}})), S_OK);
    EXPECT_EQ(kvtest::ReadFile(InDir("anon.txt")), "data");
    EXPECT_EQ(FieldCount(), 3);
    EXPECT_EQ(FieldValue(u"anon.txt"), u"anon.txt");

    // A part with neither attribute is passed over by both passes.
    ASSERT_EQ(Parse(MultipartBody({{nullptr, nullptr, "loose"}})), S_OK);
    EXPECT_EQ(FieldCount(), 3);
}

struct NamingCase {
    const char* label;
    std::string clientName; // bytes in code page 1252
    std::vector<std::string> existing;
    std::u16string savedAs; // the name read back
    const char* message;
    bool written;
};

TEST_F(UploadTest, SavedNames) {
    const std::vector<NamingCase> cases = {
        {"plain", "notes.txt", {}, u"notes.txt", "upload ok", true},
        {"non-ASCII base", "\xE9t\xE9.txt", {}, u"00E9t00E9.txt", "upload ok", true},
        {"non-ASCII extension",
         "a.t\xE9xt",
         {},
         u"a.t\u00E9xt",
         "Non-ASCII file extension is not supported.",
         false},
        {"no dot", "README", {}, u"README", "upload ok", true},
        {"no dot, taken", "README", {"README"}, u"README1", "upload ok", true},
        {"empty base, taken", ".htaccess", {".htaccess"}, u"1.htaccess", "upload ok", true},
        {"two taken", "a.b.c", {"a.b.c", "a.b1.c"}, u"a.b2.c", "upload ok", true},
        {"directory parts dropped", "../../x.asp", {}, u"x.asp", "upload ok", true},
        {"backslashes dropped", "..\\..\\y.asp", {}, u"y.asp", "upload ok", true},
        {"a name Windows refuses",
         "a?.txt",
         {},
         u"a?.txt",
         "The filename, directory name, or volume label syntax is incorrect.\r\n",
         false},
    };
    for (const NamingCase& c : cases) {
        SCOPED_TRACE(c.label);
        std::filesystem::remove_all(dir_);
        ASSERT_TRUE(std::filesystem::create_directory(dir_));
        for (const std::string& name : c.existing)
            ASSERT_TRUE(kvtest::WriteFile(InDir(name), "old"));
        ASSERT_EQ(Parse(MultipartBody({{"f", c.clientName.c_str(), "new"}})), S_OK);
        EXPECT_EQ(UploadedFileName(), c.savedAs);
        EXPECT_EQ(UploadedErrors(), Widen(c.message));
        std::vector<std::string> expected = c.existing;
        if (c.written) {
            std::string saved(c.savedAs.begin(), c.savedAs.end());
            EXPECT_EQ(kvtest::ReadFile(InDir(saved)), "new");
            expected.push_back(saved);
        }
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(Saved(), expected);
        for (const std::string& name : c.existing)
            EXPECT_EQ(kvtest::ReadFile(InDir(name)), "old") << name;
    }
}

TEST_F(UploadTest, SuffixesRunOutAfter999) {
    ASSERT_TRUE(kvtest::WriteFile(InDir("n.txt"), "old"));
    for (int suffix = 1; suffix <= 998; ++suffix)
        ASSERT_TRUE(kvtest::WriteFile(InDir("n" + std::to_string(suffix) + ".txt"), "old"));
    ASSERT_EQ(Parse(MultipartBody({{"f", "n.txt", "new"}})), S_OK);
    EXPECT_EQ(UploadedFileName(), u"n999.txt");
    EXPECT_EQ(kvtest::ReadFile(InDir("n999.txt")), "new");

    ASSERT_EQ(Parse(MultipartBody({{"f", "n.txt", "newer"}})), S_OK);
    EXPECT_EQ(UploadedFileName(), u"");
    EXPECT_EQ(UploadedErrors(), u"Unable to get a unique file Name for the uploaded file.");
    EXPECT_EQ(Saved().size(), 1000u);
}

TEST_F(UploadTest, LongDirectoryCutsTheBase) {
    std::string longDir = root() + "/";
    longDir += std::string(240 - longDir.size(), 'd');
    ASSERT_EQ(longDir.size(), 240u);
    ASSERT_TRUE(std::filesystem::create_directory(longDir));
    dir_ = longDir;
    // 252 - (240 + 1) - 4 leaves 7 characters; a non-ASCII base is cut
    // inside its group of digits.
    ASSERT_EQ(Parse(MultipartBody({{"f", "abcdefghij.txt", "1"}, {"g", "\xE9\xE9.txt", "2"}})),
              S_OK);
    EXPECT_EQ(kvtest::ReadFile(InDir("abcdefg.txt")), "1");
    EXPECT_EQ(kvtest::ReadFile(InDir("00E900E.txt")), "2");
    EXPECT_EQ(UploadedFileName(), u"00E900E.txt");
}

TEST_F(UploadTest, CreateFailuresGiveTheSystemText) {
    struct Case {
        const char* label;
        std::string dir;
        const char16_t* message;
    };
    const std::string readOnly = root() + "/ro";
    ASSERT_TRUE(std::filesystem::create_directory(readOnly));
    ASSERT_EQ(chmod(readOnly.c_str(), 0555), 0);
    const Case cases[] = {
        {"missing folder", root() + "/missing", u"The system cannot find the path specified.\r\n"},
        {"read-only folder", readOnly, u"Access is denied.\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        dir_ = c.dir;
        ASSERT_EQ(Parse(MultipartBody({{"f", "r.txt", "data"}})), S_OK);
        EXPECT_EQ(UploadedErrors(), c.message);
        EXPECT_EQ(UploadedFileName(), u"r.txt");
        EXPECT_FALSE(kvtest::FileExists(c.dir + "/r.txt"));
    }
    chmod(readOnly.c_str(), 0755);
}

TEST_F(UploadTest, WindowsStyleTargetFolder) {
    dir_ = root() + "\\up";
    ASSERT_EQ(Parse(MultipartBody({{"f", "w.txt", "win"}})), S_OK);
    EXPECT_EQ(kvtest::ReadFile(root() + "/up/w.txt"), "win");
}

TEST_F(UploadTest, SeveralFilePartsReportTheLast) {
    ASSERT_EQ(Parse(MultipartBody({{"f", "one.txt", "1"},
                                   {"g", "two.t\xE9", "2"},
                                   {"h", "three.txt", "3"},
                                   {"i", "four.txt", ""}})),
              S_OK);
    EXPECT_EQ(Saved(), (std::vector<std::string>{"one.txt", "three.txt"}));
    EXPECT_EQ(UploadedFileName(), u"four.txt");
    EXPECT_EQ(UploadedErrors(), Widen(kNoUpload));
}

TEST_F(UploadTest, BinaryContentIsSavedByteForByte) {
    std::string bytes;
    for (int i = 0; i < 256; ++i)
        bytes += static_cast<char>(i);
    // Line ends, empty lines and text close to the boundary are content.
    bytes += "\r\n--XyY\r\n\r\n--Xy";
    ASSERT_EQ(Parse(MultipartBody({{"f", "all.bin", bytes}})), S_OK);
    EXPECT_EQ(kvtest::ReadFile(InDir("all.bin")), bytes);
}

TEST_F(UploadTest, TotalBytesBelowTheArrayEndsTheBodyThere) {
    const std::string body = MultipartBody({{"f", "cut.txt", "abcdef"}, {"g", "later.txt", "z"}});
    ByteArray bytes(body);
    // The body ends after "abcd": the part's last two bytes count as the
    // line end before a boundary.
    const INT total = static_cast<INT>(body.find("abcdef") + 4);
    ASSERT_EQ(Parse(bytes, total), S_OK);
    EXPECT_EQ(Saved(), std::vector<std::string>{"cut.txt"});
    EXPECT_EQ(kvtest::ReadFile(InDir("cut.txt")), "ab");
    EXPECT_EQ(FieldCount(), 1);

    // Larger than the array: the whole array is the body.
    std::filesystem::remove_all(dir_);
    ASSERT_TRUE(std::filesystem::create_directory(dir_));
    ASSERT_EQ(Parse(bytes, bytes.size() + 1000), S_OK);
    EXPECT_EQ(Saved(), (std::vector<std::string>{"cut.txt", "later.txt"}));
    EXPECT_EQ(kvtest::ReadFile(InDir("cut.txt")), "abcdef");
}

TEST_F(UploadTest, PartsCutShortAfterTheEmptyLine) {
    struct Case {
        const char* label;
        std::string tail; // what follows the empty line, to the body's end
    };
    const Case cases[] = {{"nothing", ""}, {"one byte", "a"}, {"two bytes", "ab"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const std::string body = "--XyZ\r\nContent-Disposition: form-data; name=\"f\"; "
                                 "filename=\"s.txt\"\r\n\r\n" +
                                 c.tail;
        ASSERT_EQ(Parse(body), S_OK);
        EXPECT_EQ(UploadedErrors(), Widen(kNoUpload));
        EXPECT_EQ(Saved(), std::vector<std::string>{});
    }
}

TEST_F(UploadTest, RefusedBodiesSaveNothing) {
    struct Case {
        const char* label;
        std::string body;
        INT totalBytes; // -1 for the array's size
    };
    const std::string example = kExampleBody;
    const Case cases[] = {
        {"no CR LF", "--XyZ\nContent-Disposition: form-data; name=\"a\"\n\n1\n--XyZ--", -1},
        {"lone CR and LF", "--XyZ\r-\n", -1},
        {"count 0", example, 0},
        {"negative count", example, -5},
        {"count before the first line end", example, 6},
        {"empty first line", "\r\n" + example, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        ByteArray bytes(c.body);
        EXPECT_EQ(Parse(bytes, c.totalBytes == -1 ? bytes.size() : c.totalBytes), E_FAIL);
        ExpectRecord("Invalid buffer");
        EXPECT_EQ(Saved(), std::vector<std::string>{});
        EXPECT_EQ(FieldCount(), 0);
    }
}

TEST_F(UploadTest, ArraysThatHoldNoBody) {
    Bstr dir(Widen(dir_));
    VARIANT text;
    VariantInit(&text);
    text.vt = VT_BSTR;
    text.bstrVal = SysAllocString(OLESTR("--XyZ\r\n"));
    ByteArray empty("");
    SAFEARRAYBOUND bounds[2] = {{4, 0}, {4, 0}};
    VARIANT square;
    VariantInit(&square);
    square.vt = VT_ARRAY | VT_UI1;
    square.parray = SafeArrayCreate(VT_UI1, 2, bounds);
    VARIANT nothing;
    VariantInit(&nothing);
    struct Case {
        const char* label;
        VARIANT* buf;
    };
    const Case cases[] = {{"null", nullptr},
                          {"empty variant", &nothing},
                          {"a string", &text},
                          {"no elements", empty.get()},
                          {"two dimensions", &square}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(helper_->ParseAndSaveFile(c.buf, dir.get(), 16, 1252), E_FAIL);
        ExpectRecord("Invalid buffer");
    }
    VariantClear(&text);
    VariantClear(&square);
}

TEST_F(UploadTest, ArraysHeldByReference) {
    ByteArray bytes(kExampleBody);
    VARIANT viaVariant;
    VariantInit(&viaVariant);
    viaVariant.vt = VT_BYREF | VT_VARIANT;
    viaVariant.pvarVal = bytes.get();
    VARIANT viaArray;
    VariantInit(&viaArray);
    viaArray.vt = VT_BYREF | VT_ARRAY | VT_UI1;
    viaArray.pparray = &bytes.get()->parray;
    Bstr dir(Widen(dir_));
    EXPECT_EQ(helper_->ParseAndSaveFile(&viaVariant, dir.get(), bytes.size(), 1252), S_OK);
    EXPECT_EQ(helper_->ParseAndSaveFile(&viaArray, dir.get(), bytes.size(), 1252), S_OK);
    EXPECT_EQ(Saved(), (std::vector<std::string>{"report.txt", "report1.txt"}));
    // The array is unlocked again: it can be destroyed.
    EXPECT_EQ(bytes.get()->parray->cLocks, 0u);
}

TEST_F(UploadTest, TextsDecodedWithTheCallersCodePage) {
    struct Case {
        INT codePage;
        std::string value;    // the plain field's bytes
        std::string fileName; // the file part's name bytes
        std::u16string expectedValue;
        std::string savedAs; // host (UTF-8) name of the saved file; "" for none
    };
    const Case cases[] = {
        {1252, "caf\xE9", "\xE9.txt", u"caf\u00E9", "00E9.txt"},
        {932, "\x93\xFA\x96\x7B", "\x93\xFA.txt", u"\u65E5\u672C", "65E5.txt"},
        {65001, "\xE6\x97\xA5", "\xC3\xA9.txt", u"\u65E5", "00E9.txt"},
        {65001, "bad\xFF", "ok.txt", u"bad\uFFFD", "ok.txt"},
        {12345, "caf\xE9", "unknown.txt", u"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.codePage);
        std::filesystem::remove_all(dir_);
        ASSERT_TRUE(std::filesystem::create_directory(dir_));
        Bstr name(u"v");
        ASSERT_EQ(Parse(MultipartBody({{"v", nullptr, c.value}, {"f", c.fileName.c_str(), "1"}}),
                        c.codePage),
                  S_OK);
        VARIANT value;
        VariantInit(&value);
        ASSERT_EQ(helper_->get_FormFieldValue(name.get(), &value), S_OK);
        EXPECT_EQ(std::u16string(value.bstrVal, SysStringLen(value.bstrVal)), c.expectedValue);
        VariantClear(&value);
        EXPECT_EQ(Saved(), c.savedAs.empty() ? std::vector<std::string>{}
                                             : std::vector<std::string>{c.savedAs});
        // The table is the object's: start the next row on a fresh one.
        helper_->Release();
        helper_ = nullptr;
        ASSERT_EQ(kvwin::com::CreateObject<kvhelper::Helper>(kvhelper::IID_IHelper, &helper_),
                  S_OK);
    }
}

TEST_F(UploadTest, PlainValuesEndAtTheirFirstNul) {
    ASSERT_EQ(Parse(MultipartBody({{"v", nullptr, std::string("ab\0cd", 5)}})), S_OK);
    EXPECT_EQ(FieldValue(u"v"), u"ab");
}

} // namespace
