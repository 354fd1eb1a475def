// The registry functions as callers see them: paths and case rules, exact
// bytes, buffer rules, errors, deletion and enumeration.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <vector>

#include "machine_fixture.h"
#include <winreg.h>

namespace {

using kvwin::test::kGuard;
using kvwin::test::MachineTest;
using kvwin::test::ReadMachineValue;
using kvwin::test::SetMachineString;
using kvwin::test::SetMachineValue;

class RegistryTest : public MachineTest {
  protected:
    HKEY Create(const char* path, REGSAM sam = KEY_ALL_ACCESS, DWORD* disposition = nullptr) {
        HKEY key = nullptr;
        EXPECT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, path, 0, nullptr, 0, sam, nullptr, &key,
                                  disposition),
                  ERROR_SUCCESS)
            << path;
        return key;
    }

    LONG Open(const char* path, REGSAM sam, HKEY* key) {
        *key = reinterpret_cast<HKEY>(0x1); // must be reset on failure
        return RegOpenKeyExA(HKEY_LOCAL_MACHINE, path, 0, sam, key);
    }
};

TEST_F(RegistryTest, CreateMakesEveryLevelAndReportsDisposition) {
    DWORD disposition = 0;
    HKEY key = Create("SOFTWARE\\Dalvorn\\Korvane\\5", KEY_WRITE, &disposition);
    EXPECT_EQ(disposition, static_cast<DWORD>(REG_CREATED_NEW_KEY));
    RegCloseKey(key);

    key = Create("\\SOFTWARE\\Dalvorn\\Korvane\\5\\", KEY_WRITE, &disposition);
    EXPECT_EQ(disposition, static_cast<DWORD>(REG_OPENED_EXISTING_KEY));
    RegCloseKey(key);

    for (const char* path : {"SOFTWARE", "SOFTWARE\\Dalvorn", "software\\DALVORN\\korvane",
                             "\\Software\\Dalvorn\\Korvane\\5"}) {
        SCOPED_TRACE(path);
        HKEY opened = nullptr;
        ASSERT_EQ(Open(path, KEY_READ, &opened), ERROR_SUCCESS);
        EXPECT_EQ(RegCloseKey(opened), ERROR_SUCCESS);
    }

    // A subkey relative to an open key, and the empty path opening the key again.
    HKEY parent = Create("SOFTWARE\\Dalvorn");
    HKEY child = nullptr;
    ASSERT_EQ(RegCreateKeyExA(parent, "Korvane\\5\\Oracle", 0, nullptr, 0, KEY_READ, nullptr,
                              &child, &disposition),
              ERROR_SUCCESS);
    EXPECT_EQ(disposition, static_cast<DWORD>(REG_CREATED_NEW_KEY));
    HKEY same = nullptr;
    EXPECT_EQ(RegOpenKeyExA(child, "", 0, KEY_READ, &same), ERROR_SUCCESS);
    EXPECT_NE(same, child);
    RegCloseKey(same);
    RegCloseKey(child);
    RegCloseKey(parent);
}

TEST_F(RegistryTest, NamesMatchIgnoringCaseAndKeepTheirCase) {
    HKEY key = Create("SOFTWARE\\MixedCase");
    const char first[] = "one";
    const char second[] = "two";
    ASSERT_EQ(RegSetValueExA(key, "ValueName", 0, REG_SZ, reinterpret_cast<const BYTE*>(first),
                             sizeof(first)),
              ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueExA(key, "VALUENAME", 0, REG_SZ, reinterpret_cast<const BYTE*>(second),
                             sizeof(second)),
              ERROR_SUCCESS);
    RegCloseKey(key);
    // Only ASCII letters fold: a name with a byte above 127 matches only itself.
    ASSERT_EQ(SetMachineString("SOFTWARE\\MixedCase", "caf\xc9", "upper"), ERROR_SUCCESS);
    ASSERT_EQ(SetMachineString("SOFTWARE\\MixedCase", "caf\xe9", "lower"), ERROR_SUCCESS);

    kvwin::test::ReadResult r = ReadMachineValue("software\\mixedcase", "valuename");
    ASSERT_EQ(r.err, ERROR_SUCCESS);
    EXPECT_EQ(r.data, std::string("two", 4));
    EXPECT_EQ(ReadMachineValue("SOFTWARE\\MIXEDCASE", "CAF\xc9").data, std::string("upper", 6));

    HKEY parent = nullptr;
    ASSERT_EQ(Open("SOFTWARE", KEY_READ, &parent), ERROR_SUCCESS);
    char name[64];
    DWORD size = sizeof(name);
    ASSERT_EQ(RegEnumKeyExA(parent, 0, name, &size, nullptr, nullptr, nullptr, nullptr),
              ERROR_SUCCESS);
    EXPECT_STREQ(name, "MixedCase");
    RegCloseKey(parent);

    ASSERT_EQ(Open("SOFTWARE\\mixedCASE", KEY_READ, &key), ERROR_SUCCESS);
    std::vector<std::string> names;
    for (DWORD i = 0;; ++i) {
        size = sizeof(name);
        LONG err = RegEnumValueA(key, i, name, &size, nullptr, nullptr, nullptr, nullptr);
        if (err == ERROR_NO_MORE_ITEMS)
            break;
        ASSERT_EQ(err, ERROR_SUCCESS);
        names.emplace_back(name, size);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"ValueName", "caf\xc9", "caf\xe9"}));
    RegCloseKey(key);
}

