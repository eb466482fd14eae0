/*
 * Turns the outcome of a failed curl transfer into one of the platform's URL error codes, names a
 * code in English, and judges whether a failed request may already have reached the server. The
 * mapping is a pure function of its three inputs: curl's result, the system errno and whether the
 * machine is online, for which the interface check here gives an answer. The same curl failure can
 * therefore yield different codes online and offline. No state is kept between calls.
 */
#include <curl/curl.h>
#include <ifaddrs.h>
#include <net/if.h>

#include <cerrno>

#include "platform/net/transfer_errors.h"
#include "platform/net/url_error.h"

namespace plat {

// The flag settles the matter first, because several codes are ambiguous: a time-out can strike
// while connecting or while waiting for the reply. The switch then names the codes that by
// themselves rule out a sent request, and any other code counts as possibly received, so a code
// added later falls on the cautious side.
bool mayHaveReachedServer(const URLError& error) {
    if (error.nothingSent) return false;
    switch (error.code) {
        case URLErrorCode::BadURL:
        case URLErrorCode::UnsupportedURL:
        case URLErrorCode::CannotFindHost:
        case URLErrorCode::CannotConnectToHost:
        case URLErrorCode::ResourceUnavailable:
            return false;
        // NotConnectedToInternet lands here too: the mapping below also gives it to send and
        // receive errors that occur while offline, when part of the request may already have gone
        // out.
        default:
            return true;
    }
}

// The views point at string literals, so they stay valid for the whole run.
std::string_view describeURLErrorCode(URLErrorCode code) {
    switch (code) {
        case URLErrorCode::Unknown:
            return "unknown error";
        case URLErrorCode::Cancelled:
            return "cancelled";
        case URLErrorCode::BadURL:
            return "bad URL";
        case URLErrorCode::TimedOut:
            return "timed out";
        case URLErrorCode::UnsupportedURL:
            return "unsupported URL";
        case URLErrorCode::CannotFindHost:
            return "cannot find host";
        case URLErrorCode::CannotConnectToHost:
            return "cannot connect to host";
        case URLErrorCode::NetworkConnectionLost:
            return "network connection lost";
        case URLErrorCode::TooManyRedirects:
            return "too many redirects";
        case URLErrorCode::ResourceUnavailable:
            return "resource unavailable";
        case URLErrorCode::NotConnectedToInternet:
            return "not connected to the internet";
        case URLErrorCode::BadServerResponse:
            return "bad server response";
        case URLErrorCode::UserCancelledAuthentication:
            return "authentication failed";
        case URLErrorCode::CannotDecodeRawData:
            return "cannot decode raw data";
        case URLErrorCode::CannotDecodeContentData:
            return "cannot decode content data";
        case URLErrorCode::CannotParseResponse:
            return "cannot parse response";
        case URLErrorCode::DataLengthExceedsMaximum:
            return "data length exceeds maximum";
        case URLErrorCode::SecureConnectionFailed:
            return "secure connection failed";
        case URLErrorCode::ServerCertificateUntrusted:
            return "server certificate untrusted";
    }
    // Reached only by a number cast to the enum that matches no enumerator. The switch has no
    // default, so compilers can warn when a new code lacks a name.
    return "unknown error";
}

namespace net_detail {

// osErrno matters only for a failed connection, and online only for lookup, connection and
// broken-transfer failures; the other cases ignore both.
URLErrorCode urlErrorCodeForTransfer(int curlCode, long osErrno, bool online) {
    switch (static_cast<CURLcode>(curlCode)) {
        case CURLE_OK:
            return URLErrorCode::Unknown;
        case CURLE_OPERATION_TIMEDOUT:
            return URLErrorCode::TimedOut;
        case CURLE_URL_MALFORMAT:
            return URLErrorCode::BadURL;
        case CURLE_COULDNT_RESOLVE_HOST:
        case CURLE_COULDNT_RESOLVE_PROXY:
            return online ? URLErrorCode::CannotFindHost : URLErrorCode::NotConnectedToInternet;
        case CURLE_COULDNT_CONNECT:
            // An interface can be up while no route leads out, so errno is consulted as well:
            // online with ENETUNREACH gives NotConnectedToInternet, online with ECONNREFUSED gives
            // CannotConnectToHost.
            if (!online || osErrno == ENETUNREACH || osErrno == ENETDOWN) return URLErrorCode::NotConnectedToInternet;
            return URLErrorCode::CannotConnectToHost;
        // The scheme is checked before a transfer starts, so curl reports this only for a reply
        // it cannot read (a status code that is not three digits, an HTTP/0.9 reply).
        case CURLE_UNSUPPORTED_PROTOCOL:
        case CURLE_WEIRD_SERVER_REPLY:
            return URLErrorCode::CannotParseResponse;
        // These arise once a connection was in use, so the request may have been processed; the
        // online flag only changes which code is reported.
        case CURLE_PARTIAL_FILE:
        case CURLE_GOT_NOTHING:
        case CURLE_SEND_ERROR:
        case CURLE_RECV_ERROR:
        case CURLE_HTTP2:
        case CURLE_HTTP2_STREAM:
        case CURLE_HTTP3:
            return online ? URLErrorCode::NetworkConnectionLost : URLErrorCode::NotConnectedToInternet;
        case CURLE_TOO_MANY_REDIRECTS:
            return URLErrorCode::TooManyRedirects;
        case CURLE_FILESIZE_EXCEEDED:
            return URLErrorCode::DataLengthExceedsMaximum;
        case CURLE_BAD_CONTENT_ENCODING:
            return URLErrorCode::CannotDecodeRawData;
        case CURLE_LOGIN_DENIED:
        case CURLE_AUTH_ERROR:
            return URLErrorCode::UserCancelledAuthentication;
        // The server's certificate or key was refused, which is kept apart from the handshake and
        // local TLS setup failures in the next group.
        case CURLE_PEER_FAILED_VERIFICATION:
        case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
        case CURLE_SSL_INVALIDCERTSTATUS:
            return URLErrorCode::ServerCertificateUntrusted;
        case CURLE_SSL_CONNECT_ERROR:
        case CURLE_SSL_CERTPROBLEM:
        case CURLE_SSL_CIPHER:
        case CURLE_SSL_CACERT_BADFILE:
        case CURLE_SSL_ISSUER_ERROR:
        case CURLE_SSL_CRL_BADFILE:
        case CURLE_SSL_SHUTDOWN_FAILED:
        case CURLE_USE_SSL_FAILED:
            return URLErrorCode::SecureConnectionFailed;
        case CURLE_ABORTED_BY_CALLBACK:
            return URLErrorCode::Cancelled;
        default:
            return URLErrorCode::Unknown;
    }
}

// Looks for one interface that is up, running and not loopback. This shows a usable link, not that
// the internet is reachable.
bool hasNetworkInterface() {
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return true;  // cannot tell: assume online
    bool found = false;
    for (ifaddrs* entry = list; entry != nullptr && !found; entry = entry->ifa_next) {
        const unsigned flags = entry->ifa_flags;
        // ifa_addr may be null for an interface without an address, and such an entry does not
        // count. Loopback is excluded because it is normally up even with no network.
        found = entry->ifa_addr != nullptr && (flags & IFF_UP) && (flags & IFF_RUNNING) && !(flags & IFF_LOOPBACK);
    }
    freeifaddrs(list);
    return found;
}

}  // namespace net_detail
}  // namespace plat
