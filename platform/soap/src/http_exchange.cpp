// The connector's exchange with libcurl.
#include "http_exchange.h"

#include <curl/curl.h>
#include <kvwin/reg_key.h>
#include <winerror.h>
#include <winreg.h>

#include <memory>
#include <mutex>

namespace kvwin::soap {

namespace {

constexpr const char* kDefaultContentType = "text/xml; charset=\"UTF-8\"";
constexpr const char* kUserAgent = "KVWin-SoapToolkit/3.0";
constexpr const char* kSettingsKey = "SOFTWARE\\KVWin\\SoapToolkit";
constexpr const char* kCertificateAuthoritiesValue = "CertificateAuthorities";

struct CurlFree {
    void operator()(CURL* curl) const { curl_easy_cleanup(curl); }
};
struct ListFree {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};

void InitialiseCurlOnce() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// The machine's own certificate authorities for the toolkit, if it names any.
std::string CertificateAuthoritiesFile() {
    RegKey key;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kSettingsKey, 0, KEY_READ, key.out()) != ERROR_SUCCESS)
        return {};
    char buffer[4096];
    DWORD type = 0, size = sizeof(buffer) - 1;
    if (RegQueryValueExA(key.get(), kCertificateAuthoritiesValue, nullptr, &type,
                         reinterpret_cast<BYTE*>(buffer), &size) != ERROR_SUCCESS ||
        (type != REG_SZ && type != REG_EXPAND_SZ))
        return {};
    buffer[size] = '\0';
    return buffer;
}

unsigned long CurlAuthOf(long scheme) {
    unsigned long bits = 0;
    if (scheme & kAuthBasic)
        bits |= CURLAUTH_BASIC;
    if (scheme & kAuthNtlm)
        bits |= CURLAUTH_NTLM;
    if (scheme & kAuthDigest)
        bits |= CURLAUTH_DIGEST;
    if (scheme & kAuthNegotiate)
        bits |= CURLAUTH_NEGOTIATE;
    return bits;
}

struct Collected {
    std::string* answer;
    bool tooLong = false;
};

size_t Collect(char* data, size_t size, size_t count, void* user) {
    auto* collected = static_cast<Collected*>(user);
    const size_t bytes = size * count;
    if (collected->answer->size() + bytes > kMaxAnswerBytes) {
        collected->tooLong = true;
        return 0;
    }
    try {
        collected->answer->append(data, bytes);
    } catch (const std::exception&) {
        return 0;
    }
    return bytes;
}

HRESULT ResultOf(CURLcode code) {
    switch (code) {
    case CURLE_COULDNT_CONNECT:
        return kErrorCannotConnect;
    case CURLE_OPERATION_TIMEDOUT:
        return kErrorTimeout;
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
        return kErrorNameNotResolved;
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
        return kErrorSecureFailure;
    case CURLE_URL_MALFORMAT:
    case CURLE_UNSUPPORTED_PROTOCOL:
        return E_INVALIDARG;
    case CURLE_OUT_OF_MEMORY:
        return E_OUTOFMEMORY;
    default:
        return kErrorInvalidServerResponse;
    }
}

} // namespace

