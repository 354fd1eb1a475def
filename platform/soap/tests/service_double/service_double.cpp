// A test double of a workgroup's add-record page, over HTTP and HTTPS on
// loopback ports. A request to
//   /<id>/<behaviour>/API/kvaddAPI.asp
// is recorded as STATE/requests/<id>.head (the request target, then every
// header as "Name: value") and STATE/requests/<id>.body (the bytes as
// received), and answered as the behaviour says:
//   result     200, an envelope whose body's first element holds markup
//   fault      500, a SOAP fault with faultcode and faultstring
//   emptybody  200, an envelope with an empty body
//   notxml     200, text that is not well-formed XML
//   html       200, well-formed XML that is no envelope
//   status404  404
//   short      200, an answer that ends before its Content-Length
//   huge       200, 100 MB of envelope
//   hang       no answer for 20 seconds
//   auth       401 (Basic, Digest and NTLM challenges) until the request carries
//              an Authorization header (for NTLM, its third message), then
//              as "result"
// A request whose target is an absolute URL came through it as a proxy:
// it gets 407 until it carries Proxy-Authorization, then its behaviour.
//   soap_service_double STATE [CERT KEY CLIENT_CA]
// writes STATE/port (and STATE/https_port, where a certificate is given;
// HTTPS then asks for a client certificate signed by CLIENT_CA) and runs
// until it is stopped.
#include <httplib.h>

#include <chrono>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

namespace {

const char kEnvelopeStart[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
    "<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body>";
const char kEnvelopeEnd[] = "</soap:Body></soap:Envelope>";

std::string Envelope(const std::string& body) {
    return kEnvelopeStart + body + kEnvelopeEnd;
}

void Record(const std::string& state, const std::string& id, const httplib::Request& request) {
    std::ofstream head(state + "/requests/" + id + ".head", std::ios::binary | std::ios::trunc);
    head << "TARGET " << request.target << "\n";
    for (const auto& [name, value] : request.headers)
        head << name << ": " << value << "\n";
    std::ofstream body(state + "/requests/" + id + ".body", std::ios::binary | std::ios::trunc);
    body.write(request.body.data(), static_cast<std::streamsize>(request.body.size()));
}

void Answer(const std::string& behaviour, const httplib::Request& request,
            httplib::Response& response) {
    const char* xml = "text/xml; charset=utf-8";
    if (behaviour == "auth" && !request.has_header("Authorization")) {
        response.status = 401;
        response.set_header("WWW-Authenticate", "Basic realm=\"kv\"");
        response.headers.emplace("WWW-Authenticate",
                                 "Digest realm=\"kv\", nonce=\"0123456789abcdef\", qop=\"auth\"");
        response.headers.emplace("WWW-Authenticate", "NTLM");
        response.set_content("authenticate", "text/plain");
    } else if (behaviour == "auth" &&
               request.get_header_value("Authorization").rfind("NTLM TlRMTVNTUAABAAAA", 0) == 0) {
        // The first NTLM message: the server's challenge (NTLM, Unicode).
        response.status = 401;
        response.set_header("WWW-Authenticate",
                            "NTLM TlRMTVNTUAACAAAAAAAAACAAAAABAgAAAQIDBAUGBwgAAAAAAAAAAA==");
        response.set_content("challenge", "text/plain");
    } else if (behaviour == "result" || behaviour == "auth") {
        response.set_content(Envelope("<AddRecordResponse xmlns=\"urn:kv\"><Result>Record "
                                      "<b>17</b> added &amp; <![CDATA[filed]]></Result>"
                                      "</AddRecordResponse><Second>no</Second>"),
                             xml);
    } else if (behaviour == "fault") {
        response.status = 500;
        response.set_content(Envelope("<soap:Fault><faultcode>KVAPI-2001</faultcode>"
                                      "<faultstring>Record &amp; field <i>rejected</i>"
                                      "</faultstring><detail>x</detail></soap:Fault>"),
                             xml);
    } else if (behaviour == "emptybody") {
        response.set_content(Envelope("  <!-- nothing -->  "), xml);
    } else if (behaviour == "notxml") {
        response.set_content("<html><body>Service Unavailable", xml);
    } else if (behaviour == "html") {
        response.set_content("<html><body>Service Unavailable</body></html>", "text/html");
    } else if (behaviour == "status404") {
        response.status = 404;
        response.set_content("Not here", "text/plain");
    } else if (behaviour == "short") {
        response.set_content_provider(
            1000, xml, [](size_t offset, size_t, httplib::DataSink& sink) {
                if (offset > 0)
                    return false;
                const std::string part = std::string(kEnvelopeStart) + "<Result>";
                sink.write(part.data(), part.size());
                return true;
            });
    } else if (behaviour == "huge") {
        constexpr size_t kSize = 100u << 20;
        response.set_content_provider(kSize, xml,
                                      [](size_t offset, size_t length, httplib::DataSink& sink) {
                                          static const std::string block(64 * 1024, ' ');
                                          const size_t count = std::min(length, block.size());
                                          sink.write(block.data(), count);
                                          return true;
                                      });
    } else if (behaviour == "hang") {
        std::this_thread::sleep_for(std::chrono::seconds(20));
        response.set_content(Envelope("<Late/>"), xml);
    } else {
        response.status = 400;
        response.set_content("unknown behaviour " + behaviour, "text/plain");
    }
}

void Serve(httplib::Server& server, const std::string& state) {
    server.Post(R"(.*/([A-Za-z0-9_.-]+)/([a-z0-9]+)/API/kvaddAPI\.asp)",
                [state](const httplib::Request& request, httplib::Response& response) {
                    const std::string id = request.matches[1];
                    const std::string behaviour = request.matches[2];
                    const bool proxied = request.target.rfind("http://", 0) == 0;
                    if (proxied && !request.has_header("Proxy-Authorization")) {
                        Record(state, id + ".proxy-challenge", request);
                        response.status = 407;
                        response.set_header("Proxy-Authenticate", "Basic realm=\"proxy\"");
                        response.set_content("proxy authentication", "text/plain");
                        return;
                    }
                    Record(state, id, request);
                    Answer(behaviour, request, response);
                });
}

bool WritePort(const std::string& path, int port) {
    std::ofstream out(path + ".tmp", std::ios::trunc);
    out << port << "\n";
    out.close();
    return std::rename((path + ".tmp").c_str(), path.c_str()) == 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2 && argc != 5) {
        std::fprintf(stderr, "usage: %s STATE [CERT KEY CLIENT_CA]\n", argv[0]);
        return 2;
    }
    const std::string state = argv[1];
    httplib::Server plain;
    Serve(plain, state);
    const int port = plain.bind_to_any_port("127.0.0.1");
    if (port <= 0)
        return 1;

    std::unique_ptr<httplib::SSLServer> secure;
    std::thread secureThread;
    if (argc == 5) {
        secure = std::make_unique<httplib::SSLServer>(argv[2], argv[3], argv[4]);
        if (!secure->is_valid())
            return 1;
        Serve(*secure, state);
        const int securePort = secure->bind_to_any_port("127.0.0.1");
        if (securePort <= 0 || !WritePort(state + "/https_port", securePort))
            return 1;
        secureThread = std::thread([&] { secure->listen_after_bind(); });
    }
    if (!WritePort(state + "/port", port))
        return 1;
    plain.listen_after_bind();
    return 0;
}
