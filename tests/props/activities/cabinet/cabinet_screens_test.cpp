// The screen catalogue's resource cabinet and sponsor tiers in both orientations: the cabinet
// with a waiting item selected (both activation buttons and the countdown) and the sponsor tiers
// with every kind of tier. The pictures are for people; the checks are on the view tree.
#include "cabinet_fixture.h"

#include "support/loopback_pictures.h"
#include "support/screen_catalogue.h"

namespace cabinet_test {
namespace {

using test::ScreenCatalogue;

// Opens menus 11 and 14 in a landscape and a portrait window in turn, checks that panels and
// buttons lie inside the window, and writes one picture per page and orientation. SetUp first
// gives the simulator's items a picture. Each test opens a fresh window, brings the page to the
// wanted state, then advances the clock a second and lays out before the buttons are measured and
// the picture is written, because the checks read on-screen frames.
class CabinetScreens : public CabinetTest {
protected:
    void SetUp() override {
        CabinetTest::SetUp();
        catalogue_ = true;
        // Items with pictures, as a real server names them.
        sim_->withState([](opsim::Json& state) {
            for (const char* id : {"11", "14"}) {
                for (auto& item : state["props"]["menus"][id]["menu_info"]["list"])
                    item["prop_img"] = test::itemIcon("宝箱");
            }
        });
    }
    // A hidden view passes unchecked, so a caller that needs it shown must assert that separately.
    // The whole frame has to fit: one edge past the window fails, and the message names the view's
    // class.
    void expectInside(const plat::View& view) {
        if (view.isHidden()) return;
        EXPECT_TRUE(window()->bounds().contains(test::UiDriver::screenFrame(view))) << view.className();
    }
};

TEST_F(CabinetScreens, TheCabinetWithAWaitingItemInBothOrientations) {
    for (const Form form : {Form::Mall, Form::PorMall}) {
        SCOPED_TRACE(windows_test::formName(form));
        const bool landscape = form == Form::Mall;
        openFresh(form, "11");
        std::shared_ptr<plat::View> shot;
        KXJHCabinetState* state = nullptr;
        if (landscape) {
            auto p = page<KXResourceCabinetCell>();
            ui.tap(*p->welfarecellArray[1]);
            expectInside(*p->descBg);
            // Both cell types are reached through KXJHCabinetState, so the checks below are
            // written once for either orientation. The raw pointer stays valid because shot keeps
            // the same cell alive.
            state = p.get();
            shot = p;
        } else {
            auto p = page<KXPorResourceCabinetCell>();
            p->tapResourcePropsView(p->welfarecellArray[1]);
            expectInside(*p->descBg);
            expectInside(*p->leftBg);
            state = p.get();
            shot = p;
        }
        ASSERT_TRUE(env.advance(plat::seconds(1)));
        ui.layout();
        for (const auto& v : std::vector<std::shared_ptr<plat::View>>{
                 state->tierButtons->stateBtn, state->tierButtons->disableBtn, state->tierButtons->countLabel}) {
            // Asserted by itself because expectInside lets a hidden view pass.
            EXPECT_FALSE(v->isHidden());
            expectInside(*v);
        }
        const auto orientation =
            landscape ? plat::InterfaceOrientation::LandscapeRight : plat::InterfaceOrientation::Portrait;
        EXPECT_FALSE(ScreenCatalogue::write(shot->className(), "waiting", orientation).empty());
    }
}

TEST_F(CabinetScreens, TheSponsorTiersInBothOrientations) {
    for (const Form form : {Form::Mall, Form::PorMall}) {
        SCOPED_TRACE(windows_test::formName(form));
        const bool landscape = form == Form::Mall;
        openFresh(form, "14");
        ASSERT_TRUE(env.advance(plat::seconds(1)));
        ui.layout();
        std::shared_ptr<plat::View> shot;
        if (landscape) {
            auto p = page<KXSponsorVIPPropsCell>();
            for (const auto& v : p->welfarecellArray) {
                expectInside(*v);
                expectInside(*v->stateBtn());
                expectInside(*v->disableBtn());
            }
            shot = p;
        } else {
            shot = page<KXPorSponsorVIPPropsCell>();
            for (const auto& r : rows()) {
                // A portrait row that ends below the window is partly off screen, so its buttons
                // are not measured. A row ending exactly on the edge still is.
                if (test::UiDriver::screenFrame(*r).maxY() > window()->bounds().maxY()) continue;
                expectInside(*r->stateBtn());
                expectInside(*r->disableBtn());
            }
        }
        const auto orientation =
            landscape ? plat::InterfaceOrientation::LandscapeRight : plat::InterfaceOrientation::Portrait;
        EXPECT_FALSE(ScreenCatalogue::write(shot->className(), "tiers", orientation).empty());
    }
}

}  // namespace
}  // namespace cabinet_test
