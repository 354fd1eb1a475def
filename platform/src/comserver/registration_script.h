// The registration script as a tree: roots, keys with their default values,
// named values and subkeys, and the flags that steer unregistration. The
// parser reads the whole text before anything is written, so that a script
// with a syntax error changes nothing.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <kvwin/registrar.h>
#include <winreg.h>

namespace kvwin::com::script {

enum class ValueType { None, String, ExpandString, Dword };

struct Value {
    ValueType type = ValueType::None;
    std::string text; // String and ExpandString
    DWORD number = 0; // Dword
};

struct NamedValue {
    std::string name;
    Value value;
};

enum class KeyFlag { Normal, NoRemove, ForceRemove };

struct Key {
    std::string name;
    KeyFlag flag = KeyFlag::Normal;
    Value defaultValue;
    std::vector<NamedValue> values;
    std::vector<Key> subkeys;
};

struct Root {
    HKEY key = nullptr;
    std::vector<Key> keys;
};

struct Script {
    std::vector<Root> roots;
};

struct ParseError {
    size_t line = 0; // from 1
    std::string message;
};

// Parses the text with the replacements applied to names and value texts.
// False with the error's line and description when it is not a script.
bool ParseScript(std::string_view text, std::span<const ScriptReplacement> replacements,
                 Script* script, ParseError* error);

// Writes the tree (registration) or removes what it creates
// (unregistration); the caller holds the store transaction.
HRESULT ApplyRegistration(const Script& script);
HRESULT ApplyUnregistration(const Script& script);

} // namespace kvwin::com::script
