// Fuzz target of the registration-script parser: any input parses or fails
// cleanly, a parsed tree holds only names and texts the registry can take,
// and writing the tree out as a script and parsing that again gives the
// same tree.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "comserver/registration_script.h"

namespace {

using namespace kvwin::com::script;

const kvwin::com::ScriptReplacement kReplacements[] = {{"MODULE", "/opt/kv/Module.so"},
                                                       {"Q", "it's"}};

// A quoted text: quotes doubled, % written as %%.
std::string Quote(const std::string& text) {
    std::string quoted = "'";
    for (char c : text) {
        if (c == '\'')
            quoted += "''";
        else if (c == '%')
            quoted += "%%";
        else
            quoted += c;
    }
    return quoted + "'";
}

std::string FormatValue(const Value& value) {
    switch (value.type) {
    case ValueType::String:
        return "s " + Quote(value.text);
    case ValueType::ExpandString:
        return "e " + Quote(value.text);
    case ValueType::Dword:
        return "d " + std::to_string(value.number);
    case ValueType::None:
        break;
    }
    std::abort();
}

void Check(const std::string& name) {
    if (name.empty() || name.find('\\') != std::string::npos ||
        name.find('\0') != std::string::npos)
        std::abort();
}

void FormatKey(const Key& key, int depth, std::string* out) {
    if (depth > 64)
        std::abort();
    Check(key.name);
    if (key.flag == KeyFlag::NoRemove)
        *out += "NoRemove ";
    else if (key.flag == KeyFlag::ForceRemove)
        *out += "ForceRemove ";
    *out += Quote(key.name);
    if (key.defaultValue.type != ValueType::None)
        *out += " = " + FormatValue(key.defaultValue);
    *out += " {\n";
    for (const NamedValue& named : key.values) {
        Check(named.name);
        if (named.value.type == ValueType::None)
            std::abort();
        *out += "val " + Quote(named.name) + " = " + FormatValue(named.value) + "\n";
    }
    for (const Key& subkey : key.subkeys)
        FormatKey(subkey, depth + 1, out);
    *out += "}\n";
}

std::string Format(const Script& script) {
    std::string out;
    for (const Root& root : script.roots) {
        if (root.key == HKEY_CLASSES_ROOT)
            out += "HKCR {\n";
        else if (root.key == HKEY_CURRENT_USER)
            out += "HKCU {\n";
        else if (root.key == HKEY_LOCAL_MACHINE)
            out += "HKLM {\n";
        else if (root.key == HKEY_USERS)
            out += "HKU {\n";
        else
            std::abort();
        for (const Key& key : root.keys)
            FormatKey(key, 1, &out);
        out += "}\n";
    }
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    Script script;
    ParseError error;
    if (!ParseScript(text, kReplacements, &script, &error)) {
        if (error.message.empty() || error.line == 0)
            std::abort();
        return 0;
    }
    const std::string written = Format(script);
    Script again;
    if (!ParseScript(written, {}, &again, &error))
        std::abort();
    if (Format(again) != written)
        std::abort();
    return 0;
}
