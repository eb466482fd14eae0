// The account helpers as tables of vectors: hashes, order numbers, the web-page signature and its
// query, time stamps, number and address checks, hex colours, bundle paths and images with the
// main-bundle fallback, text height and price styling, GB 18030 escapes, the phone, mail and
// password rules, the non-lossy ASCII form, the integer colour set and gradient images.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "account/core/account_settings.h"
#include "account/core/share_vale.h"
#include "account/kit/rq_extention.h"
#include "account/kit/tn_color.h"
#include "account/kit/url_encode.h"
#include "platform/foundation/json.h"
#include "platform/foundation/user_defaults.h"
#include "platform/net/form_encoding.h"
#include "platform/ui/image.h"
#include "platform/ui/text_engine.h"
#include "support/test_env.h"
#include "support/test_paths.h"
#include "support/ui_driver.h"

namespace helpers_test {

namespace S = NSStringURLEncode;

// The last row gives its length, 7, so that the string really holds the zero byte; a plain literal
// would already end at it. Its hash must equal that of "abc".
TEST(AccountStrings, Md5AndHexVectors) {
    struct Row {
        std::string text, md5;
    } rows[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"The quick brown fox jumps over the lazy dog", "9e107d9d372bb6826bd81d3542a419d6"},
        {"中文", "a7bac2239fcdcb3a067903d8077c4a07"},
        // The bytes end at the first zero byte, as the server's C strings do.
        {std::string("abc\0def", 7), "900150983cd24fb0d6963f7d28e17f72"},
    };
    for (const auto& row : rows)
        EXPECT_EQ(S::md5String(row.text), row.md5) << row.text;
    // Each byte gives two lower-case digits. The 0x00 and 0x0f show that leading zeros are kept,
    // without which different byte strings could read the same.
    const std::uint8_t bytes[] = {0x00, 0x0f, 0xa0, 0xff};
    EXPECT_EQ(S::stringFromBytes(bytes), "000fa0ff");
}

// The number is the milliseconds without decimals, followed by (random + 1000) % 10000 in 32-bit
// arithmetic. Random 0 gives the suffix 1000 and 8999 gives 9999, while 4294967295 + 1000 wraps to
// 999.
TEST(AccountStrings, OrderNumberVectors) {
    struct Row {
        // A double, because the fraction matters: .4 leaves the milliseconds at 123 and .6 takes
        // them to 124.
        double millis;
        std::uint32_t random;
        std::string expected;
    } rows[] = {
        {1717243200123.0, 0, "17172432001231000"},
        {1717243200123.0, 9000, "17172432001230"},           // (9000 + 1000) % 10000: no leading zeros
        {1717243200123.0, 4294967295u, "1717243200123999"},  // + 1000 wraps at 2^32
        {1717243200123.0, 4294966296u, "17172432001230"},    // wraps to 0
        {1717243200123.4, 8999, "17172432001239999"},        // "%.f" rounds
        {1717243200123.6, 1, "17172432001241001"},
    };
    for (const auto& row : rows)
        EXPECT_EQ(S::orderNumberFrom(row.millis, row.random), row.expected) << row.random;

    test::TestEnv env;
    for (int i = 0; i < 200; ++i) {
        const std::string number = S::getOrderNumber();
        // Thirteen digits of milliseconds plus a suffix of one to four digits, since the suffix is
        // not padded.
        ASSERT_GE(number.size(), 14u) << number;
        ASSERT_LE(number.size(), 17u) << number;
        ASSERT_EQ(number.find_first_not_of("0123456789"), std::string::npos) << number;
        ASSERT_EQ(number.substr(0, 13), "1717243200000");  // the virtual clock's milliseconds
    }
}

TEST(AccountStrings, TimestampsFollowTheClock) {
    test::TestEnv env;
    EXPECT_EQ(S::getNowTimeTimestamp(), "1717243200");
    // 61.6 seconds after 1717243200 is 1717243261.6, which rounds up to 262 at the end; cutting
    // would give 261.
    env.advance(plat::seconds(61.6));
    EXPECT_EQ(S::getNowTimeTimestamp(), "1717243262");  // rounded, not cut
    EXPECT_EQ(S::timestampFrom(1717243200.4), "1717243200");
}

