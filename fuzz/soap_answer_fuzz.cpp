// Fuzz target: the SOAP reader's parsing of an answer from the server, any
// bytes at all. Whatever it finds must hang together: a fault's parts only
// with a fault, and a fault is the body's first element.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "answer_document.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace kvwin::soap;
    AnswerDocument document;
    std::string problem;
    const AnswerStatus status =
        ParseAnswer(std::string_view(reinterpret_cast<const char*>(data), size), document, problem);
    if (status != AnswerStatus::Loaded) {
        if (problem.empty() || document.fault || document.bodyFirstElement)
            std::abort();
        return 0;
    }
    if ((document.faultCode || document.faultString) && !document.fault)
        std::abort();
    if (document.fault && !document.bodyFirstElement)
        std::abort();
    return 0;
}
