// The screen catalogue's tap game: the idle page, the tapping window with a grown bar, the
// chances pop-up and the result pop-up, in both orientations. The pictures are for people; the
// checks are on the view tree.
#include "tap_game_fixture.h"

#include "support/screen_catalogue.h"

namespace tap_game_test {
namespace {

using test::ScreenCatalogue;

class TapGameScreens : public TapGameTest {
protected:
    void SetUp() override {
        TapGameTest::SetUp();
        catalogue_ = true;
    }
    void expectInside(const plat::View& view) {
        if (view.isHidden() || !view.superview()) return;
        EXPECT_TRUE(window()->bounds().contains(test::UiDriver::screenFrame(view))) << view.className();
    }
};

TEST_F(TapGameScreens, ThePageThePopUpsAndAGameInBothOrientations) {
    // The discount window: the one that gives the infinite recharge its own stage.
    for (const Form form : {Form::Discount, Form::PorDiscount}) {
        SCOPED_TRACE(windows_test::formName(form));
        const auto orientation = windows_test::isLandscape(form) ? plat::InterfaceOrientation::LandscapeRight
                                                                 : plat::InterfaceOrientation::Portrait;
        freshWorld();
        openGame(form);
        const std::string name = page().cell().className();
        for (const auto& tile : page().tiles())
            expectInside(*tile);
        expectInside(*page().pointImg());
        expectInside(*page().progressImg()->superview());
        expectInside(*page().buyButton());
        expectInside(*page().ruleBtn());
        EXPECT_FALSE(ScreenCatalogue::write(name, "idle", orientation).empty());

        auto pop = [&] {
            ui.tap(*page().buyButton());
            EXPECT_TRUE(env.runUntilIdle());
            return chancesPop();
        }();
        ASSERT_TRUE(pop);
        expectInside(*pop);
        EXPECT_FALSE(ScreenCatalogue::write("KXJHInfiniteRechargePopView", "online", orientation).empty());
        ui.tap(*pop->payGetBtn);
        ASSERT_TRUE(env.runUntilIdle());
        EXPECT_FALSE(ScreenCatalogue::write("KXJHInfiniteRechargePopView", "recharge", orientation).empty());
        ui.tap(*pop->closeBtn);
        ASSERT_TRUE(env.runUntilIdle());

        startGame();
        EXPECT_FALSE(ScreenCatalogue::write(name, "countdown", orientation).empty());
        env.advance(plat::seconds(6));
        for (int i = 0; i < 12; ++i)
            tapTier();
        ui.layout();
        EXPECT_FALSE(ScreenCatalogue::write(name, "tapping", orientation).empty());
        ASSERT_TRUE(env.runUntil([&] { return result() != nullptr; }, std::chrono::seconds(30), "result"));
        ui.layout();
        expectInside(*result());
        EXPECT_FALSE(ScreenCatalogue::write("KXJHInfiniteSuccessView", "won", orientation).empty());
    }
}

}  // namespace
}  // namespace tap_game_test
