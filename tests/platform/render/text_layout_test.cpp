// Text through the Pango engine: measurement at a width or height, wrapping of CJK text, line
// spacing and first-line indent, truncation (tail, middle), inline images, the character at a
// point over UTF-16 positions, labels sizing themselves, and buttons laying out title and image.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/render/render.h"
#include "platform/ui/application.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/label.h"
#include "platform/ui/text_engine.h"

namespace text_layout_test {

using namespace plat;

class TextLayoutTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { render::install(); }
    void SetUp() override {
        Application::shared().resetForTesting();
        lineHeight = Font::systemFont(16).lineHeight();
    }
    static AttributedString text(const std::string& s, double size = 16) {
        TextAttributes a;
        a.font = Font::systemFont(size);
        return AttributedString(s, a);
    }
    double lineHeight = 0;
};

TEST_F(TextLayoutTest, FontsResolve) {
    const FontMetrics m = Font::systemFont(16).metrics();
    EXPECT_GT(m.ascender, 0);
    EXPECT_LT(m.descender, 0);
    EXPECT_GE(m.lineHeight, m.ascender - m.descender);
    EXPECT_GT(lineHeight, 16);
    // An ideograph of the CJK face is one em wide, whatever application font asked for it.
    for (const char* name :
         {"YouSheBiaoTiHei", "FZZhengHeiS-B-GB", "FZLanTingKanHei-R-GBK", "FZLanTingHeiS-H-GB", "FZCuYuan-M03S"}) {
        EXPECT_DOUBLE_EQ(sizeWithFont("领取成功", Font::named(name, 14)).width, 56) << name;
    }
    // The bold faces draw Latin text wider than the regular ones.
    EXPECT_GT(sizeWithFont("Claim 648", Font::named("FZZhengHeiS-B-GB", 14)).width,
              sizeWithFont("Claim 648", Font::named("FZLanTingKanHei-R-GBK", 14)).width);
}

