#pragma once
// Requests, responses and the outcome of a data task.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/dispatch/clock.h"
#include "platform/net/form_encoding.h"
#include "platform/net/url_error.h"

namespace plat {

// Header fields in the order they are sent or were received (names compare case-insensitively).
using HTTPHeaders = std::vector<std::pair<std::string, std::string>>;

// The value of the first field called `name`, if any.
std::optional<std::string> headerValue(const HTTPHeaders& headers, std::string_view name);
// Replaces every field called `name` by one with `value`, at the place of the first (or at the end).
void setHeaderValue(HTTPHeaders& headers, std::string_view name, std::string value);
void removeHeader(HTTPHeaders& headers, std::string_view name);
bool equalsIgnoringCase(std::string_view a, std::string_view b);

// How a request uses the URL cache (only GET requests are ever cached).
enum class URLCachePolicy {
    UseProtocolCachePolicy,        // HTTP caching rules: fresh entries served, stale ones revalidated
    ReloadIgnoringLocalCacheData,  // always from the server (the answer is still stored)
    ReturnCacheDataElseLoad,       // any stored answer, fresh or not; else from the server
    ReturnCacheDataDontLoad,       // a stored answer or a ResourceUnavailable failure
};

// The platform's default time-out of a request.
inline constexpr Duration kDefaultRequestTimeout = std::chrono::seconds(60);

struct URLRequest {
    std::string url;
    std::string method = "GET";
    HTTPHeaders headers;  // sent in this order
    std::string body;     // sent when not empty, and for every POST
    // The whole exchange must end within this time (connection, request and reply), or it fails
    // with TimedOut.
    Duration timeout = kDefaultRequestTimeout;
    URLCachePolicy cachePolicy = URLCachePolicy::UseProtocolCachePolicy;

    // Checks of the reply, for transports that require them. A reply that fails one is a failure
    // with the response attached: a status outside 200-299 (BadServerResponse) or a content type
    // outside the list (CannotDecodeContentData; media types compared without parameters and case).
    bool requireSuccessStatus = false;
    std::vector<std::string> acceptableContentTypes;  // empty: any
    // Largest body accepted, in bytes (0: the session's limit). A longer reply fails with
    // DataLengthExceedsMaximum.
    std::size_t maxBodyBytes = 0;

    URLRequest() = default;
    explicit URLRequest(std::string address, std::string httpMethod = "GET")
        : url(std::move(address)), method(std::move(httpMethod)) {}

    // The form POST of the channel and props transports: body = form text as UTF-8, with
    // "Content-Type" "application/x-www-form-urlencoded" and "Content-Length" set.
    static URLRequest formPost(std::string address, const FormFields& fields, Duration timeout);

    std::optional<std::string> value(std::string_view field) const { return headerValue(headers, field); }
    void setValue(std::string value, std::string_view field) { setHeaderValue(headers, field, std::move(value)); }
    void addValue(std::string value, std::string field) { headers.emplace_back(std::move(field), std::move(value)); }
    // Sets the body to the form text with its "Content-Type" and "Content-Length".
    void setFormBody(std::string formText);
};

struct URLResponse {
    std::string url;  // the address that answered (after redirects)
    int statusCode = 0;
    HTTPHeaders headers;  // as received (a compressed body is already decoded)
    std::string body;
    bool fromCache = false;

    std::optional<std::string> value(std::string_view field) const { return headerValue(headers, field); }
    // The media type of "Content-Type", lower case, without parameters ("application/json"); ""
    // when there is none.
    std::string mimeType() const;
    // The "charset" parameter of "Content-Type", lower case; "" when there is none.
    std::string textEncodingName() const;
};

// What a data task ends with: a response, or an error (a reply check that failed carries the
// response too).
struct URLResult {
    std::optional<URLResponse> response;
    std::optional<URLError> error;

    bool ok() const { return !error.has_value(); }
    // The code callers turn into a failure text: the HTTP status of a response attached to the
    // failure when there is one, otherwise the error's own code. 0 on success.
    int failureCode() const;
};

// The media type of a "Content-Type" value, lower case, without parameters.
std::string mediaTypeOf(std::string_view contentType);

}  // namespace plat
