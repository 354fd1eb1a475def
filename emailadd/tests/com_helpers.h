// Test support for KVClient's COM surface: owned automation strings, an
// apartment for the test's thread, and the thread's error record read back
// as plain values.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include <objbase.h>
#include <oleauto.h>
#include <winbase.h>

namespace kvemailadd::test {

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

// COM initialised on the test's thread for the test's length.
class Apartment {
  public:
    Apartment() { EXPECT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))); }
    ~Apartment() { CoUninitialize(); }
};

struct ErrorRecord {
    bool present = false;
    GUID guid{};
    std::u16string source;
    std::u16string description;
};

// The thread's error record, taken (and so cleared).
inline ErrorRecord TakeErrorRecord() {
    ErrorRecord record;
    IErrorInfo* info = nullptr;
    if (GetErrorInfo(0, &info) != S_OK || info == nullptr)
        return record;
    record.present = true;
    info->GetGUID(&record.guid);
    Bstr source, description;
    info->GetSource(source.out());
    info->GetDescription(description.out());
    record.source = source.text();
    record.description = description.text();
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

} // namespace kvemailadd::test
