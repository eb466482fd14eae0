// Painting a sample screen headless: CJK text with strokes, shadows and a pattern fill, bundle
// art, a stretched button, a turned tile, a rounded pop-up with border and shadow over a
// translucent cover with a blur view. The PNG is written to the test's build folder
// (ui-pictures/sample-screen.png) and its pixels are checked where the painting must differ.
#include <gtest/gtest.h>

#include <cairo.h>

#include <cmath>
#include <numbers>

#include "platform/render/paint.h"
#include "platform/ui/activity_indicator.h"
#include "platform/ui/button.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"
#include "platform/ui/screen.h"
#include "platform/ui/visual_effect_view.h"
#include "support/test_env.h"
#include "support/ui_driver.h"

namespace paint_test {

using namespace plat;

struct Pixel {
    int r = 0, g = 0, b = 0, a = 255;
    int luma() const { return (r * 299 + g * 587 + b * 114) / 1000; }
};

class Png {
public:
    explicit Png(const std::string& path) : s_(cairo_image_surface_create_from_png(path.c_str())) {}
    ~Png() { cairo_surface_destroy(s_); }
    bool ok() const { return cairo_surface_status(s_) == CAIRO_STATUS_SUCCESS; }
    int width() const { return cairo_image_surface_get_width(s_); }
    int height() const { return cairo_image_surface_get_height(s_); }
    // A pixel at a point (in points, scale 2), un-premultiplied.
    Pixel at(double x, double y, double scale = 2) const {
        const int px = static_cast<int>(x * scale), py = static_cast<int>(y * scale);
        const auto* row = cairo_image_surface_get_data(s_) + py * cairo_image_surface_get_stride(s_);
        const std::uint32_t v = reinterpret_cast<const std::uint32_t*>(row)[px];
        const int a = v >> 24;
        auto un = [&](int c) { return a ? std::min(255, c * 255 / a) : 0; };
        return {un((v >> 16) & 255), un((v >> 8) & 255), un(v & 255), a};
    }
    // Pixels in a box (points) whose colour is near `c`.
    int count(Rect box, Pixel c, int tolerance = 40, double scale = 2) const {
        int n = 0;
        for (int y = static_cast<int>(box.minY() * scale); y < static_cast<int>(box.maxY() * scale); ++y) {
            for (int x = static_cast<int>(box.minX() * scale); x < static_cast<int>(box.maxX() * scale); ++x) {
                const Pixel p = at(x / scale, y / scale, scale);
                if (std::abs(p.r - c.r) <= tolerance && std::abs(p.g - c.g) <= tolerance &&
                    std::abs(p.b - c.b) <= tolerance)
                    ++n;
            }
        }
        return n;
    }

private:
    cairo_surface_t* s_;
};

class PaintTest : public ::testing::Test {
protected:
    void SetUp() override {
        Application::shared().resetForTesting();
        test::UiDriver::setScreen({375, 667}, 2, InterfaceOrientation::LandscapeRight);
    }
    void TearDown() override { Application::shared().resetForTesting(); }