TEST_F(TextLayoutTest, MeasuresAtAWidth) {
    struct Case {
        const char* what;
        std::string s;
        Size constraint;
        bool lineFragments;
        Size expect;  // in ems of 16 and lines
    };
    const double lh = lineHeight;
    const Case cases[] = {
        {"one line", "测试文字", {0, 0}, true, {64, lh}},
        {"wraps between ideographs", "测试文字测试文字", {40, 0}, true, {32, 4 * lh}},
        {"exact fit stays on one line", "测试文字", {64, 0}, true, {64, lh}},
        {"explicit line breaks", "测试\n文字文字", {0, 0}, true, {64, 2 * lh}},
        {"no line fragments: one line whatever the width", "测试文字测试文字", {40, 0}, false, {128, lh}},
        {"a finite height keeps the lines that fit", "测试文字测试文字", {40, 2.5 * lh}, true, {32, 2 * lh}},
        {"a huge height is no limit", "测试文字测试文字", {40, 3.4028234663852886e38}, true, {32, 4 * lh}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Size s = boundingSize(text(c.s), c.constraint, c.lineFragments);
        EXPECT_NEAR(s.width, c.expect.width, 1e-6);
        EXPECT_NEAR(s.height, c.expect.height, 1e-6);
    }
}

TEST_F(TextLayoutTest, RuleParagraphLineSpacingAndIndent) {
    // The product's rule styling: left aligned, line spacing 2, first-line head indent 15.
    TextAttributes a;
    a.font = Font::systemFont(16);
    ParagraphStyle p;
    p.alignment = TextAlignment::Left;
    p.lineSpacing = 2;
    p.firstLineHeadIndent = 15;
    a.paragraphStyle = p;
    // 12 ideographs in 100 points: 5 after the indent, then 6, then 1.
    const Size s = boundingSize(AttributedString("测试文字测试文字测试文字", a), {100, 0});
    EXPECT_NEAR(s.height, 3 * lineHeight + 2 * 2, 1e-6);
    EXPECT_NEAR(s.width, 96, 1e-6);
    auto layout = textEngine().layout(AttributedString("测试文字测试文字测试文字", a), {100, 0, 0});
    EXPECT_EQ(layout->lineCount(), 3);
    EXPECT_NEAR(layout->characterRect(0).origin.x, 15, 1e-6);
    EXPECT_NEAR(layout->characterRect(5).origin.x, 0, 1e-6);
    EXPECT_NEAR(layout->characterRect(5).origin.y, lineHeight + 2, 1e-6);
}

TEST_F(TextLayoutTest, ParagraphSpacingFollowsEachParagraph) {
    TextAttributes a;
    a.font = Font::systemFont(16);
    ParagraphStyle p;
    p.paragraphSpacing = 10;
    a.paragraphStyle = p;
    const Size s = boundingSize(AttributedString("第一段\n第二段\n第三段", a), {0, 0});
    EXPECT_NEAR(s.height, 3 * lineHeight + 2 * 10, 1e-6);
}

TEST_F(TextLayoutTest, Truncation) {
    struct Case {
        const char* what;
        LineBreakMode mode;
        int lines;
        double width;
        double height;
        int expectLines;
        bool truncated;
    };
    const std::string s = "测试文字测试文字测试文字";  // 192 points on one line
    const Case cases[] = {
        {"tail, one line", LineBreakMode::TruncatingTail, 1, 50, 0, 1, true},
        {"middle, one line", LineBreakMode::TruncatingMiddle, 1, 100, 0, 1, true},
        {"head, one line", LineBreakMode::TruncatingHead, 1, 100, 0, 1, true},
        {"two lines, tail", LineBreakMode::TruncatingTail, 2, 50, 0, 2, true},
        {"height of two lines", LineBreakMode::TruncatingTail, 0, 50, 2.2 * lineHeight, 2, true},
        {"fits: nothing cut", LineBreakMode::TruncatingTail, 1, 200, 0, 1, false},
        {"word wrapping cut at the line limit", LineBreakMode::WordWrapping, 2, 50, 0, 2, true},
        {"clipping one line", LineBreakMode::Clipping, 1, 50, 0, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TextContainer box;
        box.width = c.width;
        box.height = c.height;
        box.maximumNumberOfLines = c.lines;
        box.lineBreakMode = c.mode;
        auto layout = textEngine().layout(text(s), box);
        EXPECT_EQ(layout->lineCount(), c.expectLines);
        EXPECT_EQ(layout->isTruncated(), c.truncated);
        if (c.mode != LineBreakMode::Clipping) {
            EXPECT_LE(layout->size().width, c.width + 1e-6);
        }
        EXPECT_NEAR(layout->size().height, c.expectLines * lineHeight, 1e-6);
    }
}

// The catalogue's multi-line labels of fixed size, with the fonts, boxes and texts their screens
// give them: every line is drawn. Our CJK face's lines are a little taller than the phone's, so a
// box sized for N of the phone's lines is a few percent short for ours (the server openings' note:
// two lines of 14 pt measure 40.54 pt in its 40 pt box); a line hanging over by a sixth of its
// height or less is kept.
TEST_F(TextLayoutTest, FixedHeightMultiLineLabelsOfTheCatalogueShowEveryLine) {
    struct Case {
        const char* where;
        Font font;
        Size box;
        std::string text;
        int lines;
    };
    const Case cases[] = {
        {"TNServerVC head: the dynamic-opening note",
         Font::systemFont(14),
         {375, 40},
         "动态开服即上一区服玩家人数达到要求后自动开启下一区服，请以游戏内具体区服为准",
         2},
        {"KXPorPrivilegeMenuCell tab", Font::named("YouSheBiaoTiHei", 12), {41, 48}, "白银一档", 2},
        {"TNSuStrategyVC review",
         Font::systemFont(13),
         {291, 38},
         "充值活动力度挺大，首充双倍很值。就是晚上服务器有点卡，希望优化一下。",
         2},
        {"TNGameOverView notice",
         Font::systemFont(16),
         {250, 100},
         "根据国家规定，未成年玩家每日在线时间受限。您今天的游戏时间已经到达上限。",
         3},
        {"KXJHPorInfiniteRechargeCell rule",
         Font::named("FZLanTingKanHei-R-GBK", 10),
         {128, 29},
         "单抽消耗一次，五连抽消耗五次。",
         2},
        {"KXSuperTurnTableCell tip",
         Font::named("FZLanTingKanHei-R-GBK", 10),
         {135, 29},
         "累计抽奖十次可领取中心大奖。",
         2},
        {"KXJHVoucherRuleView subtitle",
         Font::named("FZLanTingHeiS-H-GB", 8),
         {150, 25},
         "每日 0 点刷新，奖励通过邮件发放，请注意查收",
         2},
        {"KXPropsRightBaseCell time",
         Font::named("FZLanTingKanHei-R-GBK", 9.93),
         {158, 30},
         "活动时间 2月1日 00:00-2月7日 23:59",
         2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        Label label({0, 0, c.box.width, c.box.height});
        label.setNumberOfLines(0);
        label.setFont(c.font);
        label.setTextAlignment(TextAlignment::Center);
        label.setText(c.text);
        const auto layout = label.currentLayout();
        EXPECT_EQ(layout->lineCount(), c.lines);
        EXPECT_FALSE(layout->isTruncated());
        // Drawn lines stay within a sixth of a line of the box, centred on it.
        EXPECT_LE(layout->size().height - c.box.height, c.font.lineHeight() / 6 + 1e-6);
    }
}

// A line that hangs out of its box by more than a sixth of its height is still left out.
TEST_F(TextLayoutTest, ALineMostlyOutsideItsBoxIsLeftOut) {
    const std::string s = "测试文字测试文字测试文字";  // three lines of four in 64 points
    for (const double lines : {1.8, 2.8}) {
        SCOPED_TRACE(lines);
        auto layout = textEngine().layout(text(s), {64, lines * lineHeight, 0});
        EXPECT_EQ(layout->lineCount(), static_cast<int>(lines));
        EXPECT_TRUE(layout->isTruncated());
        layout = textEngine().layout(text(s), {64, (std::ceil(lines) - 0.15) * lineHeight, 0});
        EXPECT_EQ(layout->lineCount(), static_cast<int>(std::ceil(lines)));
    }
}

TEST_F(TextLayoutTest, MiddleTruncationKeepsBothEnds) {
    TextContainer box;
    box.width = 100;
    box.maximumNumberOfLines = 1;
    box.lineBreakMode = LineBreakMode::TruncatingMiddle;
    auto layout = textEngine().layout(text("头中中中中中中中中中中尾"), box);
    // The first and the last character are still laid out, the middle ones are not.
    EXPECT_GT(layout->characterRect(0).size.width, 0);
    EXPECT_GT(layout->characterRect(11).size.width, 0);
    EXPECT_GT(layout->characterRect(11).origin.x, 50);
}

TEST_F(TextLayoutTest, CharacterAtAPointCountsUtf16) {
    // An emoji (two UTF-16 units) before two ideographs.
    auto layout = textEngine().layout(text("😀测试"), {});
    const Rect ce = layout->characterRect(0);
    const Rect c1 = layout->characterRect(2);
    const Rect c2 = layout->characterRect(3);
    ASSERT_GT(ce.size.width, 0);
    EXPECT_EQ(layout->characterRect(1), ce);  // the pair's second unit is the same character
    EXPECT_NEAR(c1.origin.x, ce.size.width, 1e-6);
    struct Case {
        Point p;
        std::size_t index;
    };
    const double y = lineHeight / 2;
    const Case cases[] = {
        {{ce.origin.x + 1, y}, 0},  // before the emoji
        {{ce.maxX() - 1, y}, 2},    // its trailing half: after both units
        {{c1.origin.x + 2, y}, 2},
        {{c1.maxX() - 2, y}, 3},
        {{c2.maxX() + 40, y}, 4},  // past the end of the line
        {{-5, y}, 0},
        {{c1.origin.x + 2, lineHeight * 5}, 2},  // below the text: the last line
    };
    for (const Case& c : cases)
        EXPECT_EQ(layout->characterIndexAt(c.p), c.index) << toString(c.p);
}

TEST_F(TextLayoutTest, CharacterAtAPointOnTheSecondLine) {
    // A notice body: lead text then the link text, wrapped in 80 points (5 ideographs a line).
    const std::string lead = "请阅读并同意";
    const std::string link = "《用户协议》";
    auto layout = textEngine().layout(text(lead + link), {80, 0, 0});
    ASSERT_EQ(layout->lineCount(), 3);
    const TextRange linkRange = utf16Find(lead + link, link);
    EXPECT_EQ(linkRange, (TextRange{6, 6}));
    // Second line holds characters 5..9: the first quarter of its third character is index 7.
    EXPECT_EQ(layout->characterIndexAt({2 * 16 + 4, lineHeight * 1.5}), 7u);
}

TEST_F(TextLayoutTest, InlineImagesTakeTheirBounds) {
    auto icon = Image::withColor(Color::red(), {46, 46});
    AttributedString s;
    s.append(AttributedString::withAttachment({icon, {0, -20, 46, 46}}));
    s.append(text("此活动为限时活动"));
    auto layout = textEngine().layout(s, {});
    EXPECT_NEAR(layout->size().width, 46 + 8 * 16, 1e-6);
    // The line grows to hold the image: 26 points above the baseline, 20 below.
    EXPECT_GE(layout->size().height, 46);
    EXPECT_EQ(layout->characterIndexAt({30, 10}), 1u);  // the image counts as one unit
}

TEST_F(TextLayoutTest, LabelsSizeToFitAndKeepTheirLayout) {
    Label label(Rect{0, 0, 10, 10});
    label.setFont(Font::systemFont(16));
    label.setText("防沉迷提示");
    label.sizeToFit();
    EXPECT_EQ(label.frame(), (Rect{0, 0, 80, std::ceil(lineHeight)}));
    // Multi-line labels wrap at their width.
    Label multi(Rect{0, 0, 40, 10});
    multi.setFont(Font::systemFont(16));
    multi.setNumberOfLines(0);
    multi.setText("测试文字测试");
    EXPECT_EQ(multi.sizeThatFits({40, 0}), (Size{32, std::ceil(3 * lineHeight)}));
    // The drawing layout is made once and reused while nothing changes.
    multi.setFrame({0, 0, 40, 200});
    auto first = multi.currentLayout();
    EXPECT_EQ(multi.currentLayout(), first);
    multi.setTextColor(Color::red());
    EXPECT_NE(multi.currentLayout(), first);
    // Centred vertically in the bounds.
    EXPECT_NEAR(multi.textRect().origin.y, (200 - 3 * lineHeight) / 2, 1e-6);
}

TEST_F(TextLayoutTest, LabelStyleFillsWhatTheTextLeavesOpen) {
    Label label;
    label.setFont(Font::named("FZLanTingKanHei-R-GBK", 12));
    label.setTextColor(Color::rgb255(136, 98, 69));
    AttributedString s;
    s.append(AttributedString::withAttachment({Image::withColor(Color::red(), {10, 10}), {-2, 0, 10, 10}}));
    TextAttributes red;
    red.foregroundColor = Color::red();
    s.append("标题", {});
    s.append("!", red);
    label.setAttributedText(s);
    const AttributedString r = label.resolvedText();
    EXPECT_EQ(r.attributesAt(1).font, label.font());
    EXPECT_EQ(r.attributesAt(1).foregroundColor, Color::rgb255(136, 98, 69));
    EXPECT_EQ(r.attributesAt(3).foregroundColor, Color::red());
    // A font set afterwards applies over the whole text.
    TextAttributes big;
    big.font = Font::systemFont(30);
    label.setAttributedText(AttributedString("大字", big));
    label.setFont(Font::systemFont(10));
    EXPECT_EQ(label.resolvedText().attributesAt(0).font, Font::systemFont(10));
}

TEST_F(TextLayoutTest, ButtonPlacesImageAndTitle) {
    auto icon = Image::withColor(Color::red(), {20, 20});
    struct Case {
        const char* what;
        EdgeInsets image;
        EdgeInsets title;
        ContentHorizontalAlignment align;
        Rect imageRect;
        Rect titleRect;
    };
    // Button 200 × 60; title "领取" in 16 points is 32 wide.
    const double th = std::ceil(lineHeight);
    const Case cases[] = {
        {"centred together", {}, {}, ContentHorizontalAlignment::Center, {74, 20, 20, 20}, {94, (60 - th) / 2, 32, th}},
        {"left", {}, {}, ContentHorizontalAlignment::Left, {0, 20, 20, 20}, {20, (60 - th) / 2, 32, th}},
        {"right", {}, {}, ContentHorizontalAlignment::Right, {148, 20, 20, 20}, {168, (60 - th) / 2, 32, th}},
        // Image above the title with 4 points between (the account screens' layout helper).
        {"image above title",
         {-(th + 4), 0, 0, -32},
         {0, -20, -(20 + 4), 0},
         ContentHorizontalAlignment::Center,
         {90, 20 - (th + 4) / 2, 20, 20},
         {84, (60 - th) / 2 + 12, 32, th}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Button b(Rect{0, 0, 200, 60});
        b.titleLabel().setFont(Font::systemFont(16));
        b.setTitle("领取");
        b.setImage(icon);
        b.setImageEdgeInsets(c.image);
        b.setTitleEdgeInsets(c.title);
        b.setContentHorizontalAlignment(c.align);
        b.layoutIfNeeded();
        EXPECT_TRUE(nearlyEqual(b.imageView().frame(), c.imageRect, 1e-9)) << toString(b.imageView().frame());
        EXPECT_TRUE(nearlyEqual(b.titleLabel().frame(), c.titleRect, 1e-9)) << toString(b.titleLabel().frame());
    }
}

TEST_F(TextLayoutTest, FloatingHelperImageFillsTheVisibleHalf) {
    // 60 × 90 button, image insets (0, 0, 0, 30), aspect-fit image view: the image keeps to the
    // left half, which is what shows when the button sits half off the screen edge.
    Button b(Rect{0, 0, 60, 90});
    b.setImage(Image::withColor(Color::blue(), {60, 90}));
    b.setImageEdgeInsets({0, 0, 0, 30});
    b.imageView().setContentMode(ContentMode::ScaleAspectFit);
    b.layoutIfNeeded();
    EXPECT_EQ(b.imageView().frame(), (Rect{0, 0, 30, 90}));
}

TEST_F(TextLayoutTest, ButtonStatesFallBackToNormal) {
    Button b(Rect{0, 0, 100, 40});
    auto normal = Image::withColor(Color::red());
    auto disabled = Image::withColor(Color::gray());
    b.setBackgroundImage(normal);
    b.setBackgroundImage(disabled, control_state::Disabled);
    b.setTitle("购 买");
    b.setTitleColor(Color::whiteColor());
    b.setTitleColor(Color::rgb255(101, 80, 46), control_state::Selected);
    EXPECT_EQ(b.currentBackgroundImage(), normal);
    b.setEnabled(false);
    EXPECT_EQ(b.currentBackgroundImage(), disabled);
    EXPECT_EQ(b.currentTitle(), "购 买");
    b.setEnabled(true);
    b.setSelected(true);
    EXPECT_EQ(b.titleLabel().textColor(), Color::rgb255(101, 80, 46));
    EXPECT_EQ(b.currentBackgroundImage(), normal);
    // Selected and highlighted together fall back to normal, not to selected.
    b.setHighlighted(true);
    EXPECT_EQ(b.titleColorForState(b.state()), Color::whiteColor());
    // An attributed title wins over the plain one.
    TextAttributes a;
    a.font = Font::named("YouSheBiaoTiHei", 14);
    a.strokeWidth = -2;
    b.setAttributedTitle(AttributedString("已购买", a));
    EXPECT_EQ(b.currentTitle(), "已购买");
    EXPECT_EQ(b.titleLabel().text(), "已购买");
}

}  // namespace text_layout_test
