// Attributed text: UTF-16 positions over UTF-8 text (CJK, emoji, malformed bytes) and attribute
// runs over UTF-16 ranges, as the platform counts them.
#include <gtest/gtest.h>

#include "platform/ui/text.h"
#include "platform/ui/text_engine.h"

namespace text_test {

using namespace plat;

// "累计充值：" is five UTF-16 units; "😀" is two (a surrogate pair); "é" one.
const std::string kMixed = "累计充值：😀é1";

TEST(Utf16, LengthsAndOffsets) {
    struct Case {
        std::string text;
        std::size_t units;
    };
    const Case cases[] = {
        {"", 0},
        {"abc", 3},
        {"累计充值：", 5},
        {"😀", 2},
        {"👍🏽", 4},  // emoji with a skin-tone modifier: two pairs
        {kMixed, 5 + 2 + 1 + 1},
        {"\xEF\xBF\xBC", 1},  // attachment character
        {"a\xFF"
         "b",
         3},  // a stray byte counts as one unit
    };
    for (const Case& c : cases)
        EXPECT_EQ(utf16Length(c.text), c.units) << c.text;

    struct Offset {
        std::size_t utf16;
        std::size_t byte;
    };
    // 累 计 充 值 ： are 3 bytes each; 😀 4 bytes; é 2 bytes.
    const Offset offsets[] = {{0, 0},  {1, 3},  {5, 15}, {6, 15} /* inside the pair: its start */,
                              {7, 19}, {8, 21}, {9, 22}, {50, 22}};
    for (const Offset& o : offsets) {
        EXPECT_EQ(utf8OffsetOfUtf16(kMixed, o.utf16), o.byte) << o.utf16;
    }
    EXPECT_EQ(utf16IndexOfUtf8(kMixed, 15), 5u);
    EXPECT_EQ(utf16IndexOfUtf8(kMixed, 17), 5u);  // inside the emoji's bytes
    EXPECT_EQ(utf16IndexOfUtf8(kMixed, 19), 7u);
}

TEST(Utf16, SubstringsAndSearch) {
    EXPECT_EQ(utf16Substring(kMixed, {0, 5}), "累计充值：");
    EXPECT_EQ(utf16Substring(kMixed, {5, 2}), "😀");
    EXPECT_EQ(utf16Substring(kMixed, {5, 3}), "😀é");
    EXPECT_EQ(utf16Substring(kMixed, {7, 100}), "é1");
    EXPECT_EQ(utf16Find(kMixed, "é"), (TextRange{7, 1}));
    EXPECT_EQ(utf16Find("《用户服务协议》和《用户隐私政策》", "《用户隐私政策》"), (TextRange{9, 8}));
    EXPECT_EQ(utf16Find(kMixed, "x").location, kNotFound);
    EXPECT_EQ(utf16Find("aXaX", "X", 2), (TextRange{3, 1}));
    EXPECT_EQ(toUtf16(kMixed).size(), 9u);
    EXPECT_EQ(fromUtf16(toUtf16(kMixed)), kMixed);
    EXPECT_EQ(fromUtf16(std::u16string(1, char16_t(0xD800))), "\xEF\xBF\xBD");  // lone surrogate
}

TEST(AttributedText, RangesAreUtf16Units) {
    // The product's money line: the whole text in one colour, the amount and 元 from index 5.
    const std::string amount = "648";
    AttributedString s("累计充值：" + amount + "元");
    TextAttributes base;
    base.foregroundColor = Color::rgb255(85, 53, 61);
    s.addAttributes(base, {0, s.length()});
    TextAttributes red;
    red.foregroundColor = Color::rgb255(242, 66, 66);
    s.addAttributes(red, {5, amount.size() + 1});
    ASSERT_EQ(s.runs().size(), 2u);
    EXPECT_EQ(s.runs()[0].range, (TextRange{0, 5}));
    EXPECT_EQ(s.runs()[1].range, (TextRange{5, 4}));
    TextRange effective;
    EXPECT_EQ(s.attributesAt(6, &effective).foregroundColor, red.foregroundColor);
    EXPECT_EQ(effective, (TextRange{5, 4}));
    EXPECT_EQ(s.attributesAt(4).foregroundColor, base.foregroundColor);
}

TEST(AttributedText, EmojiBeforeTheStyledRange) {
    AttributedString s(kMixed);
    TextAttributes bold;
    bold.font = Font::boldSystemFont(12);
    s.addAttributes(bold, {7, 1});  // é, after the two units of the emoji
    TextRange r;
    EXPECT_TRUE(s.attributesAt(7, &r).font.has_value());
    EXPECT_EQ(r, (TextRange{7, 1}));
    EXPECT_FALSE(s.attributesAt(5).font.has_value());
    EXPECT_FALSE(s.attributesAt(8).font.has_value());
}

TEST(AttributedText, EditsKeepRunsAligned) {
    TextAttributes a, b;
    a.foregroundColor = Color::red();
    b.foregroundColor = Color::blue();
    AttributedString s("名称", a);
    s.append(AttributedString::withAttachment({nullptr, {2, 0, 10, 6}}));
    EXPECT_EQ(s.length(), 3u);
    EXPECT_TRUE(s.attributesAt(2).attachment.has_value());
    s.append("后", b);
    EXPECT_EQ(s.string(), "名称\xEF\xBF\xBC后");
    ASSERT_EQ(s.runs().size(), 3u);
    // Inserting shifts later runs; the inserted text brings its own attributes.
    s.insert(AttributedString("😀", b), 0);
    EXPECT_EQ(s.length(), 6u);
    EXPECT_EQ(s.attributesAt(0).foregroundColor, b.foregroundColor);
    EXPECT_EQ(s.attributesAt(2).foregroundColor, a.foregroundColor);
    EXPECT_TRUE(s.attributesAt(4).attachment.has_value());
    // Replaced characters take the attributes of the first one replaced.
    s.replaceCharacters({2, 2}, "礼包礼包");
    EXPECT_EQ(s.string(), "😀礼包礼包\xEF\xBF\xBC后");
    TextRange r;
    EXPECT_EQ(s.attributesAt(3, &r).foregroundColor, a.foregroundColor);
    EXPECT_EQ(r, (TextRange{2, 4}));
    s.deleteCharacters({0, 2});
    EXPECT_EQ(s.string(), "礼包礼包\xEF\xBF\xBC后");
    EXPECT_EQ(s.substring({4, 2}).string(), "\xEF\xBF\xBC后");
    // Removing an attribute over part of a run splits it.
    TextAttributes mask;
    mask.foregroundColor = Color();
    s.removeAttributes(mask, {1, 2});
    EXPECT_FALSE(s.attributesAt(1).foregroundColor.has_value());
    EXPECT_TRUE(s.attributesAt(3).foregroundColor.has_value());
}

TEST(AttributedText, RangesPastTheEndAreClamped) {
    // The platform would raise; here the range is cut to the text (and logged).
    AttributedString s("(累计充值5元领取)");
    TextAttributes red;
    red.foregroundColor = Color::red();
    s.addAttributes(red, {5, 40});
    EXPECT_EQ(s.runs().back().range, (TextRange{5, s.length() - 5}));
    s.addAttributes(red, {500, 3});
    EXPECT_EQ(s.length(), utf16Length(s.string()));
}

TEST(AttributedText, HashSeesAttributesAndText) {
    TextAttributes a;
    a.foregroundColor = Color::red();
    AttributedString x("同样", a), y("同样", a), z("同样");
    EXPECT_EQ(x.hash(), y.hash());
    EXPECT_NE(x.hash(), z.hash());
    TextAttributes k;
    k.kern = 1;
    y.addAttributes(k, {1, 1});
    EXPECT_NE(x.hash(), y.hash());
}

// A text from a reply is laid out only as far as a screen could show it, and never cut inside a
// surrogate pair.
TEST(AttributedText, LaidOutTextIsCutAtTheLimit) {
    using plat::kLaidOutTextLimit;
    const std::string emoji = "\xF0\x9F\x98\x80";  // two UTF-16 units
    const struct {
        std::string text;
        std::size_t laidOut;
    } cases[] = {
        {std::string(kLaidOutTextLimit, 'a'), kLaidOutTextLimit},
        {std::string(40000, 'a'), kLaidOutTextLimit},
        {std::string(kLaidOutTextLimit - 1, 'a') + emoji, kLaidOutTextLimit - 1},
        {std::string(kLaidOutTextLimit - 2, 'a') + emoji + "b", kLaidOutTextLimit},
    };
    for (const auto& c : cases) {
        const plat::AttributedString cut = plat::textToLayOut(plat::AttributedString(c.text));
        EXPECT_EQ(cut.length(), c.laidOut) << c.text.size();
        EXPECT_EQ(cut.string(), c.text.substr(0, cut.string().size()));
    }
}

// Without the Pango engine the estimate keeps lines by the same rule: a last line may hang out of
// the box by a sixth of its height.
TEST(TextEstimate, KeepsALineThatHangsOverALittle) {
    ASSERT_FALSE(hasInstalledTextEngine());
    const double lh = textEngine().metrics(Font::systemFont(16)).lineHeight;
    TextAttributes a;
    a.font = Font::systemFont(16);
    const AttributedString s("测试文字测试文字测试文字", a);
    const double width = textEngine().layout(s, {})->size().width / 3 + 1;
    EXPECT_EQ(textEngine().layout(s, {width, 1.85 * lh, 0})->lineCount(), 2);
    EXPECT_EQ(textEngine().layout(s, {width, 1.8 * lh, 0})->lineCount(), 1);
    EXPECT_EQ(textEngine().layout(s, {width, 0, 0})->lineCount(), 3);
}

TEST(Colors, FromTriplesAndHex) {
    EXPECT_EQ(Color::rgb255(143, 62, 13).rgba32(), 0x8F3E0DFFu);
    EXPECT_EQ(Color::fromHex("#6137E7")->rgba32(), 0x6137E7FFu);
    EXPECT_EQ(Color::fromHex("0X4988FD")->rgba32(), 0x4988FDFFu);
    EXPECT_EQ(Color::fromHex("f0f0f0")->rgba32(), 0xF0F0F0FFu);
    EXPECT_FALSE(Color::fromHex("#12345").has_value());
    EXPECT_FALSE(Color::fromHex("zzzzzz").has_value());
    EXPECT_TRUE(Color::clear().isClear());
    EXPECT_DOUBLE_EQ(Color::black().withAlpha(0.3).a(), 0.3);
}

}  // namespace text_test
