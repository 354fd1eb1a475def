// Files as the system uses them: Windows paths, the C runtime's text mode,
// directories, attributes and deletion, with read-only files and folders.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <string>
#include <sys/stat.h>

#include "machine_fixture.h"
#include <fileapi.h>
#include <kvtest/temp_dir.h>
#include <kvwin/host_path.h>
#include <kvwin/text_file.h>

namespace {

using kvwin::test::kSentinel;
using kvwin::test::MachineTest;

class FileTest : public MachineTest {
  protected:
    std::string Path(const std::string& name) const { return root() + "/" + name; }

    void WriteRaw(const std::string& name, const std::string& bytes) {
        ASSERT_TRUE(kvtest::WriteFile(Path(name), bytes)) << name;
    }

    std::string ReadRaw(const std::string& name) { return kvtest::ReadFile(Path(name)); }

    // Everything fgetc gives from the file opened with `mode`.
    std::string ReadThrough(const std::string& name, const char* mode) {
        FILE* f = WinFOpen(Path(name).c_str(), mode);
        EXPECT_NE(f, nullptr) << name;
        if (f == nullptr)
            return "";
        std::string text;
        for (int c; (c = std::fgetc(f)) != EOF;)
            text += static_cast<char>(c);
        std::fclose(f);
        return text;
    }
};

TEST(HostPathTest, BackslashesBecomeSlashesAndNothingElseChanges) {
    struct Row {
        const char* windows;
        const char* host;
    };
    for (const Row& row :
         {Row{"C:\\kv\\wg\\data.csv", "C:/kv/wg/data.csv"},
          Row{"..\\kvtmp\\hdb_truncate.txt", "../kvtmp/hdb_truncate.txt"},
          Row{"\\\\server\\share", "//server/share"}, Row{"already/unix path", "already/unix path"},
          Row{"Mixed\\Case/Name.TXT", "Mixed/Case/Name.TXT"}, Row{"", ""}}) {
        SCOPED_TRACE(row.windows);
        EXPECT_EQ(ToHostPath(row.windows), row.host);
    }
    EXPECT_EQ(ToHostPath(nullptr), "");
}

TEST_F(FileTest, TextModeReadingTranslatesLineEndsAndStopsAtCtrlZ) {
    struct Row {
        const char* label;
        std::string raw;
        std::string text;
    };
    const std::string block(4095, 'a'); // the CR ends the first read buffer
    const Row rows[] = {
        {"CR LF pairs", "one\r\ntwo\r\n", "one\ntwo\n"},
        {"lone CR and LF stay", "a\rb\nc\r", "a\rb\nc\r"},
        {"CR CR LF", "x\r\r\ny", "x\r\ny"},
        {"Ctrl-Z ends the file",
         std::string("kept\r\n\x1A"
                     "dropped\r\n"),
         "kept\n"},
        {"CR before Ctrl-Z", std::string("a\r\x1A\n"), "a\r"},
        {"CR LF across the buffer boundary", block + "\r\nb", block + "\nb"},
        {"lone CR at the buffer boundary", block + "\rb", block + "\rb"},
        {"empty file", "", ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        WriteRaw("in.txt", row.raw);
        EXPECT_EQ(ReadThrough("in.txt", "r"), row.text);
        EXPECT_EQ(ReadThrough("in.txt", "rt"), row.text);
        EXPECT_EQ(ReadThrough("in.txt", "rb"), row.raw);
    }
}

TEST_F(FileTest, TextModeReadingWithFgetsAndFread) {
    std::string raw;
    for (int i = 0; i < 3000; ++i)
        raw += "line " + std::to_string(i) + "\r\n";
    WriteRaw("lines.txt", raw);
    FILE* f = WinFOpen(Path("lines.txt").c_str(), "r");
    ASSERT_NE(f, nullptr);
    char line[64];
    int count = 0;
    while (std::fgets(line, sizeof(line), f) != nullptr) {
        ASSERT_EQ(std::string(line), "line " + std::to_string(count) + "\n");
        ++count;
    }
    EXPECT_EQ(count, 3000);
    EXPECT_TRUE(std::feof(f));
    std::rewind(f);
    char head[8] = {};
    EXPECT_EQ(std::fread(head, 1, 7, f), 7u);
    EXPECT_STREQ(head, "line 0\n");
    std::fclose(f);
}

TEST_F(FileTest, TextModeWritingTurnsLfIntoCrLf) {
    FILE* f = WinFOpen(Path("out.txt").c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fputs("first\n", f);
    std::fprintf(f, "%d\n%s", 42, "no end");
    std::fputc('\n', f);
    std::string many(9000, '\n'); // more than one translation buffer
    std::fwrite(many.data(), 1, many.size(), f);
    ASSERT_EQ(std::fclose(f), 0);
    std::string expected = "first\r\n42\r\nno end\r\n";
    for (int i = 0; i < 9000; ++i)
        expected += "\r\n";
    EXPECT_EQ(ReadRaw("out.txt"), expected);

    // Appending; binary mode writes bytes as given.
    f = WinFOpen(Path("out.txt").c_str(), "a");
    ASSERT_NE(f, nullptr);
    std::fputs("tail\n", f);
    std::fclose(f);
    EXPECT_EQ(ReadRaw("out.txt"), expected + "tail\r\n");
    f = WinFOpen(Path("bin.dat").c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fputs("a\nb\r\n", f);
    std::fclose(f);
    EXPECT_EQ(ReadRaw("bin.dat"), "a\nb\r\n");
}

TEST_F(FileTest, AppendUpdateDropsATrailingCtrlZ) {
    WriteRaw("z.txt", "old\r\n\x1A");
    FILE* f = WinFOpen(Path("z.txt").c_str(), "a+");
    ASSERT_NE(f, nullptr);
    std::fputs("new\n", f);
    std::fclose(f);
    EXPECT_EQ(ReadRaw("z.txt"), "old\r\nnew\r\n");
}

TEST_F(FileTest, OpenFailuresSetErrnoAndLastError) {
    WriteRaw("locked.txt", "x");
    ASSERT_EQ(chmod(Path("locked.txt").c_str(), 0444), 0);
    ASSERT_EQ(mkdir(Path("sealed").c_str(), 0555), 0);
    struct Row {
        const char* label;
        std::string path;
        const char* mode;
        int err;
        DWORD winError;
    };
    const Row rows[] = {
        {"missing file", Path("none.txt"), "r", ENOENT, ERROR_FILE_NOT_FOUND},
        {"missing folder", Path("nodir\\x.txt"), "w", ENOENT, ERROR_PATH_NOT_FOUND},
        {"read-only file for writing", Path("locked.txt"), "a", EACCES, ERROR_ACCESS_DENIED},
        {"read-only file for update", Path("locked.txt"), "r+", EACCES, ERROR_ACCESS_DENIED},
        {"new file in read-only folder", Path("sealed\\new.txt"), "w", EACCES, ERROR_ACCESS_DENIED},
        {"mode letter unknown", Path("locked.txt"), "rq", EINVAL, ERROR_INVALID_PARAMETER},
        {"text and binary", Path("locked.txt"), "rtb", EINVAL, ERROR_INVALID_PARAMETER},
        {"no access letter", Path("locked.txt"), "+", EINVAL, ERROR_INVALID_PARAMETER},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        errno = 0;
        SetLastError(kSentinel);
        EXPECT_EQ(WinFOpen(row.path.c_str(), row.mode), nullptr);
        EXPECT_EQ(errno, row.err);
        EXPECT_EQ(GetLastError(), row.winError);
    }
    EXPECT_EQ(ReadThrough("locked.txt", "r"), "x") << "a read-only file still reads";
}

TEST_F(FileTest, CreateDirectoryResults) {
    ASSERT_EQ(mkdir(Path("sealed").c_str(), 0555), 0);
    struct Row {
        const char* label;
        std::string path;
        BOOL ok;
        DWORD error;
    };
    const Row rows[] = {
        {"new folder with backslashes", root() + "\\Export", TRUE, kSentinel},
        {"inside it", root() + "\\Export\\Sub\\", TRUE, kSentinel},
        {"existing", root() + "/Export", FALSE, ERROR_ALREADY_EXISTS},
        {"parent missing", root() + "\\none\\Sub", FALSE, ERROR_PATH_NOT_FOUND},
        {"parent read-only", root() + "\\sealed\\Sub", FALSE, ERROR_ACCESS_DENIED},
        {"empty path", "", FALSE, ERROR_PATH_NOT_FOUND},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        SetLastError(kSentinel);
        EXPECT_EQ(CreateDirectoryA(row.path.c_str(), nullptr), row.ok);
        EXPECT_EQ(GetLastError(), row.error);
    }
    EXPECT_EQ(GetFileAttributesA((root() + "\\Export\\Sub").c_str()),
              static_cast<DWORD>(FILE_ATTRIBUTE_DIRECTORY));
}

TEST_F(FileTest, AttributesAndDeletion) {
    WriteRaw("plain.txt", "x");
    WriteRaw("locked.txt", "x");
    ASSERT_EQ(chmod(Path("locked.txt").c_str(), 0444), 0);
    ASSERT_EQ(mkdir(Path("dir").c_str(), 0755), 0);
    struct Row {
        const char* label;
        std::string path;
        DWORD attributes;
        DWORD attributeError;
        BOOL deleted;
        DWORD deleteError;
    };
    const Row rows[] = {
        {"plain file", root() + "\\plain.txt", FILE_ATTRIBUTE_NORMAL, kSentinel, TRUE, kSentinel},
        {"read-only file", root() + "\\locked.txt", FILE_ATTRIBUTE_READONLY, kSentinel, FALSE,
         ERROR_ACCESS_DENIED},
        {"folder", root() + "\\dir", FILE_ATTRIBUTE_DIRECTORY, kSentinel, FALSE,
         ERROR_ACCESS_DENIED},
        {"missing file", root() + "\\gone.txt", INVALID_FILE_ATTRIBUTES, ERROR_FILE_NOT_FOUND,
         FALSE, ERROR_FILE_NOT_FOUND},
        {"missing folder", root() + "\\nodir\\x.txt", INVALID_FILE_ATTRIBUTES, ERROR_PATH_NOT_FOUND,
         FALSE, ERROR_PATH_NOT_FOUND},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        SetLastError(kSentinel);
        EXPECT_EQ(GetFileAttributesA(row.path.c_str()), row.attributes);
        EXPECT_EQ(GetLastError(), row.attributeError);
        SetLastError(kSentinel);
        EXPECT_EQ(DeleteFileA(row.path.c_str()), row.deleted);
        EXPECT_EQ(GetLastError(), row.deleteError);
    }
    struct stat st {};
    EXPECT_NE(stat(Path("plain.txt").c_str(), &st), 0);
    EXPECT_EQ(stat(Path("locked.txt").c_str(), &st), 0);
}

} // namespace
