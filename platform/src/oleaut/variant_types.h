// Helpers shared by the variant functions: which type codes a variant may
// carry, reading through a reference, and copying a value.
#pragma once

#include <oleauto.h>

namespace kvwin::oleaut {

// True when vt is a type code a variant may hold (with or without
// VT_BYREF / VT_ARRAY where those make sense).
bool IsValidVariantType(VARTYPE vt);

// A shallow view of src with its reference resolved: the value the
// reference points at, owned by whoever owns that storage. A reference to
// a variant that is itself a reference is refused (E_INVALIDARG).
HRESULT Dereference(const VARIANT* src, VARIANT* view);

// A deep copy of src's value (strings and arrays copied, interfaces
// AddRef'd) into dest, whose old content is not looked at.
HRESULT CopyValue(VARIANT* dest, const VARIANT* src);

} // namespace kvwin::oleaut
