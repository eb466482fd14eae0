#pragma once
// The rules of the channel web pay sheet that need no screen: the signed pay page address, the
// return marker, the escaping helpers and the decision on each navigation of the hidden pay page.
#include <optional>
#include <string>
#include <string_view>

// What the rules read of the channel settings.
struct KXJHPayPageSettings {
    std::string serverBaseURL;  // the channel server's base address
    std::string checkoutURL;    // the WeChat checkout page: scheme, host and path
    std::string signKey;        // the channel signing key
};

// pay_type of the two wallets.
inline constexpr const char* kKXJHPayTypeWeChat = "2";
inline constexpr const char* kKXJHPayTypeAlipay = "1";

// The channel server's host name (no scheme, port or path): the URL scheme the wallets return
// through.
std::string KXJHPayReturnHost(std::string_view serverBaseURL);
// "redirect_url=" followed by the host name.
std::string KXJHPayReturnMarker(std::string_view serverBaseURL);

// "/pay/index?order_id=&pay_type=&random=&sign=" under the base address; sign is the channel
// signature over order id and pay type. Values are escaped as form text, so an order id cannot
// add parameters of its own.
std::string KXJHPayPageURL(const KXJHPayPageSettings& settings, const std::string& orderId, const std::string& payType,
                           const std::string& nonce);

// Every character but A-Z a-z 0-9 "-._~" as %XX of its UTF-8 bytes (the reserved ones included).
std::string KXJHPayURLEncodedString(std::string_view text);
// Every %XX escape replaced by its byte; "+" stays.
std::string KXJHPayURLDecodedString(std::string_view text);

// What the sheet does with one navigation of its hidden page.
struct KXJHPayNavigation {
    enum class Kind {
        Allow,    // the page goes on
        Rewrite,  // cancelled; `url` is loaded instead with the "Referer" and a 30 s time-out
        Open,     // cancelled; `url` is handed to the system (a wallet application)
        Cancel,   // cancelled; nothing else happens
    };
    Kind kind = Kind::Allow;
    std::string url;
    friend bool operator==(const KXJHPayNavigation&, const KXJHPayNavigation&) = default;
};

// The rules, in order:
// 1. The WeChat checkout page (same scheme, host, port and path as the setting) whose query does
//    not already end with the return marker: rewritten so that everything from its first
//    "redirect_url" parameter on becomes the return marker (added as the last parameter when
//    there is none; the fragment is dropped so the rewritten address passes this rule).
// 2. A "weixin://" address: handed to WeChat.
// 3. An "alipay://" or "alipays://" address: handed to Alipay; one that carries
//    "fromAppUrlScheme" is rebuilt as "alipay://alipayclient/?<escaped payload>" with every
//    "alipays" in the payload replaced by the channel server's host name.
// 4. http, https and about addresses: allowed. Anything else is cancelled and goes nowhere.
KXJHPayNavigation KXJHPayDecideNavigation(const std::string& url, const KXJHPayPageSettings& settings);
