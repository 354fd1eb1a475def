// Writing and reading the export format. Key paths escape bytes outside
// printable ASCII (and '%') as %HH; names and string data are quoted with \\,
// \" and \xHH escapes; other data is hex. The reader checks every byte it
// consumes and rejects anything else, naming the line.
#include "export_format.h"

#include <cstdio>

#include "value_types.h"
#include <kvwin/ascii.h>
#include <winreg.h>

namespace kvwin::tool {

namespace {

bool Printable(unsigned char c) {
    return c >= 0x20 && c < 0x7f;
}

void AppendHexByte(std::string* out, unsigned char c) {
    out->push_back(HexDigitLower(c >> 4));
    out->push_back(HexDigitLower(c));
}

void AppendPath(std::string* out, const std::string& path) {
    for (unsigned char c : path) {
        if (Printable(c) && c != '%') {
            out->push_back(static_cast<char>(c));
            continue;
        }
        out->push_back('%');
        AppendHexByte(out, c);
    }
}

void AppendQuoted(std::string* out, const std::string& bytes) {
    out->push_back('"');
    for (unsigned char c : bytes) {
        if (c == '\\' || c == '"') {
            out->push_back('\\');
            out->push_back(static_cast<char>(c));
        } else if (Printable(c)) {
            out->push_back(static_cast<char>(c));
        } else {
            out->append("\\x");
            AppendHexByte(out, c);
        }
    }
    out->push_back('"');
}

bool IsTextType(DWORD type) {
    return type == REG_SZ || type == REG_EXPAND_SZ || type == REG_MULTI_SZ || type == REG_LINK;
}

// A cursor over one line.
struct LineReader {
    std::string_view line;
    size_t pos = 0;

