// The mall windows in the real engine against the simulator: the game page asks for each store,
// the props façade opens the window of the page's orientation, a pack bought on the window's page
// becomes a props-server order ("/neworder/index") and then the channel's order ("/order/index"),
// the payment reloads the window, and closing the window hands the screen back to the pop-up
// scheduler.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/page/view_controller.h"
#include "channel/channel_settings.h"
#include "channel/core_entity.h"
#include "channel/device_code.h"
#include "channel/network_manager.h"
#include "platform/foundation/user_defaults.h"
#include "platform/net/url_session.h"
#include "props/core/tool.h"
#include "props/sdk/props_sdk.h"
#include "props/windows/gift_windows.h"
#include "props/windows/props_mall_windows.h"
#include "props/windows/windows_factory.h"
#include "support/channel_doubles.h"
#include "support/channel_world.h"
#include "support/operator_sim_fixture.h"
#include "support/props_windows_double.h"
#include "support/props_world.h"
#include "support/temp_dir.h"
#include "support/ui_driver.h"
#include "support/webkit_fixture.h"

namespace mall_windows_engine_test {

using plat::shell::testing::Engine;

// The channel settings and the simulator's signKey both take this one constant in SetUp, so the
// two sides always agree on the key.
constexpr const char* kKey = "a1b2c3d4e5f60718293a4b5c6d7e8f90";

// The game page: it only asks; the channel's callbacks are not under test here.
constexpr const char* kPage = R"(<!doctype html><html><head><meta charset="utf-8"><script>
function CallbackFromIOS(text) {}
function send(m) { window.webkit.messageHandlers.eventComplete.postMessage(JSON.stringify(m)); }
</script></head><body>mall</body></html>)";

