// The registration data of KVHelper as a registry script, kept as text
// inside the module in place of a REGISTRY resource. %MODULE% stands for the
// module's full path and is filled in at registration.
#pragma once

namespace kvhelper {

extern const char* const kRegistrationScript;

} // namespace kvhelper
