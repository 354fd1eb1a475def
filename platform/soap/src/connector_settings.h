// The connector's properties, set and read by name (ignoring case), with
// the checks each value gets:
//   EndPointURL, SoapAction              text
//   ConnectTimeout, Timeout              milliseconds, 0 or more (0: no limit
//                                        of the connector's own)
//   WinHTTPAuthScheme                    WinHTTP scheme bits: Basic 1,
//                                        NTLM 2, Digest 8, Negotiate 16
//   AuthUser, AuthPassword               text
//   ProxyServer, ProxyUser, ProxyPassword text ("host:port" or a URL)
//   SSLClientCertificateName             a PEM file with the client's
//                                        certificate and its private key;
//                                        it must be readable when set
// Passwords can be set but never read back.
#pragma once

#include <oleauto.h>

#include <string>

namespace kvwin::soap {

struct ConnectorSettings {
    std::string endPointUrl;
    std::string soapAction;
    long connectTimeoutMs = 30000;
    long timeoutMs = 30000;
    long authScheme = 0;
    std::string authUser;
    std::string authPassword;
    std::string proxyServer;
    std::string proxyUser;
    std::string proxyPassword;
    std::string clientCertificateFile;
};

// The WinHTTP scheme bits the connector knows.
inline constexpr long kAuthBasic = 1;
inline constexpr long kAuthNtlm = 2;
inline constexpr long kAuthDigest = 8;
inline constexpr long kAuthNegotiate = 16;

// Sets a property; on failure *problem says why (never with a password).
HRESULT PutSetting(ConnectorSettings& settings, std::u16string_view name, const VARIANT& value,
                   std::string& problem);
HRESULT GetSetting(const ConnectorSettings& settings, std::u16string_view name, VARIANT* value,
                   std::string& problem);

} // namespace kvwin::soap
