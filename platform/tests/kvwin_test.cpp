// The kvwin tool, run as a program against the test's machine store: reg
// add/query/delete, export and import of whole trees, machine init.
#include <gtest/gtest.h>

#include <cctype>
#include <map>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "machine_fixture.h"
#include <kvtest/process.h>
#include <kvtest/temp_dir.h>
#include <sysinfoapi.h>
#include <winbase.h>
#include <winnls.h>
#include <winreg.h>

namespace {

using kvwin::test::MachineTest;
using kvwin::test::ReadMachineValue;
using kvwin::test::SetMachineString;
using kvwin::test::SetMachineValue;

struct ToolRun {
    int status = -1;
    std::string out;
    std::string err;
};

// A value as the tree dump sees it: type and exact bytes.
using Tree = std::map<std::string, std::pair<DWORD, std::string>>;

// Every key (with an empty entry) and every value below HKLM\path, by full
// name, read with the registry functions.
void DumpTree(HKEY parent, const std::string& path, const std::string& label, Tree* tree) {
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExA(parent, path.c_str(), 0, KEY_READ, &key), ERROR_SUCCESS) << path;
    (*tree)[label] = {0, ""};
    char name[512];
    for (DWORD i = 0;; ++i) {
        DWORD size = sizeof(name);
        DWORD type = 0;
        BYTE data[512];
        DWORD dataSize = sizeof(data);
        LONG err = RegEnumValueA(key, i, name, &size, nullptr, &type, data, &dataSize);
        if (err == ERROR_NO_MORE_ITEMS)
            break;
        ASSERT_EQ(err, ERROR_SUCCESS);
        (*tree)[label + " : " + std::string(name, size)] = {
            type, std::string(reinterpret_cast<char*>(data), dataSize)};
    }
    std::vector<std::string> children;
    for (DWORD i = 0;; ++i) {
        DWORD size = sizeof(name);
        LONG err = RegEnumKeyExA(key, i, name, &size, nullptr, nullptr, nullptr, nullptr);
        if (err == ERROR_NO_MORE_ITEMS)
            break;
        ASSERT_EQ(err, ERROR_SUCCESS);
        children.emplace_back(name, size);
    }
    RegCloseKey(key);
    for (const std::string& child : children)
        DumpTree(parent, path + "\\" + child, label + "\\" + child, tree);
}

class KvwinTest : public MachineTest {
  protected:
    ToolRun Kvwin(const std::vector<std::string>& args) {
        kvtest::ProcessRequest request;
        request.argv = {KVWIN_EXE};
        request.argv.insert(request.argv.end(), args.begin(), args.end());
        kvtest::ProcessResult result = kvtest::RunProcess(request);
        return ToolRun{result.termSignal == 0 ? result.exitStatus : -1, result.output,
                       result.errors};
    }

    Tree Dump(const std::string& path) {
        Tree tree;
        DumpTree(HKEY_LOCAL_MACHINE, path, path, &tree);
        return tree;
    }
};

TEST_F(KvwinTest, ExportAndImportKeepEveryKeyTypeAndByte) {
    const char* top = "SOFTWARE\\Round";
    const std::string all256 = [] {
        std::string s;
        for (int i = 0; i < 256; ++i)
            s.push_back(static_cast<char>(i));
        return s;
    }();
    struct Row {
        const char* key;
        std::string name;
        DWORD type;
        std::string data;
    };
    const std::vector<Row> rows = {
        {"SOFTWARE\\Round", "", REG_SZ, std::string("default\0", 8)},
        {"SOFTWARE\\Round", "quote\" back\\slash", REG_SZ, std::string("a\"b\\c\0", 7)},
        {"SOFTWARE\\Round", "no terminator", REG_SZ, "abc"},
        {"SOFTWARE\\Round", "every byte", REG_BINARY, all256},
        {"SOFTWARE\\Round", "every byte as text", REG_SZ, all256},
        {"SOFTWARE\\Round", "expand", REG_EXPAND_SZ, std::string("%PATH%\0", 7)},
        {"SOFTWARE\\Round", "multi", REG_MULTI_SZ, std::string("one\0two\0\0", 9)},
        {"SOFTWARE\\Round", "dword", REG_DWORD, std::string("\x2a\0\0\0", 4)},
        {"SOFTWARE\\Round", "qword", REG_QWORD, std::string("\1\2\3\4\5\6\7\x80", 8)},
        {"SOFTWARE\\Round", "none", REG_NONE, ""},
        {"SOFTWARE\\Round", "odd type", 0x7fff1234, "x"},
        {"SOFTWARE\\Round\\Odd ]Key[ 100%", "line\nbreak\x01\xff", REG_SZ, std::string("\r\n", 2)},
        {"SOFTWARE\\Round\\caf\xe9\\deeper", "@", REG_SZ, std::string("not the default\0", 16)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ASSERT_EQ(SetMachineValue(row.key, row.name.c_str(), row.type, row.data.data(),
                                  static_cast<DWORD>(row.data.size())),
                  ERROR_SUCCESS);
    }
    HKEY empty = nullptr;
    ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Round\\Empty", 0, nullptr, 0, KEY_READ,
                              nullptr, &empty, nullptr),
              ERROR_SUCCESS);
    RegCloseKey(empty);
    Tree before = Dump(top);

    std::string file = root() + "/round.txt";
    ToolRun exported = Kvwin({"reg", "export", "HKLM\\SOFTWARE\\Round", file});
    ASSERT_EQ(exported.status, 0) << exported.err;
    ASSERT_EQ(RegDeleteTreeA(HKEY_LOCAL_MACHINE, top), ERROR_SUCCESS);
    ToolRun imported = Kvwin({"reg", "import", file});
    ASSERT_EQ(imported.status, 0) << imported.err;
    EXPECT_EQ(Dump(top), before);

    // Exporting the imported tree gives the same file.
    std::string again = root() + "/again.txt";
    ASSERT_EQ(Kvwin({"reg", "export", "HKEY_LOCAL_MACHINE\\SOFTWARE\\Round", again}).status, 0);
    EXPECT_EQ(kvtest::ReadFile(again), kvtest::ReadFile(file));
}

