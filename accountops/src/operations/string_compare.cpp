// StringCompare: an exact, case-sensitive comparison without locale of the
// widened strings, code unit by code unit; so it orders as unsigned bytes.
#include <string>

#include "common/narrow_text.h"
#include "operations/kv_operations.h"

extern "C" INT StringCompare(const char* strFirst, const char* strSecond) {
    std::u16string first = kvops::Widen(strFirst);
    std::u16string second = kvops::Widen(strSecond);
    int order = first.compare(second);
    return order < 0 ? -1 : (order > 0 ? 1 : 0);
}
