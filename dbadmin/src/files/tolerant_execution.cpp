// Runs one statement whose failure the caller may expect: a tolerated SQL
// state, or a query without rows, gives false without a word; any other
// failure writes the error line and sets ErrorFlag.
#include "files/sql_literals.h"

#include "pages/pages.h"
#include "run_state.h"

namespace dbadmin {

namespace {

bool Fail(const Statement& statement) {
    WriteErrorLine(statement.GetError());
    CurrentRun().ErrorFlag = true;
    return false;
}

} // namespace

bool ExecuteTolerating(DataSource& dataSource, std::unique_ptr<Statement>& statementSlot,
                       const std::string& sqlText, const char* toleratedState, bool noRowIsFalse) {
    statementSlot.reset();
    statementSlot = std::make_unique<Statement>(dataSource, sqlText.c_str());
    const Statement& statement = *statementSlot;
    if (statement.GetError().empty())
        return true;
    if (noRowIsFalse && statement.LastReturnCode() == SQL_NO_DATA_FOUND)
        return false;
    if (toleratedState && statement.SqlState() == toleratedState)
        return false;
    return Fail(statement);
}

} // namespace dbadmin