HttpOutcome PostRequest(const ConnectorSettings& settings, const std::string& contentType,
                        const std::string& request) {
    InitialiseCurlOnce();
    HttpOutcome outcome;
    std::unique_ptr<CURL, CurlFree> curl(curl_easy_init());
    if (!curl) {
        outcome.result = E_OUTOFMEMORY;
        outcome.problem = "The HTTP library could not start.";
        return outcome;
    }
    if (settings.endPointUrl.empty()) {
        outcome.result = E_INVALIDARG;
        outcome.problem = "The connector has no EndPointURL.";
        return outcome;
    }
    CURL* handle = curl.get();
    char errorText[CURL_ERROR_SIZE] = {};
    const std::string typeHeader =
        "Content-Type: " + (contentType.empty() ? std::string(kDefaultContentType) : contentType);
    const std::string actionHeader = "SOAPAction: \"" + settings.soapAction + "\"";
    curl_slist* raw = nullptr;
    for (const std::string* line : {&typeHeader, &actionHeader}) {
        curl_slist* grown = curl_slist_append(raw, line->c_str());
        if (!grown) {
            curl_slist_free_all(raw);
            outcome.result = E_OUTOFMEMORY;
            return outcome;
        }
        raw = grown;
    }
    // No "Expect: 100-continue" round trip before the body.
    if (curl_slist* grown = curl_slist_append(raw, "Expect:"))
        raw = grown;
    std::unique_ptr<curl_slist, ListFree> headers(raw);

    Collected collected{&outcome.answer};
    curl_easy_setopt(handle, CURLOPT_URL, settings.endPointUrl.c_str());
    curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(handle, CURLOPT_POST, 1L);
    curl_easy_setopt(handle, CURLOPT_POSTFIELDS, request.data());
    curl_easy_setopt(handle, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.size()));
    curl_easy_setopt(handle, CURLOPT_HTTPHEADER, headers.get());
    curl_easy_setopt(handle, CURLOPT_USERAGENT, kUserAgent);
    curl_easy_setopt(handle, CURLOPT_ERRORBUFFER, errorText);
    curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, &Collect);
    curl_easy_setopt(handle, CURLOPT_WRITEDATA, &collected);
    curl_easy_setopt(handle, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(kMaxAnswerBytes));
    curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT_MS, settings.connectTimeoutMs);
    curl_easy_setopt(handle, CURLOPT_TIMEOUT_MS, settings.timeoutMs);
    if (settings.authScheme != 0) {
        curl_easy_setopt(handle, CURLOPT_HTTPAUTH, CurlAuthOf(settings.authScheme));
        curl_easy_setopt(handle, CURLOPT_USERNAME, settings.authUser.c_str());
        curl_easy_setopt(handle, CURLOPT_PASSWORD, settings.authPassword.c_str());
    }
    if (!settings.proxyServer.empty()) {
        curl_easy_setopt(handle, CURLOPT_PROXY, settings.proxyServer.c_str());
        curl_easy_setopt(handle, CURLOPT_PROXYAUTH, CURLAUTH_ANY);
        if (!settings.proxyUser.empty()) {
            curl_easy_setopt(handle, CURLOPT_PROXYUSERNAME, settings.proxyUser.c_str());
            curl_easy_setopt(handle, CURLOPT_PROXYPASSWORD, settings.proxyPassword.c_str());
        }
    } else {
        // Only the connector's own setting names a proxy, never the environment.
        curl_easy_setopt(handle, CURLOPT_PROXY, "");
    }
    if (!settings.clientCertificateFile.empty()) {
        curl_easy_setopt(handle, CURLOPT_SSLCERT, settings.clientCertificateFile.c_str());
        curl_easy_setopt(handle, CURLOPT_SSLCERTTYPE, "PEM");
        curl_easy_setopt(handle, CURLOPT_SSLKEY, settings.clientCertificateFile.c_str());
    }
    const std::string authorities = CertificateAuthoritiesFile();
    if (!authorities.empty())
        curl_easy_setopt(handle, CURLOPT_CAINFO, authorities.c_str());

    const CURLcode code = curl_easy_perform(handle);
    curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &outcome.status);
    if (code != CURLE_OK) {
        if (collected.tooLong || code == CURLE_FILESIZE_EXCEEDED) {
            outcome.result = kErrorInvalidServerResponse;
            outcome.problem =
                "The answer is longer than " + std::to_string(kMaxAnswerBytes) + " bytes.";
        } else {
            outcome.result = ResultOf(code);
            outcome.problem = std::string("The exchange with the server failed: ") +
                              (errorText[0] ? errorText : curl_easy_strerror(code));
            while (!outcome.problem.empty() && outcome.problem.back() == '\n')
                outcome.problem.pop_back();
        }
        outcome.answer.clear();
        return outcome;
    }
    const bool success = outcome.status >= 200 && outcome.status < 300;
    const bool soapFault = outcome.status == 500 && !outcome.answer.empty();
    if (!success && !soapFault) {
        outcome.result = kErrorInvalidServerResponse;
        outcome.problem =
            "The server answered with HTTP status " + std::to_string(outcome.status) + ".";
        outcome.answer.clear();
    }
    return outcome;
}

} // namespace kvwin::soap
