// The built-in functions of the script language: conversions, CreateObject,
// TypeName and VarType, and KvReadFile, our own, which reads a file into a
// byte array as a page's binary read of the request body gives it.
#pragma once

#include <string_view>
#include <vector>

#include "script_error.h"
#include "variant.h"

namespace kvwin::script {

struct Builtin {
    const char* name;
    size_t minArguments;
    size_t maxArguments;
    // The interpreter replaces objects among the arguments by their default
    // values first; TypeName and VarType look at the values as they are.
    bool takesScalars;
    Variant (*call)(std::vector<Variant>& arguments);
};

// Null when `name` (any letter case) is no built-in function.
const Builtin* FindBuiltin(std::string_view name);

} // namespace kvwin::script