struct BytesCase {
    const char* label;
    DWORD type;
    std::string bytes;
};

TEST_F(RegistryTest, EveryTypeKeepsItsExactBytes) {
    const BytesCase cases[] = {
        {"string with terminator", REG_SZ, std::string("text\0", 5)},
        {"string without terminator", REG_SZ, "text"},
        {"string with two terminators", REG_SZ, std::string("ab\0\0", 4)},
        {"empty string", REG_SZ, std::string("\0", 1)},
        {"expandable string", REG_EXPAND_SZ, std::string("%TEMP%\\x\0", 9)},
        {"multi string", REG_MULTI_SZ, std::string("a\0bc\0\0", 6)},
        {"dword", REG_DWORD, std::string("\x2a\x00\x00\x80", 4)},
        {"dword of odd length", REG_DWORD, std::string("\x01\x02", 2)},
        {"qword", REG_QWORD, std::string("\x01\x02\x03\x04\x05\x06\x07\xff", 8)},
        {"binary with zero and high bytes", REG_BINARY, std::string("\x00\xff\x80\x00\x0a", 5)},
        {"none without data", REG_NONE, ""},
        {"none with data", REG_NONE, std::string("\x00\x01", 2)},
        {"type without a name", 0x12345, "xyz"},
    };
    HKEY key = Create("SOFTWARE\\Types");
    for (const BytesCase& c : cases) {
        SCOPED_TRACE(c.label);
        ASSERT_EQ(RegSetValueExA(key, c.label, 0, c.type,
                                 reinterpret_cast<const BYTE*>(c.bytes.data()),
                                 static_cast<DWORD>(c.bytes.size())),
                  ERROR_SUCCESS);
    }
    RegCloseKey(key);

    ASSERT_EQ(Open("SOFTWARE\\Types", KEY_READ, &key), ERROR_SUCCESS);
    for (const BytesCase& c : cases) {
        SCOPED_TRACE(c.label);
        unsigned char buffer[32];
        std::memset(buffer, kGuard, sizeof(buffer));
        DWORD type = kvwin::test::kSentinel;
        DWORD size = sizeof(buffer) - 4;
        ASSERT_EQ(RegQueryValueExA(key, c.label, nullptr, &type, buffer, &size), ERROR_SUCCESS);
        EXPECT_EQ(type, c.type);
        ASSERT_EQ(size, c.bytes.size());
        EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), size), c.bytes);
        for (size_t i = size; i < sizeof(buffer); ++i) {
            ASSERT_EQ(buffer[i], kGuard) << "byte " << i << " written past the value";
        }
    }
    RegCloseKey(key);
}