TEST_F(KvwinTest, ImportRejectsBrokenFilesAndChangesNothing) {
    struct Row {
        const char* label;
        std::string text;
        const char* lineMention;
    };
    const std::string header = "KVWIN REGISTRY 1\n";
    const Row rows[] = {
        {"no header", "[HKEY_LOCAL_MACHINE\\SOFTWARE\\A]\n", "line 1"},
        {"unknown root", header + "[HKEY_NOWHERE\\A]\n", "HKEY_NOWHERE"},
        {"value before key", header + "\"v\"=REG_SZ:\"x\"\n", "line 2"},
        {"bad escape", header + "[HKLM\\SOFTWARE\\A]\n\"v\"=REG_SZ:\"\\q\"\n", "line 3"},
        {"open quote", header + "[HKLM\\SOFTWARE\\A]\n\"v=REG_SZ:\"x\n", "line 3"},
        {"odd hex", header + "[HKLM\\SOFTWARE\\A]\n\"v\"=REG_BINARY:hex:abc\n", "line 3"},
        {"unknown type", header + "[HKLM\\SOFTWARE\\A]\n\"v\"=REG_FLOAT:hex:00\n", "line 3"},
        {"zero byte in a name", header + "[HKLM\\SOFTWARE\\A]\n\"a\\x00b\"=REG_SZ:\"x\"\n",
         "line 3"},
        {"backslash hidden in a key name", header + "[HKLM\\SOFTWARE\\A%5cB]\n", "line 2"},
        {"key line without end", header + "[HKLM\\SOFTWARE\\A\n", "line 2"},
        {"zero byte in a key line", header + std::string("[HKLM\\SOFTWARE\\A\0B]\n", 20), "line 2"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        std::string file = root() + "/broken.txt";
        ASSERT_TRUE(kvtest::WriteFile(file, row.text));
        ToolRun run = Kvwin({"reg", "import", file});
        EXPECT_EQ(run.status, 1);
        EXPECT_NE(run.err.find(row.lineMention), std::string::npos) << run.err;
        HKEY key = nullptr;
        EXPECT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\A", 0, KEY_READ, &key),
                  ERROR_FILE_NOT_FOUND);
    }
}

TEST_F(KvwinTest, ImportIntoReadOnlyStoreFailsWhole) {
    ASSERT_EQ(SetMachineString("SOFTWARE\\Existing", "v", "1"), ERROR_SUCCESS);
    std::string file = root() + "/in.txt";
    ASSERT_TRUE(kvtest::WriteFile(file, "KVWIN REGISTRY 1\n[HKLM\\SOFTWARE\\New]\n"));
    ASSERT_EQ(chmod(registryFile().c_str(), 0444), 0);
    ToolRun run = Kvwin({"reg", "import", file});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("Access is denied"), std::string::npos) << run.err;
    ASSERT_EQ(chmod(registryFile().c_str(), 0644), 0);
    EXPECT_EQ(ReadMachineValue("SOFTWARE\\New", nullptr).err, ERROR_FILE_NOT_FOUND);
}

