// The spine of one dbadmin run: request, debug log, page header, the chosen
// operation's steps and post steps, and the end of the run.
#pragma once

namespace dbadmin {

// Runs the request of the CGI environment; 1 after success, -1 otherwise.
int RunRequest();

} // namespace dbadmin
