// Pieces shared by the message page and the result page: the panel around
// their text and the back button. Private to the page writers.
#pragma once

#include <string>
#include <string_view>

namespace dbadmin {

void WritePanelOpening();
void WritePanelClosing();
void WriteBackButton();

// An image address in double quotes: the escaped prefix from the form
// followed by the program's own path, e.g. "<dir>/Images/x.gif".
std::string QuotedImageSource(std::string_view imageDir, std::string_view path);

} // namespace dbadmin
