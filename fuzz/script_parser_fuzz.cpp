// Fuzz target of the script parser: any text must parse or fail with a
// compilation error at a position inside the text, and never both.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "parser.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    kvwin::script::Program program;
    kvwin::script::ScriptError error;
    if (kvwin::script::ParseScript(text, &program, &error))
        return 0;
    if (!program.statements.empty() || error.position.line < 1 || error.position.column < 1 ||
        static_cast<size_t>(error.position.line) > size + 1 ||
        static_cast<size_t>(error.position.column) > size + 1 || error.description.empty() ||
        error.source != kvwin::script::kCompilationErrorSource)
        std::abort();
    return 0;
}
