// CreateFileA/W, WriteFile and CloseHandle on files: the creation
// dispositions, create-new as the one winner of a race for a name, the
// Windows errors of missing, read-only and taken paths, sharing, wide names
// as UTF-8 host names, and file handles kept apart from other kinds.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "machine_fixture.h"
#include <errhandlingapi.h>
#include <fileapi.h>
#include <handleapi.h>
#include <kvtest/temp_dir.h>
#include <synchapi.h>

namespace {

using kvwin::test::kSentinel;
using kvwin::test::MachineTest;

class CreateFileTest : public MachineTest {
  protected:
    std::string Path(const std::string& name) const { return root() + "/" + name; }

    HANDLE Create(const std::string& path, DWORD disposition, DWORD access = GENERIC_WRITE,
                  DWORD share = 0) {
        return CreateFileA(path.c_str(), access, share, nullptr, disposition, FILE_ATTRIBUTE_NORMAL,
                           nullptr);
    }

    static void Write(HANDLE file, const std::string& bytes) {
        DWORD written = kSentinel;
        EXPECT_TRUE(
            WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr));
        EXPECT_EQ(written, bytes.size());
    }
};

TEST_F(CreateFileTest, DispositionsOnAMissingAndAnExistingFile) {
    struct Case {
        DWORD disposition;
        DWORD missingError; // ERROR_SUCCESS: created
        DWORD existingError;
        const char* contentAfter; // of an existing "old" written with "new"
    };
    const Case cases[] = {
        {CREATE_NEW, ERROR_SUCCESS, ERROR_FILE_EXISTS, "old"},
        {CREATE_ALWAYS, ERROR_SUCCESS, ERROR_SUCCESS, "new"},
        {OPEN_EXISTING, ERROR_FILE_NOT_FOUND, ERROR_SUCCESS, "new"},
        {OPEN_ALWAYS, ERROR_SUCCESS, ERROR_SUCCESS, "new"},
        {TRUNCATE_EXISTING, ERROR_FILE_NOT_FOUND, ERROR_SUCCESS, "new"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.disposition);
        const std::string missing = Path("missing" + std::to_string(c.disposition));
        SetLastError(kSentinel);
        HANDLE file = Create(missing, c.disposition);
        if (c.missingError == ERROR_SUCCESS) {
            ASSERT_NE(file, INVALID_HANDLE_VALUE);
            Write(file, "abc");
            EXPECT_TRUE(CloseHandle(file));
            EXPECT_EQ(kvtest::ReadFile(missing), "abc");
        } else {
            EXPECT_EQ(file, INVALID_HANDLE_VALUE);
            EXPECT_EQ(GetLastError(), c.missingError);
            EXPECT_FALSE(kvtest::FileExists(missing));
        }

        const std::string existing = Path("existing" + std::to_string(c.disposition));
        ASSERT_TRUE(kvtest::WriteFile(existing, "old"));
        SetLastError(kSentinel);
        file = Create(existing, c.disposition);
        if (c.existingError == ERROR_SUCCESS) {
            ASSERT_NE(file, INVALID_HANDLE_VALUE);
            Write(file, "new");
            EXPECT_TRUE(CloseHandle(file));
        } else {
            EXPECT_EQ(file, INVALID_HANDLE_VALUE);
            EXPECT_EQ(GetLastError(), c.existingError);
        }
        EXPECT_EQ(kvtest::ReadFile(existing), c.contentAfter);
    }
}

