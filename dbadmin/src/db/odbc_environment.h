// One ODBC environment handle, allocated for one database step.
#pragma once

#include <string>

#include <kvwin/odbc.h>

namespace dbadmin {

class OdbcEnvironment {
  public:
    OdbcEnvironment();
    ~OdbcEnvironment();
    OdbcEnvironment(const OdbcEnvironment&) = delete;
    OdbcEnvironment& operator=(const OdbcEnvironment&) = delete;

    // Empty after a successful allocation, else "ODBC Environ Alloc Error".
    std::string GetError() const { return error_; }
    SQLHENV Handle() const { return handle_; }

  private:
    SQLHENV handle_ = SQL_NULL_HENV;
    std::string error_;
};

} // namespace dbadmin