TEST_F(KvwinTest, AddStoresTheBytesOfEachType) {
    struct Row {
        std::vector<std::string> options;
        const char* name;
        DWORD type;
        std::string bytes;
    };
    const Row rows[] = {
        {{"/v", "s", "/d", "text"}, "s", REG_SZ, std::string("text\0", 5)},
        {{"/v", "empty"}, "empty", REG_SZ, std::string("\0", 1)},
        {{"/ve", "/d", "dflt"}, "", REG_SZ, std::string("dflt\0", 5)},
        {{"/v", "e", "/t", "REG_EXPAND_SZ", "/d", "%X%"},
         "e",
         REG_EXPAND_SZ,
         std::string("%X%\0", 4)},
        {{"/v", "d", "/t", "REG_DWORD", "/d", "42"}, "d", REG_DWORD, std::string("\x2a\0\0\0", 4)},
        {{"/v", "h", "/t", "reg_dword", "/d", "0xFFFFFFFF"},
         "h",
         REG_DWORD,
         std::string("\xff\xff\xff\xff", 4)},
        {{"/v", "q", "/t", "REG_QWORD", "/d", "0x0102030405060708"},
         "q",
         REG_QWORD,
         std::string("\x08\x07\x06\x05\x04\x03\x02\x01", 8)},
        {{"/v", "b", "/t", "REG_BINARY", "/d", "00ff10"},
         "b",
         REG_BINARY,
         std::string("\x00\xff\x10", 3)},
        {{"/v", "m", "/t", "REG_MULTI_SZ", "/d", "one\\0two"},
         "m",
         REG_MULTI_SZ,
         std::string("one\0two\0\0", 9)},
        {{"/v", "ms", "/t", "REG_MULTI_SZ", "/s", ",", "/d", "a,b"},
         "ms",
         REG_MULTI_SZ,
         std::string("a\0b\0\0", 5)},
        {{"/v", "n", "/t", "REG_NONE"}, "n", REG_NONE, ""},
        {{"/V", "n2", "/T", "REG_NONE", "/D", "beef", "/f"},
         "n2",
         REG_NONE,
         std::string("\xbe\xef", 2)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::vector<std::string> args = {"reg", "add", "HKLM\\SOFTWARE\\Added"};
        args.insert(args.end(), row.options.begin(), row.options.end());
        ToolRun run = Kvwin(args);
        ASSERT_EQ(run.status, 0) << run.err;
        kvwin::test::ReadResult r = ReadMachineValue("SOFTWARE\\Added", row.name);
        ASSERT_EQ(r.err, ERROR_SUCCESS);
        EXPECT_EQ(r.type, row.type);
        EXPECT_EQ(r.data, row.bytes);
    }
    // Without a value name only the key is made.
    ASSERT_EQ(Kvwin({"reg", "add", "HKCR\\KVHelper.Helper"}).status, 0);
    HKEY key = nullptr;
    EXPECT_EQ(
        RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Classes\\KVHelper.Helper", 0, KEY_READ, &key),
        ERROR_SUCCESS);
    RegCloseKey(key);
}

TEST_F(KvwinTest, BadArgumentsFailWithAMessage) {
    const std::vector<std::vector<std::string>> rows = {
        {},
        {"frobnicate"},
        {"reg"},
        {"reg", "add"},
        {"reg", "add", "HKXX\\SOFTWARE"},
        {"reg", "add", "HKLM\\S", "/v", "x", "/t", "REG_FLOAT"},
        {"reg", "add", "HKLM\\S", "/v", "x", "/t", "REG_DWORD", "/d", "12x"},
        {"reg", "add", "HKLM\\S", "/v", "x", "/t", "REG_DWORD", "/d", "4294967296"},
        {"reg", "add", "HKLM\\S", "/v", "x", "/t", "REG_BINARY", "/d", "abc"},
        {"reg", "add", "HKLM\\S", "/v", "x", "/t", "REG_MULTI_SZ", "/d", "a\\0\\0b"},
        {"reg", "add", "HKLM\\S", "/d", "no name"},
        {"reg", "add", "HKLM\\S", "/v"},
        {"reg", "query", "HKLM\\S", "/t", "REG_SZ"},
        {"reg", "delete", "HKLM"},
        {"reg", "export", "HKLM\\S"},
        {"machine", "init", "--everything"},
    };
    for (const auto& args : rows) {
        std::string label;
        for (const std::string& a : args)
            label += a + " ";
        SCOPED_TRACE(label);
        ToolRun run = Kvwin(args);
        EXPECT_EQ(run.status, 1);
        EXPECT_FALSE(run.err.empty());
    }
    HKEY key = nullptr;
    EXPECT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "S", 0, KEY_READ, &key), ERROR_FILE_NOT_FOUND);
}