TEST_F(RegistryTest, QueryBufferRules) {
    const std::string value("0123456789\0", 11);
    ASSERT_EQ(SetMachineValue("SOFTWARE\\Sizes", "v", REG_SZ, value.data(), 11), ERROR_SUCCESS);
    ASSERT_EQ(SetMachineValue("SOFTWARE\\Sizes", "b", REG_BINARY, value.data(), 11), ERROR_SUCCESS);
    HKEY key = nullptr;
    ASSERT_EQ(Open("SOFTWARE\\Sizes", KEY_QUERY_VALUE, &key), ERROR_SUCCESS);

    struct Row {
        const char* label;
        const char* name;
        DWORD given;
        LONG result;
    };
    const Row rows[] = {
        {"string, empty buffer", "v", 0, ERROR_MORE_DATA},
        {"string, one byte short", "v", 10, ERROR_MORE_DATA},
        {"string, exact", "v", 11, ERROR_SUCCESS},
        {"string, larger", "v", 20, ERROR_SUCCESS},
        {"binary, one byte short", "b", 10, ERROR_MORE_DATA},
        {"binary, exact", "b", 11, ERROR_SUCCESS},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        unsigned char buffer[24];
        std::memset(buffer, kGuard, sizeof(buffer));
        DWORD type = kvwin::test::kSentinel;
        DWORD size = row.given;
        EXPECT_EQ(RegQueryValueExA(key, row.name, nullptr, &type, buffer, &size), row.result);
        EXPECT_EQ(size, 11u);
        EXPECT_NE(type, kvwin::test::kSentinel);
        for (size_t i = row.given; i < sizeof(buffer); ++i) {
            ASSERT_EQ(buffer[i], kGuard) << "byte " << i << " is past the given size";
        }
        if (row.result == ERROR_SUCCESS) {
            EXPECT_EQ(std::memcmp(buffer, value.data(), 11), 0);
        }
    }

    // Size query without a buffer; type only; a buffer without a size.
    DWORD size = 3;
    DWORD type = 0;
    EXPECT_EQ(RegQueryValueExA(key, "v", nullptr, &type, nullptr, &size), ERROR_SUCCESS);
    EXPECT_EQ(size, 11u);
    EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
    EXPECT_EQ(RegQueryValueExA(key, "b", nullptr, &type, nullptr, nullptr), ERROR_SUCCESS);
    EXPECT_EQ(type, static_cast<DWORD>(REG_BINARY));
    BYTE byte = 0;
    EXPECT_EQ(RegQueryValueExA(key, "v", nullptr, nullptr, &byte, nullptr),
              ERROR_INVALID_PARAMETER);
    RegCloseKey(key);
}

TEST_F(RegistryTest, NullAndEmptyNameAreTheDefaultValue) {
    HKEY key = Create("SOFTWARE\\Default");
    const char text[] = "default";
    ASSERT_EQ(
        RegSetValueExA(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(text), sizeof(text)),
        ERROR_SUCCESS);
    char buffer[16] = {};
    DWORD size = sizeof(buffer);
    EXPECT_EQ(RegQueryValueExA(key, "", nullptr, nullptr, reinterpret_cast<BYTE*>(buffer), &size),
              ERROR_SUCCESS);
    EXPECT_STREQ(buffer, "default");
    EXPECT_EQ(RegDeleteValueA(key, ""), ERROR_SUCCESS);
    EXPECT_EQ(RegQueryValueExA(key, nullptr, nullptr, nullptr, nullptr, &size),
              ERROR_FILE_NOT_FOUND);
    RegCloseKey(key);
}

