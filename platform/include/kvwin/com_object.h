// Reference-counted COM objects from a plain class. The class derives from
// the interfaces it implements, lists them in an interface table and leaves
// IUnknown to ComObject<T>, which also serves aggregation:
//
//   class Widget : public IWidget, public ISupportErrorInfo {
//     public:
//       static kvwin::com::InterfaceTable Interfaces() {
//           static constexpr kvwin::com::InterfaceEntry kTable[] = {
//               kvwin::com::Entry<Widget, IWidget>(IID_IWidget),
//               kvwin::com::Entry<Widget, IDispatch, IWidget>(IID_IDispatch),
//               kvwin::com::Entry<Widget, ISupportErrorInfo>(IID_ISupportErrorInfo)};
//           return kTable;
//       }
//       ...the methods of IWidget and ISupportErrorInfo...
//   };
//
// Objects are apartment-threaded: the reference count is a plain counter.
// An optional `HRESULT FinalConstruct()` runs after construction; a failure
// destroys the object and is returned from the creation.
#pragma once

#include <concepts>
#include <new>
#include <span>
#include <utility>

#include <unknwn.h>

#include "com_module.h"

namespace kvwin::com {

// One interface of an object: its IID and how to reach its base pointer.
struct InterfaceEntry {
    const IID* iid;
    void* (*cast)(void* object);
};
using InterfaceTable = std::span<const InterfaceEntry>;

namespace detail {
template <class T, class I, class Via> void* CastTo(void* object) {
    return static_cast<I*>(static_cast<Via*>(static_cast<T*>(object)));
}
} // namespace detail

// The entry for interface I of class T. When I is a base of T along more
// than one path (IDispatch under two dual interfaces), Via names the path.
template <class T, class I, class Via = I> constexpr InterfaceEntry Entry(const IID& iid) {
    return InterfaceEntry{&iid, &detail::CastTo<T, I, Via>};
}

// The base pointer of the interface that `iid` names, or nothing.
inline void* FindInterface(InterfaceTable table, void* object, REFIID iid) {
    for (const InterfaceEntry& entry : table) {
        if (IsEqualIID(*entry.iid, iid))
            return entry.cast(object);
    }
    return nullptr;
}

// The concrete object. IUnknown on every interface of T goes to the
// controlling unknown: the outer object when aggregated, else the object's
// own (non-delegating) unknown, which owns the count.
template <class T> class ComObject final : public T {
  public:
    template <class... Args>
    explicit ComObject(IUnknown* outer, Args&&... args)
        : T(std::forward<Args>(args)...), inner_(this), controlling_(outer ? outer : &inner_) {
        ThisModule().Lock();
    }
    ~ComObject() { ThisModule().Unlock(); }
    ComObject(const ComObject&) = delete;
    ComObject& operator=(const ComObject&) = delete;

    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override {
        return controlling_->QueryInterface(riid, ppv);
    }
    STDMETHODIMP_(ULONG) AddRef() override { return controlling_->AddRef(); }
    STDMETHODIMP_(ULONG) Release() override { return controlling_->Release(); }

    // The object's own unknown: the one an aggregating outer object holds.
    IUnknown* NonDelegatingUnknown() { return &inner_; }

  private:
    class Inner final : public IUnknown {
      public:
        explicit Inner(ComObject* owner) : owner_(owner) {}
        STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override {
            if (!ppv)
                return E_POINTER;
            *ppv = nullptr;
            if (IsEqualIID(riid, IID_IUnknown)) {
                *ppv = static_cast<IUnknown*>(this);
                AddRef();
                return S_OK;
            }
            void* found = FindInterface(T::Interfaces(), static_cast<T*>(owner_), riid);
            if (!found)
                return E_NOINTERFACE;
            // Counted through the interface itself, so that an aggregated
            // object's outer unknown is the one counted.
            static_cast<IUnknown*>(found)->AddRef();
            *ppv = found;
            return S_OK;
        }
        STDMETHODIMP_(ULONG) AddRef() override { return ++owner_->refs_; }
        STDMETHODIMP_(ULONG) Release() override {
            const ULONG left = --owner_->refs_;
            if (left == 0)
                delete owner_;
            return left;
        }

      private:
        ComObject* owner_;
    };

    Inner inner_;
    IUnknown* controlling_;
    ULONG refs_ = 0;
};

namespace detail {
template <class T>
concept HasFinalConstruct = requires(T& object) {
    { object.FinalConstruct() } -> std::same_as<HRESULT>;
};
template <class T>
concept RefusesAggregation = requires {
    requires T::kRefusesAggregation;
};
} // namespace detail

// Creates an object of class T and hands out its interface `riid`. With an
// outer unknown, only IID_IUnknown may be asked for (CLASS_E_NOAGGREGATION
// otherwise, and for a class that sets `static constexpr bool
// kRefusesAggregation = true`); the result is then the non-delegating
// unknown.
template <class T, class... Args>
HRESULT CreateInstance(IUnknown* outer, REFIID riid, void** ppv, Args&&... args) {
    if (!ppv)
        return E_POINTER;
    *ppv = nullptr;
    if (outer && (!IsEqualIID(riid, IID_IUnknown) || detail::RefusesAggregation<T>))
        return CLASS_E_NOAGGREGATION;
    auto* object = new (std::nothrow) ComObject<T>(outer, std::forward<Args>(args)...);
    if (!object)
        return E_OUTOFMEMORY;
    IUnknown* own = object->NonDelegatingUnknown();
    own->AddRef(); // held while FinalConstruct and QueryInterface run
    HRESULT hr = S_OK;
    if constexpr (detail::HasFinalConstruct<T>)
        hr = static_cast<T*>(object)->FinalConstruct();
    if (SUCCEEDED(hr))
        hr = own->QueryInterface(riid, ppv);
    own->Release();
    return hr;
}

// Creates a stand-alone (not aggregated) object of class T.
template <class T, class I, class... Args>
HRESULT CreateObject(const IID& iid, I** out, Args&&... args) {
    return CreateInstance<T>(nullptr, iid, reinterpret_cast<void**>(out),
                             std::forward<Args>(args)...);
}

} // namespace kvwin::com
