// Test support for the components' COM surfaces: owned automation strings,
// an apartment for the test's thread, the thread's error-info record read
// back as plain values, and the platform's text for an HRESULT.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include <objbase.h>
#include <oleauto.h>
#include <winbase.h>

namespace kvtest {

// An automation string owned by the test.
class Bstr {
  public:
    Bstr() = default;
    explicit Bstr(const std::u16string& text)
        : value_(SysAllocStringLen(text.data(), static_cast<UINT>(text.size()))) {}
    Bstr(const Bstr&) = delete;
    Bstr& operator=(const Bstr&) = delete;
    ~Bstr() { SysFreeString(value_); }

    BSTR get() const { return value_; }
    BSTR* out() {
        SysFreeString(value_);
        value_ = nullptr;
        return &value_;
    }
    std::u16string text() const {
        return value_ ? std::u16string(value_, SysStringLen(value_)) : std::u16string();
    }

  private:
    BSTR value_ = nullptr;
};

// A result parameter holds this before a call, so that a call that leaves
// it unset, or writes it where it must not, shows.
inline BSTR const kUnsetResult = reinterpret_cast<BSTR>(0x1);

inline std::u16string Widen(const std::string& ascii) {
    return std::u16string(ascii.begin(), ascii.end());
}

// COM initialised on the test's thread for the test's length.
class Apartment {
  public:
    Apartment() { EXPECT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))); }
    ~Apartment() { CoUninitialize(); }
};

// The thread's error-info record, taken (and so cleared) by GetErrorInfo.
struct ErrorRecord {
    bool present = false;
    GUID guid{};
    std::u16string source;
    std::u16string description;
    std::u16string helpFile;
    DWORD helpContext = 0xdeadbeef;
};

inline ErrorRecord TakeErrorRecord() {
    ErrorRecord record;
    IErrorInfo* info = nullptr;
    if (GetErrorInfo(0, &info) != S_OK || info == nullptr)
        return record;
    record.present = true;
    info->GetGUID(&record.guid);
    Bstr source, description, helpFile;
    info->GetSource(source.out());
    info->GetDescription(description.out());
    info->GetHelpFile(helpFile.out());
    info->GetHelpContext(&record.helpContext);
    record.source = source.text();
    record.description = description.text();
    record.helpFile = helpFile.text();
    info->Release();
    return record;
}

// The platform's text for an HRESULT, without its line end.
inline std::u16string SystemText(HRESULT hr) {
    char buffer[512] = {};
    DWORD length =
        FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                       static_cast<DWORD>(hr), 0, buffer, sizeof(buffer), nullptr);
    while (length > 0 && (buffer[length - 1] == '\r' || buffer[length - 1] == '\n'))
        --length;
    return std::u16string(buffer, buffer + length);
}

} // namespace kvtest
