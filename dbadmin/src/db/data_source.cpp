// A data source of one database step: its one shared connection, opened on
// first need, and the transaction calls on it.
#include "db/data_source.h"

#include <utility>

#include "db/connection.h"
#include "db/error_report.h"

namespace dbadmin {
namespace {

constexpr const char* kGetConnectionOperation = "DataSource::GetConnection()";
constexpr const char* kSetConnectOptionOperation = "SQLSetConnectOption()";
constexpr const char* kTransactOperation = "SQLTransact()";

constexpr const char* kBeginNoConnectionLocation = "HDB0003";
constexpr const char* kAutoCommitOffLocation = "HDB0002";
constexpr const char* kCommitLocation = "HDB0006";
constexpr const char* kCommitNoConnectionLocation = "HDB0007";
constexpr const char* kRollbackLocation = "HDB0008";
constexpr const char* kRollbackNoConnectionLocation = "HDB0009";

} // namespace

std::string ConnectionStringFor(const std::string& dataSourceText) {
    if (dataSourceText.empty() || dataSourceText.find('=') != std::string::npos)
        return dataSourceText;
    return "DSN=" + dataSourceText;
}

DataSource::DataSource(std::string dsn, std::string userId, std::string password,
                       OdbcEnvironment& environment, bool autoCommit)
    : environment_(environment), dsn_(ConnectionStringFor(dsn)), userId_(std::move(userId)),
      password_(std::move(password)), autoCommit_(autoCommit) {}

DataSource::~DataSource() {
    // Open work of a transaction is committed; a failure here is lost.
    if (!autoCommit_)
        Commit();
    current_.reset(); // disconnects and frees the connection handle
}

int DataSource::GetConnection(SQLHDBC* connectionHandle) {
    if (current_) {
        *connectionHandle = current_->Handle();
        return 0;
    }
    auto connection = std::make_unique<Connection>(environment_.Handle(), dsn_, userId_, password_);
    if (!connection->GetError().empty()) {
        error_ = connection->GetError();
        if (IsConnectionGone(connection->SqlState(), error_))
            connectionLost_ = true;
        return -1; // the failed attempt is destroyed; the next call tries again
    }
    lazyColumns_ = connection->LazyColumns();
    inOrderGetData_ = connection->InOrderGetData();
    dbmsType_ = connection->GetDbmsType();
    *connectionHandle = connection->Handle();
    current_ = std::move(connection);
    return 0;
}

void DataSource::ReleaseConnection(SQLHDBC) {
    // The connection is shared by every statement and stays open.
}

int DataSource::BeginTransaction() {
    SQLHDBC connection = SQL_NULL_HDBC;
    if (GetConnection(&connection) != 0) {
        error_ = BuildErrorReport(kGetConnectionOperation, kBeginNoConnectionLocation, 0,
                                  environment_.Handle(), SQL_NULL_HDBC, SQL_NULL_HSTMT);
        return -1;
    }
    // Work done so far in auto-commit mode, or of an open transaction, is
    // committed first.
    SQLTransact(environment_.Handle(), connection, SQL_COMMIT);
    SQLRETURN rc = SQLSetConnectOption(connection, SQL_AUTOCOMMIT, SQL_AUTOCOMMIT_OFF);
    if (!SQL_SUCCEEDED(rc)) {
        error_ = BuildErrorReport(kSetConnectOptionOperation, kAutoCommitOffLocation, rc,
                                  environment_.Handle(), connection, SQL_NULL_HSTMT);
        return -1;
    }
    autoCommit_ = false;
    return 0;
}

int DataSource::Commit() {
    return EndTransaction(SQL_COMMIT, kCommitNoConnectionLocation, kCommitLocation);
}

int DataSource::Rollback() {
    return EndTransaction(SQL_ROLLBACK, kRollbackNoConnectionLocation, kRollbackLocation);
}

int DataSource::EndTransaction(SQLUSMALLINT completion, const char* noConnectionCode,
                               const char* failedCode) {
    SQLHDBC connection = SQL_NULL_HDBC;
    if (GetConnection(&connection) != 0) {
        error_ = BuildErrorReport(kGetConnectionOperation, noConnectionCode, 0,
                                  environment_.Handle(), SQL_NULL_HDBC, SQL_NULL_HSTMT);
        return -1;
    }
    SQLRETURN rc = SQLTransact(environment_.Handle(), connection, completion);
    if (!SQL_SUCCEEDED(rc)) {
        error_ = BuildErrorReport(kTransactOperation, failedCode, rc, environment_.Handle(),
                                  connection, SQL_NULL_HSTMT);
        return -1;
    }
    return 0;
}

} // namespace dbadmin