class MallWindowsEngineTest : public ::testing::Test {
protected:
    // The page is registered once for the suite, on the shared engine's server; SetUp then passes
    // its URL to the channel settings, so it must be in place before the first controller is made.
    static void SetUpTestSuite() { Engine::shared().server().setPage("/zone/mall.php", kPage); }
    void SetUp() override {
        test::PropsWorld::useServer(sim.url("/props"), "mall-windows-engine");
        KXJHUUID::setDeviceCodeForTesting("0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F1");
        SKXJHNetworkManager::setSessionForTesting(plat::URLSession::create({}, "mall-windows-channel"));
        SKXJHChannelSettings::setForTesting(
            {sim.url("/channel"), Engine::shared().server().url("/zone/mall.php"), kKey});
        // The simulator's state is filled before the controller exists, because the start page,
        // the boot and the menus are asked for later and answered from it.
        sim->withState([](opsim::Json& state) {
            state["channel"] = {{"signKey", kKey}, {"order", {{"extend_status", "1"}}}};
            // Gift menus 3 and 8, props mall 11 and 14, discount 18; nothing the scheduler would
            // advertise by itself.
            state["props"]["boot"] = plat::Json::parse(
                R"({"menu_list":[{"menu_id":"3"},{"menu_id":"8"},{"menu_id":"11"},{"menu_id":"14"},{"menu_id":"18"}],
                    "level_list":[]})");
            state["props"]["online"] = plat::Json::array();
            // The goods listed here are the ones the test buys: g18 at 648 from menu 18, and 1401
            // at 30 from menu 14.
            state["props"]["menus"] = plat::Json::parse(R"({
                "18": {"id": "18", "title": "大额礼包", "menu_id": "18", "menu_info": {"list": [
                      {"id": "1", "good_id": "g18", "good_name": "大额一", "money": "648", "items": []}]}},
                "14": {"id": "14", "title": "赞助特权", "menu_id": "14", "rule_1": "赞助说明", "menu_info": {"list": [
                      {"id": "1401", "title": "赞助一", "money": "30", "is_open": 0, "items": [], "free_items": []}]}}})");
        });
        SKXJHTool::setTransport(std::make_shared<SKXJHURLTransport>());
        // The reset comes before sharedInstance() is handed to the core below, so the core gets
        // the façade that exists after the reset.
        KXPropsSDK::resetForTesting();
        KXJHMallViewFactory::install();
        ZIRCoreEntity::setLightChannel(adapter);
        ZIRCoreEntity::setPropsSDK(KXPropsSDK::sharedInstance());
        plat::UserDefaults::resetForTesting(defaults_.path() / "defaults.plist");
        // Consent is given at once, so a purchase never stops at a question that no one in the
        // test would answer.
        ZIRCoreEntity::setConsentPresenter(
            [](const std::string&, std::function<void()> sure, auto, auto, auto) { sure(); });
        // Stands in for the pay sheet: it records "name money id" and reports the result "1"
        // before it returns. A payment is therefore over as soon as its sheet shows up in the
        // list.
        ZIRCoreEntity::setPayPresenter([this](const std::string& name, const std::string& money, const std::string& id,
                                              std::function<void(const std::string&)> done) {
            sheets.push_back(name + " " + money + " " + id);
            done("1");
        });
        host_ = std::make_unique<test::PropsWindowHost>();
        controller = ViewController::make();
        controller->view();
        ZIRCoreEntity::sharedInstance()->platform_id = "256";
        // send() calls a function defined by the page's own script, so nothing can be sent until
        // the start page has loaded; the stopped activity indicator is the sign of that.
        ASSERT_TRUE(
            Engine::shared().runUntil([&] { return !controller->activityIndicator()->isAnimating(); }, "start page"));
    }
    // The controller goes before the window host, and both go before the façade and the defaults
    // are reset.
    void TearDown() override {
        controller.reset();
        host_.reset();
        KXPropsSDK::resetForTesting();
        plat::UserDefaults::resetForTesting();
    }
    // The argument is JavaScript source, not JSON, so unquoted keys and single quotes are fine;
    // the page turns the object into JSON itself. With "{action:'login'}" the script run is
    // send({action:'login'}); 0, and the final 0 gives the evaluation a plain number as its value.
    void send(const std::string& messageLiteral) {
        ASSERT_TRUE(Engine::shared().evaluate(*controller->wkWebView(), "send(" + messageLiteral + "); 0"));
    }
    // Counts over every request since the simulator started, so callers compare with a number
    // taken beforehand instead of expecting 1.
    std::size_t count(const std::string& path) {
        std::size_t n = 0;
        for (const auto& r : sim->requests())
            n += r.path == path ? 1 : 0;
        return n;
    }
    // Each match overwrites the one before, which leaves the newest; the result is empty if the
    // path was never requested. The test dereferences it only after waiting for such a request.
    std::optional<opsim::SimRequest> last(const std::string& path) {
        std::optional<opsim::SimRequest> found;
        for (const auto& r : sim->requests())
            if (r.path == path) found = r;
        return found;
    }
    // Returns null when no view of that class turns up in time, or when the newest one is not a W,
    // so the caller has to assert the result. The class name and W must belong together.
    template <class W>
    std::shared_ptr<W> waitForWindow(const char* className) {
        std::shared_ptr<W> window;
        Engine::shared().runUntil(
            [&] {
                auto views = KXJHViewsOfClasses({className});
                if (!views.empty()) window = std::dynamic_pointer_cast<W>(views.back());
                return window != nullptr;
            },
            std::string("the window ") + className);
        return window;
    }
    // A page's purchase (as a row's buy button sends it), then the props order, the channel's
    // order, the payment and the window's reload.
    void buy(KXJHContentController& content, long type, const KXJHCellEventData& data, const std::string& goodId,
             const std::string& money) {
        ZIRCoreEntity::sharedInstance()->isPayData = false;
        // Baselines are taken before the event goes out. For the second purchase of a test the
        // props count goes from 1 to 2, and the wait looks for exactly one more.
        const std::size_t propsOrders = count("/props/neworder/index");
        const std::size_t channelOrders = count("/channel/order/index");
        const std::size_t sheetsBefore = sheets.size();
        content.eventHandlerBlock()(type, data);
        ASSERT_TRUE(Engine::shared().runUntil([&] { return count("/props/neworder/index") == propsOrders + 1; },
                                              "the props order"));
        // Counted before the wait for the channel's order, because the payment that follows is
        // answered at once: a later count could already include the reload, and the wait for a
        // larger number would then run out.
        const std::size_t loads = count("/props/newmenu/index");
        ASSERT_TRUE(Engine::shared().runUntil([&] { return count("/channel/order/index") == channelOrders + 1; },
                                              "the channel order"));
        const auto order = last("/channel/order/index");
        EXPECT_EQ(order->param("good_id"), goodId);
        EXPECT_EQ(order->param("money"), money);
        // The channel's order names the props server's order number and the game's own role id.
        const auto propsOrder = last("/props/neworder/index");
        EXPECT_EQ(propsOrder->param("good_id"), goodId);
        // rfind with position 0 tests for a prefix: it gives 0 only if the number starts with
        // "P1". A missing parameter becomes "-", which gives npos and fails.
        EXPECT_EQ(order->param("game_order_sn").value_or("-").rfind("P1", 0), 0u);
        EXPECT_EQ(order->param("role_id"), "r1");
        ASSERT_TRUE(Engine::shared().runUntil([&] { return sheets.size() == sheetsBefore + 1; }, "the pay sheet"));
        ASSERT_TRUE(Engine::shared().runUntil([&] { return count("/props/newmenu/index") > loads; },
                                              "the reload after the payment"));
    }

    // Declared first and so destroyed last: the members below are gone before the server they talk
    // to.
    test::OperatorSimServer sim;
    std::shared_ptr<test::RecordingLightChannel> adapter = std::make_shared<test::RecordingLightChannel>();
    std::shared_ptr<ViewController> controller;
    std::unique_ptr<test::PropsWindowHost> host_;
    // One entry per payment, added by the pay presenter from SetUp; buy() waits for it to grow by
    // one.
    std::vector<std::string> sheets;
    test::UiDriver ui;
    test::TempDir defaults_;
    test::ChannelWorld world_;
    test::PropsWorld props_;
};