TEST_F(KvwinTest, QueryAndDelete) {
    ASSERT_EQ(Kvwin({"reg", "add", "HKLM\\SOFTWARE\\Q", "/v", "n", "/t", "REG_DWORD", "/d", "255"})
                  .status,
              0);
    ASSERT_EQ(Kvwin({"reg", "add", "HKLM\\SOFTWARE\\Q", "/ve", "/d", "text"}).status, 0);
    ASSERT_EQ(Kvwin({"reg", "add", "HKLM\\SOFTWARE\\Q\\Child"}).status, 0);

    ToolRun all = Kvwin({"reg", "query", "HKLM\\SOFTWARE\\Q"});
    ASSERT_EQ(all.status, 0) << all.err;
    EXPECT_EQ(all.out, "\nHKEY_LOCAL_MACHINE\\SOFTWARE\\Q\n"
                       "    n    REG_DWORD    0xff\n"
                       "    (Default)    REG_SZ    text\n"
                       "\nHKEY_LOCAL_MACHINE\\SOFTWARE\\Q\\Child\n");
    ToolRun one = Kvwin({"reg", "query", "HKEY_LOCAL_MACHINE\\SOFTWARE\\Q", "/v", "N"});
    ASSERT_EQ(one.status, 0);
    EXPECT_NE(one.out.find("    N    REG_DWORD    0xff\n"), std::string::npos) << one.out;
    ToolRun missing = Kvwin({"reg", "query", "HKLM\\SOFTWARE\\Q", "/v", "absent"});
    EXPECT_EQ(missing.status, 1);
    EXPECT_NE(missing.err.find("unable to find"), std::string::npos);

    EXPECT_EQ(Kvwin({"reg", "delete", "HKLM\\SOFTWARE\\Q", "/v", "n"}).status, 0);
    EXPECT_EQ(ReadMachineValue("SOFTWARE\\Q", "n").err, ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(Kvwin({"reg", "delete", "HKLM\\SOFTWARE\\Q", "/v", "n"}).status, 1);
    ASSERT_EQ(SetMachineString("SOFTWARE\\Q", "x", "1"), ERROR_SUCCESS);
    EXPECT_EQ(Kvwin({"reg", "delete", "HKLM\\SOFTWARE\\Q", "/va"}).status, 0);
    EXPECT_EQ(ReadMachineValue("SOFTWARE\\Q", "x").err, ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(ReadMachineValue("SOFTWARE\\Q", nullptr).err, ERROR_FILE_NOT_FOUND);
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Q\\Child", 0, KEY_READ, &key),
              ERROR_SUCCESS);
    RegCloseKey(key);
    EXPECT_EQ(Kvwin({"reg", "delete", "HKLM\\SOFTWARE\\Q", "/f"}).status, 0);
    EXPECT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Q", 0, KEY_READ, &key),
              ERROR_FILE_NOT_FOUND);
}

TEST_F(KvwinTest, MachineInitSeedsAServer2003AndKeepsExistingValues) {
    ASSERT_EQ(SetMachineString("SYSTEM\\CurrentControlSet\\Control\\Nls\\CodePage", "ACP", "1251"),
              ERROR_SUCCESS);
    ToolRun run = Kvwin({"machine", "init"});
    ASSERT_EQ(run.status, 0) << run.err;

    OSVERSIONINFOEXA ex{};
    ex.dwOSVersionInfoSize = sizeof(ex);
    ASSERT_TRUE(GetVersionExA(reinterpret_cast<OSVERSIONINFOA*>(&ex)));
    EXPECT_EQ(ex.dwMajorVersion, 5u);
    EXPECT_EQ(ex.dwMinorVersion, 2u);
    EXPECT_EQ(ex.dwBuildNumber, 3790u);
    EXPECT_EQ(ex.dwPlatformId, static_cast<DWORD>(VER_PLATFORM_WIN32_NT));
    EXPECT_EQ(ex.wProductType, VER_NT_SERVER);
    EXPECT_STREQ(ex.szCSDVersion, "");
    EXPECT_EQ(GetACP(), 1251u) << "an existing value stays";

    char host[256] = {};
    ASSERT_EQ(gethostname(host, sizeof(host) - 1), 0);
    std::string expected;
    for (const char* p = host; *p && *p != '.' && expected.size() < MAX_COMPUTERNAME_LENGTH; ++p)
        expected += static_cast<char>(std::toupper(static_cast<unsigned char>(*p)));
    char name[MAX_COMPUTERNAME_LENGTH + 1];
    DWORD size = sizeof(name);
    ASSERT_TRUE(GetComputerNameA(name, &size));
    EXPECT_EQ(std::string(name), expected);
    HKEY classes = nullptr;
    EXPECT_EQ(RegOpenKeyExA(HKEY_CLASSES_ROOT, "", 0, KEY_READ, &classes), ERROR_SUCCESS);
    RegCloseKey(classes);

    ASSERT_EQ(Kvwin({"machine", "init", "--force"}).status, 0);
    EXPECT_EQ(GetACP(), 1252u);
}

} // namespace
