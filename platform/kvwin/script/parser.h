// Parses the whole script before anything runs, so that a syntax error
// anywhere stops the script before its first statement.
#pragma once

#include <string_view>

#include "script_error.h"
#include "syntax.h"

namespace kvwin::script {

// False with a compilation error naming the offending token's position.
bool ParseScript(std::string_view source, Program* program, ScriptError* error);

} // namespace kvwin::script
