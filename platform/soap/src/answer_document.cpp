// The answer's elements through libxml2.
#include "answer_document.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <climits>
#include <memory>

namespace kvwin::soap {

namespace {

constexpr std::string_view kEnvelopeNamespace = "http://schemas.xmlsoap.org/soap/envelope/";

struct DocumentFree {
    void operator()(xmlDoc* document) const { xmlFreeDoc(document); }
};

std::string_view NameOf(const xmlNode* node) {
    return node->name ? reinterpret_cast<const char*>(node->name) : std::string_view();
}

bool InEnvelopeNamespace(const xmlNode* node) {
    return node->ns && node->ns->href &&
           std::string_view(reinterpret_cast<const char*>(node->ns->href)) == kEnvelopeNamespace;
}

const xmlNode* FirstElement(const xmlNode* parent) {
    for (const xmlNode* child = parent->children; child; child = child->next)
        if (child->type == XML_ELEMENT_NODE)
            return child;
    return nullptr;
}

// A child element by local name; envelopeOnly: it must be in the SOAP
// envelope namespace.
const xmlNode* ChildNamed(const xmlNode* parent, std::string_view name, bool envelopeOnly) {
    for (const xmlNode* child = parent->children; child; child = child->next)
        if (child->type == XML_ELEMENT_NODE && NameOf(child) == name &&
            (!envelopeOnly || InEnvelopeNamespace(child)))
            return child;
    return nullptr;
}

// Text beneath node, gathered iteratively so that deep nesting costs no stack.
void AppendText(const xmlNode* node, std::string& text) {
    const xmlNode* current = node->children;
    while (current) {
        if ((current->type == XML_TEXT_NODE || current->type == XML_CDATA_SECTION_NODE) &&
            current->content)
            text += reinterpret_cast<const char*>(current->content);
        if (current->type == XML_ELEMENT_NODE && current->children) {
            current = current->children;
            continue;
        }
        while (current && !current->next && current != node)
            current = current->parent;
        if (!current || current == node)
            break;
        current = current->next;
    }
}

std::optional<AnswerElement> ElementOf(const xmlNode* node) {
    if (!node)
        return std::nullopt;
    AnswerElement element;
    element.name = NameOf(node);
    AppendText(node, element.text);
    return element;
}

} // namespace

AnswerStatus ParseAnswer(std::string_view bytes, AnswerDocument& document, std::string& problem) {
    document = AnswerDocument{};
    if (bytes.size() > static_cast<size_t>(INT_MAX)) {
        problem = "The answer is too long to be read.";
        return AnswerStatus::NotXml;
    }
    xmlParserCtxtPtr context = xmlNewParserCtxt();
    if (!context) {
        problem = "No memory is left to read the answer.";
        return AnswerStatus::NotXml;
    }
    std::unique_ptr<xmlDoc, DocumentFree> parsed(
        xmlCtxtReadMemory(context, bytes.data(), static_cast<int>(bytes.size()), nullptr, nullptr,
                          XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING));
    if (!parsed) {
        const xmlError* error = xmlCtxtGetLastError(context);
        problem = "The answer is not well-formed XML";
        if (error && error->message) {
            std::string message = error->message;
            while (!message.empty() && (message.back() == '\n' || message.back() == ' '))
                message.pop_back();
            problem += " (line " + std::to_string(error->line) + ": " + message + ")";
        }
        problem += '.';
        xmlFreeParserCtxt(context);
        return AnswerStatus::NotXml;
    }
    xmlFreeParserCtxt(context);

    const xmlNode* root = xmlDocGetRootElement(parsed.get());
    if (!root || NameOf(root) != "Envelope" || !InEnvelopeNamespace(root)) {
        problem = "The answer is no SOAP envelope (its root element is '" +
                  std::string(root ? NameOf(root) : "") + "').";
        return AnswerStatus::NotEnvelope;
    }
    const xmlNode* body = ChildNamed(root, "Body", true);
    if (!body)
        return AnswerStatus::Loaded;
    const xmlNode* fault = ChildNamed(body, "Fault", true);
    if (fault) {
        document.fault = ElementOf(fault);
        document.faultCode = ElementOf(ChildNamed(fault, "faultcode", false));
        document.faultString = ElementOf(ChildNamed(fault, "faultstring", false));
    }
    document.bodyFirstElement = ElementOf(FirstElement(body));
    return AnswerStatus::Loaded;
}

} // namespace kvwin::soap
