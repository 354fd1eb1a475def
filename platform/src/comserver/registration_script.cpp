// The registration-script parser: a tokenizer of whitespace-separated words
// and 'quoted' texts, and a recursive descent over roots, keys, values and
// blocks. Nesting is bounded so that no input can exhaust the stack.
#include "comserver/registration_script.h"

#include <cctype>
#include <cstdint>
#include <optional>

#include <kvwin/ascii.h>

namespace kvwin::com::script {
namespace {

constexpr int kMaxDepth = 64;

struct Token {
    enum class Kind { End, Word, Quoted, Open, Close, Equals } kind = Kind::End;
    std::string text;
    size_t line = 1;
};

struct RootName {
    const char* name;
    HKEY key;
};
const RootName kRoots[] = {
    {"HKCR", HKEY_CLASSES_ROOT},  {"HKEY_CLASSES_ROOT", HKEY_CLASSES_ROOT},
    {"HKCU", HKEY_CURRENT_USER},  {"HKEY_CURRENT_USER", HKEY_CURRENT_USER},
    {"HKLM", HKEY_LOCAL_MACHINE}, {"HKEY_LOCAL_MACHINE", HKEY_LOCAL_MACHINE},
    {"HKU", HKEY_USERS},          {"HKEY_USERS", HKEY_USERS},
};

class Parser {
  public:
    Parser(std::string_view text, std::span<const ScriptReplacement> replacements,
           ParseError* error)
        : text_(text), replacements_(replacements), error_(error) {}

    bool Run(Script* script) {
        if (!Advance())
            return false;
        while (token_.kind != Token::Kind::End) {
            Root root;
            if (!ParseRoot(&root))
                return false;
            script->roots.push_back(std::move(root));
        }
        return true;
    }

  private:
    bool Fail(const std::string& message) {
        error_->line = token_.line;
        error_->message = message;
        return false;
    }

    bool IsWord(std::string_view word) const {
        return token_.kind == Token::Kind::Word && EqualsIgnoringAsciiCase(token_.text, word);
    }

    // Reads the next token into token_.
    bool Advance() {
        while (pos_ < text_.size() && std::isspace(static_cast<unsigned char>(text_[pos_]))) {
            if (text_[pos_] == '\n')
                ++line_;
            ++pos_;
        }
        token_ = Token{};
        token_.line = line_;
        if (pos_ >= text_.size())
            return true;
        const char c = text_[pos_];
        if (c == '\'') {
            token_.kind = Token::Kind::Quoted;
            ++pos_;
            for (;;) {
                if (pos_ >= text_.size())
                    return Fail("text without its closing quote");
                const char q = text_[pos_++];
                if (q == '\'') {
                    if (pos_ < text_.size() && text_[pos_] == '\'') {
                        token_.text += '\'';
                        ++pos_;
                        continue;
                    }
                    break;
                }
                if (q == '\n')
                    ++line_;
                token_.text += q;
            }
            return true;
        }
        if (c == '=') {
            token_.kind = Token::Kind::Equals;
            ++pos_;
            return true;
        }
        const size_t start = pos_;
        while (pos_ < text_.size() && !std::isspace(static_cast<unsigned char>(text_[pos_])) &&
               text_[pos_] != '=' && text_[pos_] != '\'')
            ++pos_;
        token_.text.assign(text_.substr(start, pos_ - start));
        if (token_.text == "{")
            token_.kind = Token::Kind::Open;
        else if (token_.text == "}")
            token_.kind = Token::Kind::Close;
        else
            token_.kind = Token::Kind::Word;
        return true;
    }

    // The token's text with %NAME% replaced; false on an unknown name.
    bool Expand(const std::string& raw, std::string* out) {
        out->clear();
        for (size_t i = 0; i < raw.size(); ++i) {
            if (raw[i] != '%') {
                *out += raw[i];
                continue;
            }
            const size_t end = raw.find('%', i + 1);
            if (end == std::string::npos)
                return Fail("a % without its closing %");
            const std::string_view name(raw.data() + i + 1, end - i - 1);
            i = end;
            if (name.empty()) {
                *out += '%';
                continue;
            }
            const ScriptReplacement* found = nullptr;
            for (const ScriptReplacement& r : replacements_) {
                if (r.name == name)
                    found = &r;
            }
            if (!found)
                return Fail("unknown replacement %" + std::string(name) + "%");
            *out += found->value;
        }
        return true;
    }

