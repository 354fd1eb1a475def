// Test support for the automation functions: an owned BSTR, a variant that
// clears itself, and a counted object for checking AddRef and Release.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include <oleauto.h>

namespace kvwin::test {

// Owns one automation string.
class OwnedBstr {
  public:
    explicit OwnedBstr(BSTR bstr = nullptr) : bstr_(bstr) {}
    explicit OwnedBstr(std::u16string_view text)
        : bstr_(SysAllocStringLen(text.data(), static_cast<UINT>(text.size()))) {}
    OwnedBstr(const OwnedBstr&) = delete;
    OwnedBstr& operator=(const OwnedBstr&) = delete;
    ~OwnedBstr() { SysFreeString(bstr_); }
    BSTR get() const { return bstr_; }
    BSTR* out() {
        SysFreeString(bstr_);
        bstr_ = nullptr;
        return &bstr_;
    }
    BSTR release() {
        BSTR b = bstr_;
        bstr_ = nullptr;
        return b;
    }

  private:
    BSTR bstr_;
};

inline std::u16string TextOf(BSTR bstr) {
    return std::u16string(bstr == nullptr ? u"" : bstr, SysStringLen(bstr));
}

// A variant cleared at the end of its scope.
struct ScopedVariant : VARIANT {
    ScopedVariant() { VariantInit(this); }
    ScopedVariant(const ScopedVariant&) = delete;
    ScopedVariant& operator=(const ScopedVariant&) = delete;
    ~ScopedVariant() { VariantClear(this); }
};

// An object that only counts its references.
class CountedObject : public IDispatch {
  public:
    ULONG refs = 1;
    bool dispatch = true; // answers IID_IDispatch

    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override {
        if (riid == IID_IUnknown || (dispatch && riid == IID_IDispatch)) {
            *ppv = static_cast<IDispatch*>(this);
            AddRef();
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return ++refs; }
    STDMETHODIMP_(ULONG) Release() override { return --refs; }
    STDMETHODIMP GetTypeInfoCount(UINT* count) override {
        *count = 0;
        return S_OK;
    }
    STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override {
        return E_NOTIMPL;
    }
    STDMETHODIMP Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*,
                        UINT*) override {
        return E_NOTIMPL;
    }
};

} // namespace kvwin::test
