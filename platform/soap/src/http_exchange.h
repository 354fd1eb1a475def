// One HTTP exchange of the connector through libcurl: the request's bytes
// are POSTed to the endpoint with the message's content type and the
// SOAPAction header (the action in quotes), under the connector's
// time-outs, authentication scheme, proxy and client certificate; the
// answer's bytes come back. Servers are verified against the system's
// certificate authorities, or against the PEM file named by the machine
// setting HKLM\SOFTWARE\KVWin\SoapToolkit, value CertificateAuthorities.
//
// A status of 2xx gives the answer; so does 500 with a body (SOAP faults
// travel with it). Every other outcome fails with a WinHTTP-style error:
// cannot connect (0x80072EFD), time-out (0x80072EE2), name not resolved
// (0x80072EE7), secure channel (0x80072F8F), an answer cut short, too long
// or of another status (0x80072F78).
#pragma once

#include <windef.h>

#include <string>

#include "connector_settings.h"

namespace kvwin::soap {

inline constexpr HRESULT kErrorCannotConnect = static_cast<HRESULT>(0x80072EFD);
inline constexpr HRESULT kErrorTimeout = static_cast<HRESULT>(0x80072EE2);
inline constexpr HRESULT kErrorNameNotResolved = static_cast<HRESULT>(0x80072EE7);
inline constexpr HRESULT kErrorSecureFailure = static_cast<HRESULT>(0x80072F8F);
inline constexpr HRESULT kErrorInvalidServerResponse = static_cast<HRESULT>(0x80072F78);

// The longest answer the connector takes.
inline constexpr size_t kMaxAnswerBytes = 32u << 20;

struct HttpOutcome {
    HRESULT result = S_OK;
    std::string problem; // what went wrong, when result fails
    long status = 0;
    std::string answer;
};

HttpOutcome PostRequest(const ConnectorSettings& settings, const std::string& contentType,
                        const std::string& request);

} // namespace kvwin::soap
