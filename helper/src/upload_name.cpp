// Base, extension, room and suffixes of an uploaded file's name.
#include "upload_name.h"

#include <cstdio>

namespace kvhelper {

SplitFileName SplitAtLastDot(const std::u16string& name) {
    const size_t dot = name.rfind(u'.');
    if (dot == std::u16string::npos)
        return {name, u""};
    return {name.substr(0, dot), name.substr(dot)};
}

bool HasNonAscii(const std::u16string& text) {
    for (char16_t unit : text) {
        if (unit >= 128)
            return true;
    }
    return false;
}

long BaseRoom(size_t directoryLength, size_t extensionLength) {
    return kMaxUploadPath - static_cast<long>(directoryLength + 1) -
           static_cast<long>(extensionLength);
}

std::u16string FitBase(const std::u16string& base, long room) {
    const bool cuts = room >= 0;
    const size_t limit = cuts ? static_cast<size_t>(room) : 0;
    if (!HasNonAscii(base)) {
        if (cuts && base.size() > limit)
            return base.substr(0, limit);
        return base;
    }
    std::u16string rebuilt;
    for (char16_t unit : base) {
        if (unit < 128) {
            rebuilt += unit;
        } else {
            char digits[8];
            std::snprintf(digits, sizeof digits, "%04.4X", static_cast<unsigned>(unit));
            for (const char* d = digits; *d != '\0'; ++d)
                rebuilt += static_cast<char16_t>(*d);
        }
        if (cuts && rebuilt.size() >= limit) {
            rebuilt.resize(limit);
            break;
        }
    }
    return rebuilt;
}

std::u16string NumberedName(const std::u16string& base, int suffix,
                            const std::u16string& extension) {
    std::u16string name = base;
    if (suffix > 0) {
        for (char c : std::to_string(suffix))
            name += static_cast<char16_t>(c);
    }
    return name + extension;
}

} // namespace kvhelper
