// A recursive-descent parser over the token list. A statement that starts
// with a name is read as a member chain first; what follows the chain (an
// '=', the end of the statement, or arguments) decides what it was.
#include "parser.h"

#include <charconv>
#include <unordered_set>

#include "lexer.h"
#include <kvwin/ascii.h>

namespace kvwin::script {
namespace {

// Deeper nesting than this is refused, so that neither parsing nor running
// a hostile script can exhaust the stack.
constexpr int kMaxNesting = 200;

// VBScript's reserved words that this subset does not give a meaning to.
bool IsReservedWord(const std::string& lower) {
    static const std::unordered_set<std::string> words = {
        "and",     "byref",    "byval",   "call",  "case",     "class",  "const", "default",
        "dim",     "do",       "each",    "else",  "elseif",   "empty",  "end",   "eqv",
        "erase",   "exit",     "false",   "for",   "function", "get",    "goto",  "if",
        "imp",     "in",       "is",      "let",   "loop",     "me",     "mod",   "new",
        "next",    "not",      "nothing", "null",  "on",       "option", "or",    "preserve",
        "private", "property", "public",  "redim", "resume",   "select", "set",   "step",
        "stop",    "sub",      "then",    "to",    "true",     "until",  "wend",  "while",
        "with",    "xor",
    };
    return words.count(lower) != 0;
}

struct SyntaxFailure {
    ScriptError error;
};

class Parser {
  public:
    explicit Parser(std::vector<Token> tokens) : tokens_(std::move(tokens)) {}

    void ParseProgram(Program* program) {
        while (Current().kind != TokenKind::EndOfFile) {
            if (Current().kind == TokenKind::EndOfStatement) {
                ++pos_;
                continue;
            }
            program->statements.push_back(ParseStatement());
            if (Current().kind != TokenKind::EndOfStatement)
                Fail(kVbsExpectedEndOfStatement);
        }
    }

  private:
    const Token& Current() const { return tokens_[pos_]; }

    [[noreturn]] void Fail(int number) { Fail(number, Current().position); }
    [[noreturn]] void Fail(int number, Position at) {
        throw SyntaxFailure{CompilationError(number, at)};
    }

    bool IsOperator(const char* text) const {
        return Current().kind == TokenKind::Operator && Current().text == text;
    }

    bool IsWord(const char* word) const {
        return Current().kind == TokenKind::Identifier &&
               EqualsIgnoringAsciiCase(Current().text, word);
    }

    void Expect(const char* text, int number) {
        if (!IsOperator(text))
            Fail(number);
        ++pos_;
    }

    void ExpectWord(const char* word) {
        if (!IsWord(word))
            Fail(kVbsSyntaxError);
        ++pos_;
    }

    bool AtEndOfStatement() const { return Current().kind == TokenKind::EndOfStatement; }

    // Counts one level of nesting for the lifetime of the guard.
    class Nesting {
      public:
        explicit Nesting(Parser* parser) : parser_(parser) {
            if (++parser_->depth_ > kMaxNesting)
                parser_->Fail(kVbsOutOfStackSpace);
        }
        ~Nesting() { --parser_->depth_; }
        Nesting(const Nesting&) = delete;
        Nesting& operator=(const Nesting&) = delete;

      private:
        Parser* parser_;
    };

    Statement ParseStatement() {
        Statement statement;
        statement.position = Current().position;
        if (Current().kind != TokenKind::Identifier)
            Fail(kVbsExpectedStatement);
        if (IsWord("dim")) {
            ++pos_;
            ParseDim(&statement);
            return statement;
        }
        if (IsWord("set")) {
            ++pos_;
            statement.kind = StatementKind::SetObject;
            statement.target = ParseTarget();
            Expect("=", kVbsExpectedEquals);
            statement.value = ParseExpression();
            return statement;
        }
        if (IsWord("call")) {
            ++pos_;
            statement.kind = StatementKind::Call;
            statement.target = ParseTarget();
            statement.arguments = std::move(statement.target->arguments);
            statement.target->hasArguments = false;
            return statement;
        }
        if (IsWord("on")) {
            ++pos_;
            ExpectWord("error");
            if (IsWord("resume")) {
                ++pos_;
                ExpectWord("next");
                statement.kind = StatementKind::OnErrorResumeNext;
                return statement;
            }
            ExpectWord("goto");
            if (Current().kind != TokenKind::Integer ||
                Current().text.find_first_not_of('0') != std::string::npos)
                Fail(kVbsSyntaxError);
            ++pos_;
            statement.kind = StatementKind::OnErrorGoToZero;
            return statement;
        }
        if (IsReservedWord(FoldAscii(Current().text)))
            Fail(kVbsSyntaxError);
        ParseNameStatement(&statement);
        return statement;
    }

