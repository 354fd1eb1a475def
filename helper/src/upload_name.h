// The names under which an uploaded file is saved: the client's name split
// into base and extension, the base fitted into what a Windows path of 252
// characters leaves, and the numbered names tried when the name is taken.
#pragma once

#include <string>

namespace kvhelper {

struct SplitFileName {
    std::u16string base;
    std::u16string extension; // from the last ".", the dot included
};

// Split at the last "."; without one the extension is empty.
SplitFileName SplitAtLastDot(const std::u16string& name);

bool HasNonAscii(const std::u16string& text);

// Characters left for the base in a directory of `directoryLength`
// characters plus its separating backslash and the extension; negative when
// they alone take more than the whole.
long BaseRoom(size_t directoryLength, size_t extensionLength);

// The base as saved. An ASCII base is cut to the room; any other is
// rebuilt, each character of 128 or more as four upper-case hexadecimal
// digits, and cut to exactly the room (even inside a group of digits). A
// negative room cuts nothing.
std::u16string FitBase(const std::u16string& base, long room);

// base, the suffix in decimal (none for 0) and extension.
std::u16string NumberedName(const std::u16string& base, int suffix,
                            const std::u16string& extension);

inline constexpr long kMaxUploadPath = 252;
inline constexpr int kLastSuffix = 999;

} // namespace kvhelper
