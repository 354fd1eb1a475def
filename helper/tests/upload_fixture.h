// Test support for the upload members: a Helper object, a fresh target
// folder, bodies built as a browser sends them, and byte arrays holding
// them as a page's Request.BinaryRead gives them.
#pragma once

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <kvtest/temp_dir.h>
#include <kvwin/com_object.h>

#include "helper_object.h"
#include "machine_fixture.h"
#include <kvtest/com_test.h>

namespace kvhelper::test {

using kvtest::Bstr;
using kvtest::Widen;

// A VARIANT holding a byte array (VT_ARRAY|VT_UI1) of the given bytes.
class ByteArray {
  public:
    explicit ByteArray(const std::string& bytes) {
        VariantInit(&value_);
        value_.vt = VT_ARRAY | VT_UI1;
        value_.parray = SafeArrayCreateVector(VT_UI1, 0, static_cast<ULONG>(bytes.size()));
        void* data = nullptr;
        SafeArrayAccessData(value_.parray, &data);
        if (!bytes.empty())
            std::memcpy(data, bytes.data(), bytes.size());
        SafeArrayUnaccessData(value_.parray);
    }
    ByteArray(const ByteArray&) = delete;
    ByteArray& operator=(const ByteArray&) = delete;
    ~ByteArray() { VariantClear(&value_); }

    VARIANT* get() { return &value_; }
    INT size() const { return static_cast<INT>(value_.parray->rgsabound[0].cElements); }

  private:
    VARIANT value_;
};

// One part of a body: its name and filename attributes (left out when
// null) and its content.
struct BodyPart {
    const char* name = nullptr;
    const char* fileName = nullptr;
    std::string content;
};

// The body a browser posts for these parts, boundary "--XyZ".
inline std::string MultipartBody(const std::vector<BodyPart>& parts,
                                 const std::string& boundary = "--XyZ") {
    std::string body;
    for (const BodyPart& part : parts) {
        body += boundary + "\r\nContent-Disposition: form-data";
        if (part.name)
            body += std::string("; name=\"") + part.name + "\"";
        if (part.fileName)
            body += std::string("; filename=\"") + part.fileName + "\"";
        body += "\r\n";
        if (part.fileName)
            body += "Content-Type: application/octet-stream\r\n";
        body += "\r\n" + part.content + "\r\n";
    }
    return body + boundary + "--\r\n";
}

class UploadTest : public kvwin::test::MachineTest {
  protected:
    void SetUp() override {
        MachineTest::SetUp();
        SetErrorInfo(0, nullptr);
        dir_ = root() + "/up";
        ASSERT_EQ(mkdir(dir_.c_str(), 0777), 0);
        ASSERT_EQ(kvwin::com::CreateObject<Helper>(IID_IHelper, &helper_), S_OK);
    }
    void TearDown() override {
        if (helper_)
            helper_->Release();
        SetErrorInfo(0, nullptr);
        MachineTest::TearDown();
    }

    HRESULT Parse(const std::string& body, INT codePage = 1252) {
        ByteArray bytes(body);
        return Parse(bytes, bytes.size(), codePage);
    }
    HRESULT Parse(ByteArray& bytes, INT totalBytes, INT codePage = 1252) {
        Bstr dir(Widen(dir_));
        return helper_->ParseAndSaveFile(bytes.get(), dir.get(), totalBytes, codePage);
    }

    std::u16string UploadedFileName() {
        Bstr name;
        EXPECT_EQ(helper_->get_GetUploadedFileName(name.out()), S_OK);
        return name.text();
    }
    std::u16string UploadedErrors() {
        Bstr text;
        EXPECT_EQ(helper_->get_GetUploadedErrors(text.out()), S_OK);
        return text.text();
    }
    LONG FieldCount() {
        LONG count = -1;
        EXPECT_EQ(helper_->get_FormFieldCount(&count), S_OK);
        return count;
    }
    std::u16string FieldValue(const std::u16string& name) {
        Bstr key(name);
        VARIANT value;
        VariantInit(&value);
        EXPECT_EQ(helper_->get_FormFieldValue(key.get(), &value), S_OK);
        EXPECT_EQ(value.vt, VT_BSTR);
        std::u16string text =
            value.vt == VT_BSTR ? std::u16string(value.bstrVal, SysStringLen(value.bstrVal)) : u"";
        VariantClear(&value);
        return text;
    }

    std::string InDir(const std::string& name) const { return dir_ + "/" + name; }
    // The names in the target folder, sorted.
    std::vector<std::string> Saved() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(dir_))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    std::string dir_;
    IHelper* helper_ = nullptr;
};

} // namespace kvhelper::test
