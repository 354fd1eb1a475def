// Small owners for calling the SOAP toolkit: automation strings and
// VARIANT arguments that free themselves, and the result of one toolkit
// call with the description it left.
#pragma once

#include <oleauto.h>

#include <string_view>
#include <utility>

namespace kvemailadd {

// An automation string owned here; null only when memory ran out.
class OwnedBstr {
  public:
    explicit OwnedBstr(std::u16string_view text)
        : text_(SysAllocStringLen(text.data(), static_cast<UINT>(text.size()))) {}
    OwnedBstr() = default;
    ~OwnedBstr() { SysFreeString(text_); }
    OwnedBstr(const OwnedBstr&) = delete;
    OwnedBstr& operator=(const OwnedBstr&) = delete;
    BSTR get() const { return text_; }
    BSTR* out() {
        SysFreeString(std::exchange(text_, nullptr));
        return &text_;
    }
    std::u16string_view view() const {
        return text_ ? std::u16string_view(text_, SysStringLen(text_)) : std::u16string_view();
    }
    explicit operator bool() const { return text_ != nullptr; }

  private:
    BSTR text_ = nullptr;
};

// A VARIANT argument owned here.
class OwnedVariant {
  public:
    OwnedVariant() { VariantInit(&value_); }
    ~OwnedVariant() { VariantClear(&value_); }
    OwnedVariant(const OwnedVariant&) = delete;
    OwnedVariant& operator=(const OwnedVariant&) = delete;

    // A string; false when memory ran out.
    bool SetText(std::u16string_view text) {
        VariantClear(&value_);
        BSTR copy = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
        if (!copy)
            return false;
        value_.vt = VT_BSTR;
        value_.bstrVal = copy;
        return true;
    }
    void SetLong(LONG number) {
        VariantClear(&value_);
        value_.vt = VT_I4;
        value_.lVal = number;
    }
    void SetShort(SHORT number) {
        VariantClear(&value_);
        value_.vt = VT_I2;
        value_.iVal = number;
    }
    // Holds its own reference to object.
    void SetObject(IUnknown* object) {
        VariantClear(&value_);
        value_.vt = VT_UNKNOWN;
        value_.punkVal = object;
        if (object)
            object->AddRef();
    }
    const VARIANT& get() const { return value_; }

  private:
    VARIANT value_;
};

} // namespace kvemailadd
