// The runtime errors of KVClient's members, numbered as Visual Basic numbers
// them: callers of the component have always seen these numbers, as
// Err.Number inside the class and as HRESULTs 0x800A0000 + number outside.
#pragma once

#include <windef.h>
#include <winerror.h>

#include <new>
#include <stdexcept>
#include <string_view>

namespace kvemailadd {

enum class VbError : SHORT {
    None = 0,
    InvalidArgument = 5,
    Overflow = 6,
    OutOfMemory = 7,
    ObjectNotSet = 91,
};

// The text Visual Basic gives each error: "Invalid procedure call or
// argument", "Overflow", "Out of memory", "Object variable or With block variable
// not set" (terminated, for error records).
const char16_t* VbErrorDescription(VbError error);

// The facility of Visual Basic's runtime errors (FACILITY_CONTROL).
inline constexpr ULONG kVbErrorFacility = 10;

// 0x800A0000 + number, as a failing member returns it.
constexpr HRESULT VbErrorHResult(VbError error) {
    return MAKE_HRESULT(SEVERITY_ERROR, kVbErrorFacility, static_cast<USHORT>(error));
}

// The source of the error records: the project and class, as Visual Basic
// names the source of an error raised in a class module.
inline constexpr char16_t kErrorSource[] = u"KVEmailAdd.KVClient";

// Runs a member's body and turns an exhausted allocator into the
// out-of-memory error, so that nothing is thrown to the caller.
template <typename Body> VbError CatchOutOfMemory(Body&& body) noexcept {
    try {
        return body();
    } catch (const std::bad_alloc&) {
        return VbError::OutOfMemory;
    } catch (const std::length_error&) {
        return VbError::OutOfMemory;
    }
}

} // namespace kvemailadd
