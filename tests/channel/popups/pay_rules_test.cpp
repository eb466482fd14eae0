// The web pay sheet's rules without a screen: the signed page address, the escaping helpers and
// the decision on every navigation of the hidden pay page.
#include <gtest/gtest.h>

#include "channel/popups/pay_rules.h"
#include "platform/crypto/md5.h"
#include "platform/net/form_encoding.h"

namespace pay_rules_test {

const KXJHPayPageSettings kSettings{"https://sdk.game.test/channel",
                                    "https://wx.pay.test/cgi-bin/mmpayweb-bin/checkmweb",
                                    "0123456789abcdef0123456789abcdef"};
constexpr const char* kCheckout = "https://wx.pay.test/cgi-bin/mmpayweb-bin/checkmweb";

TEST(PayRulesTest, ReturnMarkerIsTheServerHostName) {
    EXPECT_EQ(KXJHPayReturnHost("https://sdk.game.test/channel"), "sdk.game.test");
    EXPECT_EQ(KXJHPayReturnHost("http://127.0.0.1:8470/channel"), "127.0.0.1");
    EXPECT_EQ(KXJHPayReturnMarker("HTTPS://User@SDK.Game.Test:443"), "redirect_url=sdk.game.test");
}

TEST(PayRulesTest, PayPageIsSignedOverOrderAndPayTypeAndItsValuesCannotAddParameters) {
    const std::string url = KXJHPayPageURL(kSettings, "O1&pay_type=9", "2", "12345");
    const std::string prefix = "https://sdk.game.test/channel/pay/index?";
    ASSERT_EQ(url.rfind(prefix, 0), 0u) << url;
    const auto fields = plat::parseFormText(url.substr(prefix.size()));
    ASSERT_EQ(fields.size(), 4u);
    EXPECT_EQ(fields[0], (std::pair<std::string, std::string>{"order_id", "O1&pay_type=9"}));
    EXPECT_EQ(fields[1].second, "2");
    EXPECT_EQ(fields[2].second, "12345");
    EXPECT_EQ(fields[3].second, plat::md5Hex("O1&pay_type=92" + std::string("12345") + kSettings.signKey));
}

TEST(PayRulesTest, EncodingEscapesTheReservedCharactersAndDecodingUndoesIt) {
    const std::string text = "{\"a\":\"b c!*'();:@&=+$,/?%#[]\",\"中\":1}";
    const std::string encoded = KXJHPayURLEncodedString(text);
    EXPECT_EQ(encoded.find_first_of("!*'();:@&=+$,/?#[] \""), std::string::npos) << encoded;
    EXPECT_EQ(KXJHPayURLDecodedString(encoded), text);
    EXPECT_EQ(KXJHPayURLDecodedString("a+b%2Bc%zz"), "a+b+c%zz");
}

TEST(PayRulesTest, NavigationRules) {
    using Kind = KXJHPayNavigation::Kind;
    const std::string c = kCheckout;
    const std::string m = "redirect_url=sdk.game.test";
    const std::string payload = plat::formEncode(R"({"fromAppUrlScheme":"alipays","dataString":"a=alipays"})");
    struct Case {
        std::string url;
        KXJHPayNavigation expected;
    };
    const Case cases[] = {
        // The checkout: its own return address is replaced, the parameters before it stay.
        {c + "?prepay_id=wx1&package=2&redirect_url=https%3A%2F%2Fm.test%2Fdone",
         {Kind::Rewrite, c + "?prepay_id=wx1&package=2&" + m}},
        {c + "?prepay_id=wx1&redirect_url=a&x=1", {Kind::Rewrite, c + "?prepay_id=wx1&" + m}},
        // No return address: added as the last parameter; no query at all: the only one.
        {c + "?prepay_id=wx1", {Kind::Rewrite, c + "?prepay_id=wx1&" + m}},
        {c, {Kind::Rewrite, c + "?" + m}},
        // Already rewritten: passes, so the rewrite happens once per checkout page.
        {c + "?prepay_id=wx1&" + m, {Kind::Allow, {}}},
        // Marker text that is not the last parameter, or a fragment after it, is rewritten again.
        {c + "?redirect_url=sdk.game.test&x=1", {Kind::Rewrite, c + "?" + m}},
        {c + "?prepay_id=wx1&" + m + "#top", {Kind::Rewrite, c + "?prepay_id=wx1&" + m}},
        // Escapes in the kept parameters stay as they were sent.
        {c + "?detail=a%26b&redirect_url=x", {Kind::Rewrite, c + "?detail=a%26b&" + m}},
        // Only that very page: another host, path or scheme is an ordinary page.
        {"https://wx.pay.test.evil.test/cgi-bin/mmpayweb-bin/checkmweb?a=1", {Kind::Allow, {}}},
        {"https://evil.test/?u=" + c, {Kind::Allow, {}}},
        {"https://wx.pay.test%2Fcgi-bin%2Fmmpayweb-bin%2Fcheckmweb@evil.test/x", {Kind::Allow, {}}},
        {"http://wx.pay.test/cgi-bin/mmpayweb-bin/checkmweb?a=1", {Kind::Allow, {}}},
        // Wallets: WeChat as given; Alipay with the return scheme set to the server's host name.
        {"weixin://wap/pay?prepayid%3Dwx1", {Kind::Open, "weixin://wap/pay?prepayid%3Dwx1"}},
        {"alipays://platformapi/startapp?appId=20000067",
         {Kind::Open, "alipays://platformapi/startapp?appId=20000067"}},
        {"alipay://alipayclient/?" + payload,
         {Kind::Open, "alipay://alipayclient/?" +
                          plat::formEncode(R"({"fromAppUrlScheme":"sdk.game.test","dataString":"a=sdk.game.test"})")}},
        // A wallet address inside another address is not a wallet address.
        {"https://evil.test/?next=alipay://x", {Kind::Allow, {}}},
        // Nothing else leaves the page: other schemes are cancelled, never handed to the system.
        {"tel:10086", {Kind::Cancel, {}}},
        {"file:///etc/passwd", {Kind::Cancel, {}}},
        {"javascript:alert(1)", {Kind::Cancel, {}}},
        {"no scheme", {Kind::Cancel, {}}},
        {"about:blank", {Kind::Allow, {}}},
        {"https://sdk.game.test/channel/pay/index?order_id=1", {Kind::Allow, {}}},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.url);
        EXPECT_EQ(KXJHPayDecideNavigation(k.url, kSettings), k.expected);
    }
}

}  // namespace pay_rules_test