    void ParseDim(Statement* statement) {
        statement->kind = StatementKind::Dim;
        for (;;) {
            if (Current().kind != TokenKind::Identifier ||
                IsReservedWord(FoldAscii(Current().text)))
                Fail(kVbsExpectedIdentifier);
            if (!declared_.insert(FoldAscii(Current().text)).second)
                Fail(kVbsNameRedefined);
            statement->names.push_back(Current().text);
            ++pos_;
            if (!IsOperator(","))
                return;
            ++pos_;
        }
    }

    // A statement that starts with a name: an assignment, a property put or
    // a call. `x.M(a)` alone calls M with (a) as one parenthesised argument;
    // `x.M(a, b)` alone is refused, as VBScript refuses it.
    void ParseNameStatement(Statement* statement) {
        size_t lastParen = 0;
        ExpressionPtr chain = ParseChain(&lastParen);
        if (IsOperator("=")) {
            ++pos_;
            statement->kind = StatementKind::Assign;
            statement->target = std::move(chain);
            statement->value = ParseExpression();
            return;
        }
        statement->kind = StatementKind::Call;
        if (chain->hasArguments && AtEndOfStatement() && chain->arguments.empty()) {
            chain->hasArguments = false;
        } else if (chain->hasArguments) {
            if (AtEndOfStatement() && chain->arguments.size() > 1)
                Fail(kVbsParenthesesOnSubCall, tokens_[lastParen].position);
            // Read again from the parenthesis as the first argument.
            chain->hasArguments = false;
            chain->arguments.clear();
            pos_ = lastParen;
        }
        statement->target = std::move(chain);
        if (AtEndOfStatement())
            return;
        statement->arguments = ParseArgumentList();
    }

    // The target of Set and Call: a member chain.
    ExpressionPtr ParseTarget() {
        if (Current().kind != TokenKind::Identifier || IsReservedWord(FoldAscii(Current().text)))
            Fail(kVbsExpectedIdentifier);
        size_t lastParen = 0;
        return ParseChain(&lastParen);
    }

    std::vector<ExpressionPtr> ParseArgumentList() {
        std::vector<ExpressionPtr> arguments;
        arguments.push_back(ParseExpression());
        while (IsOperator(",")) {
            ++pos_;
            arguments.push_back(ParseExpression());
        }
        return arguments;
    }

    ExpressionPtr ParseExpression() {
        Nesting nesting(this);
        ExpressionPtr first = ParseUnary();
        if (!IsOperator("&"))
            return first;
        auto concat = std::make_unique<Expression>();
        concat->kind = ExpressionKind::Concat;
        concat->position = first->position;
        concat->arguments.push_back(std::move(first));
        while (IsOperator("&")) {
            ++pos_;
            concat->arguments.push_back(ParseUnary());
        }
        return concat;
    }

    ExpressionPtr ParseUnary() {
        if (!IsOperator("-"))
            return ParsePrimary();
        Nesting nesting(this);
        auto negate = std::make_unique<Expression>();
        negate->kind = ExpressionKind::Negate;
        negate->position = Current().position;
        ++pos_;
        negate->operand = ParseUnary();
        return negate;
    }

    ExpressionPtr ParsePrimary() {
        const Token& token = Current();
        switch (token.kind) {
        case TokenKind::String: {
            auto literal = MakeLiteral(LiteralKind::String);
            literal->text = token.text;
            ++pos_;
            return literal;
        }
        case TokenKind::Integer:
            return ParseInteger();
        case TokenKind::Real:
            return ParseReal();
        case TokenKind::HexInteger:
            return ParseHex();
        case TokenKind::Operator:
            if (token.text == "(") {
                auto paren = std::make_unique<Expression>();
                paren->kind = ExpressionKind::Paren;
                paren->position = token.position;
                ++pos_;
                paren->operand = ParseExpression();
                Expect(")", kVbsExpectedCloseParen);
                return paren;
            }
            Fail(kVbsExpectedExpression);
        case TokenKind::Identifier:
            return ParseNameExpression();
        default:
            Fail(kVbsExpectedExpression);
        }
    }

    ExpressionPtr MakeLiteral(LiteralKind kind) {
        auto literal = std::make_unique<Expression>();
        literal->kind = ExpressionKind::Literal;
        literal->literal = kind;
        literal->position = Current().position;
        return literal;
    }