TEST(AccountStrings, SignatureVectors) {
    struct Row {
        // A missing user name is still signed rather than refused, and its row fixes the result.
        std::optional<std::string> user;
        std::string key, time, sign;
    } rows[] = {
        {"player01", "r7KqW2xTm", "1717243200", "d0d45feaa7c732cb2d13d00ff990f092"},
        {"玩家", "abcdefghi", "1", "71845f4e217aeddc6e7a1770ce55f17a"},
        {std::nullopt, "abcdefghi", "1", "5a7129f1f8ee2d6e31610b7c331eab32"},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(S::accountURLSignature(row.user, row.key, row.time), row.sign);
        EXPECT_TRUE(S::isSignWithUserName(row.sign, row.user, row.key, row.time));
        // One more digit on the time has to spoil the match, so a signature cannot be carried over
        // to another moment.
        EXPECT_FALSE(S::isSignWithUserName(row.sign, row.user, row.key, row.time + "0"));
    }
}

TEST(AccountStrings, WebViewQueryIsSignedWithTheSettingsKey) {
    test::TestEnv env;
    // The process id keeps two test runs on one machine out of each other's directory.
    const auto home = std::filesystem::temp_directory_path() / ("account-kit-defaults-" + std::to_string(::getpid()));
    std::filesystem::remove_all(home);
    plat::UserDefaults::resetForTesting(home / "defaults.plist");
    // Dropped after the defaults are redirected, so the store used below is a new one and holds
    // nothing from an earlier test.
    ShareVale::distroyInstance();
    auto loaded = AccountSettings::load();
    ASSERT_TRUE(loaded) << loaded.error().message;
    EXPECT_EQ(loaded->webViewKey.size(), 9u) << "the shipped web-view key";
    // A copy with just the key replaced. The expected signature can then be fixed here without
    // depending on the shipped key, while the other settings stay as loaded.
    AccountSettings settings = *loaded;
    settings.webViewKey = "KEY123456";
    AccountSettings::setCurrentForTesting(settings);
    auto store = ShareVale::sharedInstance();
    store->setGameID("77");
    store->setUserName("a&b c");
    // The "&" would split the query and the space would break the address if left bare; they must
    // come out as %26 and %20, not as a plus sign.
    store->setSid("9");

    const std::string query = S::getWebViewURLArgument();
    const std::string sign = "4b59abc1dbc159bd6cf57e41b477c74a";
    // The game id appears twice, as gid and gameid, and the login time is the virtual clock's. The
    // order of the fields is part of the check.
    EXPECT_EQ(query, "?gid=77&gameid=77&sid=9&username=a%26b%20c&logintime=1717243200&sign=" + sign + "&device=ios");
    // The key goes into the signature and must not appear in the address itself.
    EXPECT_EQ(query.find("KEY123456"), std::string::npos);

    // The store is dropped while the temporary defaults are still in place, and the directory goes
    // last because the defaults point into it until they are reset.
    AccountSettings::setCurrentForTesting(std::nullopt);
    ShareVale::distroyInstance();
    plat::UserDefaults::resetForTesting();
    std::filesystem::remove_all(home);
}

