// The connector's properties by name.
#include "connector_settings.h"

#include <kvwin/host_path.h>

#include <fcntl.h>
#include <unistd.h>

#include "toolkit_text.h"
#include "variant_value.h"

namespace kvwin::soap {

namespace {

enum class Kind { Text, Secret, Milliseconds, Scheme, CertificateFile };

struct Property {
    std::u16string_view name;
    Kind kind;
    std::string ConnectorSettings::*text;
    long ConnectorSettings::*number;
};

const Property kProperties[] = {
    {u"EndPointURL", Kind::Text, &ConnectorSettings::endPointUrl, nullptr},
    {u"SoapAction", Kind::Text, &ConnectorSettings::soapAction, nullptr},
    {u"ConnectTimeout", Kind::Milliseconds, nullptr, &ConnectorSettings::connectTimeoutMs},
    {u"Timeout", Kind::Milliseconds, nullptr, &ConnectorSettings::timeoutMs},
    {u"WinHTTPAuthScheme", Kind::Scheme, nullptr, &ConnectorSettings::authScheme},
    {u"AuthUser", Kind::Text, &ConnectorSettings::authUser, nullptr},
    {u"AuthPassword", Kind::Secret, &ConnectorSettings::authPassword, nullptr},
    {u"ProxyServer", Kind::Text, &ConnectorSettings::proxyServer, nullptr},
    {u"ProxyUser", Kind::Text, &ConnectorSettings::proxyUser, nullptr},
    {u"ProxyPassword", Kind::Secret, &ConnectorSettings::proxyPassword, nullptr},
    {u"SSLClientCertificateName", Kind::CertificateFile, &ConnectorSettings::clientCertificateFile,
     nullptr},
};

const Property* Find(std::u16string_view name) {
    for (const Property& property : kProperties)
        if (SameName(name, property.name))
            return &property;
    return nullptr;
}

constexpr long kKnownSchemes = kAuthBasic | kAuthNtlm | kAuthDigest | kAuthNegotiate;

} // namespace

HRESULT PutSetting(ConnectorSettings& settings, std::u16string_view name, const VARIANT& value,
                   std::string& problem) {
    const Property* property = Find(name);
    if (!property) {
        problem = "The connector has no property '" + Utf8Of(name) + "'.";
        return DISP_E_UNKNOWNNAME;
    }
    const std::string shownName = Utf8Of(property->name);
    if (property->number) {
        LONG number = 0;
        if (!IntegerOf(value, number)) {
            problem = "The value of " + shownName + " is not a number.";
            return DISP_E_TYPEMISMATCH;
        }
        if (property->kind == Kind::Milliseconds && number < 0) {
            problem =
                shownName + " must be 0 or more milliseconds, not " + std::to_string(number) + ".";
            return E_INVALIDARG;
        }
        if (property->kind == Kind::Scheme && (number < 0 || (number & ~kKnownSchemes) != 0)) {
            problem = std::to_string(number) +
                      " is no set of authentication schemes the connector knows (Basic 1, NTLM "
                      "2, Digest 8, Negotiate 16).";
            return E_INVALIDARG;
        }
        settings.*property->number = number;
        return S_OK;
    }
    std::u16string text;
    if (!TextOf(value, text)) {
        problem = "The value of " + shownName + " is not text.";
        return DISP_E_TYPEMISMATCH;
    }
    std::string utf8 = Utf8Of(text);
    if (property->kind == Kind::CertificateFile && !utf8.empty()) {
        const std::string host = ToHostPath(utf8.c_str());
        const int descriptor = open(host.c_str(), O_RDONLY | O_CLOEXEC);
        if (descriptor < 0) {
            problem = "The client certificate file '" + utf8 + "' cannot be read.";
            return HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
        }
        close(descriptor);
        utf8 = host;
    }
    settings.*property->text = std::move(utf8);
    return S_OK;
}

HRESULT GetSetting(const ConnectorSettings& settings, std::u16string_view name, VARIANT* value,
                   std::string& problem) {
    const Property* property = Find(name);
    if (!property) {
        problem = "The connector has no property '" + Utf8Of(name) + "'.";
        return DISP_E_UNKNOWNNAME;
    }
    if (property->kind == Kind::Secret) {
        problem = "Passwords cannot be read back from the connector.";
        return E_ACCESSDENIED;
    }
    if (property->number) {
        VariantInit(value);
        value->vt = VT_I4;
        value->lVal = static_cast<LONG>(settings.*property->number);
        return S_OK;
    }
    return PutText(value, Utf16Of(settings.*property->text));
}

} // namespace kvwin::soap
