// An owned reference to a COM interface: released when the holder goes.
#pragma once

#include <unknwn.h>

namespace kvwin::com {

template <class I> class ComPtr {
  public:
    ComPtr() = default;
    // Takes over a reference the caller already holds.
    static ComPtr Attach(I* raw) {
        ComPtr ptr;
        ptr.raw_ = raw;
        return ptr;
    }
    ComPtr(const ComPtr& other) : raw_(other.raw_) {
        if (raw_)
            raw_->AddRef();
    }
    ComPtr(ComPtr&& other) noexcept : raw_(other.raw_) { other.raw_ = nullptr; }
    ComPtr& operator=(ComPtr other) noexcept {
        I* old = raw_;
        raw_ = other.raw_;
        other.raw_ = old;
        return *this;
    }
    ~ComPtr() { Reset(); }

    void Reset() {
        I* old = raw_;
        raw_ = nullptr;
        if (old)
            old->Release();
    }
    I* Get() const { return raw_; }
    I* operator->() const { return raw_; }
    explicit operator bool() const { return raw_ != nullptr; }
    // For out-parameters: drops the current reference first.
    I** Out() {
        Reset();
        return &raw_;
    }
    void** OutVoid() { return reinterpret_cast<void**>(Out()); }
    I* Detach() {
        I* raw = raw_;
        raw_ = nullptr;
        return raw;
    }

  private:
    I* raw_ = nullptr;
};

} // namespace kvwin::com
