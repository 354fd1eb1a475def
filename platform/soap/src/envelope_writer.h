// The text of a SOAP envelope, written step by step as the serializer is
// called: the envelope and body elements (prefix "SOAP-ENV" unless the
// caller names one), elements of the caller's with their namespace, raw
// markup, and the ends in order. The encoding style "NONE" (or an empty
// one) writes no encodingStyle attribute. The text is UTF-8.
#pragma once

#include <windef.h>
#include <winerror.h>

#include <string>
#include <string_view>
#include <vector>

namespace kvwin::soap {

class EnvelopeWriter {
  public:
    // Each step fails with E_UNEXPECTED out of order and E_INVALIDARG for a
    // name that cannot be an XML name.
    HRESULT StartEnvelope(std::string_view prefix, std::string_view encodingStyle);
    HRESULT StartBody(std::string_view encodingStyle);
    HRESULT StartElement(std::string_view name, std::string_view namespaceUri,
                         std::string_view encodingStyle, std::string_view prefix);
    HRESULT WriteXml(std::string_view xml);
    HRESULT EndElement();
    HRESULT EndBody();
    HRESULT EndEnvelope();

    bool complete() const { return state_ == State::Done; }
    const std::string& text() const { return text_; }

  private:
    enum class State { Empty, InEnvelope, InBody, Done };
    void AppendStyle(std::string_view encodingStyle);

    State state_ = State::Empty;
    bool bodyWritten_ = false;
    std::string prefix_;
    std::string text_;
    std::vector<std::string> openElements_;
};

} // namespace kvwin::soap
