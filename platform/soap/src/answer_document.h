// What the reader takes from an answer: parsed with libxml2 (no network,
// no external entities, no entity substitution), the envelope's fault with
// its faultcode and faultstring, and the first element inside the body,
// each as its name and text (all character data beneath it, in document
// order, without markup).
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kvwin::soap {

struct AnswerElement {
    std::string name;
    std::string text;
};

struct AnswerDocument {
    std::optional<AnswerElement> fault;
    std::optional<AnswerElement> faultCode;
    std::optional<AnswerElement> faultString;
    std::optional<AnswerElement> bodyFirstElement;
};

enum class AnswerStatus { Loaded, NotXml, NotEnvelope };

// Parses bytes; on NotXml or NotEnvelope, problem says what is wrong.
AnswerStatus ParseAnswer(std::string_view bytes, AnswerDocument& document, std::string& problem);

} // namespace kvwin::soap
