// Process-wide state of one dbadmin run: the failure flag that stops the
// remaining steps once a step has reported a failure, and whether the request
// is for the store registry "Vendry_Info" itself.
#pragma once

namespace dbadmin {

inline bool ErrorFlag = false;
inline bool IsVendryRequest = false;

} // namespace dbadmin
