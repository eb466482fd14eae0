/*
 * Implements header lookup and editing, form bodies, the reading of "Content-Type" and the code
 * reported for a failed result. Header names are compared through one case-insensitive helper, so
 * lookup, replacement and removal agree on which fields match.
 */
#include "platform/net/url_request.h"

#include <algorithm>
#include <cctype>

namespace plat {

namespace {

std::string lower(std::string_view text) {
    std::string out(text);
    // The unsigned char parameter matters: std::tolower is undefined for negative values, which
    // bytes above 127 become where char is signed.
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
    return out;
}

std::string_view trim(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return text;
}

}  // namespace

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    // Sizes are compared first because this form of std::equal reads as many bytes from b as a
    // holds.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](unsigned char x, unsigned char y) {
               return std::tolower(x) == std::tolower(y);
           });
}

std::optional<std::string> headerValue(const HTTPHeaders& headers, std::string_view name) {
    for (const auto& [field, value] : headers) {
        if (equalsIgnoringCase(field, name)) return value;
    }
    return std::nullopt;
}

void setHeaderValue(HTTPHeaders& headers, std::string_view name, std::string value) {
    auto first = std::find_if(headers.begin(), headers.end(),
                              [&](const auto& field) { return equalsIgnoringCase(field.first, name); });
    if (first == headers.end()) {
        headers.emplace_back(std::string(name), std::move(value));
        return;
    }
    // The first match keeps its place and its spelling, and later duplicates go: setting "a" to 9
    // in A:1, B:2, a:3 leaves A:9, B:2.
    first->second = std::move(value);
    headers.erase(std::remove_if(std::next(first), headers.end(),
                                 [&](const auto& field) { return equalsIgnoringCase(field.first, name); }),
                  headers.end());
}

void removeHeader(HTTPHeaders& headers, std::string_view name) {
    headers.erase(std::remove_if(headers.begin(), headers.end(),
                                 [&](const auto& field) { return equalsIgnoringCase(field.first, name); }),
                  headers.end());
}

URLRequest URLRequest::formPost(std::string address, const FormFields& fields, Duration timeout) {
    URLRequest request(std::move(address), "POST");
    request.timeout = timeout;
    request.setFormBody(formText(fields));
    return request;
}

void URLRequest::setFormBody(std::string text) {
    body = std::move(text);
    setValue("application/x-www-form-urlencoded", "Content-Type");
    // Counted in bytes after the body is in place: "a=1&b=2" gives 7. Changing body directly
    // afterwards leaves this header stale.
    setValue(std::to_string(body.size()), "Content-Length");
}

std::string mediaTypeOf(std::string_view contentType) {
    // Without a semicolon find gives npos and substr keeps the whole text. "Text/HTML ; charset=x"
    // becomes "text/html".
    return lower(trim(contentType.substr(0, contentType.find(';'))));
}

std::string URLResponse::mimeType() const {
    const auto type = value("Content-Type");
    return type ? mediaTypeOf(*type) : std::string();
}

std::string URLResponse::textEncodingName() const {
    const auto type = value("Content-Type");
    if (!type) return {};
    std::string_view rest(*type);
    while (true) {
        const std::size_t semi = rest.find(';');
        if (semi == std::string_view::npos) return {};
        // Each turn drops everything through the next semicolon, first the media type, then one
        // parameter. For text/html; q=1; Charset="UTF-8" the second turn finds the charset and
        // returns utf-8.
        rest.remove_prefix(semi + 1);
        std::string_view param = trim(rest.substr(0, rest.find(';')));
        const std::size_t eq = param.find('=');
        if (eq != std::string_view::npos && equalsIgnoringCase(trim(param.substr(0, eq)), "charset")) {
            std::string_view charset = trim(param.substr(eq + 1));
            // The size check keeps a lone quote, which is both front and back, from making size()
            // - 2 wrap around.
            if (charset.size() >= 2 && charset.front() == '"' && charset.back() == '"') {
                charset = charset.substr(1, charset.size() - 2);
            }
            return lower(charset);
        }
    }
}

int URLResult::failureCode() const {
    if (!error) return 0;
    // The HTTP status wins over the error code: a refused 404 gives 404, not -1011. A 200 refused
    // for its content type gives 200, so only 0 means success.
    if (response) return response->statusCode;
    return error->value();
}

}  // namespace plat
