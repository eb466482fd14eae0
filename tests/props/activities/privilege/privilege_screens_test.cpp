// The screen catalogue's privilege pages: activities 3, 4 and 5 in the gift window, in both
// orientations. The pictures are for people; the checks are on the view tree.
#include "privilege_fixture.h"

#include "support/screen_catalogue.h"

namespace privilege_test {
namespace {

using test::ScreenCatalogue;

class PrivilegeScreens : public PrivilegeTest {
protected:
    void SetUp() override {
        PrivilegeTest::SetUp();
        catalogue_ = true;
    }
    // A hidden view passes without a look at its frame, so the test can hand in each button
    // whichever ones the page shows at the moment. The frame is read as it stands, so a layout has
    // to come first.
    void expectInside(const plat::View& view) {
        if (view.isHidden()) return;
        EXPECT_TRUE(window()->bounds().contains(test::UiDriver::screenFrame(view))) << view.className();
    }
};

TEST_F(PrivilegeScreens, EachActivityInBothOrientations) {
    // Each pair is the menu row, counted from 0, and the tier handed to show(). Row 0 is menu "3",
    // so the state name adds 3: row 2 is written as "activity5".
    const std::pair<std::size_t, long> shows[] = {{0, 1}, {1, 0}, {2, 0}};
    for (const Form form : {Form::Gifts, Form::PorGifts}) {
        SCOPED_TRACE(windows_test::formName(form));
        const bool landscape = windows_test::isLandscape(form);
        const auto orientation =
            landscape ? plat::InterfaceOrientation::LandscapeRight : plat::InterfaceOrientation::Portrait;
        // A new world for each form, so that the portrait window does not open over the landscape
        // one.
        freshWorld();
        open(form, {"3", "4", "5"});
        for (const auto& [entry, tier] : shows) {
            // The menu marks the activity's own row, as after the player's tap.
            auto w = gifts();
            ASSERT_TRUE(w);
            w->menuView()->bindMeniWithArray(w->menuList(), static_cast<long>(entry));
            ASSERT_TRUE(env.runUntilIdle());
            show(entry, tier);
            ui.layout();
            ASSERT_TRUE(w->menuView()->selectedIndexPath());
            // show() must leave the menu's mark where the bind above put it, or the picture would
            // pair one activity's page with another's marked row.
            EXPECT_EQ(w->menuView()->selectedIndexPath()->row, static_cast<long>(entry));
            const std::string state = "activity" + std::to_string(entry + 3);
            if (landscape) {
                auto p = landscapePage();
                ASSERT_TRUE(p);
                for (const auto& v : std::vector<std::shared_ptr<plat::View>>{
                         p->getBtn, p->buyBtn, p->chargeBtn, p->moneyBg, p->countLabel, p->contentBg}) {
                    expectInside(*v);
                }
                // An empty result from write counts as a failure. State and orientation together
                // differ on each of the six passes.
                EXPECT_FALSE(ScreenCatalogue::write(p->className(), state, orientation).empty());
            } else {
                auto p = portraitPage();
                ASSERT_TRUE(p && row());
                // In portrait the buy buttons belong to the row, while the page has the money
                // background, the count label and a get button of its own, so both get buttons are
                // checked.
                for (const auto& v : std::vector<std::shared_ptr<plat::View>>{
                         row()->getBtn, row()->buyBtn, row()->chargeBtn, p->moneyBg, p->countLabel, p->getBtn}) {
                    expectInside(*v);
                }
                EXPECT_FALSE(ScreenCatalogue::write(p->className(), state, orientation).empty());
            }
        }
    }
}

}  // namespace
}  // namespace privilege_test