TEST_F(CreateFileTest, PathErrors) {
    const std::string readOnlyDir = Path("ro");
    ASSERT_EQ(mkdir(readOnlyDir.c_str(), 0555), 0);
    const std::string readOnlyFile = Path("ro.txt");
    ASSERT_TRUE(kvtest::WriteFile(readOnlyFile, "keep"));
    ASSERT_EQ(chmod(readOnlyFile.c_str(), 0444), 0);
    ASSERT_TRUE(kvtest::WriteFile(Path("plain"), "x"));
    struct Case {
        const char* label;
        std::string path;
        DWORD disposition;
        DWORD error;
    };
    const Case cases[] = {
        {"missing folder", Path("nowhere/a.txt"), CREATE_NEW, ERROR_PATH_NOT_FOUND},
        {"file as folder", Path("plain/a.txt"), CREATE_NEW, ERROR_PATH_NOT_FOUND},
        {"read-only folder", readOnlyDir + "/a.txt", CREATE_NEW, ERROR_ACCESS_DENIED},
        {"read-only file", readOnlyFile, CREATE_ALWAYS, ERROR_ACCESS_DENIED},
        {"read-only file opened", readOnlyFile, OPEN_EXISTING, ERROR_ACCESS_DENIED},
        {"folder", root(), OPEN_EXISTING, ERROR_ACCESS_DENIED},
        {"folder, create new", root(), CREATE_NEW, ERROR_FILE_EXISTS},
        {"empty path", "", CREATE_NEW, ERROR_PATH_NOT_FOUND},
        {"unknown disposition", Path("b.txt"), 9, ERROR_INVALID_PARAMETER},
        {"name too long", Path(std::string(300, 'n')), CREATE_NEW, ERROR_FILENAME_EXCED_RANGE},
        {"question mark", Path("a?.txt"), CREATE_NEW, ERROR_INVALID_NAME},
        {"colon", Path("a:b.txt"), CREATE_NEW, ERROR_INVALID_NAME},
        {"pipe", Path("a|b"), CREATE_NEW, ERROR_INVALID_NAME},
        {"control character", Path("a\tb"), CREATE_NEW, ERROR_INVALID_NAME},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        SetLastError(kSentinel);
        EXPECT_EQ(Create(c.path, c.disposition), INVALID_HANDLE_VALUE);
        EXPECT_EQ(GetLastError(), c.error);
    }
    EXPECT_FALSE(kvtest::FileExists(readOnlyDir + "/a.txt"));
    EXPECT_EQ(kvtest::ReadFile(readOnlyFile), "keep");
    // Reading a read-only file is allowed.
    HANDLE reader = Create(readOnlyFile, OPEN_EXISTING, GENERIC_READ, FILE_SHARE_READ);
    EXPECT_NE(reader, INVALID_HANDLE_VALUE);
    EXPECT_TRUE(CloseHandle(reader));
    chmod(readOnlyDir.c_str(), 0755);
}