TEST(AccountStrings, ChecksAndTrims) {
    // A check on characters, not on value: digits and points pass in any arrangement, so "." and
    // "1.2.3" count. A sign, a letter, a space or an empty text does not.
    struct NumberRow {
        std::optional<std::string> text;
        bool number;
    } numbers[] = {{"12.50", true},       {".", true},   {"1.2.3", true}, {"0", true},  {"", false},
                   {std::nullopt, false}, {"-5", false}, {"12a", false},  {" 1", false}};
    for (const auto& row : numbers)
        EXPECT_EQ(S::isNumber(row.text), row.number) << row.text.value_or("(null)");

    struct UrlRow {
        std::string text;
        bool url;
    } urls[] = {{"https://a.example/x.png", true},
                {"http://h", true},
                {"tosaBox://open", true},
                {"ftp://", true},
                {"://x", false},
                {"https//x", false},
                {"https://a b", false},
                {"https://a\tb", false},
                {"https://a\u3000b", false},
                {"1http://x", false},
                // Only letters before "://": not the six marks between Z and a.
                {"[://x", false},
                {"\\://x", false},
                {"]://x", false},
                {"^://x", false},
                {"_://x", false},
                {"`://x", false},
                {"ht_tp://x", false},
                {"", false}};
    for (const auto& row : urls)
        EXPECT_EQ(S::isURL(row.text), row.url) << row.text;

    EXPECT_EQ(S::trimmedWhitespaceString(" \t a b \t "), "a b");
    // This trim takes spaces and tabs and stops at the first newline, so what lies behind the
    // newline keeps its spaces. The next one also takes newlines and U+3000.
    EXPECT_EQ(S::trimmedWhitespaceString(" \n a \n "), "\n a \n");
    EXPECT_EQ(S::trimmedWhitespaceAndNewlineString("\r\n\u3000 a b\t\n"), "a b");
    EXPECT_TRUE(S::isEmptyOrWhitespace(std::nullopt));
    EXPECT_TRUE(S::isEmptyOrWhitespace(" \t"));
    EXPECT_FALSE(S::isEmptyOrWhitespace(" x"));
}

// The escapes are made from the GB 18030 bytes. The emoji is 94 39 FC 36; 39 and 36 are the ASCII
// codes of "9" and "6", so these two stay bare and the result is %949%FC6. A space becomes %20.
TEST(AccountStrings, GB18030Escapes) {
    struct Row {
        std::string text, escaped;
    } rows[] = {
        {"中文", "%D6%D0%CE%C4"},  // two bytes a character, not UTF-8's three
        {"支付 宝", "%D6%A7%B8%B6%20%B1%A6"},
        {"€", "%A2%E3"},
        {"😀", "%949%FC6"},  // four bytes, two of them unreserved ASCII
        {"aZ09-._~", "aZ09-._~"},
        {"!*'();:@&=+$,/?%#[]", "%21%2A%27%28%29%3B%3A%40%26%3D%2B%24%2C%2F%3F%25%23%5B%5D"},
        {"a\"<>\\^`{|}", "a%22%3C%3E%5C%5E%60%7B%7C%7D"},
        {"", ""},
    };
    for (const auto& row : rows)
        EXPECT_EQ(S::URLEncodedString(row.text), row.escaped) << row.text;
    // These bytes are not valid UTF-8, so there is no text to convert. The answer is no value,
    // which differs from the empty string that an empty text gives.
    EXPECT_EQ(S::URLEncodedString("\xff\xfe"), std::nullopt);
}

TEST(AccountStrings, PhoneMailAndPasswordRules) {
    struct Row {
        std::string text;
        // The password column holds what isWeakPswd returns, and true means that the text meets
        // the rule: at least one letter and one digit, on one line, with 6 and 20 characters
        // accepted and 4 and 21 refused.
        bool telephone, email, password;
    } rows[] = {
        {"13812345678", true, false, false},
        {"18912345678", true, false, false},
        {"19912345678", true, false, false},
        {"01088886666", true, false, false},   // Beijing landline
        {"057188886666", true, false, false},  // a three-digit area code
        {"1381234567", false, false, false},   // one digit short
        {"138123456789", false, false, false},
        {"12812345678", false, false, false},  // no such mobile range
        {"+8613812345678", false, false, false},
        {"1381234567a", false, false, true},
        {"player@example.com", false, true, false},
        {"Player.One+tag@Mail.Example.CN", false, true, false},  // checked lower-cased
        {"a@b.c", false, false, false},                          // top level of one letter
        {"a@@b.com", false, false, false},
        {"@b.com", false, false, false},
        {"a b@c.com", false, false, false},
        {"abc123", false, false, true},
        {"A1b2C3d4E5f6G7h8I9j0", false, false, true},    // 20 characters
        {"A1b2C3d4E5f6G7h8I9j0k", false, false, false},  // 21
        {"ab12", false, false, false},
        {"abcdefg", false, false, false},    // no digit
        {"1234567", false, false, false},    // no letter
        {"密码abc123", false, false, true},  // characters, not bytes, are counted
        {"abc\n123", false, false, false},   // one line only
        {"", false, false, false},
    };
    // Every row goes through all three checks, so a phone number also has to fail as a mail
    // address and as a password.
    for (const auto& row : rows) {
        EXPECT_EQ(S::isTelephone(row.text), row.telephone) << row.text;
        EXPECT_EQ(S::isEmail(row.text), row.email) << row.text;
        EXPECT_EQ(S::isWeakPswd(row.text), row.password) << row.text;
    }
}