// The steps build on each other: sign-in, role report and boot come first, then three stores in
// turn, each opened, sold from and closed before the next is asked for.
TEST_F(MallWindowsEngineTest, EachStoreOpensItsWindowSellsAPackAndClosesForTheScheduler) {
    send("{action:'login'}");
    ASSERT_TRUE(Engine::shared().runUntil([&] { return adapter->events.back() == "login"; }, "sign-in window"));
    // The adapter gives the answer a sign-in window would give; the user id at the controller
    // shows that the sign-in has gone through.
    adapter->reportSignIn("account-sign", "player1", "1717243200");
    ASSERT_TRUE(Engine::shared().runUntil([&] { return controller->super_user_id().has_value(); }, "signed in"));
    // The role id r1 is the one buy() expects in every channel order.
    send(
        "{action:'uploadGameRoleInfo',data:{role_id:'r1',role_name:'侠客',role_level:'30',service_id:'s1',"
        "service_name:'一区',power_value:'999'}}");
    ASSERT_TRUE(Engine::shared().runUntil([&] { return KXPropsSDK::sharedInstance()->roleModel() != nullptr; },
                                          "the role at the props façade"));
    // isopen reads "0" with no store open, "1" while the gift window is up and "0" again once it
    // closes. Waiting for "0" here keeps the first store from being asked for before the boot is
    // done.
    ASSERT_TRUE(Engine::shared().runUntil([&] { return KXJHTool::sharedInstance().isopen == "0"; }, "the boot"));

    // The gift store, landscape.
    test::UiDriver::setScreen({375, 812}, 2, plat::InterfaceOrientation::LandscapeRight);
    // The orientation is set before the page asks, since it decides which window class opens; here
    // that is the landscape one.
    send("{action:'openStore'}");
    auto gifts = waitForWindow<KXJHPropsGiftsView>(kxjh_views::kGiftsLandscape);
    ASSERT_TRUE(gifts);
    EXPECT_EQ(KXJHTool::sharedInstance().isopen, "1");
    // The window appears before its menu has arrived, so the entry is waited for separately; a
    // purchase needs it for the order's menu_id.
    ASSERT_TRUE(Engine::shared().runUntil([&] { return gifts->lastMenu() != nullptr; }, "the first entry"));
    EXPECT_EQ(gifts->lastMenu()->menu_id, "3");
    buy(*gifts->contentController(), 0,
        plat::Json{{"good_id", "g3"}, {"remarks", "r3"}, {"title", "白银礼包"}, {"money", "6"}}, "g3", "6");
    EXPECT_EQ(last("/props/neworder/index")->param("menu_id"), "3");
    ui.tap(*gifts->closeButton());
    ASSERT_TRUE(Engine::shared().runUntil([&] { return gifts->window() == nullptr; }, "the gift window closed"));
    EXPECT_EQ(KXJHTool::sharedInstance().isopen, "0");

    // The discount store, portrait.
    test::UiDriver::setScreen({375, 812}, 2, plat::InterfaceOrientation::Portrait);
    send("{action:'onOpenSuperDiscount'}");
    auto discount = waitForWindow<KXPorPropsDiscountView>(kxjh_views::kDiscountPortrait);
    ASSERT_TRUE(discount);
    ASSERT_TRUE(Engine::shared().runUntil([&] { return discount->lastMenu() != nullptr; }, "the first entry"));
    EXPECT_EQ(discount->lastMenu()->menu_id, "18");
    buy(*discount->contentController(), 0,
        plat::Json{{"good_id", "g18"}, {"remarks", "g18"}, {"title", "大额一"}, {"money", "648"}}, "g18", "648");
    ui.tap(*discount->closeButton());
    ASSERT_TRUE(Engine::shared().runUntil([&] { return discount->window() == nullptr; }, "the discount window closed"));

    // The props mall, landscape; closed while the scheduler has the discount offer pending, which
    // it opens a second after the close.
    test::UiDriver::setScreen({375, 812}, 2, plat::InterfaceOrientation::LandscapeRight);
    send("{action:'openResourseStore'}");
    auto mall = waitForWindow<KXJHPropsMallView>(kxjh_views::kMallLandscape);
    ASSERT_TRUE(mall);
    ASSERT_TRUE(Engine::shared().runUntil([&] { return mall->lastMenu() != nullptr; }, "the first entry"));
    // The mall's event carries an RPList where the other two stores send JSON. Its ID must come
    // out as the good_id of both orders, so "1401" and "30" are what buy() checks.
    RPList tier;
    tier.ID = "1401";
    tier.title = "赞助一";
    tier.money = "30";
    buy(*mall->contentController(), 7, tier, "1401", "30");
    // Queued only after the purchase, right before the close, so that closing the mall is what
    // brings up the discount window.
    KXJHTool::appendPendingPop("18");
    ui.tap(*mall->closeButton());
    auto next = waitForWindow<KXJHPropsDiscountView>(kxjh_views::kDiscountLandscape);
    ASSERT_TRUE(next);
    EXPECT_EQ(mall->window(), nullptr);
    EXPECT_EQ(next->index(), 0);
    // Opening the window has taken "18" off the pending list, so it will not be offered a second
    // time.
    EXPECT_TRUE(KXJHTool::pendingPops().empty());
    next->dissmiss();

    // One sheet for each of the three purchases; the window the scheduler opened was dismissed
    // without buying.
    EXPECT_EQ(sheets.size(), 3u);
}

}  // namespace mall_windows_engine_test
