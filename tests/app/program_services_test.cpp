// The client started as the program starts it: every declared service is installed with its real
// implementation, and the ones the player meets (page dialogs, loading overlay, error toast)
// behave as the player sees them.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "app/composition_root.h"
#include "app/game_client.h"
#include "app/page/page_dialogs.h"
#include "channel/channel_settings.h"
#include "channel/core_entity.h"
#include "channel/device_code.h"
#include "kit/progress_view.h"
#include "platform/foundation/service_slot.h"
#include "platform/foundation/user_defaults.h"
#include "platform/ui/animation.h"
#include "platform/ui/application.h"
#include "platform/ui/progress_hud.h"
#include "props/frame/content_controllers.h"
#include "props/sdk/props_sdk.h"
#include "support/channel_world.h"
#include "support/operator_sim_fixture.h"
#include "support/recording_web_view.h"
#include "support/temp_dir.h"
#include "support/test_env.h"
#include "support/ui_driver.h"

namespace program_services_test {

class ProgramServicesTest : public test::EnvTest {
protected:
    void SetUp() override {
        // What the program stores for its player stays in the test's folder too.
        plat::UserDefaults::resetForTesting(cacheHome_.path() / "defaults.plist");
        KXJHUUID::setDeviceCodeForTesting("0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0");
        SKXJHChannelSettings::setForTesting({sim.url("/channel"), sim.url("/zone/kexo.php"), "k"});
    }
    void TearDown() override {
        plat::resetAllServicesForTesting();
        KXPropsSDK::resetForTesting();
        plat::UserDefaults::resetForTesting();
    }
    void launch() {
        gameClientLaunch();
        env.advance(plat::seconds(3));  // the launch hold, then the channel core's start
    }

    // Lets presentations and dismissals run their animations.
    void settle() { env.advance(plat::seconds(1)); }