TEST_F(RegistryTest, MissingKeysAndValuesAreNotFound) {
    RegCloseKey(Create("SOFTWARE\\Present"));
    HKEY key = nullptr;
    EXPECT_EQ(Open("SOFTWARE\\Absent", KEY_READ, &key), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(key, nullptr);
    EXPECT_EQ(Open("SOFTWARE\\Present\\Deeper\\Still", KEY_READ, &key), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(key, nullptr);

    ASSERT_EQ(Open("SOFTWARE\\Present", KEY_ALL_ACCESS, &key), ERROR_SUCCESS);
    DWORD size = 0;
    EXPECT_EQ(RegQueryValueExA(key, "nothing", nullptr, nullptr, nullptr, &size),
              ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(RegDeleteValueA(key, "nothing"), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(RegDeleteKeyA(key, "nothing"), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(RegDeleteTreeA(key, "nothing"), ERROR_FILE_NOT_FOUND);
    RegCloseKey(key);
}

TEST_F(RegistryTest, HandlesThatAreNotOpenAreInvalid) {
    HKEY key = Create("SOFTWARE\\Closed");
    ASSERT_EQ(RegCloseKey(key), ERROR_SUCCESS);
    HKEY bogus = reinterpret_cast<HKEY>(static_cast<uintptr_t>(0x12345678));
    for (HKEY handle : {key, bogus, static_cast<HKEY>(nullptr)}) {
        SCOPED_TRACE(reinterpret_cast<uintptr_t>(handle));
        DWORD size = 0;
        HKEY out = nullptr;
        EXPECT_EQ(RegQueryValueExA(handle, "x", nullptr, nullptr, nullptr, &size),
                  ERROR_INVALID_HANDLE);
        EXPECT_EQ(RegSetValueExA(handle, "x", 0, REG_NONE, nullptr, 0), ERROR_INVALID_HANDLE);
        EXPECT_EQ(RegOpenKeyExA(handle, "x", 0, KEY_READ, &out), ERROR_INVALID_HANDLE);
        EXPECT_EQ(RegCloseKey(handle), ERROR_INVALID_HANDLE);
    }
    // The predefined roots need no opening and survive closing.
    EXPECT_EQ(RegCloseKey(HKEY_LOCAL_MACHINE), ERROR_SUCCESS);
    HKEY again = nullptr;
    EXPECT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE", 0, KEY_READ, &again), ERROR_SUCCESS);
    RegCloseKey(again);
}

TEST_F(RegistryTest, HandleRightsLimitWhatItDoes) {
    RegCloseKey(Create("SOFTWARE\\Rights"));
    HKEY reader = nullptr;
    HKEY writer = nullptr;
    ASSERT_EQ(Open("SOFTWARE\\Rights", KEY_READ, &reader), ERROR_SUCCESS);
    ASSERT_EQ(Open("SOFTWARE\\Rights", KEY_SET_VALUE, &writer), ERROR_SUCCESS);
    DWORD value = 1;
    DWORD size = sizeof(value);
    EXPECT_EQ(RegSetValueExA(reader, "v", 0, REG_DWORD, reinterpret_cast<BYTE*>(&value), 4),
              ERROR_ACCESS_DENIED);
    EXPECT_EQ(RegSetValueExA(writer, "v", 0, REG_DWORD, reinterpret_cast<BYTE*>(&value), 4),
              ERROR_SUCCESS);
    EXPECT_EQ(
        RegQueryValueExA(writer, "v", nullptr, nullptr, reinterpret_cast<BYTE*>(&value), &size),
        ERROR_ACCESS_DENIED);
    HKEY child = nullptr;
    EXPECT_EQ(RegCreateKeyExA(reader, "Child", 0, nullptr, 0, KEY_READ, nullptr, &child, nullptr),
              ERROR_ACCESS_DENIED);
    RegCloseKey(reader);
    RegCloseKey(writer);
}

TEST_F(RegistryTest, MissingStoreReadsAsEmptyUntilTheFirstWrite) {
    struct stat st {};
    HKEY key = nullptr;
    EXPECT_EQ(Open("SOFTWARE", KEY_READ, &key), ERROR_FILE_NOT_FOUND);
    char name[32];
    DWORD size = sizeof(name);
    EXPECT_EQ(RegEnumKeyExA(HKEY_LOCAL_MACHINE, 0, name, &size, nullptr, nullptr, nullptr, nullptr),
              ERROR_NO_MORE_ITEMS);
    size = 0;
    EXPECT_EQ(RegQueryValueExA(HKEY_LOCAL_MACHINE, "x", nullptr, nullptr, nullptr, &size),
              ERROR_FILE_NOT_FOUND);
    EXPECT_NE(stat(store().c_str(), &st), 0) << "reading must not create the store";

    ASSERT_EQ(SetMachineString("SOFTWARE\\First", "v", "1"), ERROR_SUCCESS);
    EXPECT_EQ(stat(registryFile().c_str(), &st), 0);
    EXPECT_EQ(ReadMachineValue("SOFTWARE\\First", "v").err, ERROR_SUCCESS);
}

TEST_F(RegistryTest, StoreIsReadAgainWhenTheEnvironmentChanges) {
    ASSERT_EQ(SetMachineString("SOFTWARE\\Where", "v", "first"), ERROR_SUCCESS);
    std::string other = root() + "/other";
    setenv("KVWIN_MACHINE", other.c_str(), 1);
    EXPECT_EQ(ReadMachineValue("SOFTWARE\\Where", "v").err, ERROR_FILE_NOT_FOUND);
    ASSERT_EQ(SetMachineString("SOFTWARE\\Where", "v", "second"), ERROR_SUCCESS);
    setenv("KVWIN_MACHINE", store().c_str(), 1);
    EXPECT_EQ(ReadMachineValue("SOFTWARE\\Where", "v").data, std::string("first", 6));
}

TEST_F(RegistryTest, ReadOnlyStoreDeniesWritesAndAllowsReads) {
    struct Row {
        const char* label;
        bool fileOnly;
    };
    for (const Row& row :
         {Row{"registry file read-only", true}, Row{"store folder read-only", false}}) {
        SCOPED_TRACE(row.label);
        ASSERT_EQ(SetMachineString("SOFTWARE\\Locked", "v", "kept"), ERROR_SUCCESS);
        HKEY earlier = Create("SOFTWARE\\Locked");
        const std::string& target = row.fileOnly ? registryFile() : store();
        ASSERT_EQ(chmod(target.c_str(), row.fileOnly ? 0444 : 0555), 0);

        HKEY key = nullptr;
        for (REGSAM sam :
             {static_cast<REGSAM>(KEY_SET_VALUE), static_cast<REGSAM>(KEY_CREATE_SUB_KEY),
              static_cast<REGSAM>(KEY_WRITE), static_cast<REGSAM>(KEY_ALL_ACCESS)}) {
            SCOPED_TRACE(sam);
            EXPECT_EQ(Open("SOFTWARE\\Locked", sam, &key), ERROR_ACCESS_DENIED);
            EXPECT_EQ(key, nullptr);
        }
        EXPECT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Locked", 0, nullptr, 0, KEY_READ,
                                  nullptr, &key, nullptr),
                  ERROR_ACCESS_DENIED);
        EXPECT_EQ(SetMachineString("SOFTWARE", "v", "x"), ERROR_ACCESS_DENIED);
        // A handle opened for writing before the store became read-only.
        EXPECT_EQ(RegSetValueExA(earlier, "v", 0, REG_NONE, nullptr, 0), ERROR_ACCESS_DENIED);
        EXPECT_EQ(RegDeleteValueA(earlier, "v"), ERROR_ACCESS_DENIED);
        EXPECT_EQ(RegDeleteKeyA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Locked"), ERROR_ACCESS_DENIED);
        EXPECT_EQ(RegDeleteTreeA(HKEY_LOCAL_MACHINE, "SOFTWARE"), ERROR_ACCESS_DENIED);

        kvwin::test::ReadResult r = ReadMachineValue("SOFTWARE\\Locked", "v");
        EXPECT_EQ(r.err, ERROR_SUCCESS);
        EXPECT_EQ(r.data, std::string("kept", 5));
        RegCloseKey(earlier);
        ASSERT_EQ(chmod(target.c_str(), row.fileOnly ? 0644 : 0755), 0);
    }
}

TEST_F(RegistryTest, StoreFirstSeenReadOnlyTakesWritesOnceWritable) {
    ASSERT_EQ(SetMachineString("SOFTWARE", "v", "1"), ERROR_SUCCESS);
    // The same store under another spelling: a connection of its own.
    std::string spelling = store() + "/.";
    setenv("KVWIN_MACHINE", spelling.c_str(), 1);
    ASSERT_EQ(chmod(registryFile().c_str(), 0444), 0);
    EXPECT_EQ(ReadMachineValue("SOFTWARE", "v").err, ERROR_SUCCESS);
    EXPECT_EQ(SetMachineString("SOFTWARE", "v", "2"), ERROR_ACCESS_DENIED);
    ASSERT_EQ(chmod(registryFile().c_str(), 0644), 0);
    EXPECT_EQ(SetMachineString("SOFTWARE", "v", "3"), ERROR_SUCCESS);
    EXPECT_EQ(ReadMachineValue("SOFTWARE", "v").data, std::string("3", 2));
}

TEST_F(RegistryTest, MissingStoreUnderReadOnlyFolderCannotBeCreated) {
    ASSERT_EQ(chmod(root().c_str(), 0555), 0);
    EXPECT_EQ(SetMachineString("SOFTWARE", "v", "x"), ERROR_ACCESS_DENIED);
    ASSERT_EQ(chmod(root().c_str(), 0755), 0);
}

TEST_F(RegistryTest, DeleteKeyRefusesSubkeysAndDeleteTreeTakesAll) {
    ASSERT_EQ(SetMachineString("SOFTWARE\\Tree\\A\\B", "v", "1"), ERROR_SUCCESS);
    ASSERT_EQ(SetMachineString("SOFTWARE\\Tree\\C", "v", "2"), ERROR_SUCCESS);
    ASSERT_EQ(SetMachineString("SOFTWARE\\Tree", "top", "3"), ERROR_SUCCESS);
    ASSERT_EQ(SetMachineString("SOFTWARE\\Treehouse", "v", "4"), ERROR_SUCCESS);
    HKEY held = Create("SOFTWARE\\Tree\\A\\B");

    EXPECT_EQ(RegDeleteKeyA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Tree\\A"), ERROR_ACCESS_DENIED);
    EXPECT_EQ(RegDeleteKeyA(HKEY_LOCAL_MACHINE, "SOFTWARE\\tree\\c"), ERROR_SUCCESS);
    EXPECT_EQ(ReadMachineValue("SOFTWARE\\Tree\\C", "v").err, ERROR_FILE_NOT_FOUND);

    EXPECT_EQ(RegDeleteTreeA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Tree"), ERROR_SUCCESS);
    HKEY key = nullptr;
    EXPECT_EQ(Open("SOFTWARE\\Tree", KEY_READ, &key), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(ReadMachineValue("SOFTWARE\\Treehouse", "v").err, ERROR_SUCCESS);
    // A handle to a deleted key reports it instead of reaching another key.
    DWORD size = 0;
    EXPECT_EQ(RegQueryValueExA(held, "v", nullptr, nullptr, nullptr, &size), ERROR_KEY_DELETED);
    RegCloseKey(held);

    // Without a subkey: the key's values and subkeys go, the key stays.
    ASSERT_EQ(SetMachineString("SOFTWARE\\Keep\\Sub", "v", "1"), ERROR_SUCCESS);
    ASSERT_EQ(SetMachineString("SOFTWARE\\Keep", "v", "1"), ERROR_SUCCESS);
    key = Create("SOFTWARE\\Keep");
    EXPECT_EQ(RegDeleteTreeA(key, nullptr), ERROR_SUCCESS);
    char name[16];
    size = sizeof(name);
    EXPECT_EQ(RegEnumKeyExA(key, 0, name, &size, nullptr, nullptr, nullptr, nullptr),
              ERROR_NO_MORE_ITEMS);
    size = sizeof(name);
    EXPECT_EQ(RegEnumValueA(key, 0, name, &size, nullptr, nullptr, nullptr, nullptr),
              ERROR_NO_MORE_ITEMS);
    RegCloseKey(key);
    EXPECT_EQ(Open("SOFTWARE\\Keep", KEY_READ, &key), ERROR_SUCCESS);
    RegCloseKey(key);
    EXPECT_EQ(RegDeleteKeyA(HKEY_LOCAL_MACHINE, ""), ERROR_ACCESS_DENIED);
}

TEST_F(RegistryTest, EnumerationOrderBuffersAndChanges) {
    for (const char* name : {"beta", "Alpha", "gamma"})
        RegCloseKey(Create((std::string("SOFTWARE\\Enum\\") + name).c_str()));
    HKEY key = Create("SOFTWARE\\Enum");
    const DWORD number = 7;
    const char text[] = "text";
    ASSERT_EQ(RegSetValueExA(key, "zeta", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number), 4),
              ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueExA(key, "eta", 0, REG_SZ, reinterpret_cast<const BYTE*>(text), 5),
              ERROR_SUCCESS);

    // Subkeys come sorted ignoring case.
    std::vector<std::string> keys;
    char name[16];
    DWORD size = 0;
    for (DWORD i = 0;; ++i) {
        size = sizeof(name);
        FILETIME written{};
        LONG err = RegEnumKeyExA(key, i, name, &size, nullptr, nullptr, nullptr, &written);
        if (err == ERROR_NO_MORE_ITEMS)
            break;
        ASSERT_EQ(err, ERROR_SUCCESS);
        EXPECT_EQ(size, std::strlen(name));
        EXPECT_NE(written.dwHighDateTime, 0u);
        keys.emplace_back(name);
    }
    EXPECT_EQ(keys, (std::vector<std::string>{"Alpha", "beta", "gamma"}));

    // A name buffer must hold the terminator too; nothing is written otherwise.
    std::memset(name, kGuard, sizeof(name));
    size = 5;
    EXPECT_EQ(RegEnumKeyExA(key, 0, name, &size, nullptr, nullptr, nullptr, nullptr),
              ERROR_MORE_DATA);
    EXPECT_EQ(static_cast<unsigned char>(name[0]), kGuard);
    size = 6;
    EXPECT_EQ(RegEnumKeyExA(key, 0, name, &size, nullptr, nullptr, nullptr, nullptr),
              ERROR_SUCCESS);
    EXPECT_EQ(size, 5u);

    // Values come in the order they were made, with type and data.
    DWORD type = 0;
    BYTE data[8];
    DWORD dataSize = sizeof(data);
    size = sizeof(name);
    ASSERT_EQ(RegEnumValueA(key, 0, name, &size, nullptr, &type, data, &dataSize), ERROR_SUCCESS);
    EXPECT_STREQ(name, "zeta");
    EXPECT_EQ(type, static_cast<DWORD>(REG_DWORD));
    EXPECT_EQ(dataSize, 4u);
    dataSize = 2;
    size = sizeof(name);
    EXPECT_EQ(RegEnumValueA(key, 1, name, &size, nullptr, &type, data, &dataSize), ERROR_MORE_DATA);
    EXPECT_EQ(dataSize, 5u);
    size = sizeof(name);
    EXPECT_EQ(RegEnumValueA(key, 2, name, &size, nullptr, nullptr, nullptr, nullptr),
              ERROR_NO_MORE_ITEMS);

    // A change between two calls shows in the next listing.
    RegCloseKey(Create("SOFTWARE\\Enum\\Aardvark"));
    size = sizeof(name);
    ASSERT_EQ(RegEnumKeyExA(key, 0, name, &size, nullptr, nullptr, nullptr, nullptr),
              ERROR_SUCCESS);
    EXPECT_STREQ(name, "Aardvark");
    ASSERT_EQ(RegDeleteValueA(key, "zeta"), ERROR_SUCCESS);
    size = sizeof(name);
    ASSERT_EQ(RegEnumValueA(key, 0, name, &size, nullptr, nullptr, nullptr, nullptr),
              ERROR_SUCCESS);
    EXPECT_STREQ(name, "eta");
    RegCloseKey(key);
}

TEST_F(RegistryTest, ClassesRootIsMachineSoftwareClasses) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExA(HKEY_CLASSES_ROOT, "KVHelper.Helper\\CLSID", 0, nullptr, 0, KEY_WRITE,
                              nullptr, &key, nullptr),
              ERROR_SUCCESS);
    const char clsid[] = "{0}";
    ASSERT_EQ(RegSetValueExA(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(clsid), 4),
              ERROR_SUCCESS);
    RegCloseKey(key);
    kvwin::test::ReadResult r =
        ReadMachineValue("SOFTWARE\\Classes\\KVHelper.Helper\\CLSID", nullptr);
    EXPECT_EQ(r.err, ERROR_SUCCESS);
    EXPECT_EQ(r.data, std::string("{0}", 4));
    // The other roots are trees of their own.
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "SOFTWARE\\Mine", 0, nullptr, 0, KEY_WRITE,
                              nullptr, &key, nullptr),
              ERROR_SUCCESS);
    RegCloseKey(key);
    EXPECT_EQ(Open("SOFTWARE\\Mine", KEY_READ, &key), ERROR_FILE_NOT_FOUND);
}

TEST_F(RegistryTest, ThreadsWritingAtOnceLoseNothing) {
    constexpr int kThreads = 8;
    constexpr int kValues = 25;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([t] {
            for (int i = 0; i < kValues; ++i) {
                std::string path = "SOFTWARE\\Threads\\T" + std::to_string(t);
                std::string name = "v" + std::to_string(i);
                EXPECT_EQ(SetMachineString(path.c_str(), name.c_str(), name), ERROR_SUCCESS);
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    for (int t = 0; t < kThreads; ++t) {
        for (int i = 0; i < kValues; ++i) {
            std::string path = "SOFTWARE\\Threads\\T" + std::to_string(t);
            std::string name = "v" + std::to_string(i);
            kvwin::test::ReadResult r = ReadMachineValue(path.c_str(), name.c_str());
            ASSERT_EQ(r.err, ERROR_SUCCESS) << path << " " << name;
            EXPECT_EQ(r.data, name + '\0');
        }
    }
}

} // namespace
