// The screen catalogue's coin mall: both pages on the recommendation tab and on the shop tab, a
// slot tooltip, the exchange pop-up and the rules pop-up, in both orientations. The pictures are
// for people; the checks are on the view tree.
#include "coin_mall_fixture.h"

#include "props/frame/rule_tip_pops.h"
#include "support/screen_catalogue.h"

namespace coin_mall_test {
namespace {

using test::ScreenCatalogue;

// Walks the mall through the states worth a picture, once for each of the two window forms, and
// writes an image at every stop. The test first fills the simulator's shop, then opens the mall
// and waits for real icons before the first picture. After that it moves by taps alone, and a
// tooltip or pop-up has to be gone before the next stop, or it would cover the next picture.
// Alongside the pictures, `expectInside` checks that the main controls lie within the window.
class CoinMallScreens : public CoinMallTest {
protected:
    void SetUp() override {
        CoinMallTest::SetUp();
        catalogue_ = true;
    }
    // The shop with the games' icons on the simulator's image host, as a player sees them.
    void setPicturedShop(int signins) {
        // The shop has to be in place first, since the edit below changes two of its games.
        setShop(signins);
        editShop([](opsim::Json& shop) {
            shop["games"][0]["game_bigico"] = "/images/game_chengyu.png";
            shop["games"][1]["game_bigico"] = "/images/game_yunhai.png";
        });
    }
    void expectInside(const plat::View& view) {
        // A hidden view may have any frame, so its position is not judged.
        if (view.isHidden()) return;
        // The whole frame must lie inside; a control cut by the window's edge fails.
        EXPECT_TRUE(window()->bounds().contains(test::UiDriver::screenFrame(view))) << view.className();
    }
};

TEST_F(CoinMallScreens, PagesTabsAndPopUpsInBothOrientations) {
    for (const Form form : {Form::Gifts, Form::PorGifts}) {
        SCOPED_TRACE(windows_test::formName(form));
        const auto orientation = windows_test::isLandscape(form) ? plat::InterfaceOrientation::LandscapeRight
                                                                 : plat::InterfaceOrientation::Portrait;
        // Each form starts from its own world, so the first pass leaves nothing behind for the
        // second.
        freshWorld();
        setPicturedShop(1);
        openMall(form);
        auto cell = page();
        auto m = mall();
        ASSERT_TRUE(cell && m);
        for (const auto& v : std::vector<std::shared_ptr<plat::View>>{m->coinBg, m->ruleBtn, m->progressBg, m->panel,
                                                                      m->recordBtn, m->shopBtn}) {
            expectInside(*v);
        }
        for (const auto& slot : m->numsArray)
            expectInside(*slot);
        // The games' icons arrive over loopback in place of the placeholder.
        ASSERT_TRUE(env.runUntil(
            [&] {
                auto tiles = ui.findAllOfClass<KXVoucherRecommendCell>(m->collectionView.get());
                // Tiles scrolled out of sight are left out of the wait, as they do not appear in
                // the picture.
                std::erase_if(tiles, [](const auto& t) { return !test::UiDriver::isVisible(*t); });
                // The check for an empty list matters: `all_of` is true for no tiles and would end
                // the wait at once.
                return !tiles.empty() && std::all_of(tiles.begin(), tiles.end(), [](const auto& t) {
                    // A tile shows one of its two icon views, so the one not hidden is the one to
                    // look at.
                    const auto& shown = t->icon->isHidden() ? t->iconImge : t->icon;
                    return shown->image() && shown->image()->source().find("voucher_reco_icon") == std::string::npos;
                });
            },
            std::chrono::seconds(30), "the games' icons"));
        const std::string name = cell->className();
        // An empty result from `write` fails the test, so a missing picture does not pass
        // unnoticed.
        EXPECT_FALSE(ScreenCatalogue::write(name, "recommend", orientation).empty());

        ui.tap(*m->numsArray[3]);
        ui.layout();
        EXPECT_FALSE(ScreenCatalogue::write(name, "slot-tooltip", orientation).empty());
        // Gives the tooltip time to run out, so it does not stand in the shop picture.
        ASSERT_TRUE(env.advance(plat::seconds(3.1)));

        ui.tap(*m->shopBtn);
        ui.layout();
        auto shopRows = rows();
        ASSERT_FALSE(shopRows.empty());
        expectInside(*shopRows[0]->getBtn);
        EXPECT_FALSE(ScreenCatalogue::write(name, "shop", orientation).empty());

        ui.tap(*shopRows[0]->getBtn);
        ASSERT_TRUE(env.runUntilIdle());
        auto pop = ui.findOfClass<KXJHExchangeGiftView>();
        ASSERT_TRUE(pop);
        // The picture is named for two items, so the count is checked before it is written.
        ASSERT_EQ(pop->dataArrM().size(), 2u);
        ui.layout();
        expectInside(*pop->sureBtn());
        EXPECT_FALSE(ScreenCatalogue::write("KXJHExchangeGiftView", "two-items", orientation).empty());
        // Closed before the rules open, so that the two pop-ups are not stacked in the last
        // picture.
        ui.tap(*pop->closeBtn());
        ASSERT_TRUE(env.runUntilIdle());

        ui.tap(*m->ruleBtn);
        ASSERT_TRUE(env.runUntilIdle());
        ui.layout();
        ASSERT_TRUE(ui.findOfClass<KXJHVoucherRuleView>());
        EXPECT_FALSE(ScreenCatalogue::write(name, "rules", orientation).empty());
    }
}

}  // namespace
}  // namespace coin_mall_test
