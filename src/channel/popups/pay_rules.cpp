/*
 * Builds the pay page's address and decides whether a given address is allowed, rewritten, opened
 * or cancelled. parse() splits the address, and KXJHPayDecideNavigation() tries the checkout rule
 * first, then the weixin and alipay schemes, then web pages; whatever is left is cancelled. The
 * checkout and alipay rules both insert the host of serverBaseURL, taken from KXJHPayReturnHost().
 */
#include "channel/popups/pay_rules.h"

#include <algorithm>
#include <cctype>

#include "channel/channel_sign.h"
#include "platform/net/form_encoding.h"

namespace {

std::string lower(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

// The pieces of an absolute address; scheme and host compared without case.
struct Address {
    std::string scheme;  // lower case
    std::string host;    // lower case, without user info
    std::string port;
    std::string path;
    std::optional<std::string> query;
};

// Fails only when the colon is missing or comes first. Without "//" the host stays empty:
// "about:blank" gives scheme "about" and path "blank".
std::optional<Address> parse(std::string_view url) {
    const auto colon = url.find(':');
    if (colon == std::string_view::npos || colon == 0) return std::nullopt;
    Address a;
    a.scheme = lower(url.substr(0, colon));
    std::string_view rest = url.substr(colon + 1);
    // The fragment is cut first, so a '?' or '/' inside it can't be taken for the start of a query
    // or path.
    if (const auto hash = rest.find('#'); hash != std::string_view::npos) rest = rest.substr(0, hash);
    if (rest.substr(0, 2) == "//") {
        rest.remove_prefix(2);
        const auto end = rest.find_first_of("/?");
        std::string_view authority = rest.substr(0, end);
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end);
        // User info may hold a colon, so it goes before the port is looked for: "me:x@Host" gives
        // host "host" and no port.
        if (const auto at = authority.rfind('@'); at != std::string_view::npos) authority.remove_prefix(at + 1);
        const auto portColon = authority.rfind(':');
        // A colon with ']' after it belongs to an IPv6 host: "[::1]" has no port, "[::1]:80" has
        // port "80".
        if (portColon != std::string_view::npos && authority.find(']', portColon) == std::string_view::npos) {
            a.port = std::string(authority.substr(portColon + 1));
            authority = authority.substr(0, portColon);
        }
        a.host = lower(authority);
    }
    const auto question = rest.find('?');
    a.path = std::string(rest.substr(0, question));
    if (question != std::string_view::npos) a.query = std::string(rest.substr(question + 1));
    return a;
}

bool endsWith(std::string_view text, std::string_view tail) {
    return text.size() >= tail.size() && text.substr(text.size() - tail.size()) == tail;
}

void replaceAll(std::string& text, std::string_view from, std::string_view to) {
    // An empty search text is found at every position, and the loop would never end.
    if (from.empty()) return;
    for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
}

// Where the first "redirect_url" parameter starts in a query, if any.
std::optional<std::size_t> redirectParameter(std::string_view query) {
    constexpr std::string_view name = "redirect_url";
    for (std::size_t start = 0; start <= query.size();) {
        if (query.substr(start, name.size()) == name) {
            const std::size_t after = start + name.size();
            // The name must fill the whole parameter name: "redirect_urls=x" doesn't count, a bare
            // "redirect_url" does. In "a=1&redirect_url=x" the result is 4.
            if (after == query.size() || query[after] == '=' || query[after] == '&') return start;
        }
        const auto amp = query.find('&', start);
        if (amp == std::string_view::npos) break;
        start = amp + 1;
    }
    return std::nullopt;
}

// Returns nothing when the address isn't the checkout page, so the caller goes on to its other
// rules. Ports are compared as text: a written ":443" doesn't match an address without a port.
std::optional<KXJHPayNavigation> checkoutRule(const std::string& url, const Address& a, const KXJHPayPageSettings& s) {
    const auto checkout = parse(s.checkoutURL);
    if (!checkout || checkout->host.empty()) return std::nullopt;
    if (a.scheme != checkout->scheme || a.host != checkout->host || a.port != checkout->port ||
        a.path != checkout->path) {
        return std::nullopt;
    }
    const std::string marker = KXJHPayReturnMarker(s.serverBaseURL);
    const std::string query = a.query.value_or("");
    const bool hasFragment = url.find('#') != std::string::npos;
    // An address already carrying the marker passes; otherwise a rewritten address would be
    // rewritten again whenever it came back here. endsWith() is tested first, so the subtraction
    // can't wrap below zero.
    if (!hasFragment && endsWith(query, marker) && redirectParameter(query) == query.size() - marker.size()) {
        return KXJHPayNavigation{KXJHPayNavigation::Kind::Allow, {}};
    }
    // Everything before the query (and the query up to its first "redirect_url") stays as sent.
    std::string head = url.substr(0, url.find_first_of("?#"));
    // "a=1&redirect_url=x&b=2" keeps "a=1&" and drops the rest, "a=1" gains an '&', and an empty
    // query leaves the marker alone.
    std::string kept = query;
    if (auto at = redirectParameter(query)) {
        kept = query.substr(0, *at);
    } else if (!kept.empty() && kept.back() != '&') {
        kept += '&';
    }
    return KXJHPayNavigation{KXJHPayNavigation::Kind::Rewrite, head + "?" + kept + marker};
}

}  // namespace

