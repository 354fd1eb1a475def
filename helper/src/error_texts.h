// The error descriptions that the Helper object's methods put into the
// thread's error-info record.
#pragma once

namespace kvhelper {

inline constexpr const char* kInvalidRootText =
    "Invalid Root key. Possible values (HKCU, HKLM, HKCR, HKU)";
inline constexpr const char* kKeyOpenText = "ERR_REG_KEY_OPEN";
inline constexpr const char* kTypeNotSupportedText = "ERR_REG_KEY_NOT_SUPPORTED";
inline constexpr const char* kInvalidDateText = "Invalid Date parameter for KVGetTime";

// Names and patterns are single-byte text of at most 1023 characters; longer
// ones, or ones holding a character above 255, are refused with these.
inline constexpr const char* kInvalidNameText = "Invalid key or value name for KVRegRead";
inline constexpr const char* kInvalidFormatText = "Invalid format parameter for KVGetTime";

} // namespace kvhelper
