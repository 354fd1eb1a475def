// Finding, locking and releasing the caller's byte array.
#include "byte_array_access.h"

#include <algorithm>

namespace kvhelper {

namespace {

constexpr VARTYPE kByteArray = VT_ARRAY | VT_UI1;

SAFEARRAY* HeldArray(const VARIANT* holder) {
    if (holder == nullptr)
        return nullptr;
    if (holder->vt == (VT_BYREF | VT_VARIANT) && holder->pvarVal != nullptr)
        holder = holder->pvarVal;
    if (holder->vt == kByteArray)
        return holder->parray;
    if (holder->vt == (VT_BYREF | kByteArray) && holder->pparray != nullptr)
        return *holder->pparray;
    return nullptr;
}

} // namespace

ByteArrayAccess::ByteArrayAccess(const VARIANT* holder) {
    SAFEARRAY* array = HeldArray(holder);
    if (array == nullptr || SafeArrayGetDim(array) != 1 || SafeArrayGetElemsize(array) != 1)
        return;
    void* data = nullptr;
    if (FAILED(SafeArrayAccessData(array, &data)))
        return;
    array_ = array;
    size_ = array->rgsabound[0].cElements;
    data_ = static_cast<const unsigned char*>(data);
    if (data_ == nullptr || size_ == 0)
        data_ = nullptr;
}

ByteArrayAccess::~ByteArrayAccess() {
    if (array_ != nullptr)
        SafeArrayUnaccessData(array_);
}

Bytes ByteArrayAccess::First(size_t count) const {
    if (data_ == nullptr)
        return {};
    return Bytes(data_, std::min(count, size_));
}

} // namespace kvhelper
