// Test support for the COM tests: a machine-store fixture whose thread has
// COM initialised, 16-bit text helpers, an owned BSTR, HKCR helpers, and
// registration of the probe component by writing its keys directly.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include <kvwin/com_ptr.h>
#include <objbase.h>
#include <oleauto.h>
#include <winreg.h>

#include "component/probe_interfaces.h"
#include "machine_fixture.h"

namespace kvwin::test {

inline std::u16string Wide(const std::string& text) {
    return std::u16string(text.begin(), text.end());
}

// ASCII text of 16-bit text; other code units become '?'.
inline std::string Narrow(const char16_t* text, size_t size) {
    std::string narrow;
    for (size_t i = 0; i < size; ++i)
        narrow += text[i] < 0x80 ? static_cast<char>(text[i]) : '?';
    return narrow;
}
inline std::string Narrow(const std::u16string& text) {
    return Narrow(text.data(), text.size());
}
inline std::string Narrow(BSTR text) {
    return text ? Narrow(text, SysStringLen(text)) : std::string();
}

// An automation string the test owns.
class Bstr {
  public:
    Bstr() = default;
    explicit Bstr(const std::string& text) {
        const std::u16string wide = Wide(text);
        bstr_ = SysAllocStringLen(wide.data(), static_cast<UINT>(wide.size()));
    }
    ~Bstr() { SysFreeString(bstr_); }
    Bstr(const Bstr&) = delete;
    Bstr& operator=(const Bstr&) = delete;
    BSTR get() const { return bstr_; }
    BSTR* Out() {
        SysFreeString(bstr_);
        bstr_ = nullptr;
        return &bstr_;
    }
    std::string text() const { return Narrow(bstr_); }

  private:
    BSTR bstr_ = nullptr;
};

// A VARIANT the test owns.
class Variant {
  public:
    Variant() { VariantInit(&v_); }
    ~Variant() { VariantClear(&v_); }
    Variant(const Variant&) = delete;
    Variant& operator=(const Variant&) = delete;
    VARIANT* get() { return &v_; }
    VARIANT* operator->() { return &v_; }

  private:
    VARIANT v_;
};

// Writes HKCR\path's default value (or the named value) as REG_SZ.
inline void SetClassesString(const std::string& path, const char* name, const std::string& text) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExA(HKEY_CLASSES_ROOT, path.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr,
                              &key, nullptr),
              ERROR_SUCCESS)
        << path;
    ASSERT_EQ(RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                             static_cast<DWORD>(text.size() + 1)),
              ERROR_SUCCESS);
    RegCloseKey(key);
}

inline bool ClassesKeyExists(const std::string& path) {
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_CLASSES_ROOT, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
        return false;
    RegCloseKey(key);
    return true;
}

// HKCR\path's value as text, or "<missing>".
inline std::string ClassesString(const std::string& path, const char* name = "") {
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_CLASSES_ROOT, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
        return "<missing>";
    char data[1024];
    DWORD size = sizeof(data);
    DWORD type = 0;
    const LONG err =
        RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(data), &size);
    RegCloseKey(key);
    if (err != ERROR_SUCCESS || type != REG_SZ || size == 0)
        return "<missing>";
    return std::string(data, size - 1);
}

// Every key below HKCR\path (by its path below HKCR, as an entry "path"
// with an empty text) and every value ("path : name" with "TYPE text", the
// text up to its terminator for strings, decimal for DWORDs).
using RegistryDump = std::map<std::string, std::string>;

inline void DumpClassesKey(const std::string& path, RegistryDump* dump) {
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_CLASSES_ROOT, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
        return;
    (*dump)[path] = "";
    char name[512];
    BYTE data[2048];
    for (DWORD i = 0;; ++i) {
        DWORD nameSize = sizeof(name);
        DWORD dataSize = sizeof(data);
        DWORD type = 0;
        if (RegEnumValueA(key, i, name, &nameSize, nullptr, &type, data, &dataSize) !=
            ERROR_SUCCESS)
            break;
        std::string text;
        if (type == REG_SZ || type == REG_EXPAND_SZ) {
            text = (type == REG_SZ ? "SZ " : "EXPAND_SZ ") +
                   std::string(reinterpret_cast<char*>(data), dataSize);
            if (!text.empty() && text.back() == '\0')
                text.pop_back();
        } else if (type == REG_DWORD && dataSize == 4) {
            DWORD number = 0;
            std::memcpy(&number, data, 4);
            text = "DWORD " + std::to_string(number);
        } else {
            text = "TYPE " + std::to_string(type);
        }
        (*dump)[path + " : " + std::string(name, nameSize)] = text;
    }
    std::vector<std::string> children;
    for (DWORD i = 0;; ++i) {
        DWORD nameSize = sizeof(name);
        if (RegEnumKeyExA(key, i, name, &nameSize, nullptr, nullptr, nullptr, nullptr) !=
            ERROR_SUCCESS)
            break;
        children.emplace_back(name, nameSize);
    }
    RegCloseKey(key);
    for (const std::string& child : children)
        DumpClassesKey(path.empty() ? child : path + "\\" + child, dump);
}

// All of HKCR.
inline RegistryDump DumpClasses() {
    RegistryDump dump;
    DumpClassesKey("", &dump);
    return dump;
}

// The probe's class keys, written as an installer would: the versioned
// ProgID with its CLSID, the version-independent one with CurVer only.
inline void RegisterProbeByHand(const std::string& modulePath) {
    const std::string clsidKey = std::string("CLSID\\") + kProbeClsidText;
    SetClassesString(clsidKey, "", "Probe Class");
    SetClassesString(clsidKey + "\\InprocServer32", "", modulePath);
    SetClassesString(clsidKey + "\\ProgID", "", "KvTest.Probe.1");
    SetClassesString("KvTest.Probe.1\\CLSID", "", kProbeClsidText);
    SetClassesString("KvTest.Probe\\CurVer", "", "KvTest.Probe.1");
}

class ComTest : public MachineTest {
  protected:
    void SetUp() override {
        MachineTest::SetUp();
        ASSERT_EQ(CoInitialize(nullptr), S_OK);
    }
    void TearDown() override {
        CoUninitialize();
        MachineTest::TearDown();
    }
};

} // namespace kvwin::test