TEST(AccountStrings, NonLossyAsciiRoundTrips) {
    struct Row {
        std::string text, ascii;
    } rows[] = {
        {"abc", "abc"}, {"a\\b", "a\\\\b"}, {"é", "\\351"}, {"中", "\\u4e2d"}, {"😀!", "\\ud83d\\ude00!"}, {"", ""},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(NSStringEmoji::emojiText(row.text), row.ascii) << row.text;
        EXPECT_EQ(NSStringEmoji::emojiImage(row.ascii), row.text) << row.ascii;
    }
    // Too few digits, letters that are not hex, a digit that is not octal, a backslash with
    // nothing after it, and a character that is not ASCII: each makes the whole text unreadable,
    // not just the bad part.
    for (const char* bad : {"\\u12", "\\uzzzz", "\\9", "\\", "中"})
        EXPECT_EQ(NSStringEmoji::emojiImage(bad), std::nullopt) << bad;
    EXPECT_EQ(NSStringEmoji::emojiImage("\\ud83d"), "\uFFFD");  // a lone half
}

// The top byte is the alpha when it is not zero: 0x80 gives 128 / 255, about 0.5. A zero top byte
// cannot be told from none, so it means opaque, and a transparent colour needs the second
// argument. The short form gives each digit a channel: 0xF80 is 15/15, 8/15 and 0.
TEST(AccountColours, IntegerSetAndBorderColour) {
    using namespace UIColorRQExtention;
    struct Row {
        plat::Color made, expected;
    } rows[] = {
        {fromHexValue(0x3A7BFF, 0.5), plat::Color::rgb255(0x3A, 0x7B, 0xFF, 0.5)},
        {fromHexValue(0x3A7BFF), plat::Color::rgb255(0x3A, 0x7B, 0xFF)},  // no top byte: opaque
        {fromHexValue(0x803A7BFF), plat::Color::rgb255(0x3A, 0x7B, 0xFF, 0x80 / 255.0)},
        {fromHexValue(0xFF000000), plat::Color(0, 0, 0, 1)},
        {fromShortHexValue(0xF80), plat::Color(1, 8 / 15.0, 0, 1)},
        {fromShortHexValue(0x0F0, 0.25), plat::Color(0, 1, 0, 0.25)},
    };
    for (const auto& row : rows) {
        // Compared with a small tolerance because the channels come from divisions, which may
        // differ in the last bits depending on how they are worked out.
        EXPECT_NEAR(row.made.r(), row.expected.r(), 1e-9);
        EXPECT_NEAR(row.made.g(), row.expected.g(), 1e-9);
        EXPECT_NEAR(row.made.b(), row.expected.b(), 1e-9);
        EXPECT_NEAR(row.made.a(), row.expected.a(), 1e-9);
    }
    plat::View view;
    CALayerTNColor::setBorderUIColor(view.layer(), plat::Color::rgb255(1, 2, 3));
    EXPECT_EQ(view.layer().borderColor(), plat::Color::rgb255(1, 2, 3));
    EXPECT_EQ(CALayerTNColor::borderUIColor(view.layer()), plat::Color::rgb255(1, 2, 3));
}