    // Integers are 16-bit when they fit, else 32-bit, else a double.
    ExpressionPtr ParseInteger() {
        const std::string& digits = Current().text;
        uint64_t value = 0;
        auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
        if (ec == std::errc() && end == digits.data() + digits.size() && value <= 2147483647) {
            auto literal = MakeLiteral(value <= 32767 ? LiteralKind::Integer : LiteralKind::Long);
            literal->integer = static_cast<int32_t>(value);
            ++pos_;
            return literal;
        }
        return ParseReal();
    }

    // &Hxxxx: an Integer up to FFFF, a Long up to FFFFFFFF, the bits taken
    // as signed (&HFFFF is -1, &H80004005 is E_FAIL).
    ExpressionPtr ParseHex() {
        const std::string& digits = Current().text;
        uint64_t value = 0;
        auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value, 16);
        if (ec != std::errc() || end != digits.data() + digits.size() || value > 0xFFFFFFFFu)
            Fail(kVbsInvalidNumber);
        auto literal = MakeLiteral(value <= 0xFFFF ? LiteralKind::Integer : LiteralKind::Long);
        literal->integer = value <= 0xFFFF ? static_cast<int16_t>(static_cast<uint16_t>(value))
                                           : static_cast<int32_t>(static_cast<uint32_t>(value));
        ++pos_;
        return literal;
    }

    ExpressionPtr ParseReal() {
        const std::string& text = Current().text;
        double value = 0;
        auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
        if (ec != std::errc() || end != text.data() + text.size())
            Fail(kVbsInvalidNumber);
        auto literal = MakeLiteral(LiteralKind::Double);
        literal->real = value;
        ++pos_;
        return literal;
    }

    ExpressionPtr ParseNameExpression() {
        static const struct {
            const char* word;
            LiteralKind kind;
        } keywords[] = {
            {"true", LiteralKind::True},       {"false", LiteralKind::False},
            {"empty", LiteralKind::Empty},     {"null", LiteralKind::Null},
            {"nothing", LiteralKind::Nothing},
        };
        for (const auto& keyword : keywords) {
            if (IsWord(keyword.word)) {
                auto literal = MakeLiteral(keyword.kind);
                ++pos_;
                return literal;
            }
        }
        if (IsReservedWord(FoldAscii(Current().text)))
            Fail(kVbsExpectedExpression);
        size_t lastParen = 0;
        return ParseChain(&lastParen);
    }

    // name ['(' args ')'] { '.' name ['(' args ')'] }; lastParen is the
    // token of the last link's '(' when that link has arguments.
    ExpressionPtr ParseChain(size_t* lastParen) {
        auto link = std::make_unique<Expression>();
        link->kind = ExpressionKind::Name;
        link->position = Current().position;
        link->name = Current().text;
        ++pos_;
        ParseCallArguments(link.get(), lastParen);
        int links = 0;
        while (IsOperator(".")) {
            if (++links + depth_ > kMaxNesting)
                Fail(kVbsOutOfStackSpace);
            ++pos_;
            if (Current().kind != TokenKind::Identifier)
                Fail(kVbsExpectedIdentifier);
            auto member = std::make_unique<Expression>();
            member->kind = ExpressionKind::Member;
            member->position = link->position;
            member->name = Current().text;
            member->operand = std::move(link);
            ++pos_;
            ParseCallArguments(member.get(), lastParen);
            link = std::move(member);
        }
        return link;
    }

    void ParseCallArguments(Expression* link, size_t* lastParen) {
        if (!IsOperator("("))
            return;
        *lastParen = pos_;
        link->hasArguments = true;
        ++pos_;
        if (IsOperator(")")) {
            ++pos_;
            return;
        }
        link->arguments = ParseArgumentList();
        Expect(")", kVbsExpectedCloseParen);
    }

    std::vector<Token> tokens_;
    size_t pos_ = 0;
    int depth_ = 0;
    std::unordered_set<std::string> declared_;
};

} // namespace

bool ParseScript(std::string_view source, Program* program, ScriptError* error) {
    program->statements.clear();
    std::vector<Token> tokens;
    if (!Tokenize(source, &tokens, error))
        return false;
    try {
        Parser(std::move(tokens)).ParseProgram(program);
    } catch (const SyntaxFailure& failure) {
        *error = failure.error;
        program->statements.clear();
        return false;
    }
    return true;
}

std::string DescribeExpression(const Expression& expression) {
    switch (expression.kind) {
    case ExpressionKind::Name:
        return expression.name;
    case ExpressionKind::Member:
        return DescribeExpression(*expression.operand) + "." + expression.name;
    default:
        return "";
    }
}

} // namespace kvwin::script
