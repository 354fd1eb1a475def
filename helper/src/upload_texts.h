// The texts of the upload members: error descriptions put into the thread's
// error-info record, and the messages that GetUploadedErrors reads back.
#pragma once

namespace kvhelper {

inline constexpr const char* kInvalidBufferText = "Invalid buffer";
inline constexpr const char* kFillFormInvalidBufferText = "FillForm: Invalid buffer";
inline constexpr const char* kKeyNotFoundText = "Key not found";
inline constexpr const char* kInvalidKeyIndexText = "Invalid Index to retrieve key";
inline constexpr const char* kInvalidValueIndexText = "Invalid Index to retrieve value";

inline constexpr const char* kUploadOkText = "upload ok";
inline constexpr const char* kNoUploadText =
    "Browser did not upload file (it may not have found the file).";
inline constexpr const char* kNonAsciiExtensionText = "Non-ASCII file extension is not supported.";
inline constexpr const char* kNoUniqueNameText =
    "Unable to get a unique file Name for the uploaded file.";

} // namespace kvhelper
