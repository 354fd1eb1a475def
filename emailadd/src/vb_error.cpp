// Descriptions of the runtime errors that KVClient's members raise.
#include "vb_error.h"

namespace kvemailadd {

const char16_t* VbErrorDescription(VbError error) {
    switch (error) {
    case VbError::None:
        return u"";
    case VbError::InvalidArgument:
        return u"Invalid procedure call or argument";
    case VbError::Overflow:
        return u"Overflow";
    case VbError::OutOfMemory:
        return u"Out of memory";
    case VbError::ObjectNotSet:
        return u"Object variable or With block variable not set";
    }
    return u"";
}

} // namespace kvemailadd
