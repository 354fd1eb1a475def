// SQL literals of CSV values, chosen by the column's type text, and the
// VALUES and SET lists built from them. Only values that are plainly numbers
// enter the SQL unquoted; everything else becomes a string literal, whose
// apostrophes the data file's reader has already doubled.
#include "files/sql_literals.h"

#include "pages/pages.h"
#include "request/request_settings.h"
#include "run_state.h"
#include <kvwin/ascii.h>

namespace dbadmin {

namespace {

constexpr char kIllegalNumericNull[] =
    "Illegal NULL value for numeric field in input CSV file. Please correct this problem and "
    "try again.";
constexpr char kNullLiteral[] = "NULL";
constexpr char kDateLiteralStart[] = "{ts '";
constexpr char kDateLiteralEnd[] = "'}";
constexpr char kHideBarYes[] = "yes";

enum LiteralForm { FormText, FormNumber, FormDate, FormEmpty };

bool Contains(const std::string& text, const char* word) {
    return text.find(word) != std::string::npos;
}

// The first rule that matches the type text decides; the tests are
// case-sensitive, so a lower-case type matches none of them.
LiteralForm FormOfType(const std::string& type) {
    if (Contains(type, "CHAR"))
        return FormText;
    if (IsAutoIncrementType(type))
        return FormNumber;
    if (Contains(type, "INT") || Contains(type, "FLOAT"))
        return FormNumber;
    if (Contains(type, "MEMO") || Contains(type, "TEXT"))
        return FormText;
    if (Contains(type, "LONG") || Contains(type, "DOUBLE") || Contains(type, "NUMBER"))
        return FormNumber;
    if (Contains(type, "DATE") || Contains(type, "TIME"))
        return FormDate;
    return FormEmpty;
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// An optional sign, digits with at most one decimal point among them and at
// least one digit, then optionally E or e, an optional sign and digits.
bool IsNumber(const std::string& value) {
    size_t i = 0;
    const size_t n = value.size();
    if (i < n && (value[i] == '+' || value[i] == '-'))
        ++i;
    size_t digits = 0;
    bool point = false;
    for (; i < n; ++i) {
        if (IsDigit(value[i])) {
            ++digits;
            continue;
        }
        if (value[i] == '.' && !point) {
            point = true;
            continue;
        }
        break;
    }
    if (digits == 0)
        return false;
    if (i == n)
        return true;
    if (value[i] != 'E' && value[i] != 'e')
        return false;
    ++i;
    if (i < n && (value[i] == '+' || value[i] == '-'))
        ++i;
    size_t exponentDigits = 0;
    for (; i < n && IsDigit(value[i]); ++i)
        ++exponentDigits;
    return exponentDigits > 0 && i == n;
}

bool WantsNationalPrefix() {
    return kvwin::EqualsIgnoringAsciiCase(CurrentRun().Settings.db, "sqlserver") &&
           kvwin::EqualsIgnoringAsciiCase(CurrentRun().Settings.charset, "UTF-8");
}

void AppendTextLiteral(std::string& out, const std::string& value) {
    if (WantsNationalPrefix())
        out += 'N';
    out += '\'';
    out += value;
    out += '\'';
}

void CountForProgress() {
    if (++CurrentRun().ProgressCounter < kValuesPerProgressImage)
        return;
    CurrentRun().ProgressCounter = 0;
    WriteProgressImage(CurrentRun().Settings.hide_bar != kHideBarYes);
}

// ", " before every item of a list but the first.
void StartListItem(std::string& list, bool& first) {
    if (first) {
        first = false;
        return;
    }
    list += ", ";
}

// The literal of FormatSqlValue, appended to out: the lists are built
// without a text of their own for every value.
void AppendSqlValue(std::string& out, const std::string& value, const std::string& type) {
    CountForProgress();
    switch (FormOfType(type)) {
    case FormText:
        AppendTextLiteral(out, value);
        return;
    case FormNumber:
        if (value.empty()) {
            CurrentRun().CsvErrorText = kIllegalNumericNull;
            CurrentRun().ErrorFlag = true;
            CurrentRun().NumericNullFlag = true;
            out += kNullLiteral;
            return;
        }
        if (IsNumber(value)) {
            out += value;
            return;
        }
        AppendTextLiteral(out, value);
        return;
    case FormDate:
        if (value.empty()) {
            out += kNullLiteral;
            return;
        }
        out += kDateLiteralStart;
        out += value;
        out += kDateLiteralEnd;
        return;
    case FormEmpty:
        return;
    }
}

} // namespace

std::string FormatSqlValue(const std::string& value, const std::string& type) {
    std::string literal;
    AppendSqlValue(literal, value, type);
    return literal;
}

void AppendInsertValue(std::string& list, const std::string& value, const std::string& type,
                       bool& first) {
    if (IsAutoIncrementType(type))
        return; // the database gives the value
    StartListItem(list, first);
    AppendSqlValue(list, value, type);
}

void AppendSetAssignment(std::string& list, const std::string& value, const std::string& type,
                         const std::string& columnName, bool& first) {
    if (IsAutoIncrementType(type))
        return;
    StartListItem(list, first);
    list += columnName;
    list += '=';
    AppendSqlValue(list, value, type);
}

} // namespace dbadmin
