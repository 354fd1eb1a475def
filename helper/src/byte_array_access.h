// The bytes of the byte array a caller hands to ParseAndSaveFile, locked
// for as long as this object lives. Accepted: a VARIANT holding a
// one-dimensional array of VT_UI1 directly, by reference (VT_BYREF), or a
// VARIANT that refers to another VARIANT holding one (VT_BYREF|VT_VARIANT,
// one level). Anything else, or an array without data, gives no bytes.
#pragma once

#include <oleauto.h>

#include "multipart_body.h"

namespace kvhelper {

class ByteArrayAccess {
  public:
    explicit ByteArrayAccess(const VARIANT* holder);
    ByteArrayAccess(const ByteArrayAccess&) = delete;
    ByteArrayAccess& operator=(const ByteArrayAccess&) = delete;
    ~ByteArrayAccess();

    bool HasData() const { return data_ != nullptr; }
    // The first `count` bytes, or all when the array holds fewer.
    Bytes First(size_t count) const;

  private:
    SAFEARRAY* array_ = nullptr;
    const unsigned char* data_ = nullptr;
    size_t size_ = 0;
};

} // namespace kvhelper