    // A key or value name: a word or a quoted text, replacements applied.
    bool ParseName(std::string* name) {
        if (token_.kind != Token::Kind::Word && token_.kind != Token::Kind::Quoted)
            return Fail("a name was expected");
        if (!Expand(token_.text, name))
            return false;
        if (name->empty())
            return Fail("an empty name");
        if (name->find_first_of(std::string_view("\\\0", 2)) != std::string::npos)
            return Fail("a name with a backslash or a NUL");
        return Advance();
    }

    static std::optional<DWORD> ParseNumber(std::string_view text) {
        int base = 10;
        if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
            base = 16;
            text.remove_prefix(2);
        }
        if (text.empty())
            return std::nullopt;
        uint64_t value = 0;
        for (char c : text) {
            const int digit = base == 16 ? HexDigitValue(c) : (c >= '0' && c <= '9' ? c - '0' : -1);
            if (digit < 0)
                return std::nullopt;
            value = value * base + digit;
            if (value > 0xFFFFFFFFu)
                return std::nullopt;
        }
        return static_cast<DWORD>(value);
    }

    // After '=': a type letter and the data.
    bool ParseValue(Value* value) {
        if (IsWord("s"))
            value->type = ValueType::String;
        else if (IsWord("e"))
            value->type = ValueType::ExpandString;
        else if (IsWord("d"))
            value->type = ValueType::Dword;
        else
            return Fail("a value type (s, e or d) was expected");
        if (!Advance())
            return false;
        if (token_.kind != Token::Kind::Word && token_.kind != Token::Kind::Quoted)
            return Fail("the value's data was expected");
        std::string data;
        if (!Expand(token_.text, &data))
            return false;
        if (value->type == ValueType::Dword) {
            const auto number = ParseNumber(data);
            if (!number)
                return Fail("a DWORD value that is not a 32-bit number");
            value->number = *number;
        } else {
            if (data.find('\0') != std::string::npos)
                return Fail("a text with a NUL");
            value->text = std::move(data);
        }
        return Advance();
    }

    bool ParseRoot(Root* root) {
        if (token_.kind != Token::Kind::Word)
            return Fail("a root key was expected");
        for (const RootName& r : kRoots) {
            if (EqualsIgnoringAsciiCase(token_.text, r.name))
                root->key = r.key;
        }
        if (!root->key)
            return Fail("unknown root key '" + token_.text + "'");
        if (!Advance())
            return false;
        if (token_.kind != Token::Kind::Open)
            return Fail("'{' was expected after the root key");
        if (!Advance())
            return false;
        while (token_.kind != Token::Kind::Close) {
            if (token_.kind == Token::Kind::End)
                return Fail("the script ends inside a block");
            Key key;
            if (!ParseKey(&key, 1))
                return false;
            root->keys.push_back(std::move(key));
        }
        return Advance();
    }

    bool ParseKey(Key* key, int depth) {
        if (depth > kMaxDepth)
            return Fail("keys nested too deeply");
        if (IsWord("NoRemove")) {
            key->flag = KeyFlag::NoRemove;
            if (!Advance())
                return false;
        } else if (IsWord("ForceRemove")) {
            key->flag = KeyFlag::ForceRemove;
            if (!Advance())
                return false;
        } else if (IsWord("val")) {
            return Fail("a named value outside a key's block");
        }
        if (!ParseName(&key->name))
            return false;
        if (token_.kind == Token::Kind::Equals) {
            if (!Advance() || !ParseValue(&key->defaultValue))
                return false;
        }
        if (token_.kind != Token::Kind::Open)
            return true;
        if (!Advance())
            return false;
        while (token_.kind != Token::Kind::Close) {
            if (token_.kind == Token::Kind::End)
                return Fail("the script ends inside a block");
            if (IsWord("val")) {
                NamedValue named;
                if (!Advance() || !ParseName(&named.name))
                    return false;
                if (token_.kind != Token::Kind::Equals)
                    return Fail("'=' was expected after the value's name");
                if (!Advance() || !ParseValue(&named.value))
                    return false;
                key->values.push_back(std::move(named));
                continue;
            }
            Key subkey;
            if (!ParseKey(&subkey, depth + 1))
                return false;
            key->subkeys.push_back(std::move(subkey));
        }
        return Advance();
    }

    std::string_view text_;
    std::span<const ScriptReplacement> replacements_;
    ParseError* error_;
    size_t pos_ = 0;
    size_t line_ = 1;
    Token token_;
};

} // namespace

bool ParseScript(std::string_view text, std::span<const ScriptReplacement> replacements,
                 Script* script, ParseError* error) {
    *script = Script{};
    Parser parser(text, replacements, error);
    return parser.Run(script);
}

} // namespace kvwin::com::script
