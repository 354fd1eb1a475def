// Building the form-field table of a CGI request from the query string or
// the request body.
#include "request/cgi_request.h"
#include "run_state.h"

#include <climits>
#include <cstdlib>

namespace dbadmin {
namespace {

bool IsSeparator(char c) {
    return c == '&' || c == ';';
}

bool IsAtoiBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Reads at most length bytes of the body, in chunks, so a CONTENT_LENGTH
// far beyond what the client actually sent costs no more than the data.
std::string ReadBody(FILE* body, size_t length) {
    constexpr size_t kChunk = 64 * 1024;
    std::string data;
    if (!body)
        return data;
    while (data.size() < length) {
        const size_t want = length - data.size() < kChunk ? length - data.size() : kChunk;
        const size_t old = data.size();
        data.resize(old + want);
        const size_t got = fread(data.data() + old, 1, want, body);
        data.resize(old + got);
        if (got < want)
            break;
    }
    return data;
}

} // namespace

int ParseDecimalLikeAtoi(const char* text) {
    if (!text)
        return 0;
    while (IsAtoiBlank(*text))
        ++text;
    bool negative = false;
    if (*text == '+' || *text == '-')
        negative = *text++ == '-';
    long long value = 0;
    for (; *text >= '0' && *text <= '9'; ++text) {
        value = value * 10 + (*text - '0');
        if (value > static_cast<long long>(INT_MAX) + 1)
            value = static_cast<long long>(INT_MAX) + 1;
    }
    if (negative)
        return static_cast<int>(-value);
    return value > INT_MAX ? INT_MAX : static_cast<int>(value);
}

CgiRequest::CgiRequest() {
    CurrentRun().CurrentRequest = this;
    ParseInput(std::getenv("QUERY_STRING"), std::getenv("CONTENT_LENGTH"), stdin);
}

CgiRequest::CgiRequest(const char* queryString, const char* contentLength, FILE* body) {
    CurrentRun().CurrentRequest = this;
    ParseInput(queryString, contentLength, body);
}

CgiRequest::~CgiRequest() {
    if (CurrentRun().CurrentRequest == this)
        CurrentRun().CurrentRequest = nullptr;
}

void CgiRequest::ParseInput(const char* queryString, const char* contentLength, FILE* body) {
    if (queryString && *queryString) {
        ParseQueryString(queryString);
        return;
    }
    ParsePostBody(contentLength, body);
}

void CgiRequest::ParseQueryString(std::string_view text) {
    size_t start = 0;
    while (start < text.size() && fields_.size() < kMaxFields) {
        size_t end = start;
        while (end < text.size() && !IsSeparator(text[end]))
            ++end;
        if (end > start)
            AddField(text.substr(start, end - start));
        start = end + 1;
    }
}

void CgiRequest::ParsePostBody(const char* contentLength, FILE* body) {
    if (!contentLength || !*contentLength)
        return;
    const int length = ParseDecimalLikeAtoi(contentLength);
    if (length <= 0)
        return;
    std::string data = ReadBody(body, static_cast<size_t>(length));
    // The body ends at its first zero byte.
    const size_t zero = data.find('\0');
    if (zero != std::string::npos)
        data.resize(zero);
    ParseQueryString(data);
}

void CgiRequest::AddField(std::string_view piece) {
    if (fields_.size() >= kMaxFields)
        return;
    const size_t equals = piece.find('=');
    const size_t nameLength = equals == std::string_view::npos ? piece.size() : equals;
    if (nameLength == 0)
        return;
    FormField field;
    field.name = std::string(piece.substr(0, nameLength));
    if (equals != std::string_view::npos && equals + 1 < piece.size()) {
        std::string value(piece.substr(equals + 1));
        UrlDecode(value);
        field.value = std::move(value);
    }
    if (fields_.empty())
        fields_.reserve(16);
    fields_.push_back(std::move(field));
}

std::optional<std::string_view> CgiRequest::GetField(std::string_view name) const {
    for (const FormField& field : fields_) {
        if (field.name != name)
            continue;
        if (!field.value)
            return std::nullopt;
        return std::string_view(*field.value);
    }
    return std::nullopt;
}

std::string GetFormFieldCopy(std::string_view name) {
    if (!CurrentRun().CurrentRequest)
        return "";
    const std::optional<std::string_view> value = CurrentRun().CurrentRequest->GetField(name);
    return value ? std::string(*value) : std::string();
}

} // namespace dbadmin
