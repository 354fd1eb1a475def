// The parsed script: a list of statements over a small expression tree.
// The interpreter walks it as it stands; nothing is compiled further.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "script_error.h"

namespace kvwin::script {

enum class ExpressionKind {
    Literal,
    Name,   // a variable, a built-in function or object: `x`, `CStr(x)`
    Member, // a member of an object: `x.Prop`, `x.Method(a, b)`
    Paren,  // `(expr)`: its value, never a reference to a variable
    Negate, // unary minus
    Concat, // `a & b & c`: the operands in arguments, left to right
};

enum class LiteralKind { String, Integer, Long, Double, True, False, Empty, Null, Nothing };

struct Expression;
using ExpressionPtr = std::unique_ptr<Expression>;

struct Expression {
    ExpressionKind kind = ExpressionKind::Literal;
    Position position;

    LiteralKind literal = LiteralKind::Empty;
    std::string text; // a string literal's UTF-8 text
    int32_t integer = 0;
    double real = 0;

    std::string name;          // Name and Member
    ExpressionPtr operand;     // Member's object; Paren's and Negate's operand
    bool hasArguments = false; // written with parentheses, even empty ones
    std::vector<ExpressionPtr> arguments;
};

enum class StatementKind {
    Dim,       // names
    Assign,    // target = value
    SetObject, // Set target = value
    Call,      // target is the callee, arguments apart
    OnErrorResumeNext,
    OnErrorGoToZero,
};

struct Statement {
    StatementKind kind = StatementKind::Call;
    Position position;
    std::vector<std::string> names;
    ExpressionPtr target;
    ExpressionPtr value;
    std::vector<ExpressionPtr> arguments;
};

struct Program {
    std::vector<Statement> statements;
};

// How an expression reads in an error message: `x`, `x.Prop`, `CInt`.
std::string DescribeExpression(const Expression& expression);

} // namespace kvwin::script
