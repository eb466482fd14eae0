// The screen catalogue's cumulative recharge pages: the first tier chosen in both orientations,
// and a chosen tier's tooltip. The pictures are for people; the checks are on the view tree.
#include "total_charge_fixture.h"

#include "support/screen_catalogue.h"

namespace total_charge_test {
namespace {

using test::ScreenCatalogue;

// Opens the page fresh on tier index 0 in each form, checks that its main visible views lie within
// the window, and writes two pictures: the page as it opens, then with one tile clicked. The
// landscape and portrait pages have different parts, so each branch checks its own and then hands
// the page on as a plain view, whose class name goes to the catalogue. A picture passes when write
// returns something that is not empty.
class TotalChargeScreens : public TotalChargeTest {
protected:
    void SetUp() override {
        TotalChargeTest::SetUp();
        catalogue_ = true;
    }
    void expectInside(const plat::View& view) {
        // A hidden view is passed over, so this check alone does not prove that a view is on
        // screen.
        if (view.isHidden()) return;
        EXPECT_TRUE(window()->bounds().contains(test::UiDriver::screenFrame(view))) << view.className();
    }
};

TEST_F(TotalChargeScreens, TheFirstTierInBothOrientations) {
    for (const Form form : {Form::Gifts, Form::PorGifts}) {
        SCOPED_TRACE(windows_test::formName(form));
        const bool landscape = windows_test::isLandscape(form);
        const auto orientation =
            landscape ? plat::InterfaceOrientation::LandscapeRight : plat::InterfaceOrientation::Portrait;
        openFresh(form, 0);
        std::shared_ptr<plat::View> page;
        if (landscape) {
            auto p = landscapePage();
            ASSERT_TRUE(p);
            for (const auto& v :
                 std::vector<std::shared_ptr<plat::View>>{p->moneyBg, p->countBg, p->scrollView, p->tableView()}) {
                expectInside(*v);
            }
            page = p;
        } else {
            auto p = portraitPage();
            ASSERT_TRUE(p && pane());
            for (const auto& v : std::vector<std::shared_ptr<plat::View>>{p->moneyBg, p->countBg, p->contentBg})
                expectInside(*v);
            page = p;
        }
        expectInside(*rows().at(0)->getBtn);
        EXPECT_FALSE(ScreenCatalogue::write(page->className(), "tier1", orientation).empty());
        auto row = rows().at(0);
        row->clickFixedBtn(row->tiles().at(1));
        // Lays out what the click changed before the second picture is taken.
        ui.layout();
        EXPECT_FALSE(ScreenCatalogue::write(page->className(), "tooltip", orientation).empty());
    }
}

}  // namespace
}  // namespace total_charge_test