    bool AtEnd() const { return pos >= line.size(); }
    bool Take(char c) {
        if (AtEnd() || line[pos] != c)
            return false;
        ++pos;
        return true;
    }
    bool TakeWord(std::string_view word) {
        if (line.substr(pos, word.size()) != word)
            return false;
        pos += word.size();
        return true;
    }
};

bool ReadHexPair(std::string_view text, size_t pos, unsigned char* out) {
    if (pos + 1 >= text.size())
        return false;
    int high = HexDigitValue(text[pos]);
    int low = HexDigitValue(text[pos + 1]);
    if (high < 0 || low < 0)
        return false;
    *out = static_cast<unsigned char>(high * 16 + low);
    return true;
}

bool ReadQuoted(LineReader& r, std::string* out, std::string* why) {
    if (!r.Take('"')) {
        *why = "a quoted string was expected";
        return false;
    }
    out->clear();
    while (!r.AtEnd()) {
        char c = r.line[r.pos++];
        if (c == '"')
            return true;
        if (c != '\\') {
            out->push_back(c);
            continue;
        }
        if (r.AtEnd())
            break;
        char e = r.line[r.pos++];
        if (e == '\\' || e == '"') {
            out->push_back(e);
            continue;
        }
        unsigned char byte = 0;
        if (e != 'x' || !ReadHexPair(r.line, r.pos, &byte)) {
            *why = "an unknown escape in a quoted string";
            return false;
        }
        out->push_back(static_cast<char>(byte));
        r.pos += 2;
    }
    *why = "a quoted string does not end";
    return false;
}

bool ReadHexData(LineReader& r, std::string* out, std::string* why) {
    out->clear();
    while (!r.AtEnd()) {
        unsigned char byte = 0;
        if (!ReadHexPair(r.line, r.pos, &byte)) {
            *why = "hex data must be pairs of hex digits";
            return false;
        }
        out->push_back(static_cast<char>(byte));
        r.pos += 2;
    }
    return true;
}

bool ReadType(LineReader& r, DWORD* type, std::string* why) {
    size_t colon = r.line.find(':', r.pos);
    if (colon == std::string_view::npos) {
        *why = "a value type followed by ':' was expected";
        return false;
    }
    std::string name(r.line.substr(r.pos, colon - r.pos));
    r.pos = colon + 1;
    if (TypeFromName(name, type))
        return true;
    // type(N): a type without a name, in decimal.
    if (name.size() > 6 && name.compare(0, 5, "type(") == 0 && name.back() == ')') {
        unsigned long long value = 0;
        for (size_t i = 5; i + 1 < name.size(); ++i) {
            if (name[i] < '0' || name[i] > '9' || value > 0xffffffffull) {
                value = 1ull << 40;
                break;
            }
            value = value * 10 + static_cast<unsigned>(name[i] - '0');
        }
        if (value <= 0xffffffffull) {
            *type = static_cast<DWORD>(value);
            return true;
        }
    }
    *why = "unknown value type '" + name + "'";
    return false;
}

bool ReadValueLine(std::string_view line, ExportValue* value, std::string* why) {
    LineReader r{line};
    if (r.Take('@')) {
        value->name.clear();
    } else if (!ReadQuoted(r, &value->name, why)) {
        return false;
    }
    if (value->name.find('\0') != std::string::npos) {
        *why = "a value name cannot hold a zero byte";
        return false;
    }
    if (!r.Take('=')) {
        *why = "'=' was expected after the value name";
        return false;
    }
    if (!ReadType(r, &value->type, why))
        return false;
    if (r.TakeWord("hex:"))
        return ReadHexData(r, &value->data, why);
    if (!ReadQuoted(r, &value->data, why))
        return false;
    if (!r.AtEnd()) {
        *why = "text after the value";
        return false;
    }
    return true;
}

bool ReadKeyLine(std::string_view line, std::string* path, std::string* why) {
    if (line.size() < 2 || line.back() != ']') {
        *why = "a key line must end with ']'";
        return false;
    }
    path->clear();
    for (size_t i = 1; i + 1 < line.size(); ++i) {
        if (line[i] == '\0') {
            *why = "a key name cannot hold a zero byte";
            return false;
        }
        if (line[i] != '%') {
            path->push_back(line[i]);
            continue;
        }
        unsigned char byte = 0;
        if (!ReadHexPair(line.substr(0, line.size() - 1), i + 1, &byte)) {
            *why = "'%' in a key path must be followed by two hex digits";
            return false;
        }
        if (byte == 0 || byte == '\\') {
            *why = "a key name cannot hold a zero byte or a backslash";
            return false;
        }
        path->push_back(static_cast<char>(byte));
        i += 2;
    }
    return true;
}

} // namespace

std::string FormatExport(const std::vector<ExportKey>& keys) {
    std::string out = kExportHeader;
    out += '\n';
    for (const ExportKey& key : keys) {
        out += "\n[";
        AppendPath(&out, key.path);
        out += "]\n";
        for (const ExportValue& value : key.values) {
            if (value.name.empty())
                out += '@';
            else
                AppendQuoted(&out, value.name);
            out += '=';
            if (const char* name = TypeName(value.type))
                out += name;
            else
                out += "type(" + std::to_string(value.type) + ")";
            out += ':';
            if (IsTextType(value.type)) {
                AppendQuoted(&out, value.data);
            } else {
                out += "hex:";
                for (unsigned char c : value.data)
                    AppendHexByte(&out, c);
            }
            out += '\n';
        }
    }
    return out;
}

bool ParseExport(std::string_view text, std::vector<ExportKey>* keys, std::string* error) {
    keys->clear();
    bool sawHeader = false;
    size_t lineNumber = 0;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view line = text.substr(start, end - start);
        start = end + 1;
        ++lineNumber;
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (line.empty() || line[0] == ';')
            continue;

        std::string why;
        if (!sawHeader) {
            sawHeader = line == kExportHeader;
            if (!sawHeader)
                why = std::string("the first line must be \"") + kExportHeader + "\"";
        } else if (line[0] == '[') {
            ExportKey key;
            if (ReadKeyLine(line, &key.path, &why))
                keys->push_back(std::move(key));
        } else if (keys->empty()) {
            why = "a value before the first key";
        } else {
            ExportValue value;
            if (ReadValueLine(line, &value, &why))
                keys->back().values.push_back(std::move(value));
        }
        if (!why.empty()) {
            *error = "line " + std::to_string(lineNumber) + ": " + why;
            return false;
        }
    }
    if (!sawHeader) {
        *error = std::string("the file does not start with \"") + kExportHeader + "\"";
        return false;
    }
    return true;
}

} // namespace kvwin::tool
