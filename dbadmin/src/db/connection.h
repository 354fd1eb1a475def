// One connection to an ODBC data source, created only by DataSource. After
// connecting it reads the driver's information and derives the DBMS kind and
// the fetch policy that statements follow.
#pragma once

#include <string>

#include "db/dbms_type.h"
#include <kvwin/odbc.h>

namespace dbadmin {

class Connection {
  public:
    // Connects at once; the outcome is only in GetError().
    Connection(SQLHENV environment, std::string dsn, std::string userId, std::string password);
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // Empty when the connection is open, else the failing step's report.
    std::string GetError() const { return error_; }
    // The SQL state of that report; empty while there is none.
    const std::string& SqlState() const { return sqlState_; }
    SQLHDBC Handle() const { return handle_; }
    bool LazyColumns() const { return lazyColumns_; }
    bool InOrderGetData() const { return inOrderGetData_; }
    DbmsType GetDbmsType() const { return dbmsType_; }

    const std::string& Dsn() const { return dsn_; }
    // Kept with the connection; never sent to the driver.
    const std::string& UserId() const { return userId_; }
    const std::string& Password() const { return password_; }

    // Driver information as read after connecting.
    const std::string& ApiConformance() const { return apiConformance_; }
    const char* DriverName() const { return driverName_; }
    const char* DriverOdbcVersion() const { return driverOdbcVersion_; }
    const char* DriverVersion() const { return driverVersion_; }
    const char* ServerName() const { return serverName_; }
    const char* DatabaseName() const { return databaseName_; }
    const char* DbmsName() const { return dbmsName_; }
    const char* DbmsVersion() const { return dbmsVersion_; }
    SQLUSMALLINT ActiveConnections() const { return activeConnections_; }
    SQLUSMALLINT ActiveStatements() const { return activeStatements_; }

  private:
    static constexpr int kInfoFieldSize = 80;

    void ReadDriverInfo();
    void UseLiteralBackslashes();

    SQLHENV environment_;
    SQLHDBC handle_ = SQL_NULL_HDBC;
    std::string dsn_;
    std::string userId_;
    std::string password_;
    std::string error_;
    std::string sqlState_;
    std::string apiConformance_;
    char driverName_[kInfoFieldSize] = {};
    char driverOdbcVersion_[kInfoFieldSize] = {};
    char driverVersion_[kInfoFieldSize] = {};
    char serverName_[kInfoFieldSize] = {};
    char databaseName_[kInfoFieldSize] = {};
    char dbmsName_[kInfoFieldSize] = {};
    char dbmsVersion_[kInfoFieldSize] = {};
    SQLUSMALLINT activeConnections_ = 0;
    SQLUSMALLINT activeStatements_ = 0;
    bool lazyColumns_ = true;
    bool inOrderGetData_ = false;
    DbmsType dbmsType_ = DbmsOther;
};

} // namespace dbadmin
