// The screen catalogue's lucky card: the page, the flop revealed and won, the prizes, and the token
// shop, in both orientations. The pictures are for people; the checks are on the view tree.
#include "lucky_card_fixture.h"

#include "support/loopback_pictures.h"
#include "support/screen_catalogue.h"

namespace lucky_card_test {
namespace {

using test::ScreenCatalogue;

// Takes the lucky card through its states in one continuous run per orientation, saving a picture
// at each stop and checking the view tree beside it. SetUp lets the base class prepare the
// simulator first, then rewrites the prize names and icons in its state, so a page opened later
// loads the dressed prizes.
class LuckyCardScreens : public LuckyCardTest {
protected:
    void SetUp() override {
        LuckyCardTest::SetUp();
        catalogue_ = true;
        // Prizes a real server gives, with their pictures.
        sim_->withState([](opsim::Json& state) {
            // The icon is looked up from the same string as the name, so a prize's picture always
            // matches its caption.
            auto name = [](opsim::Json& item, const char* as) {
                item["name"] = as;
                item["icon"] = test::itemIcon(as);
            };
            auto& config = state["props"]["menus"]["19"]["menu_info"]["config"];
            const char* const platinum[] = {"金币", "强化石", "经验药水", "坐骑碎片", "宝石"};
            // The loop runs over however many items the server state holds and reuses the five
            // names in turn: index 5 gives 5 % 5 = 0 and is called 金币 again.
            for (std::size_t i = 0; i < config["bj_items"].size(); ++i)
                name(config["bj_items"][i], platinum[i % std::size(platinum)]);
            for (auto& item : config["zz_items"])
                name(item, "元宝");
            name(config["bj_items_curr"], "至尊宝箱");
            name(config["zz_items_curr"], "元宝");
            const char* const flops[] = {"宝石", "金币"};
            // The two names alternate in the same way: index 0 is 宝石, index 1 is 金币, index 2 is 宝石
            // again.
            for (std::size_t i = 0; i < state["props"]["flop"]["prizes"].size(); ++i)
                name(state["props"]["flop"]["prizes"][i], flops[i % std::size(flops)]);
        });
    }
    // A hidden view passes without a check, because its frame does not matter to the picture. A
    // visible one must lie wholly within the window, and a failure prints its class name.
    void expectInside(const plat::View& view) {
        if (view.isHidden()) return;
        EXPECT_TRUE(window()->bounds().contains(test::UiDriver::screenFrame(view))) << view.className();
    }
};

TEST_F(LuckyCardScreens, PagePopUpsAndShopInBothOrientations) {
    // The discount window: the one that gives the lucky card its own stage.
    for (const Form form : {Form::Discount, Form::PorDiscount}) {
        SCOPED_TRACE(windows_test::formName(form));
        const bool landscape = windows_test::isLandscape(form);
        const auto orientation =
            landscape ? plat::InterfaceOrientation::LandscapeRight : plat::InterfaceOrientation::Portrait;
        openFresh(form);
        const std::string pageClass = page()->className();
        // The lambda is generic because the same member names are used on whichever page type the
        // form opens.
        onPage([&](auto& p) {
            for (const auto& v :
                 std::vector<std::shared_ptr<plat::View>>{p.countsBgView, p.baijinButton, p.zhizunButton, p.startBtn,
                                                          p.giftItemBg, p.progressBg, p.fixBtn, p.ruleBtn}) {
                expectInside(*v);
            }
        });
        // Only an empty result counts as a failure to write; the picture's content is not compared
        // with anything.
        EXPECT_FALSE(ScreenCatalogue::write(pageClass, "tokens", orientation).empty());

        onPage([&](auto& p) { ui.tap(*p.startBtn); });
        ASSERT_TRUE(env.advance(plat::seconds(1.2)));  // revealed, the flips done
        auto f = flop();
        ASSERT_TRUE(f);
        for (const auto& v : std::vector<std::shared_ptr<plat::View>>{f->cardLeft(), f->cardRight()})
            expectInside(*v);
        EXPECT_FALSE(ScreenCatalogue::write("KXJHThumbCardView", "revealed", orientation).empty());
        // Together with the 1.2 seconds above, this puts the tap on the left card 5 seconds after
        // the start tap on the virtual clock.
        ASSERT_TRUE(env.advance(plat::seconds(3.8)));
        ui.tap(*f->cardLeft());
        // The restart button becoming visible marks the result as shown. The wait is asserted
        // because the checks below need that state.
        ASSERT_TRUE(
            env.runUntil([&] { return !f->restartButton()->isHidden(); }, std::chrono::seconds(30), "the result"));
        ASSERT_TRUE(env.advance(plat::seconds(0.5)));
        for (const auto& v : std::vector<std::shared_ptr<plat::View>>{f->resultImage(), f->restartButton()})
            expectInside(*v);
        EXPECT_FALSE(ScreenCatalogue::write("KXJHThumbCardView", "won", orientation).empty());
        // With the half second above, this makes two seconds since the restart button appeared;
        // the gift view is looked up only then.
        ASSERT_TRUE(env.advance(plat::seconds(1.5)));
        auto gift = ui.findOfClass<KXTurnTableGiftView>();
        ASSERT_TRUE(gift);
        EXPECT_FALSE(ScreenCatalogue::write("KXTurnTableGiftView", "luckycard", orientation).empty());
        // The gift view goes first, then the flop, and the world must settle before the shop
        // opens, so that neither is left over in the next picture.
        gift->dissmiss();
        f->dissmiss();
        ASSERT_TRUE(env.runUntilIdle());

        auto s = openShop();
        ASSERT_TRUE(s);
        EXPECT_DOUBLE_EQ(s->frame().size.width, (landscape ? 380 : 375) * kxjh_pop::scale());
        // A delegate that gives no height counts as 0 here, which fails against the expected 50 or
        // 44 times the scale.
        EXPECT_DOUBLE_EQ(s->tableView->tableDelegate()->heightForRowAtIndexPath(*s->tableView, {0, 0}).value_or(0),
                         (landscape ? 50 : 44) * kxjh_pop::scale());
        for (const auto& v :
             std::vector<std::shared_ptr<plat::View>>{s->closeBtn, s->baijin_one, s->zhizun_ten, s->tableView}) {
            expectInside(*v);
        }
        EXPECT_FALSE(ScreenCatalogue::write("KXJHBuyLuckFlopView", "rules", orientation).empty());
        // The shop is closed and the world settled before the loop opens the other orientation.
        s->dissmiss();
        ASSERT_TRUE(env.runUntilIdle());
    }
}

}  // namespace
}  // namespace lucky_card_test
