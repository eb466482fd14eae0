// The screen catalogue's mall windows: each of the six with its first activity from the
// simulator's demo data, in its orientation, over the game behind the dimming cover. The pictures
// are for people; the checks are on the view tree.
#include "support/windows_fixture.h"

#include "kit/json_transport.h"
#include "kit/progress_view.h"
#include "kit/scaling.h"
#include "platform/ui/progress_hud.h"
#include "props/activities/cabinet/cabinet_pages.h"
#include "props/activities/cabinet/sponsor_pages.h"
#include "props/activities/privilege/privilege_pages.h"
#include "props/activities/purchase/limit_buy_pop_view.h"
#include "props/activities/purchase/limit_time_pop_view.h"
#include "props/activities/purchase/pack_list_page.h"
#include "props/activities/purchase/time_limit_gift_page.h"
#include "support/operator_sim_fixture.h"
#include "support/screen_catalogue.h"

namespace windows_test {
namespace {

using test::ScreenCatalogue;

class WindowScreens : public WindowsTest {
protected:
    void SetUp() override {
        WindowsTest::SetUp();
        catalogue_ = true;
        KXJHRegisterPrivilegePages();
        KXJHRegisterTimeLimitGiftPages();
        KXJHRegisterPackListPages();
        KXJHRegisterLimitTimePop();
        KXJHRegisterLimitBuyPop();
        KXJHRegisterCabinetPages();
        KXJHRegisterSponsorPages();
        // The demo's activities (the default scenario) over the fixture's: the first pages show
        // what a newcomer meets.
        opsim::Json scenario = test::scenarioState("default.json");
        ASSERT_FALSE(scenario.empty());
        sim_->withState([&](opsim::Json& state) {
            for (const auto& [id, menu] : scenario["props"]["menus"].items())
                state["props"]["menus"][id] = menu;
        });
    }
    static const char* firstPage(Form form) {
        switch (form) {
            case Form::Gifts:
                return "KXJHPrivilegeCell";
            case Form::PorGifts:
                return "KXPorPrivilegeCell";
            case Form::Discount:
                return "KXLimiltTimeGiftCell";
            case Form::PorDiscount:
                return "KXPorLimiltTimeGiftCell";
            case Form::Mall:
                return "KXResourceCabinetCell";
            case Form::PorMall:
                return "KXPorResourceCabinetCell";
        }
        return "";
    }
    void paint(Form form, const std::vector<std::string>& ids) {
        SCOPED_TRACE(formName(form));
        auto window = open(form, ids);
        ASSERT_TRUE(window);
        ASSERT_TRUE(env.runUntilIdle());
        // The window fills the mall box in the middle of the screen, above its cover.
        const plat::Rect box = KXJHMallWindow::windowBox(isLandscape(form));
        EXPECT_EQ(window->frame(), box);
        ASSERT_TRUE(window->coverView());
        EXPECT_EQ(window->coverView()->frame(), this->window()->bounds());
        ASSERT_TRUE(window->lastMenu());
        EXPECT_EQ(window->lastMenu()->menu_id, ids[0]);
        // The first activity's own page, not the empty base page.
        ui.layout();
        const std::string page = firstPage(form);
        EXPECT_FALSE(ui.findAll([&](const plat::View& v) {
                           return v.className() == page && test::UiDriver::isVisible(v);
                       }).empty())
            << page;
        EXPECT_FALSE(ScreenCatalogue::write(formName(form), "first",
                                            isLandscape(form) ? plat::InterfaceOrientation::LandscapeRight
                                                              : plat::InterfaceOrientation::Portrait)
                         .empty());
        dynamic_cast<KXJHPropsWindow&>(*window).dissmiss();
        ASSERT_TRUE(env.runUntilIdle());
    }
};

TEST_F(WindowScreens, GiftWindows) {
    paint(Form::Gifts, {"3", "4", "5", "6", "8", "10"});
    paint(Form::PorGifts, {"3", "4", "5", "6", "8", "10"});
}

TEST_F(WindowScreens, DiscountWindows) {
    paint(Form::Discount, {"2", "7", "18", "19", "20"});
    paint(Form::PorDiscount, {"2", "7", "18", "19", "20"});
}

TEST_F(WindowScreens, PropsMallWindows) {
    paint(Form::Mall, {"11", "12", "13", "14", "15"});
    paint(Form::PorMall, {"11", "12", "13", "14", "15"});
}

// An order whose answer never comes: the toast with the transport's text over the window.
TEST_F(WindowScreens, LostOrderToast) {
    for (const Form form : {Form::Gifts, Form::PorGifts}) {
        SCOPED_TRACE(formName(form));
        freshWorld();
        KXJHOverlay::install(std::make_shared<KXJHHUDOverlay>());
        KXJHJsonTransport::setTimeoutForTesting(test::kLostAnswerTimeout);
        auto lost = opsim::Fault::noAnswer("/props/neworder/index");
        lost.times = 1;
        sim_->addFault(lost);
        auto window = open(form, {"18"});
        ASSERT_TRUE(window);
        const std::size_t loads = count("/newmenu/index");
        send(kxjh_cell_event::kBuyPack,
             plat::Json{{"good_id", "g18"}, {"remarks", "g18"}, {"title", "大额一"}, {"money", "648"}});
        std::shared_ptr<plat::ProgressHUD> toast;
        ASSERT_TRUE(env.runUntil([&] { return (toast = ui.findOfClass<plat::ProgressHUD>()) != nullptr; },
                                 std::chrono::seconds(30), "toast"));
        EXPECT_EQ(toast->labelText(), "网络请求超时，请稍后重试！");
        ASSERT_TRUE(env.runUntil([&] { return count("/newmenu/index") > loads; }, std::chrono::seconds(1), "reload"));
        // Pictured once it has faded in, before it fades out.
        ASSERT_TRUE(env.runUntil([&] { return toast->alpha() >= 1; }, std::chrono::seconds(1), "toast shown"));
        ui.layout();
        EXPECT_TRUE(test::UiDriver::isVisible(*toast));
        EXPECT_FALSE(ScreenCatalogue::write(formName(form), "lost-reply",
                                            isLandscape(form) ? plat::InterfaceOrientation::LandscapeRight
                                                              : plat::InterfaceOrientation::Portrait)
                         .empty());
        EXPECT_TRUE(delegate_->orders.empty());
        dynamic_cast<KXJHPropsWindow&>(*window).dissmiss();
        ASSERT_TRUE(env.runUntilIdle());
    }
}

}  // namespace
}  // namespace windows_test
