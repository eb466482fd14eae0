// The start-up notice's content and the addresses it agrees to open.
#include <gtest/gtest.h>

#include "channel/init_notice.h"

namespace init_notice_test {

// Puts the notice where a real reply carries it, under data.notice_data.
plat::Json replyWith(plat::Json notice) { return {{"code", 200}, {"data", {{"notice_data", std::move(notice)}}}}; }

TEST(InitNotice, EachTypePicksItsBody) {
    using Kind = KXJHInitNoticeContent::Kind;
    // The type is a number here and a string in the cases below; both forms are accepted.
    auto text = KXJHInitNoticeContent::fromReply(replyWith({{"notice_title", "公告"}, {"notice_type", 1}}));
    EXPECT_EQ(text.kind, Kind::Text);
    EXPECT_EQ(text.title, "公告");
    EXPECT_EQ(text.text, "(null)");  // missing content reads "(null)"

    auto page = KXJHInitNoticeContent::fromReply(
        replyWith({{"notice_title", "t"}, {"notice_type", "2"}, {"notice_url", "https://a.test/n"}}));
    EXPECT_EQ(page.kind, Kind::WebPage);
    EXPECT_EQ(page.pageURL, "https://a.test/n");

    // For type 3, notice_url holds JSON text rather than an address. The shown text is content
    // followed by url_content, and the second part alone is the link text.
    auto link = KXJHInitNoticeContent::fromReply(
        replyWith({{"notice_title", "t"},
                   {"notice_type", "3"},
                   {"notice_url", R"({"content":"详情请看","url_content":"这里","url":"https://a.test/x"})"}}));
    EXPECT_EQ(link.kind, Kind::TextWithLink);
    EXPECT_EQ(link.text, "详情请看这里");
    EXPECT_EQ(link.linkText, "这里");
    EXPECT_EQ(link.linkURL, "https://a.test/x");

    // When notice_url is not JSON, both halves of the text read "(null)", hence the doubled
    // result, and the link that comes out is not one that may be opened.
    auto broken = KXJHInitNoticeContent::fromReply(
        replyWith({{"notice_title", "t"}, {"notice_type", "3"}, {"notice_url", "nope"}}));
    EXPECT_EQ(broken.text, "(null)(null)");
    EXPECT_FALSE(KXJHNoticeMayOpenURL(broken.linkURL));

    auto other = KXJHInitNoticeContent::fromReply(replyWith({{"notice_title", "t"}, {"notice_type", "4"}}));
    EXPECT_EQ(other.kind, Kind::TitleOnly);
}

TEST(InitNotice, OnlyWebAddressesAreOpened) {
    const std::pair<const char*, bool> cases[] = {
        {"https://a.test/x", true},
        {"HTTP://a.test", true},
        {"http://", false},
        {"javascript:alert(1)", false},
        {"file:///etc/passwd", false},
        {"tosaBox://open", false},
        {"(null)", false},
        {"", false},
        {"https:a", false},
    };
    for (const auto& [url, ok] : cases)
        EXPECT_EQ(KXJHNoticeMayOpenURL(url), ok) << url;
}

// The data field may be an object or a string holding JSON; either way the action must be
// "openurl" and the link must pass the web address rule. Missing data or unreadable text gives
// nullopt.
TEST(InitNotice, PageMessagesOpenOnlyAnHttpLinkOfOpenurl) {
    EXPECT_EQ(KXJHNoticeURLToOpen(R"({"action":"openurl","data":"{\"link\":\"https://a.test/x\"}"})"),
              "https://a.test/x");
    EXPECT_EQ(KXJHNoticeURLToOpen(R"({"action":"openurl","data":{"link":"https://a.test/y"}})"), "https://a.test/y");
    EXPECT_EQ(KXJHNoticeURLToOpen(R"({"action":"openurl","data":"{\"link\":\"javascript:alert(1)\"}"})"), std::nullopt);
    EXPECT_EQ(KXJHNoticeURLToOpen(R"({"action":"close","data":"{\"link\":\"https://a.test/x\"}"})"), std::nullopt);
    EXPECT_EQ(KXJHNoticeURLToOpen(R"({"action":"openurl"})"), std::nullopt);
    EXPECT_EQ(KXJHNoticeURLToOpen("not json"), std::nullopt);
}

}  // namespace init_notice_test
