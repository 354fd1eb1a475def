// Owning wrappers for the automation values the interpreter handles: a
// VARIANT cleared when it goes, and a VARIANT array for call arguments.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include <oleauto.h>

namespace kvwin::script {

class Variant {
  public:
    Variant() { VariantInit(&value_); }
    ~Variant() { Clear(); }
    Variant(Variant&& other) noexcept : value_(other.value_) { VariantInit(&other.value_); }
    Variant& operator=(Variant&& other) noexcept {
        if (this != &other) {
            Clear();
            value_ = other.value_;
            VariantInit(&other.value_);
        }
        return *this;
    }
    Variant(const Variant&) = delete;
    Variant& operator=(const Variant&) = delete;

    VARIANT* get() { return &value_; }
    const VARIANT* get() const { return &value_; }
    VARTYPE type() const { return value_.vt; }

    // Gives up ownership of the value; this stays Empty.
    VARIANT Detach() {
        VARIANT value = value_;
        VariantInit(&value_);
        return value;
    }

    void Clear() {
        // Nothing is a VT_DISPATCH without an object: nothing to release.
        if (value_.vt == VT_DISPATCH && value_.pdispVal == nullptr)
            VariantInit(&value_);
        else
            VariantClear(&value_);
    }

  private:
    VARIANT value_;
};

// Arguments of one late-bound call, in DISPPARAMS order (last one first).
class ArgumentArray {
  public:
    ArgumentArray() = default;
    ~ArgumentArray() {
        for (VARIANT& value : values_) {
            if (value.vt == VT_DISPATCH && value.pdispVal == nullptr)
                continue;
            VariantClear(&value);
        }
    }
    ArgumentArray(const ArgumentArray&) = delete;
    ArgumentArray& operator=(const ArgumentArray&) = delete;

    void Reserve(size_t count) { values_.reserve(count); }
    void Add(VARIANT value) { values_.push_back(value); }
    // Turns arguments added in source order into DISPPARAMS order.
    void ReverseToCallOrder() { std::reverse(values_.begin(), values_.end()); }
    VARIANT* data() { return values_.data(); }
    size_t size() const { return values_.size(); }

  private:
    std::vector<VARIANT> values_;
};

} // namespace kvwin::script
