// One ODBC data source of a database step: opens its one shared connection
// when first needed, keeps it in auto-commit or manual-commit mode, commits
// open work and closes the connection when destroyed.
#pragma once

#include <memory>
#include <string>

#include "db/dbms_type.h"
#include "db/odbc_environment.h"

namespace dbadmin {

class Connection;

// The connection string that the driver manager gets for a data-source text.
// A bare data-source name (a text without "=") names the DSN of that name,
// as "DSN=name": the driver manager connects a data source by name only
// after that keyword. Any other text is a connection string already and
// passes unchanged, and so does an empty one.
std::string ConnectionStringFor(const std::string& dataSourceText);

class DataSource {
  public:
    // dsn is the data-source text: a bare DSN name or a connection string.
    DataSource(std::string dsn, std::string userId, std::string password,
               OdbcEnvironment& environment, bool autoCommit);
    ~DataSource();
    DataSource(const DataSource&) = delete;
    DataSource& operator=(const DataSource&) = delete;

    // 0 with the open connection's handle (opening it first); -1 with the
    // connection's report as the error text.
    int GetConnection(SQLHDBC* connectionHandle);
    // A statement gives its connection back; the shared connection stays open.
    void ReleaseConnection(SQLHDBC connectionHandle);

    DbmsType GetDbmsType() const { return dbmsType_; }
    int BeginTransaction();
    int Commit();
    int Rollback();
    std::string GetError() const { return error_; }

    // The connection is gone: a statement failed with a connection state, or
    // the connection could not be opened with one. Nothing sent on this data
    // source can succeed any more, so its steps stop after that one report.
    bool ConnectionLost() const { return connectionLost_; }
    void MarkConnectionLost() { connectionLost_ = true; }

    OdbcEnvironment& Environment() const { return environment_; }
    bool AutoCommit() const { return autoCommit_; }
    bool LazyColumns() const { return lazyColumns_; }
    bool InOrderGetData() const { return inOrderGetData_; }

  private:
    int EndTransaction(SQLUSMALLINT completion, const char* noConnectionCode,
                       const char* failedCode);

    OdbcEnvironment& environment_;
    std::unique_ptr<Connection> current_;
    std::string error_;
    std::string dsn_;
    std::string userId_;
    std::string password_;
    bool lazyColumns_ = false;
    bool inOrderGetData_ = false;
    DbmsType dbmsType_ = DbmsOther;
    bool autoCommit_;
    bool connectionLost_ = false;
};

} // namespace dbadmin
