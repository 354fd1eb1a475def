// Runs the real dbadmin program the way a web server runs a CGI program: a
// clean environment with the CGI variables of one request, a working
// directory, the request body on standard input; the page comes back from
// standard output together with the exit status.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kvtest {

// Form fields in the order they are sent; names and values are URL-encoded
// when the request is built.
using FormFields = std::vector<std::pair<std::string, std::string>>;

struct CgiRequest {
    // "GET" puts the encoded fields into QUERY_STRING; "POST" sends them as
    // the body, with CONTENT_LENGTH set to its size and QUERY_STRING empty.
    std::string method = "GET";
    FormFields fields;
    // When set, sent as the body instead of the encoded fields (POST only);
    // CONTENT_LENGTH is still its size unless env overrides it.
    std::optional<std::string> rawBody;
    // Extra or overriding variables (KVWIN_MACHINE, ODBCSYSINI, ODBCINI,
    // CONTENT_LENGTH ...). A variable mapped to std::nullopt is left out.
    std::map<std::string, std::optional<std::string>> env;
    // The program's working directory; the caller's when empty.
    std::string workingDir;
    // The program to run; dbadmin of this build when empty.
    std::string program;
    // The run is killed after this many seconds.
    int timeoutSeconds = 60;
    // Called with the program's process id and its whole output so far each
    // time more output has arrived; a test can act on the program mid-run.
    std::function<void(int pid, const std::string& output)> onOutput;
};

struct CgiResult {
    std::string output; // standard output: the page
    std::string errors; // standard error
    // The exit status as a Linux parent sees it (255 for -1); 128 + the
    // signal number when the program was killed by a signal.
    int exitStatus = -1;
    int termSignal = 0; // the signal that ended the program, 0 if none
};

// application/x-www-form-urlencoded: letters, digits and "-_.~" stay,
// a blank becomes "+", everything else %XX.
std::string UrlEncode(std::string_view text);
// name=value pairs joined by "&", both sides encoded.
std::string EncodeFields(const FormFields& fields);

CgiResult RunDbadmin(const CgiRequest& request);

// The lighttpd of the CTest fixture "lighttpd" (tests that need it set
// FIXTURES_REQUIRED lighttpd): its state folder in the build tree, and the
// loopback port it listens on, 0 when it is not running. It serves this
// build's dbadmin as /cgi-bin/dbadmin, with KVWIN_MACHINE, ODBCSYSINI and
// ODBCINI pointing into the state folder (machine/, odbc/).
std::string LighttpdStateDir();
int LighttpdPort();

} // namespace kvtest