TEST_F(CreateFileTest, WindowsAndWidePaths) {
    ASSERT_EQ(mkdir(Path("sub").c_str(), 0777), 0);
    const std::string windows = root() + "\\sub\\w.txt";
    HANDLE file = Create(windows, CREATE_NEW);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    EXPECT_TRUE(CloseHandle(file));
    EXPECT_TRUE(kvtest::FileExists(Path("sub/w.txt")));

    std::u16string wide(root().begin(), root().end());
    wide += u"\\sub\\\u00E9t\u00E9 \U0001F600.txt";
    file = CreateFileW(wide.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL,
                       nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    Write(file, "wide");
    EXPECT_TRUE(CloseHandle(file));
    EXPECT_EQ(kvtest::ReadFile(Path("sub/\xC3\xA9t\xC3\xA9 \xF0\x9F\x98\x80.txt")), "wide");

    const char16_t loneSurrogate[] = {u'a', 0xD800, u'.', u't', 0};
    SetLastError(kSentinel);
    EXPECT_EQ(CreateFileW(loneSurrogate, GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                          FILE_ATTRIBUTE_NORMAL, nullptr),
              INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_NAME);
}

TEST_F(CreateFileTest, NoSharingKeepsOthersOutUntilClosed) {
    const std::string path = Path("locked.txt");
    HANDLE owner = Create(path, CREATE_NEW);
    ASSERT_NE(owner, INVALID_HANDLE_VALUE);
    for (DWORD share : {DWORD{0}, DWORD{FILE_SHARE_READ | FILE_SHARE_WRITE}}) {
        SCOPED_TRACE(share);
        SetLastError(kSentinel);
        EXPECT_EQ(Create(path, OPEN_EXISTING, GENERIC_READ, share), INVALID_HANDLE_VALUE);
        EXPECT_EQ(GetLastError(), ERROR_SHARING_VIOLATION);
    }
    EXPECT_TRUE(CloseHandle(owner));
    HANDLE first = Create(path, OPEN_EXISTING, GENERIC_READ, FILE_SHARE_READ);
    HANDLE second = Create(path, OPEN_EXISTING, GENERIC_READ, FILE_SHARE_READ);
    EXPECT_NE(first, INVALID_HANDLE_VALUE);
    EXPECT_NE(second, INVALID_HANDLE_VALUE);
    SetLastError(kSentinel);
    EXPECT_EQ(Create(path, OPEN_EXISTING, GENERIC_WRITE, 0), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_SHARING_VIOLATION);
    EXPECT_TRUE(CloseHandle(first));
    EXPECT_TRUE(CloseHandle(second));
}

TEST_F(CreateFileTest, RefusedTruncationLeavesTheContent) {
    const std::string path = Path("held.txt");
    ASSERT_TRUE(kvtest::WriteFile(path, "kept"));
    HANDLE owner = Create(path, OPEN_EXISTING, GENERIC_READ, 0);
    ASSERT_NE(owner, INVALID_HANDLE_VALUE);
    for (DWORD disposition : {DWORD{CREATE_ALWAYS}, DWORD{TRUNCATE_EXISTING}}) {
        SCOPED_TRACE(disposition);
        SetLastError(kSentinel);
        EXPECT_EQ(Create(path, disposition, GENERIC_WRITE, FILE_SHARE_READ), INVALID_HANDLE_VALUE);
        EXPECT_EQ(GetLastError(), ERROR_SHARING_VIOLATION);
        EXPECT_EQ(kvtest::ReadFile(path), "kept");
    }
    EXPECT_TRUE(CloseHandle(owner));
}

TEST_F(CreateFileTest, CreateNewHasOneWinnerPerName) {
    constexpr int kThreads = 8;
    std::atomic<int> winners{0};
    std::atomic<int> taken{0};
    std::vector<std::thread> threads;
    const std::string path = Path("race.txt");
    for (int i = 0; i < kThreads; ++i) {
        threads.emplace_back([&, i] {
            HANDLE file = Create(path, CREATE_NEW);
            if (file == INVALID_HANDLE_VALUE) {
                if (GetLastError() == ERROR_FILE_EXISTS)
                    ++taken;
                return;
            }
            ++winners;
            Write(file, std::to_string(i));
            CloseHandle(file);
        });
    }
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(winners.load(), 1);
    EXPECT_EQ(taken.load(), kThreads - 1);
    EXPECT_EQ(kvtest::ReadFile(path).size(), 1u);
}

TEST_F(CreateFileTest, FileHandlesAreTheirOwnKind) {
    HANDLE file = Create(Path("h.txt"), CREATE_NEW);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    // A semaphore is no file to write to.
    HANDLE semaphore = CreateSemaphoreA(nullptr, 0, 1, "file-kind");
    ASSERT_NE(semaphore, nullptr);
    DWORD written = kSentinel;
    SetLastError(kSentinel);
    EXPECT_FALSE(WriteFile(semaphore, "x", 1, &written, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    EXPECT_EQ(written, 0u);
    EXPECT_TRUE(CloseHandle(semaphore));

    EXPECT_TRUE(CloseHandle(file));
    SetLastError(kSentinel);
    EXPECT_FALSE(CloseHandle(file));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    SetLastError(kSentinel);
    EXPECT_FALSE(WriteFile(file, "x", 1, &written, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);

    HANDLE reader = Create(Path("h.txt"), OPEN_EXISTING, GENERIC_READ, FILE_SHARE_READ);
    ASSERT_NE(reader, INVALID_HANDLE_VALUE);
    SetLastError(kSentinel);
    EXPECT_FALSE(WriteFile(reader, "x", 1, &written, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    EXPECT_TRUE(CloseHandle(reader));
}

TEST_F(CreateFileTest, WritesAppendAtThePosition) {
    HANDLE file = Create(Path("w.bin"), CREATE_NEW);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    std::string big(1 << 20, '\0');
    for (size_t i = 0; i < big.size(); ++i)
        big[i] = static_cast<char>(i * 7);
    Write(file, big);
    Write(file, "");
    Write(file, "tail");
    EXPECT_TRUE(CloseHandle(file));
    EXPECT_EQ(kvtest::ReadFile(Path("w.bin")), big + "tail");
}

} // namespace
