// The ODBC calls of a program that often ends without one (dbadmin answers
// get_version and its refusals without a database): the driver manager,
// libodbc and the libltdl it needs, is loaded on the first ODBC call instead
// of at every start. Each function finds its real one once, with dlsym; a
// driver manager that cannot be loaded makes every call fail with SQL_ERROR
// and leaves its out-handles as they were. Linked into such a program in
// place of libodbc, never into a library.
#include <dlfcn.h>

#include <kvwin/odbc.h>

namespace {

constexpr const char kDriverManager[] = "libodbc.so.2";

void* DriverManager() {
    static void* const library = dlopen(kDriverManager, RTLD_NOW | RTLD_LOCAL);
    return library;
}

// Calls the driver manager's function of that name, found on the first call.
template <auto Function, typename... Args> SQLRETURN Forward(const char* name, Args... args) {
    static const auto real = [name] {
        void* library = DriverManager();
        return reinterpret_cast<decltype(Function)>(library ? dlsym(library, name) : nullptr);
    }();
    return real ? real(args...) : SQL_ERROR;
}

} // namespace

extern "C" {

SQLRETURN SQL_API SQLAllocEnv(SQLHENV* environment) {
    return Forward<&SQLAllocEnv>("SQLAllocEnv", environment);
}

SQLRETURN SQL_API SQLFreeEnv(SQLHENV environment) {
    return Forward<&SQLFreeEnv>("SQLFreeEnv", environment);
}

SQLRETURN SQL_API SQLAllocConnect(SQLHENV environment, SQLHDBC* connection) {
    return Forward<&SQLAllocConnect>("SQLAllocConnect", environment, connection);
}

SQLRETURN SQL_API SQLFreeConnect(SQLHDBC connection) {
    return Forward<&SQLFreeConnect>("SQLFreeConnect", connection);
}

SQLRETURN SQL_API SQLDriverConnect(SQLHDBC connection, SQLHWND window, SQLCHAR* in,
                                   SQLSMALLINT inLength, SQLCHAR* out, SQLSMALLINT outSize,
                                   SQLSMALLINT* outLength, SQLUSMALLINT completion) {
    return Forward<&SQLDriverConnect>("SQLDriverConnect", connection, window, in, inLength, out,
                                      outSize, outLength, completion);
}

SQLRETURN SQL_API SQLDisconnect(SQLHDBC connection) {
    return Forward<&SQLDisconnect>("SQLDisconnect", connection);
}

SQLRETURN SQL_API SQLGetInfo(SQLHDBC connection, SQLUSMALLINT type, SQLPOINTER value,
                             SQLSMALLINT size, SQLSMALLINT* length) {
    return Forward<&SQLGetInfo>("SQLGetInfo", connection, type, value, size, length);
}

SQLRETURN SQL_API SQLSetConnectOption(SQLHDBC connection, SQLUSMALLINT option, SQLULEN value) {
    return Forward<&SQLSetConnectOption>("SQLSetConnectOption", connection, option, value);
}

SQLRETURN SQL_API SQLTransact(SQLHENV environment, SQLHDBC connection, SQLUSMALLINT completion) {
    return Forward<&SQLTransact>("SQLTransact", environment, connection, completion);
}

SQLRETURN SQL_API SQLAllocStmt(SQLHDBC connection, SQLHSTMT* statement) {
    return Forward<&SQLAllocStmt>("SQLAllocStmt", connection, statement);
}

SQLRETURN SQL_API SQLFreeStmt(SQLHSTMT statement, SQLUSMALLINT option) {
    return Forward<&SQLFreeStmt>("SQLFreeStmt", statement, option);
}

SQLRETURN SQL_API SQLSetStmtOption(SQLHSTMT statement, SQLUSMALLINT option, SQLULEN value) {
    return Forward<&SQLSetStmtOption>("SQLSetStmtOption", statement, option, value);
}

SQLRETURN SQL_API SQLExecDirect(SQLHSTMT statement, SQLCHAR* text, SQLINTEGER length) {
    return Forward<&SQLExecDirect>("SQLExecDirect", statement, text, length);
}

SQLRETURN SQL_API SQLNumResultCols(SQLHSTMT statement, SQLSMALLINT* count) {
    return Forward<&SQLNumResultCols>("SQLNumResultCols", statement, count);
}

SQLRETURN SQL_API SQLColAttributes(SQLHSTMT statement, SQLUSMALLINT column, SQLUSMALLINT field,
                                   SQLPOINTER text, SQLSMALLINT size, SQLSMALLINT* length,
                                   SQLLEN* number) {
    return Forward<&SQLColAttributes>("SQLColAttributes", statement, column, field, text, size,
                                      length, number);
}

SQLRETURN SQL_API SQLFetch(SQLHSTMT statement) {
    return Forward<&SQLFetch>("SQLFetch", statement);
}

SQLRETURN SQL_API SQLGetData(SQLHSTMT statement, SQLUSMALLINT column, SQLSMALLINT type,
                             SQLPOINTER value, SQLLEN size, SQLLEN* length) {
    return Forward<&SQLGetData>("SQLGetData", statement, column, type, value, size, length);
}

SQLRETURN SQL_API SQLError(SQLHENV environment, SQLHDBC connection, SQLHSTMT statement,
                           SQLCHAR* state, SQLINTEGER* nativeError, SQLCHAR* message,
                           SQLSMALLINT size, SQLSMALLINT* length) {
    return Forward<&SQLError>("SQLError", environment, connection, statement, state, nativeError,
                              message, size, length);
}

} // extern "C"