    test::TestEnv env;
    test::UiDriver ui;
};

std::shared_ptr<Label> label(Rect frame, const std::string& text, Font font, Color color) {
    auto l = std::make_shared<Label>(frame);
    l->setFont(font);
    l->setTextColor(color);
    l->setText(text);
    return l;
}

TEST_F(PaintTest, SampleScreen) {
    // The design phone turned: the mall's design box is the screen's middle 667 × 375.
    const Size screenSize = Screen::main().bounds().size;
    ASSERT_DOUBLE_EQ(screenSize.width, 667);
    auto window = std::make_shared<Window>(Screen::main().bounds());
    window->setBackgroundColor(Color::black());
    window->makeKeyAndVisible();

    // The mall window: background art, a title with the pattern fill, stroke and shadow, the rule
    // paragraph, the money line with a highlighted amount, a stretched buy button and a ring tile.
    auto mall = std::make_shared<ImageView>(Image::named("ZIDUDIRE.bundle/mall/bgcon_supermall"));
    ASSERT_NE(mall->image(), nullptr);
    mall->setUserInteractionEnabled(true);
    mall->setFrame({0, (screenSize.height - 375) / 2, 667, 375});
    window->addSubview(mall);

    TextAttributes title;
    title.font = Font::named("YouSheBiaoTiHei", 28);
    title.foregroundColor = Color::patternImage(Image::named("ZIDUDIRE.bundle/gifts/fontchange"));
    title.strokeWidth = -2;
    title.strokeColor = Color::rgb255(191, 94, 29);
    title.shadow = Shadow{{0, 2}, 2, Color::rgb255(147, 104, 51)};
    auto titleLabel = std::make_shared<Label>(Rect{30, 20, 300, 44});
    titleLabel->setAttributedText(AttributedString("节日福利大礼包", title));
    mall->addSubview(titleLabel);

    TextAttributes rule;
    rule.font = Font::named("FZLanTingKanHei-R-GBK", 12);
    rule.foregroundColor = Color::rgb255(114, 68, 11);
    ParagraphStyle para;
    para.alignment = TextAlignment::Left;
    para.lineSpacing = 2;
    para.firstLineHeadIndent = 15;
    rule.paragraphStyle = para;
    auto ruleLabel = std::make_shared<Label>(Rect{30, 70, 260, 80});
    ruleLabel->setNumberOfLines(0);
    ruleLabel->setAttributedText(
        AttributedString("活动期间累计充值达到指定金额即可领取对应档位的奖励，每个档位每个角色限领一次。奖励通过游戏内"
                         "邮件发放，请注意查收。",
                         rule));
    mall->addSubview(ruleLabel);

    const std::string amount = "648";
    AttributedString money("累计充值：" + amount + "元");
    TextAttributes base;
    base.font = Font::named("FZCuYuan-M03S", 14);
    base.foregroundColor = Color::rgb255(85, 53, 61);
    money.addAttributes(base, {0, money.length()});
    TextAttributes red;
    red.foregroundColor = Color::rgb255(242, 66, 66);
    money.addAttributes(red, {5, amount.size() + 1});
    auto moneyLabel = std::make_shared<Label>(Rect{30, 160, 260, 24});
    moneyLabel->setAttributedText(money);
    mall->addSubview(moneyLabel);

    // Inline image then text: the ended-activity notice.
    AttributedString notice;
    notice.append(
        AttributedString::withAttachment({Image::named("ZIDUDIRE.bundle/gifts/voucher_reco_icon"), {0, -10, 28, 28}}));
    TextAttributes noticeStyle;
    noticeStyle.font = Font::named("FZLanTingKanHei-R-GBK", 12);
    noticeStyle.foregroundColor = Color::rgb255(136, 98, 69);
    notice.append("此活动为限时活动，活动时间已结束。", noticeStyle);
    auto noticeLabel = std::make_shared<Label>(Rect{30, 190, 300, 34});
    noticeLabel->setAttributedText(notice);
    mall->addSubview(noticeLabel);

    auto buy = std::make_shared<Button>(Rect{30, 240, 120, 40});
    buy->setBackgroundImage(Image::named("ZIDUDIRE.bundle/gifts/time_btn_normal")->resizableImage({10, 20, 10, 20}));
    TextAttributes buyTitle;
    buyTitle.font = Font::named("YouSheBiaoTiHei", 16);
    buyTitle.foregroundColor = Color::whiteColor();
    buyTitle.strokeWidth = -2;
    buyTitle.strokeColor = Color::rgb255(121, 94, 24);
    buy->setAttributedTitle(AttributedString("购 买", buyTitle));
    mall->addSubview(buy);

    // A ring tile: anchor at its bottom middle, turned 45° about it.
    auto tile = std::make_shared<View>(Rect{0, 0, 60, 80});
    tile->setBackgroundColor(Color::rgb255(230, 40, 40));
    tile->layer().setAnchorPoint({0.5, 1.0});
    tile->layer().setPosition({480, 200});
    tile->setTransform(AffineTransform::rotation(std::numbers::pi / 4));
    auto tileName = label({0, 60, 60, 16}, "金币 * 100", Font::systemFont(10), Color::whiteColor());
    tileName->setTextAlignment(TextAlignment::Center);
    tileName->setLineBreakMode(LineBreakMode::TruncatingMiddle);
    tile->addSubview(tileName);
    mall->addSubview(tile);

    auto hidden = label({400, 300, 200, 30}, "不应出现", Font::systemFont(20), Color::red());
    hidden->setHidden(true);
    mall->addSubview(hidden);

    ui.layout();
    const std::string before = ui.writeScreenPng("sample-screen-without-cover");
    ASSERT_FALSE(before.empty());

    // The pop-up: a translucent cover with a dark blur view, then a rounded box with a border
    // and a shadow, an indicator and a toast-like caption.
    auto cover = std::make_shared<Button>(window->bounds());
    cover->setBackgroundColor(Color::black().withAlpha(0.5));
    auto blur = std::make_shared<VisualEffectView>(BlurEffectStyle::Dark);
    blur->setAlpha(0.5);
    blur->setFrame(cover->bounds());
    cover->addSubview(blur);
    window->addSubview(cover);
    auto box = std::make_shared<View>(Rect{0, 0, 280, 180});
    box->setCenter(window->bounds().center());
    box->setBackgroundColor(Color::whiteColor());
    box->layer().setCornerRadius(12);
    box->layer().setBorderWidth(3);
    box->layer().setBorderColor(*Color::fromHex("#6137E7"));
    box->layer().setShadowOpacity(0.9);
    box->layer().setShadowRadius(6);
    box->layer().setShadowOffset({0, 3});
    box->layer().setShadowColor(Color::white(0.9));
    auto caption = label({20, 20, 240, 30}, "领取成功", Font::boldSystemFont(22), Color::black());
    caption->setTextAlignment(TextAlignment::Center);
    box->addSubview(caption);
    auto spinner = std::make_shared<ActivityIndicatorView>(ActivityIndicatorStyle::WhiteLarge);
    spinner->setColor(Color::red());
    spinner->setCenter({140, 110});
    spinner->startAnimating();
    box->addSubview(spinner);
    window->addSubview(box);

    const std::string path = ui.writeScreenPng("sample-screen");
    ASSERT_FALSE(path.empty());
    Png png(path), plain(before);
    ASSERT_TRUE(png.ok());
    ASSERT_TRUE(plain.ok());
    EXPECT_EQ(png.width(), 1334);
    EXPECT_EQ(png.height(), 750);

    // The turned tile: its anchor at (480, 200), so its body leans right of the anchor's vertical.
    // A point on the tile's axis 40 points above the anchor, turned 45° clockwise, is red; the
    // unturned tile's top-left corner is not.
    const double d = 40 / std::sqrt(2.0);
    const Pixel onAxis = plain.at(480 + d, 200 - d);
    EXPECT_GT(onAxis.r, 200);
    EXPECT_LT(onAxis.g, 80);
    const Pixel oldCorner = plain.at(452, 122);
    EXPECT_FALSE(oldCorner.r > 200 && oldCorner.g < 80) << oldCorner.r << "," << oldCorner.g;

    // Text leaves ink: the money line's red amount and its brown lead text.
    EXPECT_GT(plain.count({30 + 5 * 14, 160, 4 * 14, 24}, {242, 66, 66}), 20);
    EXPECT_EQ(plain.count({30, 160, 5 * 14, 24}, {242, 66, 66}, 20), 0);
    EXPECT_GT(plain.count({30, 160, 5 * 14, 24}, {85, 53, 61}), 20);
    // The hidden label is not painted.
    EXPECT_EQ(plain.count({400, 300, 200, 30}, {255, 0, 0}, 30), 0);

    // The cover darkens what lies beside the box.
    const Pixel open = plain.at(20, 340), covered = png.at(20, 340);
    EXPECT_LT(covered.luma(), open.luma() * 0.6);
    EXPECT_GT(open.luma(), 40);
    // The box is white inside, bordered, and its rounded corner shows the cover behind.
    const Rect bf = box->frame();
    EXPECT_EQ(png.at(bf.midX(), bf.maxY() - 20).luma(), 255);
    const Pixel border = png.at(bf.minX() + 1, bf.midY());
    EXPECT_LT(std::abs(border.r - 0x61) + std::abs(border.g - 0x37) + std::abs(border.b - 0xE7), 30);
    EXPECT_LT(png.at(bf.minX() + 1, bf.minY() + 1).luma(), 128);
    // The caption and the spinner are on top.
    EXPECT_GT(png.count({bf.minX() + 20, bf.minY() + 20, 240, 30}, {0, 0, 0}, 30), 50);
    EXPECT_GT(png.count({bf.minX() + 120, bf.minY() + 90, 40, 40}, {255, 0, 0}, 60), 20);
}

TEST_F(PaintTest, AlphaClipsAndMasks) {
    auto window = std::make_shared<Window>(Rect{0, 0, 200, 100});
    window->setBackgroundColor(Color::whiteColor());
    window->makeKeyAndVisible();
    // A clipping parent cuts its child; a non-clipping one does not.
    auto clip = std::make_shared<View>(Rect{0, 0, 50, 50});
    clip->setClipsToBounds(true);
    auto clipped = std::make_shared<View>(Rect{25, 25, 50, 50});
    clipped->setBackgroundColor(Color::blue());
    clip->addSubview(clipped);
    window->addSubview(clip);
    auto loose = std::make_shared<View>(Rect{100, 0, 50, 50});
    auto spill = std::make_shared<View>(Rect{25, 25, 50, 50});
    spill->setBackgroundColor(Color::blue());
    loose->addSubview(spill);
    window->addSubview(loose);
    // A half-transparent parent paints its children as one layer.
    auto group = std::make_shared<View>(Rect{0, 60, 40, 40});
    group->setAlpha(0.5);
    auto a = std::make_shared<View>(Rect{0, 0, 40, 40});
    a->setBackgroundColor(Color::black());
    auto b = std::make_shared<View>(Rect{0, 0, 40, 40});
    b->setBackgroundColor(Color::black());
    group->addSubview(a);
    group->addSubview(b);
    window->addSubview(group);
    // A mask rounding only the top corners.
    auto masked = std::make_shared<View>(Rect{60, 60, 40, 40});
    masked->setBackgroundColor(Color::red());
    masked->layer().setMask(RoundedRectMask{{0, 0, 40, 40}, 15, corner::TopLeft | corner::TopRight});
    window->addSubview(masked);

    const std::string path = ui.writeViewPng(*window, "alpha-clips-masks");
    Png png(path);
    ASSERT_TRUE(png.ok());
    EXPECT_EQ(png.at(60, 60).luma(), 255);  // clipped away
    EXPECT_LT(png.at(40, 40).b - png.at(40, 40).r, 256);
    EXPECT_GT(png.at(40, 40).b, 200);   // inside the clip
    EXPECT_GT(png.at(160, 60).b, 200);  // spills out of a non-clipping parent
    // Two black layers at half alpha as a group: 50% grey, not 75%.
    EXPECT_NEAR(png.at(20, 80).luma(), 128, 6);
    EXPECT_EQ(png.at(61, 61).luma(), 255);  // top-left corner cut by the mask
    EXPECT_GT(png.at(61, 99).r, 200);       // bottom-left corner kept
}

TEST_F(PaintTest, LayerScaledToNothingLeavesTheRestPainted) {
    // A dot scaled to 0 (a pulse at its end) shows nothing; what follows it is still painted.
    auto window = std::make_shared<Window>(Rect{0, 0, 100, 50});
    window->setBackgroundColor(Color::whiteColor());
    window->makeKeyAndVisible();
    auto dot = std::make_shared<View>(Rect{10, 10, 20, 20});
    dot->setBackgroundColor(Color::black());
    dot->setTransform(AffineTransform::scale(0, 0));
    window->addSubview(dot);
    auto flat = std::make_shared<View>(Rect{30, 10, 20, 20});
    flat->setBackgroundColor(Color::black());
    flat->setTransform(AffineTransform::scale(1, 0));
    window->addSubview(flat);
    auto after = std::make_shared<View>(Rect{60, 10, 20, 20});
    after->setBackgroundColor(Color::blue());
    window->addSubview(after);

    Png png(ui.writeViewPng(*window, "scaled-to-nothing"));
    ASSERT_TRUE(png.ok());
    EXPECT_EQ(png.at(20, 20).luma(), 255);
    EXPECT_EQ(png.at(40, 20).luma(), 255);
    EXPECT_GT(png.at(70, 20).b, 200);
    EXPECT_LT(png.at(70, 20).r, 50);
}

// A see-through view made only of fills of its own bounds (the pop-ups' dimmed, blurred backdrop)
// is painted as one colour; it must look exactly like the same view painted as a layer of its own.
TEST_F(PaintTest, SeeThroughStackOfFillsLooksLikeItsLayer) {
    auto window = std::make_shared<Window>(Rect{0, 0, 200, 100});
    window->setBackgroundColor(Color::rgb255(200, 40, 40));
    window->makeKeyAndVisible();
    auto backdrop = [&](Rect frame, bool extraChild) {
        auto cover = std::make_shared<View>(frame);
        cover->setBackgroundColor(Color::black());
        cover->setAlpha(0.3);
        auto blur = std::make_shared<VisualEffectView>(BlurEffectStyle::Dark);
        blur->setFrame(cover->bounds());
        blur->setAlpha(0.5);
        cover->addSubview(blur);
        auto tinted = std::make_shared<View>(cover->bounds());
        tinted->setBackgroundColor(Color::rgb255(20, 60, 220, 0.4));
        cover->addSubview(tinted);
        // A child that paints nothing but does not fill the view: painted the long way, as a layer.
        if (extraChild) cover->addSubview(std::make_shared<View>(Rect{1, 1, 2, 2}));
        window->addSubview(cover);
    };
    backdrop({0, 0, 100, 100}, false);
    backdrop({100, 0, 100, 100}, true);

    const std::string path = ui.writeViewPng(*window, "see-through-fills");
    Png png(path);
    ASSERT_TRUE(png.ok());
    const Pixel flat = png.at(50, 50), layered = png.at(150, 50);
    EXPECT_NEAR(flat.r, layered.r, 2);
    EXPECT_NEAR(flat.g, layered.g, 2);
    EXPECT_NEAR(flat.b, layered.b, 2);
    EXPECT_NE(flat.r, 200);  // the backdrop shows at all
}

// A blur view blurs what lies behind it: a hard white-to-black edge under it turns into a ramp
// centred where the edge was, however the view is painted (on its own, inside a translucent
// cover drawn as one colour, inside a translucent cover drawn as a group), while the same stack
// with a plain view of the blur's tint keeps the edge hard.
TEST_F(PaintTest, BlurViewsBlurWhatLiesBehindThem) {
    enum class Stack { Alone, FlatCover, GroupCover };
    struct Case {
        const char* name;
        Stack stack;
    } cases[] = {{"alone", Stack::Alone}, {"flat cover", Stack::FlatCover}, {"group cover", Stack::GroupCover}};
    auto paint = [&](const Case& c, bool realBlur) {
        auto window = std::make_shared<Window>(Rect{0, 0, 200, 100});
        window->setBackgroundColor(Color::black());
        window->makeKeyAndVisible();
        auto white = std::make_shared<View>(Rect{0, 0, 100, 100});
        white->setBackgroundColor(Color::whiteColor());
        window->addSubview(white);
        std::shared_ptr<View> blur;
        if (realBlur) {
            blur = std::make_shared<VisualEffectView>(BlurEffectStyle::Dark);
        } else {
            blur = std::make_shared<View>();
            blur->setBackgroundColor(VisualEffectView(BlurEffectStyle::Dark).tint());
        }
        const Rect area{40, 0, 120, 100};
        if (c.stack == Stack::Alone) {
            blur->setFrame(area);
            window->addSubview(blur);
        } else {
            auto cover = std::make_shared<View>(area);
            cover->setAlpha(0.95);
            blur->setFrame(cover->bounds());
            cover->addSubview(blur);
            if (c.stack == Stack::GroupCover) cover->addSubview(std::make_shared<View>(Rect{1, 1, 2, 2}));
            window->addSubview(cover);
        }
        return ui.writeViewPng(*window, std::string("blur-") + (realBlur ? "" : "tint-") + c.name);
    };
    for (const auto& c : cases) {
        Png blurred(paint(c, true)), tinted(paint(c, false));
        ASSERT_TRUE(blurred.ok() && tinted.ok()) << c.name;
        const int hard = tinted.at(97, 50).luma() - tinted.at(103, 50).luma();
        const int soft = blurred.at(97, 50).luma() - blurred.at(103, 50).luma();
        EXPECT_GT(hard, 40) << c.name;
        EXPECT_GE(soft, 0) << c.name;
        EXPECT_LT(soft, hard / 3) << c.name;
        // The ramp is centred on the edge: the blur lines up with what it samples.
        const int middle = (blurred.at(60, 50).luma() + blurred.at(140, 50).luma()) / 2;
        EXPECT_NEAR(blurred.at(100, 50).luma(), middle, 10)
            << c.name;  // a translucent cover lets 5% of the edge through
        EXPECT_GT(blurred.at(60, 50).luma(), blurred.at(140, 50).luma() + 20) << c.name;
        // Outside the view nothing changes.
        EXPECT_EQ(blurred.at(20, 50).luma(), 255) << c.name;
        EXPECT_EQ(blurred.at(180, 50).luma(), 0) << c.name;
    }
}

TEST_F(PaintTest, StretchedAndTiledArtKeepsItsCaps) {
    // A 30 × 10 image: 10 red, 10 green, 10 blue columns.
    auto bm = std::make_shared<Bitmap>();
    bm->width = 30;
    bm->height = 10;
    bm->stride = 120;
    bm->pixels.resize(1200);
    for (int y = 0; y < 10; ++y) {
        for (int x = 0; x < 30; ++x) {
            const std::uint32_t c = x < 10 ? 0xFFFF0000u : x < 20 ? 0xFF00FF00u : 0xFF0000FFu;
            reinterpret_cast<std::uint32_t*>(bm->pixels.data() + y * 120)[x] = c;
        }
    }
    auto image = Image::fromBitmap(bm, 1);
    auto window = std::make_shared<Window>(Rect{0, 0, 200, 40});
    window->makeKeyAndVisible();
    auto stretched = std::make_shared<ImageView>(image->resizableImage({0, 10, 0, 10}));
    stretched->setFrame({0, 0, 200, 20});
    window->addSubview(stretched);
    auto plainView = std::make_shared<ImageView>(image);
    plainView->setFrame({0, 20, 60, 20});  // scaled to fill: each band 20 wide
    window->addSubview(plainView);
    Png png(ui.writeViewPng(*window, "stretched-art"));
    ASSERT_TRUE(png.ok());
    EXPECT_GT(png.at(5, 10).r, 200);
    EXPECT_GT(png.at(100, 10).g, 200);
    EXPECT_GT(png.at(15, 10).g, 200);  // the cap ends at 10 points
    EXPECT_GT(png.at(195, 10).b, 200);
    EXPECT_GT(png.at(15, 30).r, 200);
    EXPECT_GT(png.at(30, 30).g, 200);
    EXPECT_GT(png.at(45, 30).b, 200);
}

}  // namespace paint_test
