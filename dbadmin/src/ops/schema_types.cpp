// The DBMS type rules of CREATE TABLE. Only the type written into the create
// text changes; the data passes keep the type of the column definition file.
#include "ops/schema_types.h"

#include <cctype>

#include <kvwin/ascii.h>

namespace dbadmin {
namespace {

constexpr long long kLongCharLimit = 255; // larger CHAR sizes need a long type
constexpr unsigned long long kOracleVarchar2Max = 4000;
constexpr std::string_view kVarchar2Open = "VARCHAR2(";

bool Contains(std::string_view text, std::string_view part) {
    return text.find(part) != std::string_view::npos;
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

bool IsMultinational(const TypeRuleContext& context) {
    return kvwin::EqualsIgnoringAsciiCase(context.charset, "UTF-8");
}

// Rule 1: a character type above 255 becomes the DBMS's long text type.
std::string LongCharRule(std::string type, DbmsType dbmsType) {
    if (!Contains(type, "CHAR")) {
        return type;
    }
    if (dbmsType != DbmsAccess && dbmsType != DbmsSqlServer) {
        return type;
    }
    TypeSize size = ReadTypeSize(type);
    if (!size.present || size.value <= kLongCharLimit) {
        return type;
    }
    return dbmsType == DbmsAccess ? "MEMO" : "TEXT";
}

// Rule 2: multinational SQL Server workgroups store national character types.
std::string NationalCharRule(std::string type, const TypeRuleContext& context) {
    if (!kvwin::EqualsIgnoringAsciiCase(context.db, "sqlserver") || !IsMultinational(context)) {
        return type;
    }
    if (!Contains(type, "CHAR") && !kvwin::EqualsIgnoringAsciiCase(type, "TEXT")) {
        return type;
    }
    return "N" + type;
}

// Rule 3: multinational Oracle workgroups need three bytes per character.
std::string OracleVarchar2Rule(std::string type, const TypeRuleContext& context) {
    if (!kvwin::EqualsIgnoringAsciiCase(context.db, "oracle") || !IsMultinational(context)) {
        return type;
    }
    // The size must follow the opening text directly: a lower-case
    // varchar2( or a size that is not a plain number keeps the type.
    std::string_view text = type;
    if (text.substr(0, kVarchar2Open.size()) != kVarchar2Open) {
        return type;
    }
    size_t pos = kVarchar2Open.size();
    if (pos >= text.size() || !IsDigit(text[pos])) {
        return type;
    }
    // Saturates: anything above the maximum is capped anyway.
    unsigned long long size = 0;
    for (; pos < text.size() && IsDigit(text[pos]); ++pos) {
        if (size <= kOracleVarchar2Max) {
            size = size * 10 + static_cast<unsigned long long>(text[pos] - '0');
        }
    }
    unsigned long long tripled = size * 3;
    if (tripled > kOracleVarchar2Max) {
        tripled = kOracleVarchar2Max;
    }
    return std::string(kVarchar2Open) + std::to_string(tripled) + ")";
}

// Rule 4: only Access knows AUTOINCREMENT.
std::string AutoIncrementRule(std::string type, DbmsType dbmsType) {
    if (dbmsType == DbmsAccess || !kvwin::EqualsIgnoringAsciiCase(type, "AUTOINCREMENT")) {
        return type;
    }
    return "INT IDENTITY";
}

} // namespace

TypeSize ReadTypeSize(std::string_view type) {
    TypeSize size;
    size_t open = type.find('(');
    size_t close = type.find(')');
    if (open == std::string_view::npos || (close != std::string_view::npos && close < open)) {
        return size;
    }
    std::string_view inside = type.substr(
        open + 1, close == std::string_view::npos ? std::string_view::npos : close - open - 1);
    size.present = true;
    size_t pos = 0;
    while (pos < inside.size() && std::isspace(static_cast<unsigned char>(inside[pos]))) {
        ++pos;
    }
    bool negative = false;
    if (pos < inside.size() && (inside[pos] == '+' || inside[pos] == '-')) {
        negative = inside[pos] == '-';
        ++pos;
    }
    // Saturates well above any limit the rules compare with.
    constexpr long long kSaturation = 1LL << 40;
    long long value = 0;
    for (; pos < inside.size() && IsDigit(inside[pos]); ++pos) {
        if (value < kSaturation) {
            value = value * 10 + (inside[pos] - '0');
        }
    }
    size.value = negative ? -value : value;
    return size;
}

std::string RewriteColumnType(std::string_view type, const TypeRuleContext& context) {
    std::string result(type);
    result = LongCharRule(std::move(result), context.dbmsType);
    result = NationalCharRule(std::move(result), context);
    result = OracleVarchar2Rule(std::move(result), context);
    result = AutoIncrementRule(std::move(result), context.dbmsType);
    return result;
}

} // namespace dbadmin