    // The program's picture and URL caches; made first, gone last.
    test::ScopedCacheHome cacheHome_;
    test::OperatorSimServer sim;
    test::RecordingWebViewFactory engine;
    test::UiDriver ui;
    test::ChannelWorld world_;
};

TEST_F(ProgramServicesTest, EveryServiceIsInstalledAtLaunch) {
    launch();
    auto onStandIn = plat::servicesOnStandIn();
    auto expected = clientServicesNotYetBuilt();
    std::sort(onStandIn.begin(), onStandIn.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(onStandIn, expected);
}

// Every activity id shows its own page once the program has started, in the tables of the windows
// that list it, by the product's class names: none falls back to the empty base page for want of
// a registration, and no page registered for another id or another window's table.
TEST_F(ProgramServicesTest, TheStartRegistersAPageForEveryActivity) {
    KXJHPageClasses::resetForTesting();
    launch();
    struct Row {
        std::vector<int> ids;
        KXJHPageGroup landscape, portrait;
        const char* landscapeName;
        const char* portraitName;
    };
    using G = KXJHPageGroup;
    const Row rows[] = {
        {{2}, G::GiftLandscape, G::GiftPortrait, "KXLimiltTimeGiftCell", "KXPorLimiltTimeGiftCell"},
        {{3, 4, 5}, G::GiftLandscape, G::GiftPortrait, "KXJHPrivilegeCell", "KXPorPrivilegeCell"},
        {{6}, G::GiftLandscape, G::GiftPortrait, "KXTotalChargeCell", "KXPorTotalChargeCell"},
        {{7}, G::GiftLandscape, G::GiftPortrait, "KXJHLimitBuyCell", "KXPorJHLimitBuyCell"},
        {{8}, G::GiftLandscape, G::GiftPortrait, "KXOnlineWelfareCell", "KXPorOnlineWelfareCell"},
        {{9}, G::GiftLandscape, G::GiftPortrait, "KXDayWelfareCell", "KXPorDayWelfareCell"},
        {{10}, G::GiftLandscape, G::GiftPortrait, "KXHolidayWelfareCell", "KXPorHolidayWelfareCell"},
        {{18}, G::GiftLandscape, G::GiftPortrait, "KXJHLargeBillCell", "KXJHPorLargeBillCell"},
        {{19}, G::GiftLandscape, G::GiftPortrait, "KXJHLuckyCardCell", "KXJHPorLuckyCardCell"},
        {{20}, G::GiftLandscape, G::GiftPortrait, "KXJHInfiniteRechargeCell", "KXJHPorInfiniteRechargeCell"},
        {{11}, G::MallLandscape, G::MallPortrait, "KXResourceCabinetCell", "KXPorResourceCabinetCell"},
        {{12}, G::MallLandscape, G::MallPortrait, "KXWelfareTurnTableCell", "KXPorWelfareTurnTableCell"},
        {{13}, G::MallLandscape, G::MallPortrait, "KXSuperTurnTableCell", "KXPorSuperTurnTableCell"},
        {{14}, G::MallLandscape, G::MallPortrait, "KXSponsorVIPPropsCell", "KXPorSponsorVIPPropsCell"},
        {{15}, G::MallLandscape, G::MallPortrait, "KXBugTurnTableCell", "KXPorBugTurnTableCell"},
    };
    std::map<G, std::size_t> pages;
    for (const Row& row : rows) {
        for (const auto& [group, name] :
             {std::pair{row.landscape, row.landscapeName}, {row.portrait, row.portraitName}}) {
            ++pages[group];
            for (const int id : row.ids) {
                SCOPED_TRACE(std::to_string(id) + " " + name);
                EXPECT_EQ(KXJHPageClasses::pageClassNameForEvent(group, std::to_string(id)), name);
            }
            const auto make = KXJHPageClasses::maker(name);
            ASSERT_TRUE(make) << name;
            auto page = make(name);
            ASSERT_TRUE(page) << name;
            EXPECT_EQ(page->className(), name);
        }
    }
    // Nothing else: each table holds its base and these pages, and the ids no page has show the base.
    for (const G group : {G::GiftLandscape, G::GiftPortrait, G::MallLandscape, G::MallPortrait}) {
        EXPECT_EQ(KXJHPageClasses::classNames(group).size(), pages[group] + 1);
        for (const int id : {0, 1, 16, 17, 21})
            EXPECT_EQ(KXJHPageClasses::pageClassNameForEvent(group, std::to_string(id)),
                      KXJHPageClasses::baseClassName(group));
    }
}

TEST_F(ProgramServicesTest, PageDialogsAreAlertsAnsweredByATap) {
    launch();
    auto dialogs = KXJHPageDialogs::sharedInstance();

    std::vector<bool> confirmed;
    dialogs->presentConfirm("提示", "确定离开吗？", [&](bool ok) { confirmed.push_back(ok); });
    settle();
    ASSERT_NE(ui.findByText("确定离开吗？"), nullptr);
    ASSERT_NE(ui.findByText("取消"), nullptr);
    ui.tap(*ui.findByText("确认"));
    settle();
    dialogs->presentConfirm("提示", "", [&](bool ok) { confirmed.push_back(ok); });
    settle();
    ui.tap(*ui.findByText("取消"));
    settle();
    EXPECT_EQ(confirmed, (std::vector<bool>{true, false}));
    EXPECT_EQ(ui.findByText("取消"), nullptr);

    std::vector<std::string> typed;
    dialogs->presentTextInput("昵称", "侠客", [&](std::string text) { typed.push_back(std::move(text)); });
    settle();
    ASSERT_NE(ui.findByText("昵称"), nullptr);
    ui.tap(*ui.findByText("完成"));
    settle();
    EXPECT_EQ(typed, (std::vector<std::string>{"侠客"}));
}

TEST_F(ProgramServicesTest, LoadingOverlayTurnsOnTheKeyWindowUntilTheFirstDismissal) {
    launch();
    auto window = plat::Application::shared().keyWindow();
    ASSERT_NE(window, nullptr);
    KXJHProgressView::show();
    KXJHProgressView::show();  // a second show moves the same views to the front
    env.runUntilIdle();
    auto overlay = KXJHProgressOverlayView::sharedView();
    ASSERT_EQ(overlay->superview().get(), window.get());
    EXPECT_EQ(overlay->coverView()->superview().get(), window.get());
    EXPECT_EQ(overlay->lightImage()->frame(), plat::Rect(plat::Screen::main().bounds().size.width / 2 - 50,
                                                         plat::Screen::main().bounds().size.height / 2 - 50, 100, 100));
    const auto turn = overlay->lightImage()->layer().animationForKey("rotateAnimation");
    ASSERT_TRUE(turn.has_value());
    EXPECT_TRUE(turn->isEndless());
    // The overlay and its cover take the touches of what lies beneath.
    const auto hit = ui.hitTest({10, 10});
    EXPECT_TRUE(hit == overlay || hit == overlay->coverView());

    KXJHProgressView::dissmiss();
    env.runUntilIdle();
    EXPECT_EQ(overlay->superview(), nullptr);
    EXPECT_EQ(overlay->coverView()->superview(), nullptr);
    EXPECT_FALSE(overlay->lightImage()->layer().animationForKey("rotateAnimation").has_value());
}

TEST_F(ProgramServicesTest, ErrorToastShowsOnScreenAndGoes) {
    launch();
    KXJHShowErrorToast("role_id为空");
    env.advance(plat::seconds(0.5));
    auto text = ui.findByText("role_id为空");
    ASSERT_NE(text, nullptr);
    EXPECT_TRUE(test::UiDriver::isVisible(*text));
    auto hud = ui.findAllOfClass<plat::ProgressHUD>();
    ASSERT_EQ(hud.size(), 1u);
    EXPECT_EQ(hud.front()->mode(), plat::ProgressHUDMode::Error);
    env.advance(plat::seconds(KXJHHUDOverlay::toastSeconds("role_id为空") + 1));
    EXPECT_EQ(ui.findByText("role_id为空"), nullptr);
}

}  // namespace program_services_test
