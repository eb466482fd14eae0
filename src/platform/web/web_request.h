#pragma once
// What a web view loads and how a load fails.
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace plat {

// A page request: address, method, header fields and an optional time-out.
struct WebRequest {
    WebRequest() = default;
    explicit WebRequest(std::string address) : url(std::move(address)) {}

    std::string url;
    std::string method = "GET";
    // Header fields in the order they were set; names compare without regard to case.
    std::vector<std::pair<std::string, std::string>> headers;
    // Seconds until a load that has not received its page fails with WebErrorCode::TimedOut.
    // Unset: only the engine's own limits apply.
    std::optional<double> timeoutInterval;

    // The first field of that name, if any.
    std::optional<std::string> header(std::string_view name) const;
    // Replaces every field of that name by one field with this value.
    void setHeader(std::string_view name, std::string value);
    void removeHeader(std::string_view name);
};

// Error numbers of failed loads and script evaluations, as the product compares them.
namespace WebErrorCode {
inline constexpr int Unknown = -1;
inline constexpr int Cancelled = -999;
inline constexpr int BadURL = -1000;
inline constexpr int TimedOut = -1001;
inline constexpr int UnsupportedURL = -1002;
inline constexpr int CannotFindHost = -1003;
inline constexpr int CannotConnectToHost = -1004;
inline constexpr int NetworkConnectionLost = -1005;
inline constexpr int NotConnectedToInternet = -1009;
inline constexpr int SecureConnectionFailed = -1200;
inline constexpr int FileDoesNotExist = -1100;
inline constexpr int ServerCertificateUntrusted = -1202;
// A navigation the navigation delegate cancelled, or a response the engine will not show.
inline constexpr int CannotShowMIMEType = 100;
inline constexpr int CannotShowURL = 101;
inline constexpr int FrameLoadInterrupted = 102;
inline constexpr int CannotUseRestrictedPort = 103;
// Script evaluation: the view went away, the script threw, or its value has no JSON form.
inline constexpr int WebViewInvalidated = 3;
inline constexpr int JavaScriptExceptionOccurred = 4;
inline constexpr int JavaScriptResultTypeIsUnsupported = 5;
}  // namespace WebErrorCode

struct WebError {
    int code = WebErrorCode::Unknown;
    std::string message;
    std::string failingURL;
};

}  // namespace plat
