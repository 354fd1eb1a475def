// The SOAP envelope's text.
#include "envelope_writer.h"

#include <winerror.h>

#include "dime_writer.h"

namespace kvwin::soap {

namespace {

constexpr std::string_view kDefaultPrefix = "SOAP-ENV";
constexpr std::string_view kNoEncodingStyle = "NONE";

// Letters, digits and "_.-" (not leading with a digit, "." or "-"), and
// bytes of non-ASCII characters: enough to keep markup out of a name.
bool IsXmlName(std::string_view name) {
    if (name.empty())
        return false;
    for (size_t i = 0; i < name.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(name[i]);
        const bool letter =
            (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c >= 0x80;
        const bool more = (c >= '0' && c <= '9') || c == '.' || c == '-';
        if (!letter && !(i > 0 && more))
            return false;
    }
    return true;
}

void AppendAttributeValue(std::string& out, std::string_view value) {
    for (char c : value) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '"':
            out += "&quot;";
            break;
        default:
            out.push_back(c);
        }
    }
}

} // namespace

void EnvelopeWriter::AppendStyle(std::string_view encodingStyle) {
    if (encodingStyle.empty() || encodingStyle == kNoEncodingStyle)
        return;
    text_ += ' ';
    text_ += prefix_;
    text_ += ":encodingStyle=\"";
    AppendAttributeValue(text_, encodingStyle);
    text_ += '"';
}

HRESULT EnvelopeWriter::StartEnvelope(std::string_view prefix, std::string_view encodingStyle) {
    if (state_ != State::Empty)
        return E_UNEXPECTED;
    if (!prefix.empty() && !IsXmlName(prefix))
        return E_INVALIDARG;
    prefix_ = prefix.empty() ? std::string(kDefaultPrefix) : std::string(prefix);
    text_ = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\"?>";
    text_ += '<' + prefix_ + ":Envelope xmlns:" + prefix_ + "=\"";
    text_ += kSoapEnvelopeUri;
    text_ += '"';
    AppendStyle(encodingStyle);
    text_ += '>';
    state_ = State::InEnvelope;
    return S_OK;
}

HRESULT EnvelopeWriter::StartBody(std::string_view encodingStyle) {
    if (state_ != State::InEnvelope)
        return E_UNEXPECTED;
    text_ += '<' + prefix_ + ":Body";
    AppendStyle(encodingStyle);
    text_ += '>';
    state_ = State::InBody;
    return S_OK;
}

HRESULT EnvelopeWriter::StartElement(std::string_view name, std::string_view namespaceUri,
                                     std::string_view encodingStyle, std::string_view prefix) {
    if (state_ != State::InBody)
        return E_UNEXPECTED;
    if (!IsXmlName(name) || (!prefix.empty() && !IsXmlName(prefix)))
        return E_INVALIDARG;
    std::string qualified =
        prefix.empty() ? std::string(name) : std::string(prefix) + ':' + std::string(name);
    text_ += '<' + qualified;
    if (!namespaceUri.empty() || !prefix.empty()) {
        text_ += prefix.empty() ? " xmlns=\"" : " xmlns:" + std::string(prefix) + "=\"";
        AppendAttributeValue(text_, namespaceUri);
        text_ += '"';
    }
    AppendStyle(encodingStyle);
    text_ += '>';
    openElements_.push_back(std::move(qualified));
    return S_OK;
}

HRESULT EnvelopeWriter::WriteXml(std::string_view xml) {
    if (state_ != State::InBody || openElements_.empty())
        return E_UNEXPECTED;
    text_ += xml;
    return S_OK;
}

HRESULT EnvelopeWriter::EndElement() {
    if (state_ != State::InBody || openElements_.empty())
        return E_UNEXPECTED;
    text_ += "</" + openElements_.back() + '>';
    openElements_.pop_back();
    return S_OK;
}

HRESULT EnvelopeWriter::EndBody() {
    if (state_ != State::InBody || !openElements_.empty())
        return E_UNEXPECTED;
    text_ += "</" + prefix_ + ":Body>";
    bodyWritten_ = true;
    state_ = State::InEnvelope;
    return S_OK;
}

HRESULT EnvelopeWriter::EndEnvelope() {
    if (state_ != State::InEnvelope || !bodyWritten_)
        return E_UNEXPECTED;
    text_ += "</" + prefix_ + ":Envelope>";
    state_ = State::Done;
    return S_OK;
}

} // namespace kvwin::soap