// The gradient's corners and middle for each direction (red to blue, 10 × 10 at scale 1).
TEST(AccountImages, GradientDirections) {
    const std::vector<plat::Color> colours{plat::Color(1, 0, 0, 1), plat::Color(0, 0, 1, 1)};
    // A pixel is one 32-bit word with alpha in the top byte and red in the next. Rows are reached
    // through the stride, which may be larger than the width in pixels times four.
    auto redAt = [](const plat::Image& image, int x, int y) {
        const auto bitmap = image.bitmap();
        const auto* row = reinterpret_cast<const std::uint32_t*>(bitmap->pixels.data() + y * bitmap->stride);
        EXPECT_EQ(row[x] >> 24, 0xffu);  // opaque
        return static_cast<int>((row[x] >> 16) & 255);
    };
    struct Row {
        // 0 runs from top to bottom, 1 from left to right, 2 from the top left corner to the
        // bottom right, 3 from the top right to the bottom left. The row for 7 shows a number
        // outside these being drawn like 0.
        int type;
        int topLeft, topRight, bottomLeft, bottomRight;  // red at each corner: 255 start, 0 end
    } rows[] = {
        {0, 255, 255, 0, 0}, {1, 255, 0, 255, 0}, {2, 255, 127, 127, 0}, {3, 127, 255, 0, 127}, {7, 255, 255, 0, 0},
    };
    for (const auto& row : rows) {
        const auto image = UIImageTNColor::gradientColorImageFromColors(colours, row.type, {10, 10});
        ASSERT_TRUE(image);
        EXPECT_EQ(image->scale(), 1);
        EXPECT_EQ(image->pixelWidth(), 10);
        // The corner pixels are not quite the end colours. The centre of the first of ten pixels
        // is a twentieth of the way along, where red is about 242 and not 255, hence the margin of
        // 20.
        EXPECT_NEAR(redAt(*image, 0, 0), row.topLeft, 20) << row.type;
        EXPECT_NEAR(redAt(*image, 9, 0), row.topRight, 20) << row.type;
        EXPECT_NEAR(redAt(*image, 0, 9), row.bottomLeft, 20) << row.type;
        EXPECT_NEAR(redAt(*image, 9, 9), row.bottomRight, 20) << row.type;
    }
    // Three colours: the middle one sits half way.
    const auto three = UIImageTNColor::gradientColorImageFromColors(
        {plat::Color(1, 0, 0, 1), plat::Color(0, 1, 0, 1), plat::Color(0, 0, 1, 1)}, 1, {11, 1});
    const auto* mid = reinterpret_cast<const std::uint32_t*>(three->bitmap()->pixels.data());
    // With 11 pixels the centre of pixel 5 is at 5.5 / 11, exactly half way, so green is full
    // there. An even width would have no pixel on the middle.
    EXPECT_EQ((mid[5] >> 8) & 255, 255u);
    // No colours, or a size without area, gives no image instead of an empty one.
    EXPECT_FALSE(UIImageTNColor::gradientColorImageFromColors({}, 0, {10, 10}));
    EXPECT_FALSE(UIImageTNColor::gradientColorImageFromColors(colours, 0, {0, 10}));
}

// White space goes first, then one "0X", then one "#", and exactly six digits must be left. Text
// that fails this gives the clear colour, not an error. A bad digit does not fail it: "1G" reads
// as 1 and "G1" as 0, and the other pairs still count.
TEST(AccountColours, HexVectors) {
    const plat::Color blue = plat::Color::rgb255(0x3A, 0x7B, 0xFF);
    struct Row {
        std::string text;
        plat::Color colour;
    } rows[] = {
        {"#3A7BFF", blue},
        {"0x3a7bff", blue},
        {"3A7BFF\n", blue},
        {"  #3a7bff\t", blue},
        {"0X#3A7BFF", blue},  // "0X" first, then "#"
        {"#6137E7", plat::Color::rgb255(0x61, 0x37, 0xE7)},
        {"#FFF", plat::Color::clear()},  // fewer than 6 characters
        {"12345", plat::Color::clear()},
        {"#3A7BFF00", plat::Color::clear()},              // 8 digits: not 6
        {"##3A7BFF", plat::Color::clear()},               // only one "#" is dropped
        {"#G17BFF", plat::Color::rgb255(0, 0x7B, 0xFF)},  // a pair starting with a non-digit reads 0
        {"#1G7BFF", plat::Color::rgb255(1, 0x7B, 0xFF)},  // a pair is read as far as it holds digits
        {"", plat::Color::clear()},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(UIColorRQExtention::colorWithHexString(row.text), row.colour) << row.text;
        // Alpha has a check of its own because it is what separates the clear colour of refused
        // text from an opaque one.
        EXPECT_EQ(UIColorRQExtention::colorWithHexString(row.text).a(), row.colour.a()) << row.text;
    }
}

