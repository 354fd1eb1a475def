// The CSV tokenizer over files written byte for byte: field kinds, quoting,
// line ends of every style, the end of the file, apostrophe doubling, line
// counting and the limits of paths and fields.
#include <filesystem>
#include <vector>

#include <gtest/gtest.h>

#include "files/csv_reader.h"
#include "files_test_util.h"

namespace {

using dbadmin::CsvReader;
using dbadmin::TokenStatus;

using CsvReaderTest = kvtest::FilesTest;

struct TokenCase {
    const char* name;
    std::string content;
    bool sqlEscape;
    std::string expected; // Transcript(): <field>, "/" line end, "$" end
};

TEST_F(CsvReaderTest, TokensOfEachKindOfInput) {
    const std::vector<TokenCase> cases = {
        {"empty file", "", true, "$"},
        {"two fields", "a,b\n", true, "<a><b>/$"},
        {"two commas", ",,\n", true, "<><><>/$"},
        {"empty line", "a\n\nb\n", true, "<a>/<>/<b>/$"},
        {"spaces only", "   \n", true, "<>/$"},
        {"spaces around plain fields", "  a b  ,  c  \n", true, "<a b><c>/$"},
        {"tabs are no spaces", "\ta\t,b\n", true, "<\ta\t><b>/$"},
        {"empty quoted field", "\"\",x\n", true, "<><x>/$"},
        {"quoted space", "\" \",x\n", true, "< ><x>/$"},
        {"quoted keeps comma and line break", "\"a,b\nc\",d\n", true, "<a,b\nc><d>/$"},
        {"doubled quotes", "\"a\"\"b\",\"\"\"\"\n", true, "<a\"b><\">/$"},
        {"doubled quote before the closing one", "\"a\"\"\"\n", true, "<a\">/$"},
        {"quoted then spaces then comma", "\"a\"   ,b\n", true, "<a><b>/$"},
        {"quoted then spaces then line end", "\"a\"  \nb\n", true, "<a>/<b>/$"},
        {"quoted then space and a letter", "\"a\" b,c\n", true, "<\"a\" b><c>/$"},
        {"quoted then spaces and a quote", "\"a\"  \"b\",c\n", true, "<\"a\"  \"b\"><c>/$"},
        {"quoted then a letter", "\"a\"b,c\n", true, "<\"a\"b><c>/$"},
        {"quote inside a plain field", "a\"b\",c\n", true, "<a\"b\"><c>/$"},
        {"CR LF", "a\r\nb\r\n", true, "<a>/<b>/$"},
        {"lone CR", "a\rb\r", true, "<a>/<b>/$"},
        {"CR CR LF adds an empty line", "a\r\r\nb\n", true, "<a>/<>/<b>/$"},
        {"CR LF inside a quoted field", "\"x\r\ny\"\r\n", true, "<x\ny>/$"},
        {"Ctrl-Z ends the file", "a\nb\x1a,c\n", true, "<a>/$"},
        {"Ctrl-Z after a line end",
         "a\n\x1a"
         "b,\n",
         true, "<a>/$"},
        {"last line without line end", "a,b\nc,d", true, "<a><b>/<c>$"},
        {"last field quoted without line end", "a\n\"b\"", true, "<a>/$"},
        {"apostrophes doubled", "it's,'q'\n", true, "<it''s><''q''>/$"},
        {"apostrophes doubled in quotes", "\"it's, 'x'\"\n", true, "<it''s, ''x''>/$"},
        {"apostrophes kept", "it's,\"'q'\"\n", false, "<it's><'q'>/$"},
        {"NUL byte kept", std::string("a\0b,c\n", 6), true, std::string("<a\0b><c>/$", 10)},
    };
    for (const TokenCase& c : cases) {
        SCOPED_TRACE(c.name);
        CsvReader reader(File("t.csv", c.content), c.sqlEscape);
        ASSERT_TRUE(reader.IsOpen());
        EXPECT_EQ(kvtest::Transcript(reader), c.expected);
        EXPECT_FALSE(reader.StoppedEarly());
    }
}

// Data files are read with their last line ended where the file ends, as if
// its line end were there; a file that ends with a line end reads as before.
TEST_F(CsvReaderTest, UnendedLastLineOfADataFileIsEnded) {
    const struct {
        const char* name;
        std::string content;
        std::string expected;
        int lineCount; // after the end of the file
    } cases[] = {
        {"empty file", "", "$", 0},
        {"last line with line end", "a,b\nc,d\n", "<a><b>/<c><d>/$", 2},
        {"last line without line end", "a,b\nc,d", "<a><b>/<c><d>/$", 2},
        {"only line without line end", "x", "<x>/$", 1},
        {"CR LF lines, the last unended", "a\r\nb", "<a>/<b>/$", 2},
        {"last field empty after a comma", "a,b\nc,", "<a><b>/<c><>/$", 2},
        {"last field quoted", "a\n\"b, c\"", "<a>/<b, c>/$", 2},
        {"quoted then spaces", "a\n\"b\"  ", "<a>/<b>/$", 2},
        {"spaces only", "a\n  ", "<a>/<>/$", 2},
        {"apostrophes doubled", "it's", "<it''s>/$", 1},
        {"empty line at the end stays one", "a\n\n", "<a>/<>/$", 2},
        {"Ctrl-Z ends the last line", "a\nb\x1a,c\n", "<a>/<b>/$", 2},
        {"Ctrl-Z after a line end", "a\n\x1a", "<a>/$", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CsvReader reader(File("d.csv", c.content), true, dbadmin::UnendedLastLine::Ended);
        ASSERT_TRUE(reader.IsOpen());
        EXPECT_EQ(kvtest::Transcript(reader), c.expected);
        EXPECT_EQ(reader.LineCount(), c.lineCount);
        EXPECT_FALSE(reader.StoppedEarly());
        // The end repeats.
        TokenStatus status = dbadmin::TokenField;
        EXPECT_EQ(reader.NextToken(status), "");
        EXPECT_EQ(status, dbadmin::TokenEndOfFile);
    }

    // A file that ends inside a quoted field is still no complete read.
    CsvReader unclosed(File("u.csv", "a\n\"b,c"), true, dbadmin::UnendedLastLine::Ended);
    EXPECT_EQ(kvtest::Transcript(unclosed), "<a>/$");
    EXPECT_TRUE(unclosed.UnclosedQuote());
}

// A file that ends inside a quoted field loses that field and the rest of
// the file, as at the end of the file, and says so: its callers must not take
// the partial read for the whole file.
TEST_F(CsvReaderTest, UnclosedQuoteLosesTheRestAndIsNoted) {
    CsvReader unclosed(File("u.csv", "a\n\"b,c\nd\n"), true);
    EXPECT_EQ(kvtest::Transcript(unclosed), "<a>/$");
    EXPECT_TRUE(unclosed.UnclosedQuote());
    EXPECT_TRUE(unclosed.StoppedEarly());

    // A closed quote whose line end is missing is only a lost last field.
    CsvReader closed(File("c.csv", "a\n\"b\""), true);
    EXPECT_EQ(kvtest::Transcript(closed), "<a>/$");
    EXPECT_FALSE(closed.StoppedEarly());
}

TEST_F(CsvReaderTest, LineCountCountsLineEndsHandedOut) {
    // The quoted line break is no line end: w sits on physical line 2.
    CsvReader reader(File("t.csv", "a,b\n\"x\ny\",z\nw\n"), true);
    struct Step {
        TokenStatus status;
        const char* text;
        int lineCount;
    };
    const Step steps[] = {
        {dbadmin::TokenField, "a", 0},    {dbadmin::TokenField, "b", 0},
        {dbadmin::TokenLineEnd, "", 1},   {dbadmin::TokenField, "x\ny", 1},
        {dbadmin::TokenField, "z", 1},    {dbadmin::TokenLineEnd, "", 2},
        {dbadmin::TokenField, "w", 2},    {dbadmin::TokenLineEnd, "", 3},
        {dbadmin::TokenEndOfFile, "", 3}, {dbadmin::TokenEndOfFile, "", 3},
    };
    int index = 0;
    for (const Step& step : steps) {
        SCOPED_TRACE("token " + std::to_string(index++));
        TokenStatus status;
        std::string text = reader.NextToken(status);
        EXPECT_EQ(status, step.status);
        EXPECT_EQ(text, step.text);
        EXPECT_EQ(reader.LineCount(), step.lineCount);
    }
}

TEST_F(CsvReaderTest, EndOfFileRepeats) {
    CsvReader reader(File("t.csv", "a,\"open"), true);
    EXPECT_EQ(kvtest::Transcript(reader), "<a>$");
    for (int i = 0; i < 3; ++i) {
        TokenStatus status = dbadmin::TokenField;
        EXPECT_EQ(reader.NextToken(status), "");
        EXPECT_EQ(status, dbadmin::TokenEndOfFile);
    }
    EXPECT_EQ(reader.LineCount(), 0);
}

TEST_F(CsvReaderTest, MissingFileGivesNoFileOnEveryCall) {
    CsvReader reader(dir_ / "missing.csv", true);
    EXPECT_FALSE(reader.IsOpen());
    for (int i = 0; i < 3; ++i) {
        TokenStatus status = dbadmin::TokenField;
        EXPECT_EQ(reader.NextToken(status), "");
        EXPECT_EQ(status, dbadmin::TokenNoFile);
    }
    EXPECT_EQ(reader.LineCount(), 0);
    EXPECT_EQ(page_.Text(), "");
}

TEST_F(CsvReaderTest, WindowsPathWithBackslashes) {
    File("sub/t.csv", "a\n");
    std::string windowsPath = dir_.Path() + "\\sub\\t.csv";
    CsvReader reader(windowsPath, true);
    ASSERT_TRUE(reader.IsOpen());
    EXPECT_EQ(reader.Path(), windowsPath);
    EXPECT_EQ(kvtest::Transcript(reader), "<a>/$");
}

// A real file whose path has exactly length characters.
std::string FileWithPathLength(const std::string& dir, size_t length) {
    std::string path = dir + "/";
    while (path.size() + 200 < length)
        path += std::string(150, 'd') + "/";
    path += std::string(length - path.size(), 'f');
    kvtest::WriteFile(path, "a\n");
    return path;
}

TEST_F(CsvReaderTest, PathOverLimitIsRefused) {
    std::string longest = FileWithPathLength(dir_.Path(), CsvReader::MaxPathChars);
    std::string tooLong = FileWithPathLength(dir_.Path(), CsvReader::MaxPathChars + 1);
    ASSERT_EQ(longest.size(), 511u);
    ASSERT_TRUE(kvtest::FileExists(tooLong));

    CsvReader fits(longest, true);
    EXPECT_TRUE(fits.IsOpen());
    EXPECT_EQ(kvtest::Transcript(fits), "<a>/$");

    CsvReader refused(tooLong, true);
    EXPECT_FALSE(refused.IsOpen());
    EXPECT_EQ(kvtest::Transcript(refused), "#");
}

// The reader and the text-mode file below it read in blocks: a quote pair,
// a CR LF or an apostrophe that falls across a block edge reads as it does
// anywhere else. A padding line puts each pattern at the edges of the
// platform's 4 KiB and 8 KiB blocks and the reader's 64 KiB chunks.
TEST_F(CsvReaderTest, PatternsAcrossReadBlocksReadAsAnywhereElse) {
    const std::vector<TokenCase> patterns = {
        {"doubled quote", "\"a\"\"b\",c\n", true, "<a\"b><c>/"},
        {"closing quote then space", "\"a\" ,b\n", true, "<a><b>/"},
        {"CR LF", "a\r\nb\r\n", true, "<a>/<b>/"},
        {"CR CR LF", "a\r\r\nb\n", true, "<a>/<>/<b>/"},
        {"apostrophe", "x'y,'\n", true, "<x''y><''>/"},
    };
    for (size_t edge : {size_t{4096}, size_t{8192}, size_t{65536}}) {
        for (size_t before = 1; before <= 3; ++before) {
            // "p...p\n" of edge - before bytes, then the pattern.
            const std::string padding(edge - before - 1, 'p');
            for (const TokenCase& c : patterns) {
                SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(edge) + "-" +
                             std::to_string(before));
                CsvReader reader(File("t.csv", padding + "\n" + c.content), c.sqlEscape);
                EXPECT_EQ(kvtest::Transcript(reader), "<" + padding + ">/" + c.expected + "$");
            }
        }
    }
}

TEST_F(CsvReaderTest, FieldAtTheLimitIsHandedOut) {
    const size_t limit = CsvReader::MaxFieldChars;
    struct LimitCase {
        const char* name;
        std::string content;
        std::string field;
    };
    const std::vector<LimitCase> cases = {
        {"plain", std::string(limit, 'x') + "\n", std::string(limit, 'x')},
        // Both quotes count.
        {"quoted", "\"" + std::string(limit - 2, 'q') + "\",\n", std::string(limit - 2, 'q')},
        // Leading spaces are not part of the raw text.
        {"after many spaces", std::string(2 * limit, ' ') + "a\n", "a"},
    };
    for (const LimitCase& c : cases) {
        SCOPED_TRACE(c.name);
        CsvReader reader(File("t.csv", c.content), true);
        TokenStatus status;
        EXPECT_EQ(reader.NextToken(status), c.field);
        EXPECT_EQ(status, dbadmin::TokenField);
        EXPECT_FALSE(reader.StoppedEarly());
    }
}

TEST_F(CsvReaderTest, FieldOverTheLimitEndsTheReading) {
    const size_t limit = CsvReader::MaxFieldChars;
    struct LimitCase {
        const char* name;
        std::string content;
        std::string before; // Transcript of what comes first
    };
    const std::vector<LimitCase> cases = {
        {"plain", "a,b\n" + std::string(limit + 1, 'x') + ",c\nd\n", "<a><b>/"},
        {"quoted", "\"" + std::string(limit - 1, 'q') + "\",c\n", ""},
        // Spaces before the separator are raw text too.
        {"trailing spaces", "x" + std::string(limit, ' ') + ",c\n", ""},
        {"unclosed quote", "a\n\"" + std::string(3 * limit, 'q'), "<a>/"},
    };
    for (const LimitCase& c : cases) {
        SCOPED_TRACE(c.name);
        CsvReader reader(File("t.csv", c.content), true);
        EXPECT_EQ(kvtest::Transcript(reader), c.before + "$");
        EXPECT_TRUE(reader.FieldTooLong());
        EXPECT_FALSE(reader.ReadError());
        TokenStatus status;
        reader.NextToken(status);
        EXPECT_EQ(status, dbadmin::TokenEndOfFile);
    }
}

TEST_F(CsvReaderTest, ReadErrorEndsTheReading) {
    // A folder opened as a file cannot be read: whether or not the open
    // succeeds, the reader must neither loop nor hand out a field.
    std::filesystem::create_directory(dir_ / "folder.csv");
    CsvReader reader(dir_ / "folder.csv", true);
    if (!reader.IsOpen()) {
        EXPECT_EQ(kvtest::Transcript(reader), "#");
        return;
    }
    EXPECT_EQ(kvtest::Transcript(reader), "$");
    EXPECT_TRUE(reader.ReadError());
    EXPECT_FALSE(reader.FieldTooLong());
    TokenStatus status;
    reader.NextToken(status);
    EXPECT_EQ(status, dbadmin::TokenEndOfFile);
}

} // namespace
