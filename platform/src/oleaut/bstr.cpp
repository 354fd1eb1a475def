// Automation strings: a 4-byte byte length, the 16-bit units (NULs allowed)
// and a 16-bit terminator, handed out as a pointer just past the length.
//
// The block is one malloc: [length][bytes][two zero bytes]. A byte length
// that is odd (SysAllocStringByteLen) still ends with a whole zero unit
// after the bytes. Lengths are limited so that the byte count stays below
// 2^31 and no size arithmetic can wrap.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include <oleauto.h>

#include <kvwin/wide_text.h>

namespace {

// Largest byte length accepted: prefix, terminator and padding still fit an
// int, as callers hand the length on as one.
constexpr uint32_t kMaxByteLength = 0x7FFFFFFFu - 8;
constexpr size_t kPrefixBytes = sizeof(uint32_t);
constexpr size_t kTerminatorBytes = 2;

BYTE* BlockOf(BSTR bstr) {
    return reinterpret_cast<BYTE*>(bstr) - kPrefixBytes;
}

uint32_t ByteLengthOf(BSTR bstr) {
    uint32_t length = 0;
    std::memcpy(&length, BlockOf(bstr), sizeof(length));
    return length;
}

// A new string of byteLength bytes: copied from source when given, else
// zero-filled; always terminated. Null when the length is too large or
// memory runs out.
BSTR AllocateBytes(const void* source, uint64_t byteLength) {
    if (byteLength > kMaxByteLength)
        return nullptr;
    size_t total = kPrefixBytes + static_cast<size_t>(byteLength) + kTerminatorBytes + 1;
    auto* block = static_cast<BYTE*>(std::malloc(total));
    if (block == nullptr)
        return nullptr;
    uint32_t length = static_cast<uint32_t>(byteLength);
    std::memcpy(block, &length, sizeof(length));
    BYTE* data = block + kPrefixBytes;
    if (source != nullptr)
        std::memcpy(data, source, length);
    else
        std::memset(data, 0, length);
    // Zero unit after the bytes; one spare byte covers an odd length.
    std::memset(data + length, 0, kTerminatorBytes + 1);
    return reinterpret_cast<BSTR>(data);
}

} // namespace

STDAPI_(BSTR) SysAllocString(const OLECHAR* psz) {
    if (psz == nullptr)
        return nullptr;
    return AllocateBytes(psz, static_cast<uint64_t>(kvwin::WideLength(psz)) * sizeof(OLECHAR));
}

STDAPI_(BSTR) SysAllocStringLen(const OLECHAR* strIn, UINT ui) {
    return AllocateBytes(strIn, static_cast<uint64_t>(ui) * sizeof(OLECHAR));
}

STDAPI_(BSTR) SysAllocStringByteLen(LPCSTR psz, UINT ui) {
    return AllocateBytes(psz, ui);
}

STDAPI_(void) SysFreeString(BSTR bstrString) {
    if (bstrString != nullptr)
        std::free(BlockOf(bstrString));
}

// The source may lie inside the old string: the new one is built before the
// old one goes.
STDAPI_(INT) SysReAllocStringLen(BSTR* pbstr, const OLECHAR* psz, UINT len) {
    if (pbstr == nullptr)
        return FALSE;
    BSTR old = *pbstr;
    BSTR fresh = AllocateBytes(psz, static_cast<uint64_t>(len) * sizeof(OLECHAR));
    if (fresh == nullptr)
        return FALSE;
    if (psz == nullptr && old != nullptr) {
        // No new text: keep as much of the old text as fits.
        uint32_t keep = ByteLengthOf(old);
        uint32_t room = len * static_cast<uint32_t>(sizeof(OLECHAR));
        std::memcpy(fresh, old, keep < room ? keep : room);
    }
    SysFreeString(old);
    *pbstr = fresh;
    return TRUE;
}

// A null text frees the old string and leaves a null BSTR, as Windows does.
STDAPI_(INT) SysReAllocString(BSTR* pbstr, const OLECHAR* psz) {
    if (pbstr == nullptr)
        return FALSE;
    if (psz == nullptr) {
        SysFreeString(*pbstr);
        *pbstr = nullptr;
        return TRUE;
    }
    size_t units = kvwin::WideLength(psz);
    if (units > kMaxByteLength / sizeof(OLECHAR))
        return FALSE;
    return SysReAllocStringLen(pbstr, psz, static_cast<UINT>(units));
}

STDAPI_(UINT) SysStringLen(BSTR pbstr) {
    return pbstr == nullptr ? 0 : ByteLengthOf(pbstr) / sizeof(OLECHAR);
}

STDAPI_(UINT) SysStringByteLen(BSTR bstr) {
    return bstr == nullptr ? 0 : ByteLengthOf(bstr);
}
