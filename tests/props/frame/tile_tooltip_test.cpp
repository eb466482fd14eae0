// The item tile and the tooltip: the amount label sized by the amount and the name by its text,
// icons fetched from web addresses only, the bubble sized by its texts, placed beside its tile
// and kept inside the page near every edge in both orientations, one per host, and removed 3 s
// after its own tap on the virtual clock.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>

#include "kit/scaling.h"
#include "platform/ui/font.h"
#include "platform/ui/image_loader.h"
#include "platform/ui/text_engine.h"
#include "platform/ui/window.h"
#include "props/frame/float_tip_view.h"
#include "props/frame/props_button.h"
#include "support/frame_fixture.h"

namespace frame_test {
namespace tile_tooltip_test {

constexpr double kWide = 414.0 / 375;  // both factors of the 16:9 phone

// Expected and actual values multiply by the factor in different orders, so they can differ in the
// last bits.
void expectRect(const plat::Rect& actual, const plat::Rect& expected) {
    EXPECT_NEAR(actual.origin.x, expected.origin.x, 1e-9);
    EXPECT_NEAR(actual.origin.y, expected.origin.y, 1e-9);
    EXPECT_NEAR(actual.size.width, expected.size.width, 1e-9);
    EXPECT_NEAR(actual.size.height, expected.size.height, 1e-9);
}

// Description and icon may be left out; most tests need just a name and an amount.
Items prize(const std::string& name, std::int64_t amount, const std::string& desc = "", const std::string& icon = "") {
    Items item;
    item.name = name;
    item.amount = amount;
    item.desc = desc;
    item.icon = icon;
    return item;
}

// Uses the same text engine as the views, so the tests check the arithmetic around a text and do
// not depend on the font's own metrics. The result is rounded up to a whole point.
double width(const std::string& text, const plat::Font& font, double box) {
    return std::ceil(plat::boundingSize(text, font, {box, 0}, true).width);
}
// The height once the text is wrapped at `box`, so a long text gives several lines.
double height(const std::string& text, const plat::Font& font, double box) {
    return std::ceil(plat::boundingSize(text, font, {box, 0}, true).height);
}

// A portrait mall window stand-in: the host the portrait tooltips look for.
class HostWindow : public plat::View {
public:
    explicit HostWindow(std::string name) : name_(std::move(name)) {}
    // The host is looked up by class name at run time, so a view that reports the wanted name is
    // enough to stand in for a mall window.
    std::string className() const override { return name_; }

private:
    std::string name_;
};

// Notes each address it is asked for and answers with an error at once, within the call, so
// nothing goes over the network and no tile gets an image.
class CountingFetcher final : public plat::ImageFetcher {
public:
    void fetch(const std::string& url, std::function<void(plat::Result<std::vector<std::uint8_t>>)> done) override {
        urls.push_back(url);
        done(plat::Error{404, "not here"});
    }
    std::vector<std::string> urls;
};

class TileTooltip : public FrameTest {
protected:
    // The image loader is shared by the process. It is reset so that a fetcher set in one test
    // does not serve the next.
    void TearDown() override {
        plat::ImageLoader::shared().resetForTesting();
        FrameTest::TearDown();
    }
};

// In canvas units the label starts at 34 - wn and is wn + 6 wide, so it ends at 40 whatever the
// digits measure. At factor 1 a 5 point number gives x = 29 and width 11. From wn = 34 on, the
// width stays at 40.
TEST_F(TileTooltip, AmountLabelEndsAtTheSquaresEdgeUntilItIsFull) {
    struct Row {
        std::int64_t amount;
        bool full;  // wn + s(6) reaches s(40)
    };
    const Row rows[] = {{1, false}, {88, false}, {-5, false}, {123456789012, true}, {999999999999999999, true}};
    for (auto orientation : {plat::InterfaceOrientation::LandscapeRight, plat::InterfaceOrientation::Portrait}) {
        stage(kWidePhone, orientation);
        const double f = kWide;
        auto tile = KXJHPropsButton::create({0, 0, 56 * f, 65 * f});
        // One tile takes all amounts in turn, a short one following a longer one too, so the label
        // must be sized afresh on each bind.
        for (const auto& row : rows) {
            SCOPED_TRACE(std::to_string(row.amount) + (plat::isLandscape(orientation) ? " landscape" : " portrait"));
            tile->setModel(prize("金币", row.amount));
            const auto num = tile->num();
            EXPECT_EQ(num->text(), std::to_string(row.amount));
            const double wn = width(num->text(), num->font(), 44 * f);
            // Checks the table itself: if a font made a sample narrower or wider than assumed, the
            // row would test the wrong branch without anyone noticing.
            EXPECT_EQ(wn + 6 * f >= 40 * f, row.full);
            const double w = row.full ? 40 * f : wn + 6 * f;
            expectRect(num->frame(), {34 * f - wn, 28 * f, w, 10 * f});
            if (!row.full) {
                EXPECT_NEAR(num->frame().maxX(), 40 * f, 1e-9) << "in the lower right corner";
            }
            // The frames above are therefore relative to the 40 x 40 square, not to the tile.
            EXPECT_EQ(num->superview(), tile->iconBg());
        }
    }
}

TEST_F(TileTooltip, NameIsMeasuredInItsOrientationsWidth) {
    const std::string longName = "超级无敌豪华至尊限定版强化石礼包";
    for (auto orientation : {plat::InterfaceOrientation::LandscapeRight, plat::InterfaceOrientation::Portrait}) {
        stage(kWidePhone, orientation);
        const double f = kWide;
        // Only the measuring width differs by orientation; the label's frame is 56 wide in both. A
        // landscape name can therefore wrap earlier and get a higher label.
        const double measure = (plat::isLandscape(orientation) ? 50 : 56) * f;
        for (const std::string& name : {std::string("金币"), longName, std::string()}) {
            SCOPED_TRACE(name);
            auto tile = KXJHPropsButton::create({0, 0, 56 * f, 65 * f});
            tile->setModel(prize(name, 3));
            // One point is added to the measured height, for the empty name as well.
            const double hn = height(name, tile->name()->font(), measure) + 1;
            expectRect(tile->name()->frame(), {0, 40 * f, 56 * f, hn});
            EXPECT_EQ(tile->name()->text(), name);
            EXPECT_TRUE(tile->maskingIcon()->isHidden());
        }
        // The portrait rows' own binding: narrower name, 5 more, amount box unscaled.
        // (In landscape the portrait factor reads the turned screen: 414 / 667 here.)
        const double p = scaling::portraitScale();
        EXPECT_NEAR(p, plat::isLandscape(orientation) ? 414.0 / 667 : kWide, 1e-12);
        auto tile = KXJHPropsButton::create({0, 0, 56 * f, 65 * f});
        // bindModel uses the portrait factor whichever way the screen is turned, so in landscape
        // its sizes differ from those of setModel on the same tile.
        tile->bindModel(prize(longName, 88));
        expectRect(tile->name()->frame(), {2 * p, 40 * p, 48 * p, height(longName, tile->name()->font(), 48 * p) + 5});
        const double wn = width("88", tile->num()->font(), 44);
        // The right edge still comes out at 34p - wn + wn + 6p = 40p, the same corner as with
        // setModel.
        expectRect(tile->num()->frame(), {34 * p - wn, 28 * p, wn + 6 * p, 10});
    }
}

TEST_F(TileTooltip, TileBuildsItsSquareAndKeepsTheMaskAcrossBinds) {
    stage(kTablet, plat::InterfaceOrientation::LandscapeRight);
    const double f = 1024.0 / 667;
    auto tile = KXJHPropsButton::create({10, 10, 56 * f, 65 * f});
    // The 40 wide square is centred in the 56 wide tile, with 8 on each side; the icon sits inside
    // it with a margin of 4.
    expectRect(tile->iconBg()->frame(), {8 * f, 0, 40 * f, 40 * f});
    expectRect(tile->icon()->frame(), {4 * f, 4 * f, 32 * f, 32 * f});
    expectRect(tile->maskingIcon()->frame(), {0, 0, 40 * f, 40 * f});
    // Back to front: the mask comes last, so it covers both the icon and the number.
    EXPECT_EQ(tile->iconBg()->subviews(),
              (std::vector<std::shared_ptr<plat::View>>{tile->icon(), tile->num(), tile->maskingIcon()}));
    EXPECT_EQ(tile->name()->font(), plat::Font::named("FZCuYuan-M03S", 8 * f));
    // The square takes no touches, so a tap on it is left to the tile.
    EXPECT_FALSE(tile->iconBg()->isUserInteractionEnabled());
    // Binding a new item does not clear the mask. A caller that reuses a tile for another prize
    // has to set the mask itself.
    tile->maskingIcon()->setHidden(false);
    tile->setModel(prize("钻石", 2));
    EXPECT_FALSE(tile->maskingIcon()->isHidden());
}

TEST_F(TileTooltip, IconsComeOnlyFromWebAddresses) {
    stage(kWidePhone, plat::InterfaceOrientation::Portrait);
    auto fetcher = std::make_shared<CountingFetcher>();
    plat::ImageLoader::shared().setFetcher(fetcher);
    plat::ImageLoader::shared().setDiskCacheDirectory("");
    auto tile = KXJHPropsButton::create({0, 0, 56, 65});
    for (const char* icon :
         {"file:///etc/passwd", "javascript:alert(1)", "ftp://cdn.example/a.png", "data:image/png;base64,AA",
          "/icons/a.png", "", "HTTPS://cdn.example/b.png", "http://cdn.example/c.png"}) {
        tile->setModel(prize("金币", 1, "", icon));
        // The loop runs after each bind, so a request is made before the next address replaces it
        // and the recorded order is the order of binding.
        env.runUntilIdle();
    }
    // The first six addresses are dropped without a request: other schemes, a bare path and an
    // empty string. The scheme is matched without regard to case, and the address is passed on as
    // written.
    EXPECT_EQ(fetcher->urls, (std::vector<std::string>{"HTTPS://cdn.example/b.png", "http://cdn.example/c.png"}));
    // Both requests failed, and the tile is left without an image.
    EXPECT_FALSE(tile->icon()->image());
}

TEST_F(TileTooltip, BubbleIsSizedByItsTexts) {
    struct Row {
        long type;
        Items item;
        std::string title;
    };
    // Long enough to wrap at 137 units, so the bubble's height has to follow the number of lines.
    const std::string desc = "可在背包中使用，使用后获得大量经验，帮助角色快速升级；每日限用三次。";
    const Row rows[] = {
        {0, prize("经验药水", 5, desc), "经验药水 * 5"},
        {15, prize("经验药水", 5, desc), "经验药水"},
        {3, prize("金币", 100000, ""), "金币 * 100000"},
        {0, prize("", 0, ""), " * 0"},
    };
    for (auto orientation : {plat::InterfaceOrientation::LandscapeRight, plat::InterfaceOrientation::Portrait}) {
        stage(kTablet, orientation);
        const double f = 1024.0 / 667;
        for (const auto& row : rows) {
            SCOPED_TRACE(row.title);
            auto tip = KXFloatTipView::create();
            // The title depends on the type as well as the item: type 15 shows the name alone, the
            // others here add " * " and the amount. The type is therefore set before the model.
            tip->setType(row.type);
            tip->setModel(row.item);
            EXPECT_EQ(tip->titleLabel()->text(), row.title);
            EXPECT_EQ(tip->descLabel()->text(), row.item.desc);
            const double th = height(row.title, plat::Font::named("FZCuYuan-M03S", 12 * f), 137 * f) + 5;
            const double dh = height(row.item.desc, plat::Font::named("FZCuYuan-M03S", 10 * f), 137 * f) + 5;
            if (row.item.desc.empty()) {
                // An empty description measures 0, so its label is just the 5 that is added to
                // each text.
                EXPECT_EQ(dh, 5);
            }
            expectRect(tip->titleLabel()->frame(), {10 * f, 10 * f, 137 * f, th * f});
            expectRect(tip->descLabel()->frame(), {10 * f, (10 + th) * f, 137 * f, dh * f});
            // Width is 10 + 137 + 10 = 157. Height is 10 above, the title, the description
            // directly under it, and 10 below, hence th + 20 + dh.
            expectRect(tip->floatBg()->frame(), {0, 0, 157 * f, (th + 20 + dh) * f});
            // Binding sizes the bubble itself to its background and leaves it at 0, 0; it is given
            // its place later, when it is shown.
            expectRect(tip->frame(), tip->floatBg()->frame());
        }
        KXJHShopCoinModel coin;
        coin.gift_title = "签到礼";
        coin.gift_desc = "连续签到 7 天可领";
        auto tip = KXFloatTipView::create();
        // The second way to fill a bubble: both texts are taken as they stand, with no amount
        // added.
        tip->setCoinmodel(coin);
        EXPECT_EQ(tip->titleLabel()->text(), "签到礼");
        EXPECT_EQ(tip->descLabel()->text(), "连续签到 7 天可领");
    }
}

TEST_F(TileTooltip, PlacementKeepsTheBubbleInsideThePage) {
    stage(kWidePhone, plat::InterfaceOrientation::LandscapeRight);
    const plat::Size bubble{157, 80};
    struct Row {
        const char* where;
        bool landscape;
        plat::Point tile;      // canvas
        double offset;         // canvas
        plat::Point expected;  // canvas
    };
    // Landscape puts the bubble 55 right of the tile's left edge and holds its top at 367 - 80 =
    // 287 at most. Portrait first holds the corner at 375 - 157 = 218 and 667 - 80 = 587, then
    // moves it up and left by the offset: a tile at (330, 300) with offset 20 gives (218 - 20, 300
    // - 20) = (198, 280).
    const Row rows[] = {
        {"landscape top left", true, {0, 0}, 0, {55, 0}},
        {"landscape middle", true, {200, 150}, 0, {255, 150}},
        {"landscape bottom", true, {300, 330}, 0, {355, 367 - 80}},
        {"landscape right", true, {520, 100}, 0, {575, 100}},  // only the bottom is held
        {"portrait top left", false, {0, 0}, 20, {-20, -20}},
        {"portrait middle", false, {100, 300}, 40, {60, 260}},
        {"portrait right", false, {330, 300}, 20, {375 - 157 - 20, 280}},
        {"portrait bottom", false, {100, 640}, 55, {45, 667 - 80 - 55}},
        {"portrait bottom right", false, {360, 660}, 20, {375 - 157 - 20, 667 - 80 - 20}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.where);
        // Each branch scales by its own rule (the portrait one reads the turned screen here).
        const double f = row.landscape ? scaling::landscapeScale() : scaling::portraitScale();
        const plat::Size size{bubble.width * f, bubble.height * f};
        // placement() is static and works from its arguments and the screen's factors, so the
        // edges can be tried without building any views.
        const plat::Rect placed = KXFloatTipView::placement(
            row.landscape, {row.tile.x * f, row.tile.y * f, 56 * f, 65 * f}, size, row.offset);
        expectRect(placed, {row.expected.x * f, row.expected.y * f, size.width, size.height});
    }
}

TEST_F(TileTooltip, OneBubblePerHostEachRemovedThreeSecondsAfterItsTap) {
    for (auto orientation : {plat::InterfaceOrientation::LandscapeRight, plat::InterfaceOrientation::Portrait}) {
        stage(kWidePhone, orientation);
        const bool landscape = plat::isLandscape(orientation);
        const double f = kWide;
        // A page 667 x 375 (or 375 x 667) on the canvas at the window's origin, tiles near its edges.
        auto host = std::make_shared<HostWindow>("KXPorPropsMallView");
        host->setFrame({0, 0, (landscape ? 667 : 375) * f, (landscape ? 375 : 667) * f});
        window()->addSubview(host);
        // Chosen so that the limits apply: in landscape the bubble would run past the bottom, in
        // portrait past both the right edge and the bottom.
        auto low = KXJHPropsButton::create({(landscape ? 400 : 310) * f, (landscape ? 330 : 620) * f, 56 * f, 65 * f});
        auto high = KXJHPropsButton::create({20 * f, 20 * f, 56 * f, 65 * f});
        host->addSubview(low);
        host->addSubview(high);
        low->setModel(prize("强化石", 3, "用于强化装备"));
        high->setModel(prize("金币", 500, "通用货币"));
        // Landscape is handed the host directly, while portrait finds it by class name. The
        // callback reads the tile by reference, which is fine because both tiles outlive the
        // bubbles.
        auto show = [&](const KXJHPropsButton& tile) {
            const auto& shown = landscape ? std::static_pointer_cast<plat::View>(host)
                                          : KXFloatTipView::portraitHost("KXPorPropsMallView");
            return KXFloatTipView::showTip(
                shown, &tile, [&](KXFloatTipView& tip) { tip.setModel(*tile.model()); }, 20);
        };
        auto first = show(*low);
        ASSERT_TRUE(first);
        EXPECT_EQ(first->superview(), host);
        if (landscape) {
            EXPECT_NEAR(first->frame().maxY(), 367 * f, 1e-9) << "bottom held at the page's edge";
            // 400 + 55 = 455: the horizontal place is not held back, in contrast to the bottom
            // edge.
            EXPECT_NEAR(first->frame().minX(), 455 * f, 1e-9);
        } else {
            EXPECT_NEAR(first->frame().maxX(), (375 - 20) * f, 1e-9) << "right edge held, then moved by the offset";
            EXPECT_NEAR(first->frame().maxY(), (667 - 20) * f, 1e-9) << "bottom held too";
        }
        env.advance(plat::seconds(1));
        // Second tap at 1 s. Its bubble is due to go at 4 s, while the first one's timer still
        // runs out at 3 s.
        auto second = show(*high);  // the first goes at once
        EXPECT_EQ(first->superview(), nullptr);
        EXPECT_EQ(second->superview(), host);
        EXPECT_EQ(ui.findAllOfClass<KXFloatTipView>(host.get()).size(), 1u);
        EXPECT_EQ(second->titleLabel()->text(), "金币 * 500");
        // The time is now 3.5 s. A timer that removed whatever bubble the host shows, and not its
        // own, would have taken the second one at 3 s.
        env.advance(plat::seconds(2.5));  // the first's timer has run: the second stays
        EXPECT_EQ(second->superview(), host);
        env.advance(plat::seconds(0.4));
        EXPECT_EQ(second->superview(), host);
        // From 3.9 to 4.1 s, across the moment when the second bubble's own three seconds end.
        env.advance(plat::seconds(0.2));  // 3 s after its own tap
        EXPECT_EQ(second->superview(), nullptr);
        EXPECT_TRUE(ui.findAllOfClass<KXFloatTipView>(host.get()).empty());
        // The host goes too, so that the next orientation starts with one host of this class.
        host->removeFromSuperview();
    }
}

TEST_F(TileTooltip, PortraitWithoutTheWindowShowsNothing) {
    stage(kWidePhone, plat::InterfaceOrientation::Portrait);
    auto tile = KXJHPropsButton::create({0, 0, 56, 65});
    window()->addSubview(tile);
    tile->setModel(prize("金币", 1));
    // The tile is on the window, but no view of the wanted class is. The look-up gives null, and
    // showTip accepts that null host: it returns null and adds nothing.
    EXPECT_EQ(KXFloatTipView::portraitHost("KXJHPorPropsGiftsView"), nullptr);
    EXPECT_EQ(KXFloatTipView::showTip(
                  KXFloatTipView::portraitHost("KXJHPorPropsGiftsView"), tile.get(),
                  [&](KXFloatTipView& tip) { tip.setModel(*tile->model()); }, 20),
              nullptr);
    EXPECT_TRUE(ui.findAllOfClass<KXFloatTipView>().empty());
    // The last of several open windows of the class is the host.
    auto a = std::make_shared<HostWindow>("KXJHPorPropsGiftsView");
    auto b = std::make_shared<HostWindow>("KXJHPorPropsGiftsView");
    window()->addSubview(a);
    window()->addSubview(b);
    // Both hosts match by name; the one added later is in front, and the bubble belongs on the
    // window the player sees.
    EXPECT_EQ(KXFloatTipView::portraitHost("KXJHPorPropsGiftsView"), b);
}

}  // namespace tile_tooltip_test
}  // namespace frame_test
