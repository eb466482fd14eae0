// The coin mall's pieces on the view tree with the real text engine and the virtual clock: the
// milestone slot's state table and the width it reports, the shop row's tiles and exchange
// button, the recommendation tile's choice of icon view and its wrapping name, and the exchange
// pop-up's confirm, which fires once, 1 s after the last tap of a burst, and never after a close.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "kit/scaling.h"
#include "platform/ui/image.h"
#include "platform/ui/image_loader.h"
#include "platform/ui/window.h"
#include "props/activities/coinmall/coin_mall_parts.h"
#include "props/activities/coinmall/exchange_gift_view.h"
#include "props/frame/float_tip_view.h"
#include "props/frame/turn_table_gift_view.h"
#include "support/frame_fixture.h"

namespace coin_mall_test {
namespace coin_mall_parts_test {

using Orientation = plat::InterfaceOrientation;
using kxjh_coin_mall::kProgressStep;

// Builds single coin mall views by hand, feeds them small models from `gift` and reads back their
// text, frames, pictures and recorded callbacks. The slot, row and tile tests bind a view and
// check it, at times reusing one view so that leftovers of an earlier bind would show. The pop-up
// tests go through `showPop`, which hooks the confirm to `fired`, then tap buttons and move the
// virtual clock with `env.advance`, so the times in `fired` can be compared with the taps. Code
// that waits on a load or a timer has to run the environment before it checks.
bool shows(const plat::ImageView& view, const std::string& art) {
    // A view with no picture fails here at once, so it cannot match a name that finds no art.
    return view.image() && view.image() == plat::Image::named(art);
}

// Names, amounts and descriptions count from 1, so two items are 道具1 with amount 1 and 道具2 with
// amount 2. With `items` at 0 the list stays empty, which the row and the pop-up must also accept.
std::shared_ptr<KXJHShopGiftModel> gift(const std::string& id, std::int64_t status, int items,
                                        const std::string& coins = "50") {
    auto g = std::make_shared<KXJHShopGiftModel>();
    g->ID = id;
    g->status = status;
    g->title = "礼包" + id;
    g->coins = coins;
    for (int i = 0; i < items; ++i) {
        auto item = std::make_shared<KXJHGiftItems>();
        item->name = "道具" + std::to_string(i + 1);
        item->amount = i + 1;
        item->desc = "说明" + std::to_string(i + 1);
        g->items.push_back(item);
    }
    return g;
}

class CoinMallParts : public frame_test::FrameTest {
protected:
    // The stage is landscape, which is why the expected frames below are design sizes times
    // `landscapeScale()`.
    void SetUp() override { stage(frame_test::kWidePhone, Orientation::LandscapeRight); }
};

// State 1 reports the fill up to its slot and state 2 the fill through it, so state 1 in slot 1
// and state 2 in slot 0 both give one `kProgressStep`. The last slot reports 265 in either state,
// and state 0 reports nothing.
TEST_F(CoinMallParts, SlotStatesSetTheLookAndReportTheFillWidth) {
    struct Case {
        long state;
        std::size_t index;
        std::string gift, plate, text;
        bool bright;
        // Empty means that the block must not be called, which differs from a reported width of
        // 0.0 as in state 1, slot 0.
        std::optional<double> width;
    };
    const std::string g = "ZIDUDIRE.bundle/gifts/";
    const std::vector<Case> cases{
        {0, 0, g + "coin_gift_disable.png", g + "voucher_status_disable.png", "签到", false, std::nullopt},
        {1, 0, g + "coin_gift_normal.png", g + "voucher_status_normal.png", "签到", true, 0.0},
        {1, 1, g + "coin_gift_normal.png", g + "voucher_status_normal.png", "签到", true, kProgressStep},
        {2, 0, g + "coin_gift_disable.png", g + "voucher_status_disable.png", "已签到", false, kProgressStep},
        {2, 2, g + "coin_gift_disable.png", g + "voucher_status_disable.png", "已签到", false, 265.0},
        {0, 3, g + "voucher_gift_disable.png", g + "voucher_status_disable.png", "豪华礼包", false, std::nullopt},
        {1, 3, g + "voucher_gift_normal.png", g + "voucher_status_normal.png", "豪华礼包", true, 265.0},
        {2, 3, g + "voucher_gift_disable.png", g + "voucher_status_disable.png", "已领取", false, 265.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("state " + std::to_string(c.state) + " slot " + std::to_string(c.index));
        // A new slot for each case keeps the look of the previous one from passing for this one's.
        auto held = std::make_shared<KXDayChildBtn>();
        auto& slot = *held;
        std::vector<double> reported;
        // Collecting the widths in a list lets the size check below catch a second report as well
        // as a missing one.
        slot.getProgressBlocks = [&](double w) { reported.push_back(w); };
        slot.getGiftStauts(c.state, c.index);
        EXPECT_TRUE(shows(*slot.giftBg, c.gift));
        EXPECT_TRUE(shows(*slot.statusBg, c.plate));
        EXPECT_EQ(slot.statusLabel->text(), c.text);
        EXPECT_EQ(slot.statusLabel->textColor(),
                  c.bright ? plat::Color::rgb255(191, 94, 29) : plat::Color::rgb255(95, 47, 14));
        if (c.width) {
            // Stops this test before `reported[0]` would read an empty list.
            ASSERT_EQ(reported.size(), 1u);
            EXPECT_DOUBLE_EQ(reported[0], *c.width);
        } else {
            EXPECT_TRUE(reported.empty());
        }
    }
}

// The steps build on one slot: state 2 leaves a look that the unknown states after it must not
// touch.
TEST_F(CoinMallParts, UnknownStatesAndAMissingBlockChangeOnlyWhatTheyShould) {
    auto held = std::make_shared<KXDayChildBtn>();
    auto& slot = *held;
    // Never set: the first art and no text.
    EXPECT_TRUE(shows(*slot.giftBg, "ZIDUDIRE.bundle/gifts/coin_gift_normal.png"));
    EXPECT_EQ(slot.statusLabel->text(), "");
    slot.getGiftStauts(2, 1);  // no block: the look changes, nothing is reported
    EXPECT_EQ(slot.statusLabel->text(), "已签到");
    int reports = 0;
    // Set after the known state, so the counter sees just the two unknown ones.
    slot.getProgressBlocks = [&](double) { ++reports; };
    // 3 and -1 lie just outside the known states 0 to 2 on either side.
    for (const long state : {3L, -1L})
        slot.getGiftStauts(state, 1);
    EXPECT_EQ(slot.statusLabel->text(), "已签到");
    EXPECT_TRUE(shows(*slot.giftBg, "ZIDUDIRE.bundle/gifts/coin_gift_disable.png"));
    EXPECT_EQ(reports, 0);
}

// One row is bound to 8, then 2, then 0 items, so tiles left over from a longer gift would break
// the count.
TEST_F(CoinMallParts, ShopRowTilesButtonAndExchangeEvent) {
    auto row = KXJHShopGiftCoinCell::create();
    const double f = scaling::landscapeScale();
    std::vector<std::string> events;
    row->eventHandlerBlock = [&](long type, const KXJHCellEventData& data) {
        const auto* json = std::get_if<plat::Json>(&data);
        // Writes the event as type and good ID, such as "4:7". Data that is not JSON gives "?" and
        // so fails the comparison at the end.
        events.push_back(std::to_string(type) + ":" + (json ? plat::describeAt(*json, "good_id") : "?"));
    };

    struct Case {
        std::int64_t status;
        int items;
        std::string title;
        bool live;
    };
    for (const Case& c : {Case{0, 8, "兑 换", true}, Case{1, 2, "已兑换", false}, Case{2, 0, "兑 换", true}}) {
        SCOPED_TRACE(c.status);
        row->binShopData(gift("7", c.status, c.items));
        // A reused row keeps nothing of its previous gift.
        ASSERT_EQ(row->tiles().size(), static_cast<std::size_t>(c.items));
        // Eight items make the content 448 design units wide, two make it 112 and none make it 0.
        EXPECT_DOUBLE_EQ(row->scrollView->contentSize().width, 56 * f * c.items);
        for (int i = 0; i < c.items; ++i)
            EXPECT_DOUBLE_EQ(row->tiles()[i]->frame().minX(), 56 * f * i);
        EXPECT_EQ(row->getBtn->currentAttributedTitle()->string(), c.title);
        // Status 1 is the one case here that shuts the button off; status 2 behaves like status 0.
        EXPECT_EQ(row->getBtn->isUserInteractionEnabled(), c.live);
        EXPECT_EQ(row->titleLabel->text(), "礼包7");
    }
    // Eight tiles overflow the 328-wide strip: it scrolls.
    row->binShopData(gift("7", 0, 8));
    EXPECT_GT(row->scrollView->contentSize().width, row->scrollView->frame().size.width);
    row->getBtnClick();
    // The whole list is compared, so this also proves that none of the four binds sent an event by
    // itself.
    EXPECT_EQ(events, std::vector<std::string>{"4:7"});
}

// The ending of the address picks the view: ".gif" goes to `icon`, and the ".png" goes to
// `iconImge` with `icon` hidden again.
TEST_F(CoinMallParts, RecommendationTilePlaysGifAddressesAndWrapsLongNames) {
    auto held = std::make_shared<KXVoucherRecommendCell>();
    auto& tile = *held;
    const double f = scaling::landscapeScale();
    KXJHVoucherListModel game{"澄屿传说", "https://example.invalid/icon.gif", "1"};
    tile.binModel(game);
    EXPECT_FALSE(tile.icon->isHidden());
    EXPECT_TRUE(tile.iconImge->isHidden());
    // The address is readable right after the bind, before the loader has been given time to run.
    EXPECT_EQ(tile.icon->imageURL(), game.game_bigico);
    // Kept from the short name as the yardstick for the wrapped name below.
    const double oneLine = tile.nameLabel->frame().size.height;

    // The same tile reused for a still icon and a name of several lines.
    game = {"一个名字非常非常长的游戏需要折行显示", "https://example.invalid/icon.png", "2"};
    tile.binModel(game);
    EXPECT_TRUE(tile.icon->isHidden());
    EXPECT_FALSE(tile.iconImge->isHidden());
    EXPECT_EQ(tile.iconImge->imageURL(), game.game_bigico);
    // The top of the name stays at 70 units, so extra lines make the label grow downwards.
    EXPECT_DOUBLE_EQ(tile.nameLabel->frame().minY(), 70 * f);
    EXPECT_GT(tile.nameLabel->frame().size.height, oneLine);
    // An address that cannot load leaves the placeholder.
    ASSERT_TRUE(env.runUntilIdle());
    EXPECT_TRUE(shows(*tile.iconImge, KXVoucherRecommendCell::kPlaceholder));
}

// Answers a GIF of two frames for addresses ending in ".gif", and "not found" for the others.
class GifFetcher final : public plat::ImageFetcher {
public:
    // Calls `done` before it returns, so the answer needs no network.
    void fetch(const std::string& url, std::function<void(plat::Result<std::vector<std::uint8_t>>)> done) override {
        if (!url.ends_with(".gif")) {
            done(plat::Error{404, "not here"});
            return;
        }
        std::vector<std::uint8_t> gif = {0x47, 0x49, 0x46, 0x38, 0x39, 0x61, 0x01, 0x00, 0x01, 0x00,
                                         0x80, 0x00, 0x00, 0xFF, 0x00, 0x00, 0x00, 0x00, 0x00};
        // A red pixel, then a black one, each for 0.1 s.
        for (const std::uint8_t pixel : {0x44, 0x4C}) {
            // This block is added once per pixel value, so the two frames differ in that one byte.
            const std::vector<std::uint8_t> frame = {0x21, 0xF9, 0x04, 0x00, 0x0A,  0x00, 0x00, 0x00,
                                                     0x2C, 0x00, 0x00, 0x00, 0x00,  0x01, 0x00, 0x01,
                                                     0x00, 0x00, 0x02, 0x02, pixel, 0x01, 0x00};
            gif.insert(gif.end(), frame.begin(), frame.end());
        }
        gif.push_back(0x3B);
        done(std::move(gif));
    }
};

// Both tiles load through the same fetcher, which shows that a failed load of one does not disturb
// the other.
TEST_F(CoinMallParts, AGifIconArrivesAnimatedWhileAStillOneKeepsThePlaceholder) {
    // The loader is shared by the whole process, so it is reset before the test's own fetcher goes
    // in and again at the end, to keep that fetcher out of later tests.
    plat::ImageLoader::shared().resetForTesting();
    plat::ImageLoader::shared().setFetcher(std::make_shared<GifFetcher>());
    auto gifTile = std::make_shared<KXVoucherRecommendCell>();
    auto stillTile = std::make_shared<KXVoucherRecommendCell>();
    gifTile->binModel({"澄屿传说", "https://example.invalid/legend.gif", "1"});
    stillTile->binModel({"云海仙途", "https://example.invalid/missing.png", "2"});
    ASSERT_TRUE(env.runUntilIdle());
    // The image must exist before the next check reads its frames.
    ASSERT_TRUE(gifTile->icon->image());
    EXPECT_EQ(gifTile->icon->image()->frames().size(), 2u) << "the animated view plays the GIF's frames";
    EXPECT_TRUE(shows(*stillTile->iconImge, KXVoucherRecommendCell::kPlaceholder));
    plat::ImageLoader::shared().resetForTesting();
}

// Adds the pop-up and a log of confirm times to the landscape stage. The log belongs to the
// fixture, so confirms of two pop-ups in one test land in the same list.
class ExchangePop : public CoinMallParts {
protected:
    std::shared_ptr<KXJHExchangeGiftView> showPop(int items) {
        auto pop = KXJHExchangeGiftView::create();
        pop->binData(*gift("5", 0, items, "120"));
        // The confirm records the virtual time at which it fired, not just that it did.
        pop->exchangeBlock = [this] { fired.push_back(env.now()); };
        pop->show();
        // Gives the cells and buttons their frames, which taps and position checks need.
        ui.layout();
        return pop;
    }
    std::vector<plat::TimePoint> fired;
};

TEST_F(ExchangePop, ShowsThePriceAndItemsAndSwallowsTapsAroundThePanel) {
    auto pop = showPop(3);
    EXPECT_EQ(pop->sureBtn()->currentAttributedTitle()->string(), "120澄屿币兑换");
    // The caption's shadow falls at the platform's offset, not 1 below as on the other confirms.
    EXPECT_EQ(pop->sureBtn()->currentAttributedTitle()->attributesAt(0).shadow->offset, plat::Shadow{}.offset);
    EXPECT_EQ(pop->collectionView()->numberOfItemsInSection(0), 3);
    auto cells = ui.findAllOfClass<KXJHTurnTableGiftCell>();
    ASSERT_EQ(cells.size(), 3u);
    // A short line stands in the five columns of a full one, from the left.
    std::vector<double> xs;
    for (const auto& c : cells)
        xs.push_back(c->frame().minX());
    // The search promises no order by position, so the columns are sorted before they are
    // compared.
    std::sort(xs.begin(), xs.end());
    const double f = scaling::landscapeScale();
    // Five tiles of 56 take 280 of the 300 units, and the 20 left over make four gaps of 5. The
    // pitch is 61 units, so the three tiles start at 0, 61 and 122 times `f`.
    const double pitch = (56 + (300 - 5 * 56) / 4.0) * f;
    EXPECT_NEAR(xs[0], 0, 1e-6);
    EXPECT_NEAR(xs[1], pitch, 1e-3);
    EXPECT_NEAR(xs[2], 2 * pitch, 1e-3);
    // The corner of the window lies outside the panel, and a tap there must not close the pop-up.
    ui.tap(plat::Point{2, 2});  // on the cover
    ASSERT_TRUE(env.runUntilIdle());
    EXPECT_TRUE(pop->superview());
    // A gift without items still confirms.
    auto empty = showPop(0);
    EXPECT_EQ(empty->collectionView()->numberOfItemsInSection(0), 0);
    ui.tap(*empty->sureBtn());
    // Just past the one second wait, so the single tap has had time to confirm.
    ASSERT_TRUE(env.advance(plat::seconds(1.1)));
    EXPECT_EQ(fired.size(), 1u);
}

// The taps fall at 0, 0.5 and 1.0 s. The last one sets the time, so the confirm is due at 2.0 s.
TEST_F(ExchangePop, ConfirmFiresOnceASecondAfterTheLastTap) {
    auto pop = showPop(1);
    const auto start = env.now();
    for (int i = 0; i < 3; ++i) {
        ui.tap(*pop->sureBtn());
        ASSERT_TRUE(env.advance(plat::seconds(0.5)));
    }
    // It is 1.5 s now. A wait counted from the first tap would have fired at 1.0 s and would show
    // here.
    EXPECT_TRUE(fired.empty());
    // Moves on to 2.5 s, past the due time, so a second confirm from an earlier tap would be
    // counted too.
    ASSERT_TRUE(env.advance(plat::seconds(1)));
    ASSERT_EQ(fired.size(), 1u);
    EXPECT_NEAR(plat::toSeconds(fired[0] - start), 2.0, 0.05);
    EXPECT_TRUE(pop->superview()) << "the pop-up stays open for its page to close";
}

// The tap at 0 s would confirm at 1.0 s, but the close comes at 0.4 s. Running on to 2.4 s leaves
// ample time for a confirm that was not dropped.
TEST_F(ExchangePop, ClosingDropsAConfirmStillWaiting) {
    auto pop = showPop(1);
    int closes = 0;
    pop->closeBlock = [&] { ++closes; };
    ui.tap(*pop->sureBtn());
    ASSERT_TRUE(env.advance(plat::seconds(0.4)));
    ui.tap(*pop->closeBtn());
    ASSERT_TRUE(env.advance(plat::seconds(2)));
    EXPECT_TRUE(fired.empty());
    EXPECT_EQ(closes, 1);
    EXPECT_FALSE(pop->superview());
    // The cover is a separate view and has to leave the window together with the panel.
    EXPECT_FALSE(pop->coverView()->superview());
    pop->dissmiss();  // nothing left to remove
    ASSERT_TRUE(env.runUntilIdle());
    // The second dismissal must not call the close block again.
    EXPECT_EQ(closes, 1);
}

}  // namespace coin_mall_parts_test
}  // namespace coin_mall_test
