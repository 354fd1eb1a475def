// The request of one dbadmin run: the form fields of the CGI input (query
// string or request body), in the order in which they came, and the page
// frame that belongs to the run (header, footer, about banner).
#pragma once

#include <cstddef>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace dbadmin {

struct FormField {
    std::string name;                 // text before the first "=", not decoded
    std::optional<std::string> value; // URL-decoded; none when nothing follows "="
};

class CgiRequest {
  public:
    // The table never holds more fields; later pieces are ignored.
    static constexpr size_t kMaxFields = 256;

    // Reads the CGI input of the process environment and standard input,
    // and becomes CurrentRequest.
    CgiRequest();
    // The same from given input: queryString and contentLength as the
    // environment would hold them (nullptr when unset), body as standard
    // input. Becomes CurrentRequest.
    CgiRequest(const char* queryString, const char* contentLength, FILE* body);
    ~CgiRequest();
    CgiRequest(const CgiRequest&) = delete;
    CgiRequest& operator=(const CgiRequest&) = delete;

    // Splits text at "&" and ";" and adds each non-empty piece.
    void ParseQueryString(std::string_view text);
    // Reads CONTENT_LENGTH bytes (at most) of body and parses them.
    void ParsePostBody(const char* contentLength, FILE* body);
    // One piece "name=value" becomes a field; a piece starting with "=" is
    // ignored, and so is every piece once the table is full.
    void AddField(std::string_view piece);
    // Decodes "+" and %XX escapes in place; never makes the text longer.
    static void UrlDecode(std::string& text);

    // The value of the first field of that name (exact match); none when no
    // field has the name or that field has no value.
    std::optional<std::string_view> GetField(std::string_view name) const;
    const std::vector<FormField>& Fields() const { return fields_; }

    // The page frame of the run (written to the page stream).
    void WritePageHeader(const std::string& title, const std::string& colour) const;
    void WritePageFooter() const;
    void WriteAboutBanner(const std::string& utilityName, const std::string& version,
                          const std::string& companyImage, const std::string& productImage) const;

  private:
    void ParseInput(const char* queryString, const char* contentLength, FILE* body);

    std::vector<FormField> fields_;
};

// The value of CurrentRequest's field of that name, "" when it has none.
std::string GetFormFieldCopy(std::string_view name);

// The decimal number at the start of text, read as atoi reads it: leading
// blanks, an optional sign, digits; 0 without digits. Saturates at the int
// range instead of overflowing.
int ParseDecimalLikeAtoi(const char* text);

} // namespace dbadmin