std::string KXJHPayReturnHost(std::string_view serverBaseURL) {
    const auto a = parse(serverBaseURL);
    return a ? a->host : std::string();
}

std::string KXJHPayReturnMarker(std::string_view serverBaseURL) {
    return "redirect_url=" + KXJHPayReturnHost(serverBaseURL);
}

std::string KXJHPayPageURL(const KXJHPayPageSettings& settings, const std::string& orderId, const std::string& payType,
                           const std::string& nonce) {
    // The nonce signed here must be the one sent as "random", or the sign wouldn't belong to the
    // request.
    const std::string sign = SKXJHChannelSignatureWithKey({orderId, payType}, nonce, settings.signKey);
    return settings.serverBaseURL + "/pay/index?" +
           plat::formText(
               plat::FormFields{{"order_id", orderId}, {"pay_type", payType}, {"random", nonce}, {"sign", sign}});
}

std::string KXJHPayURLEncodedString(std::string_view text) { return plat::formEncode(text); }

std::string KXJHPayURLDecodedString(std::string_view text) { return plat::percentDecode(text, false); }

KXJHPayNavigation KXJHPayDecideNavigation(const std::string& url, const KXJHPayPageSettings& settings) {
    using Kind = KXJHPayNavigation::Kind;
    const auto a = parse(url);
    if (!a) return {Kind::Cancel, {}};
    // Must run before the http/https rule, which would let the checkout page through without its
    // marker.
    if (auto checkout = checkoutRule(url, *a, settings)) return *checkout;
    if (a->scheme == "weixin") return {Kind::Open, url};
    if (a->scheme == "alipay" || a->scheme == "alipays") {
        // Decoded first so that the searches see plain text and the final encoding doesn't encode
        // percent signs twice. With return host "pay.host", a fromAppUrlScheme value of "alipays"
        // becomes "pay.host".
        std::string decoded = KXJHPayURLDecodedString(url);
        if (decoded.find("fromAppUrlScheme") == std::string::npos) return {Kind::Open, url};
        replaceAll(decoded, "alipay://alipayclient/?", "");
        replaceAll(decoded, "alipays", KXJHPayReturnHost(settings.serverBaseURL));
        return {Kind::Open, "alipay://alipayclient/?" + KXJHPayURLEncodedString(decoded)};
    }
    if (a->scheme == "http" || a->scheme == "https" || a->scheme == "about") return {Kind::Allow, {}};
    return {Kind::Cancel, {}};
}
