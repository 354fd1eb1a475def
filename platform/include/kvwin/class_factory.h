// The class factory of a creatable class and DllGetClassObject over a list
// of classes. A creatable class names its CLSID:
//
//   static constexpr const CLSID& kClassId = CLSID_Widget;
//
//   STDAPI DllGetClassObject(REFCLSID clsid, REFIID iid, void** ppv) {
//       return kvwin::com::GetClassObject<Widget, Gadget>(clsid, iid, ppv);
//   }
//   STDAPI DllCanUnloadNow() { return kvwin::com::CanUnloadNow(); }
//
// A factory does not keep the module loaded by itself; LockServer(TRUE)
// does, until LockServer(FALSE).
#pragma once

#include <atomic>

#include "com_object.h"

namespace kvwin::com {

template <class T> class ClassFactory final : public IClassFactory {
  public:
    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override {
        if (!ppv)
            return E_POINTER;
        if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IClassFactory)) {
            *ppv = static_cast<IClassFactory*>(this);
            AddRef();
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    // A factory may be handed to other threads; its count is atomic.
    STDMETHODIMP_(ULONG) AddRef() override { return ++refs_; }
    STDMETHODIMP_(ULONG) Release() override {
        const ULONG left = --refs_;
        if (left == 0)
            delete this;
        return left;
    }

    STDMETHODIMP CreateInstance(IUnknown* pUnkOuter, REFIID riid, void** ppvObject) override {
        return kvwin::com::CreateInstance<T>(pUnkOuter, riid, ppvObject);
    }
    STDMETHODIMP LockServer(BOOL fLock) override {
        if (fLock)
            ThisModule().Lock();
        else
            ThisModule().Unlock();
        return S_OK;
    }

  private:
    ~ClassFactory() = default;
    std::atomic<ULONG> refs_{1};
};

namespace detail {
// Makes T's factory when T has the CLSID; tells whether it has.
template <class T> bool MakeFactoryIf(REFCLSID clsid, IClassFactory** factory) {
    if (!IsEqualCLSID(clsid, T::kClassId))
        return false;
    *factory = new (std::nothrow) ClassFactory<T>;
    return true;
}
} // namespace detail

// The factory of whichever of Classes has the CLSID; CLASS_E_CLASSNOTAVAILABLE
// when none has.
template <class... Classes> HRESULT GetClassObject(REFCLSID clsid, REFIID riid, void** ppv) {
    if (!ppv)
        return E_POINTER;
    *ppv = nullptr;
    IClassFactory* factory = nullptr;
    if (!(detail::MakeFactoryIf<Classes>(clsid, &factory) || ...))
        return CLASS_E_CLASSNOTAVAILABLE;
    if (!factory)
        return E_OUTOFMEMORY;
    const HRESULT hr = factory->QueryInterface(riid, ppv);
    factory->Release();
    return hr;
}

} // namespace kvwin::com
