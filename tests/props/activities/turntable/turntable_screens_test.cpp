// The screen catalogue's turntable pages: each page at rest in both orientations, a walk half way
// round, the prize pop-up after it, and a tile's tooltip. The pictures are for people; the checks
// are on the view tree.
#include "turntable_fixture.h"

#include "support/screen_catalogue.h"

namespace turntable_test {
namespace turntable_screens_test {

using test::ScreenCatalogue;

class TurntableScreens : public TurntableTest {
protected:
    void SetUp() override {
        TurntableTest::SetUp();
        catalogue_ = true;
    }
    void expectInside(const plat::View& view) {
        // A hidden view passes unchecked, so this catches views that stick out of the window, not
        // ones that fail to show.
        if (view.isHidden()) return;
        EXPECT_TRUE(window()->bounds().contains(test::UiDriver::screenFrame(view))) << view.className();
    }
    // Page must be the class that form shows for activity; otherwise page finds nothing and the
    // ASSERT ends this call. A failed ASSERT leaves only paint, so the test's next paint still
    // runs.
    template <class Page>
    void paint(Form form, const std::string& activity) {
        const auto orientation = windows_test::isLandscape(form) ? plat::InterfaceOrientation::LandscapeRight
                                                                 : plat::InterfaceOrientation::Portrait;
        freshWorld();
        // Edited before openOn, so the page's first load already carries it.
        editMenu("13", [](opsim::Json& info) { info["super_welfare_nums_use"] = 4; });
        openOn(form, activity);
        auto p = page<Page>();
        ASSERT_TRUE(p);
        for (const auto& v :
             std::vector<std::shared_ptr<plat::View>>{p->turnableBg, p->welfareBg, p->welfare_numsBg, p->lotteryBtnOne,
                                                      p->lotteryBtnfive, p->dayGiftImage()}) {
            expectInside(*v);
        }
        for (const auto& tile : p->welfarecellArray())
            expectInside(*tile->iconBg);
        // progressBg may be null, and centerGift is only dereferenced along with it.
        if (p->progressBg) {
            expectInside(*p->progressBg);
            expectInside(*p->centerGift);
        }
        EXPECT_FALSE(ScreenCatalogue::write(p->className(), "rest", orientation).empty());

        const std::string path = p->kind().drawPath;
        // Counted before the tap, so that settleRequest can tell the draw's request from earlier
        // ones.
        const std::size_t before = count(path);
        ui.tap(*p->lotteryBtnOne);
        settleRequest(path, before);
        // At 60 ms a tile on a ring of eight, 11 steps rest on 11 % 8 = 3; the 5 steps below make
        // 16, back to tile 0.
        ASSERT_TRUE(env.advance(std::chrono::milliseconds(60 * 11)));
        ui.layout();
        EXPECT_EQ(chosen(*p), std::vector<std::size_t>{3});
        EXPECT_FALSE(ScreenCatalogue::write(p->className(), "walking", orientation).empty());
        ASSERT_TRUE(env.advance(std::chrono::milliseconds(60 * 5)));
        ASSERT_TRUE(env.runUntilIdle());
        ui.layout();
        ASSERT_EQ(prizePops().size(), 1u);
        // Both activities use this pop-up class, so the activity number keeps their pictures
        // apart.
        EXPECT_FALSE(ScreenCatalogue::write("KXTurnTableGiftView", "type" + activity, orientation).empty());
        prizePops()[0]->dissmiss();
        ASSERT_TRUE(env.runUntilIdle());

        ui.tap(*p->welfarecellArray()[6]->tipsBtn);
        // Only a layout here: tooltips time out on the virtual clock, so advancing it could remove
        // this one before the checks.
        ui.layout();
        ASSERT_EQ(tips().size(), 1u);
        expectInside(*tips()[0]);
        EXPECT_FALSE(ScreenCatalogue::write(p->className(), "tooltip", orientation).empty());
    }
};

TEST_F(TurntableScreens, WelfareTurntable) {
    paint<KXWelfareTurnTableCell>(Form::Mall, "12");
    paint<KXPorWelfareTurnTableCell>(Form::PorMall, "12");
}

TEST_F(TurntableScreens, SuperTurntable) {
    paint<KXSuperTurnTableCell>(Form::Mall, "13");
    paint<KXPorSuperTurnTableCell>(Form::PorMall, "13");
}

}  // namespace turntable_screens_test
}  // namespace turntable_test
