// The ODBC environment of one database step, allocated with the ODBC 2 call
// so that the driver manager reports ODBC 2 states.
#include "db/odbc_environment.h"

namespace dbadmin {
namespace {

constexpr const char* kEnvironAllocError = "ODBC Environ Alloc Error";

} // namespace

OdbcEnvironment::OdbcEnvironment() {
    SQLHENV handle = SQL_NULL_HENV;
    SQLRETURN rc = SQLAllocEnv(&handle);
    if (!SQL_SUCCEEDED(rc)) {
        // The driver manager may still hand out a handle; it is freed here
        // since nothing can use it.
        if (handle != SQL_NULL_HENV)
            SQLFreeEnv(handle);
        error_ = kEnvironAllocError;
        return;
    }
    handle_ = handle;
}

OdbcEnvironment::~OdbcEnvironment() {
    if (handle_ != SQL_NULL_HENV)
        SQLFreeEnv(handle_);
}

} // namespace dbadmin
