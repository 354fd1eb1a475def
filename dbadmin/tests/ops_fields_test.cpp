// The export's rules on their own: how a value becomes a field, which
// column types stand in 0 for a missing value, how a directory path is split
// into the levels to create, and the creation itself on real folders.
#include <sys/stat.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ops/directory_path.h"
#include "ops/export_fields.h"
#include <kvtest/temp_dir.h>

namespace dbadmin {
namespace {

TEST(QuoteCsvField, QuotesOnlySpacesCommasAndLineBreaks) {
    const struct {
        const char* name;
        std::string value;
        std::string field;
    } cases[] = {
        {"plain", "Lamp", "Lamp"},
        {"empty", "", ""},
        {"comma", "Red, blue", "\"Red, blue\""},
        {"spaces only", "   ", "\"   \""},
        {"one space", " ", "\" \""},
        {"inner spaces", " a b ", " a b "},
        {"line feed", "one\ntwo", "\"one\ntwo\""},
        {"carriage return", "one\rtwo", "\"one\rtwo\""},
        {"lone double quote", "say \"hi\"", "say \"hi\""},
        {"leading double quote", "\"ab", "\"\"\"ab\""},
        {"spaces then a double quote", "  \"x\" y", "\"  \"\"x\"\" y\""},
        {"double quote and comma", "a \"b\", c", "\"a \"\"b\"\", c\""},
        {"double quote and line feed", "\"\n", "\"\"\"\n\""},
        {"apostrophe", "O'Neil", "O'Neil"},
        {"tab is no space", "\t", "\t"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(QuoteCsvField(c.value), c.field);
    }
}

TEST(QuoteCsvField, LongestValueIsQuotedWhole) {
    // A fetched value of 65536 double quotes and a comma needs more than
    // twice its length once quoted: it is written whole, never cut.
    const std::string value = std::string(65536, '"') + ",";
    const std::string field = QuoteCsvField(value);
    ASSERT_EQ(field.size(), 2 * 65536 + 1 + 2);
    EXPECT_EQ(field.front(), '"');
    EXPECT_EQ(field.substr(field.size() - 2), ",\"");
}

TEST(ExportField, MissingValuesOfNumericAndOtherColumns) {
    const std::string value = "7";
    const std::string empty;
    const std::string comma = "x,y";
    const struct {
        const char* type;
        const std::string* value;
        std::string field;
    } cases[] = {
        {"INT", nullptr, "0"},          {"INT", &empty, "0"},
        {"INT", &value, "7"},           {"INTEGER", nullptr, "0"},
        {"BIGINT", &empty, "0"},        {"SMALLINT", nullptr, "0"},
        {"INT IDENTITY", nullptr, "0"}, {"FLOAT", &empty, "0"},
        {"AUTOINCREMENT", nullptr, ""}, {"DOUBLE", &empty, ""},
        {"NUMBER(10)", nullptr, ""},    {"LONG", &empty, ""},
        {"int", nullptr, ""}, // the test is case-sensitive
        {"VARCHAR(10)", nullptr, ""},   {"VARCHAR(10)", &comma, "\"x,y\""},
        {"DATETIME", &empty, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.type) + (c.value ? " '" + *c.value + "'" : " none"));
        ColumnDef column;
        column.columnName = "C";
        column.sqlType = c.type;
        std::string line = "x,";
        AppendExportField(line, column, c.value);
        EXPECT_EQ(line, "x," + c.field);
    }
}

TEST(DirectoryLevels, SplitsAfterTheStart) {
    using Levels = std::vector<std::string>;
    const struct {
        const char* name;
        const char* path;
        Levels levels;
    } cases[] = {
        {"drive", "C:\\wg\\Export", {"C:\\wg", "C:\\wg\\Export"}},
        {"drive without separator", "C:wg\\Export", {"C:wg", "C:wg\\Export"}},
        {"drive alone", "C:\\", {}},
        {"network path", "\\\\srv\\share\\wg", {"\\\\srv\\share", "\\\\srv\\share\\wg"}},
        {"network server alone", "\\\\srv", {}},
        {"rooted", "\\wg\\Export", {"\\wg", "\\wg\\Export"}},
        {"rooted with slashes", "/tmp/wg/Export", {"/tmp", "/tmp/wg", "/tmp/wg/Export"}},
        {"relative", "wg\\Export", {"wg", "wg\\Export"}},
        {"mixed separators", "wg/a\\b", {"wg", "wg/a", "wg/a\\b"}},
        {"trailing separator", "C:\\wg\\", {"C:\\wg", "C:\\wg\\"}},
        {"doubled separator", "wg\\\\x", {"wg", "wg\\", "wg\\\\x"}},
        {"empty", "", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DirectoryLevels(c.path), c.levels);
    }
}

bool IsDirectory(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

TEST(CreateDirectoryPath, CreatesEveryMissingLevel) {
    kvtest::TempDir dir("kv-ops-dirs");
    const std::string path = dir.Path() + "\\wg\\Export\\Deep";
    ASSERT_TRUE(CreateDirectoryPath(path));
    EXPECT_TRUE(IsDirectory(dir / "wg"));
    EXPECT_TRUE(IsDirectory(dir / "wg/Export/Deep"));
    // Everything exists now: a second run, also with a trailing separator.
    EXPECT_TRUE(CreateDirectoryPath(path));
    EXPECT_TRUE(CreateDirectoryPath(path + "\\"));
}

TEST(CreateDirectoryPath, FileInTheWayFails) {
    kvtest::TempDir dir("kv-ops-dirs");
    kvtest::WriteFile(dir / "wg", "not a folder");
    EXPECT_FALSE(CreateDirectoryPath(dir.Path() + "\\wg\\Export"));
}

TEST(CreateDirectoryPath, EmptyPathCreatesNothing) {
    EXPECT_TRUE(CreateDirectoryPath(""));
}

} // namespace
} // namespace dbadmin
