// The time-limited gift page in the discount windows against the simulator: the rows' tiles, the
// picks through the pop-up, the buy with its remarks in slot order and the order it becomes, the
// tooltips, the refresh countdown on the virtual clock reloading the page.
#include "time_limit_fixture.h"

#include "kit/scaling.h"
#include "props/core/countdown.h"
#include "props/frame/float_tip_view.h"

namespace purchase_test {
namespace time_limit_test {

std::vector<long> tagsOf(const std::vector<std::shared_ptr<KXJHFixButton>>& tiles) {
    std::vector<long> tags;
    for (const auto& t : tiles)
        tags.push_back(t->tag());
    return tags;
}
std::vector<std::int64_t> statesOf(const std::vector<std::shared_ptr<KXJHFixButton>>& tiles) {
    std::vector<std::int64_t> states;
    for (const auto& t : tiles)
        states.push_back(t->state());
    return states;
}

TEST_F(TimeLimitTest, PicksInTheirSlotsBuyThePackInSlotOrder) {
    for (const Form form : {Form::Discount, Form::PorDiscount}) {
        SCOPED_TRACE(windows_test::formName(form));
        freshWorld();
        delegate_->orders.clear();
        const bool landscape = windows_test::isLandscape(form);
        open(form, {"2"});
        const std::size_t ordersBefore = count("/neworder/index");
        ASSERT_TRUE(page());
        ASSERT_EQ(rows().size(), 3u);
        const double f = landscape ? scaling::landscapeScale() : scaling::portraitScale();

        // Two fixed gifts, the plus sign, two empty slots tagged from 100.
        auto packRow = row("tl1");
        ASSERT_TRUE(packRow);
        auto tiles = packRow->tiles();
        ASSERT_EQ(tiles.size(), 4u);
        EXPECT_EQ(tagsOf(tiles), (std::vector<long>{0, 0, 100, 101}));
        EXPECT_EQ(statesOf(tiles), (std::vector<std::int64_t>{1, 1, 3, 3}));
        const std::vector<double> xs =
            landscape ? std::vector<double>{0, 56, 167, 223} : std::vector<double>{0, 45, 110, 155};
        for (std::size_t i = 0; i < tiles.size(); ++i)
            EXPECT_NEAR(tiles[i]->frame().minX() / f, xs[i], 1e-9) << i;
        EXPECT_EQ(packRow->fixView()->subviews().size(), 5u) << "four tiles and the plus sign";

        // Nothing picked: the buy asks for the picks and orders nothing.
        packRow->buyBtnClick();
        ASSERT_TRUE(env.runUntilIdle());
        EXPECT_EQ(overlay_->toasts(), std::vector<std::string>{kKXJHPickFirst});
        EXPECT_EQ(count("/neworder/index"), ordersBefore);

        // The second slot first, then the first: the offer leaves out what another slot holds.
        tapTile("tl1", 3);
        auto pop = ui.findOfClass<KXJHOptionalGiftView>();
        ASSERT_TRUE(pop);
        EXPECT_EQ(pop->tiles().size(), 4u);
        pick("o3");
        EXPECT_FALSE(ui.findOfClass<KXJHOptionalGiftView>()) << "a pick closes the pop-up";
        tapTile("tl1", 2);
        std::vector<std::string> offered;
        for (const auto& t : ui.findOfClass<KXJHOptionalGiftView>()->tiles())
            offered.push_back(t->giftModel()->mid);
        EXPECT_EQ(offered, (std::vector<std::string>{"o1", "o2", "o4"}));
        pick("o1");
        // Every row was laid out again from its pack: the slots show the picks.
        tiles = row("tl1")->tiles();
        EXPECT_EQ(statesOf(tiles), (std::vector<std::int64_t>{1, 1, 2, 2}));
        EXPECT_EQ(tiles[2]->giftModel()->mid, "o1");
        EXPECT_EQ(tiles[3]->giftModel()->mid, "o3");

        // Re-picking a filled slot replaces its entry.
        tapTile("tl1", 3);
        pick("o2");
        EXPECT_EQ(row("tl1")->tiles()[3]->giftModel()->mid, "o2");

        overlay_->clear();
        row("tl1")->buyBtnClick();
        ASSERT_TRUE(env.runUntil([&] { return !delegate_->orders.empty(); }, std::chrono::seconds(30), "order"));
        EXPECT_TRUE(overlay_->toasts().empty());
        const auto request = lastRequest("/neworder/index");
        ASSERT_TRUE(request);
        EXPECT_EQ(request->param("menu_id"), "2");
        EXPECT_EQ(request->param("good_id"), "tl1");
        EXPECT_EQ(request->param("remarks"), "tl1|o1|o2");
        const plat::Json text = plat::Json::parse(delegate_->orders[0]);
        EXPECT_EQ(plat::describeAt(text, "remark"), "tl1|o1|o2");
        EXPECT_EQ(plat::describeAt(text, "money"), "30");
        EXPECT_EQ(plat::describeAt(text, "good_name"), "超值自选礼包");

        // A pack whose optional gifts all belong to it: gifts with tooltips, its id alone as remarks.
        auto plain = row("tl2");
        ASSERT_TRUE(plain);
        EXPECT_EQ(statesOf(plain->tiles()), (std::vector<std::int64_t>{1, 1, 1}));
        tapTile("tl2", 1);
        auto tip = ui.findOfClass<KXFloatTipView>();
        ASSERT_TRUE(tip);
        ASSERT_TRUE(tip->model());
        EXPECT_EQ(tip->model()->mid, "o5");
        EXPECT_FALSE(ui.findOfClass<KXJHOptionalGiftView>());
        ASSERT_TRUE(env.advance(plat::seconds(3.1)));
        EXPECT_FALSE(ui.findOfClass<KXFloatTipView>()) << "the tooltip goes after 3 s";
        delegate_->orders.clear();
        plain->buyBtnClick();
        ASSERT_TRUE(env.runUntil([&] { return !delegate_->orders.empty(); }, std::chrono::seconds(30), "order"));
        EXPECT_EQ(lastRequest("/neworder/index")->param("remarks"), "tl2");

        // A bought pack's button takes no touches.
        auto bought = row("tl3");
        ASSERT_TRUE(bought);
        EXPECT_FALSE(bought->buyBtn()->isUserInteractionEnabled());
        EXPECT_EQ(test::UiDriver::textOf(*bought->buyBtn()), "已购买");
        EXPECT_EQ(bought->fixView()->subviews().size(), 2u) << "no plus sign after the last gift";
        EXPECT_EQ(test::UiDriver::textOf(*plain->buyBtn()), "购 买");
        dynamic_cast<KXJHPropsWindow&>(*window_).dissmiss();
        ASSERT_TRUE(env.runUntilIdle());
    }
}

TEST_F(TimeLimitTest, AHugeSlotCountIsBoundedByTheOptionalGifts) {
    sim_->withState([](opsim::Json& state) {
        auto& pack = state["props"]["menus"]["2"]["menu_info"]["list"][0];
        pack["optional_num"] = 2000000000;
        pack["optional_gift"] = plat::Json::array({pack["optional_gift"][0], pack["optional_gift"][1]});
    });
    open(Form::Discount, {"2"});
    auto tiles = row("tl1")->tiles();
    ASSERT_EQ(tiles.size(), 4u) << "two fixed gifts and as many slots as optional gifts";
    EXPECT_EQ(tagsOf(tiles), (std::vector<long>{0, 0, 100, 101}));
    tapTile("tl1", 2);
    pick("o2");
    tapTile("tl1", 3);
    pick("o1");
    // Everything picked: any tile, a fixed gift too, says there is nothing left and shows nothing.
    overlay_->clear();
    tapTile("tl1", 0);
    EXPECT_EQ(overlay_->toasts(), std::vector<std::string>{kKXJHNothingLeftToPick});
    EXPECT_FALSE(ui.findOfClass<KXFloatTipView>());
    EXPECT_FALSE(ui.findOfClass<KXJHOptionalGiftView>());
    // Every slot there is was filled: the pack can be bought.
    row("tl1")->buyBtnClick();
    ASSERT_TRUE(env.runUntil([&] { return !delegate_->orders.empty(); }, std::chrono::seconds(30), "order"));
    EXPECT_EQ(lastRequest("/neworder/index")->param("remarks"), "tl1|o2|o1");
}

TEST_F(TimeLimitTest, TheRefreshCountdownTicksAndReloadsThePage) {
    serveMenu("3");
    open(Form::PorDiscount, {"2"});
    auto label = countLabel();
    ASSERT_TRUE(label);
    EXPECT_EQ(label->text(), "倒计时：3秒");
    EXPECT_EQ(KXJHCountdown::shareInstance().timerDictionary(), std::vector<std::string>{"2-timeLimit"});
    ASSERT_TRUE(env.advance(plat::seconds(1)));
    EXPECT_EQ(label->text(), "倒计时：2秒");
    const std::size_t loads = count("/newmenu/index");
    serveMenu("90061");
    ASSERT_TRUE(env.advance(plat::seconds(2)));
    ASSERT_TRUE(env.runUntil([&] { return count("/newmenu/index") > loads; }, std::chrono::seconds(30), "reload"));
    ASSERT_TRUE(env.runUntilIdle());
    // The reload's bind armed the key again with the new time: one timer, the new caption.
    EXPECT_EQ(KXJHCountdown::shareInstance().timerDictionary(), std::vector<std::string>{"2-timeLimit"});
    EXPECT_EQ(countLabel()->text(), "倒计时：1天1时1分1秒");
}

TEST_F(TimeLimitTest, NoCountdownWithoutARefreshTimeAboveOneSecond) {
    for (const char* refresh : {"1", "0", "-100", "soon", ""}) {
        SCOPED_TRACE(refresh);
        freshWorld();
        serveMenu(refresh);
        open(Form::Discount, {"2"});
        ASSERT_TRUE(page());
        EXPECT_TRUE(KXJHCountdown::shareInstance().timerDictionary().empty());
        EXPECT_EQ(rows().size(), 3u) << "the packs still show";
        dynamic_cast<KXJHPropsWindow&>(*window_).dissmiss();
        ASSERT_TRUE(env.runUntilIdle());
    }
}

TEST_F(TimeLimitTest, AnEmptyListShowsTheEndedNoticeAndArmsNothing) {
    sim_->withState(
        [](opsim::Json& state) { state["props"]["menus"]["2"]["menu_info"]["list"] = plat::Json::array(); });
    open(Form::Discount, {"2"});
    auto p = page();
    ASSERT_TRUE(p);
    EXPECT_FALSE(p->nosetLabel()->isHidden());
    EXPECT_TRUE(std::dynamic_pointer_cast<KXLimiltTimeGiftCell>(p)->tableView()->isHidden());
    EXPECT_TRUE(KXJHCountdown::shareInstance().timerDictionary().empty());
}

}  // namespace time_limit_test
}  // namespace purchase_test