// A main bundle of our own, with or without the account bundle.
class BundleFixture : public ::testing::Test {
protected:
    void SetUp() override {
        root = std::filesystem::temp_directory_path() / ("account-kit-bundle-" + std::to_string(::getpid()));
        std::filesystem::remove_all(root);
        std::filesystem::create_directories(root);
        const char* was = std::getenv("GAME_RESOURCES_DIR");
        // Copied into a string at once, since the pointer from getenv may no longer hold after the
        // variable is set anew. A variable that was not set gives null, which a string cannot be
        // made from.
        saved = was ? was : "";
        ::setenv("GAME_RESOURCES_DIR", root.c_str(), 1);
        plat::Image::setResourceRoot(root.string());
        // Pictures loaded by earlier tests would otherwise still answer for names that this bundle
        // does not hold. TearDown clears the cache again so that the copies made here do not reach
        // later tests.
        plat::Image::clearCache();
    }
    void TearDown() override {
        ::setenv("GAME_RESOURCES_DIR", saved.c_str(), 1);
        plat::Image::setResourceRoot("");
        plat::Image::clearCache();
        std::filesystem::remove_all(root);
    }
    // Copies a real art file to `relative` inside the fake main bundle.
    void put(const std::string& relative) {
        // Needed when the name has a folder in it: putting a file under "DERIR.bundle/" is what
        // brings the account bundle into being. The art is the same file under any name, so the
        // tests can tell pictures apart by presence but not by content.
        std::filesystem::create_directories((root / relative).parent_path());
        std::filesystem::copy_file(std::filesystem::path(test::resourcesDir()) / "DERIR.bundle/tn_noPic@2x.png",
                                   root / relative);
    }
    std::filesystem::path root;
    std::string saved;
};

TEST_F(BundleFixture, PathsAndImagesWithoutTheAccountBundle) {
    put("tn_noPic@2x.png");
    // The path is built from the name alone; this picture was not put into the bundle, and its
    // path comes back all the same.
    EXPECT_EQ(S::getImagePath("tn_suIcon_right.png"), "tn_suIcon_right.png");
    EXPECT_EQ(S::getBundlePath(), root.string());
    EXPECT_EQ(S::getSdkBundle().bundlePath(), root);
    auto image = UIImageTNColor::sdkImageNamed("tn_noPic.png");
    ASSERT_TRUE(image);  // the main bundle stands in
    // The size is in points, and a file marked @2x has two pixels to a point.
    EXPECT_EQ(image->size(), (plat::Size{60, 60}));
    EXPECT_FALSE(UIImageTNColor::sdkImageNamed("TN_nav_back"));
}

TEST_F(BundleFixture, PathsAndImagesWithTheAccountBundle) {
    put("DERIR.bundle/tn_noPic@2x.png");
    put("TN_nav_back@2x.png");  // only in the main bundle: not taken while the account bundle exists
    // The same missing picture as in the test above, now with the bundle's folder in front: the
    // bundle's presence decides the path.
    EXPECT_EQ(S::getImagePath("tn_suIcon_right.png"), "DERIR.bundle/tn_suIcon_right.png");
    EXPECT_EQ(S::getBundlePath(), (root / "DERIR.bundle").string());
    EXPECT_TRUE(UIImageTNColor::sdkImageNamed("tn_noPic.png"));
    EXPECT_TRUE(UIImageTNColor::sdkImageNamed("tn_noPic"));
    // The fallback is chosen for the bundle as a whole and not picture by picture, so a file lying
    // in the main bundle does not fill a gap in the account bundle.
    EXPECT_FALSE(UIImageTNColor::sdkImageNamed("TN_nav_back"));
}

