// Writers of the fixed pieces of dbadmin's HTML answer. Everything goes to the
// page stream (standard output) in call order.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

namespace dbadmin {

// The page stream; standard output unless a test points it elsewhere.
FILE* PageStream();
void SetPageStream(FILE* stream);

// Raw text onto the page, and a flush of the page stream.
void WritePageText(std::string_view text);
void FlushPage();

// Ampersand, less-than, greater-than, double quote and apostrophe as
// character references: for every value from outside the program.
std::string HtmlEscape(std::string_view text);

void WritePageBanner();
void WriteStatusStrip();
void WriteMessagePage(const std::string& title, const std::string& text);
void WriteResultPage();
void WriteProgressImage(bool show);
void WriteErrorLine(const std::string& text);

} // namespace dbadmin
