#pragma once
// Failures of URL loading, with the platform's error codes (the numbers callers compare and show).
#include <string>
#include <string_view>

namespace plat {

enum class URLErrorCode : int {
    Unknown = -1,
    Cancelled = -999,
    BadURL = -1000,
    TimedOut = -1001,
    UnsupportedURL = -1002,
    CannotFindHost = -1003,
    CannotConnectToHost = -1004,
    NetworkConnectionLost = -1005,
    TooManyRedirects = -1007,
    ResourceUnavailable = -1008,
    NotConnectedToInternet = -1009,
    BadServerResponse = -1011,
    UserCancelledAuthentication = -1012,
    CannotDecodeRawData = -1015,
    CannotDecodeContentData = -1016,
    CannotParseResponse = -1017,
    DataLengthExceedsMaximum = -1103,
    SecureConnectionFailed = -1200,
    ServerCertificateUntrusted = -1202,
};

struct URLError {
    URLErrorCode code = URLErrorCode::Unknown;
    // What went wrong, for the log ("timed out after 3000 ms"); never shown to users as is.
    std::string message;
    // The address of the request that failed.
    std::string url;
    // The transfer failed before a byte of the request went out.
    bool nothingSent = false;
    // A status line of the answer came (an error page, a bad status, an answer cut or refused by
    // the transport): the server had finished with the request. False for a time-out or a lost
    // connection before any answer, after which the server may still be running it.
    bool answered = false;

    int value() const { return static_cast<int>(code); }
};

// A short English name of a code ("timed out"), for logs and messages.
std::string_view describeURLErrorCode(URLErrorCode code);

// Whether the server may have received the request: false only for failures that come before a
// byte of it is sent (the address, the host lookup, the connection). A
// request that changes state on the server and fails otherwise has an unknown outcome.
bool mayHaveReachedServer(const URLError& error);

}  // namespace plat