TEST(AccountImages, EveryNamedAccountImageIsInTheBundle) {
    // The images the account and user-centre screens name, so none shows empty.
    for (const char* name : {"TN_nav_back", "TN_nav_back.png", "tn_noPic.png", "dor_pay_titleIcon",
                             "dor_pay_btnNormalBg.png", "dor_pay_btnSelectedBg.png", "tn_login_subArrow.png",
                             "tn_suIcon_right.png", "tn_suIcon_left.png", "tn_suIcon_center.png", "tn_tabbar_one0",
                             "tn_tabbar_five1", "tn_su_couponCellBg.png", "tn_tab_webMore.png"}) {
        auto image = UIImageTNColor::sdkImageNamed(name);
        ASSERT_TRUE(image) << name;
        // Being found is not enough, as the picture could have come from the main bundle. Its
        // source has to name the account bundle.
        EXPECT_NE(image->source().find("DERIR.bundle"), std::string::npos) << name;
    }
    auto one = UIImageTNColor::imageWithColor(plat::Color::rgb255(250, 250, 250));
    ASSERT_TRUE(one);
    // One pixel is enough for a plain colour, since the image can be stretched over any area.
    EXPECT_EQ(one->size(), (plat::Size{1, 1}));
    EXPECT_EQ(one->solidColor(), plat::Color::rgb255(250, 250, 250));
}

TEST(AccountText, HeightAndPriceStyling) {
    test::UiDriver ui;  // the real text engine
    // The height of a single line at 13 points, used as the measure for the checks below. It stays
    // free of exact numbers because the real font decides them.
    const double one = S::getHeightWithText("无", 200, 13);
    EXPECT_GT(one, 10);
    EXPECT_EQ(one, std::ceil(one));
    // An empty text, or a missing one, still takes the height of a line, so a row laid out from it
    // does not collapse.
    EXPECT_EQ(S::getHeightWithText("", 200, 13), one);
    EXPECT_EQ(S::getHeightWithText(std::nullopt, 200, 0), one);  // size 0 measures in 13 pt
    EXPECT_EQ(S::getHeightWithText("无", 200, -4), one);
    const std::string longText(60, 'x');
    // One point of slack, because the single line was itself rounded up and three real lines may
    // come to slightly less than three times that.
    EXPECT_GT(S::getHeightWithText(longText, 80, 13), 3 * one - 1);  // wraps
    EXPECT_EQ(S::getHeightWithText(longText, 0, 13), one);           // no width: one line
    EXPECT_GT(S::getHeightWithText("无", 200, 26), one);

    const plat::Font big = plat::Font::boldSystemFont(20);
    auto price = S::getPriceAttribute("¥6.00", big);
    EXPECT_EQ(price.string(), "¥6.00");
    EXPECT_EQ(price.attributesAt(0).font, big);
    plat::TextRange range;
    price.attributesAt(1, &range);
    EXPECT_FALSE(price.attributesAt(1).font.has_value());
    // The big font covers the first character, the currency sign. The run without a font starts at
    // 1 and is 4 long, the "6.00".
    EXPECT_EQ(range, (plat::TextRange{1, 4}));
    // Positions count UTF-16 units, so 1 is the second half of the emoji. It must carry the big
    // font too, or the run would cut the character in two.
    EXPECT_EQ(S::getPriceAttribute("😀1", big).attributesAt(1).font, big);  // a pair stays whole
    EXPECT_TRUE(S::getPriceAttribute("", big).empty());
}

// One entry to a line after a tab, with a comma after each but the last. Strings are neither
// quoted nor escaped, so the number 1 and a string "1" look alike and the comma in "x,y" looks
// like a separator. The form is for reading and cannot be parsed back.
TEST(AccountLog, DescriptionsOfCollections) {
    // The client's log form of dictionaries and arrays is the "%@" form of plat::describe.
    struct Row {
        plat::Json value;
        std::string text;
    } rows[] = {
        {plat::Json::object(), "{\n}"},
        {plat::Json::array(), "[\n]"},
        {plat::Json{{"a", 1}, {"b", "x,y"}}, "{\n\ta : 1,\n\tb : x,y\n}"},
        {plat::Json::array({1, "2"}), "[\n\t1,\n\t2\n]"},
    };
    for (const auto& row : rows)
        EXPECT_EQ(plat::describe(row.value), row.text);
}

}  // namespace helpers_test
