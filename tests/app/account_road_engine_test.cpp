// The account road in the program, driven as a player would through the demo page and the
// screens, against the simulator's channel and account servers: the page's "login" through the
// consent dialog and the sign-in window (phone and code, the notice, the sub-account) to
// "loginNotify"; "pay" routed to the account pay sheet and paid with platform coins to
// "payNotify"; the user centre opened from the floating helper and its log-out to "clientlogout" and the
// reload, after which the next "login" shows the sign-in window again rather than signing the
// same account in by itself.
#include <string>
#include <vector>

#include "account/centre/tn_su_tab_bar_vc.h"
#include "account/helper/dwo_helper_btn.h"
#include "account/kit/dwo_message.h"
#include "account/signin/tn_login_pages.h"
#include "account/signin/tn_sub_view.h"
#include "platform/ui/text_input.h"
#include "program_engine_fixture.h"

namespace {

using program_engine::ProgramEngineTest;
using program_engine::Step;

// Every page callback is kept in sessionStorage as well, so those around a reload survive it; the
// marker tells the page before the reload from the one after.
constexpr const char* kCapture =
    "window.roadMarker = 1;"
    "window.CallbackFromIOS = function (t) {"
    "  var l = JSON.parse(sessionStorage.getItem('road') || '[]'); l.push(t);"
    "  sessionStorage.setItem('road', JSON.stringify(l)); }; 0";

class AccountRoadEngineTest : public ProgramEngineTest {
protected:
    void SetUp() override {
        ProgramEngineTest::SetUp();
        // The account server offers platform coins first, then the wallets.
        sim->withState([](plat::Json& state) {
            state["account"]["payWays"] =
                plat::Json::array({{{"z", 1}, {"b", "平台币"}, {"d", "Ttbpaynew/ttbnew"}},
                                   {{"z", 2}, {"b", "支付宝"}, {"d", "Alipayapp/apppayios"}}});
            return 0;
        });
    }
    static void post(const std::string& messageLiteral) {
        evaluate("window.webkit.messageHandlers.eventComplete.postMessage(JSON.stringify(" + messageLiteral + ")); 0");
    }
    // The page's answer to `script` as last read; each call asks again when no reading is running.
    const std::string& pageSays(const std::string& script) {
        if (!reading_) {
            reading_ = true;
            auto page = gameClientRootViewController()->wkWebView();
            page->evaluateJavaScript(script, [this](plat::Result<plat::Json> result) {
                reading_ = false;
                answer_ = result ? plat::describe(*result) : "error";
            });
        }
        return answer_;
    }
    // The page's callbacks as last read.
    std::vector<plat::Json> callbacks() {
        std::vector<plat::Json> out;
        auto list = plat::parseJson(pageSays("sessionStorage.getItem('road') || '[]'"));
        if (!list || !list->is_array()) return out;
        for (const auto& item : *list) {
            if (!item.is_string()) continue;
            if (auto message = plat::parseJson(item.get<std::string>())) out.push_back(*message);
        }
        return out;
    }
    std::vector<plat::Json> messages(const std::vector<plat::Json>& all, const std::string& action) {
        std::vector<plat::Json> out;
        for (const auto& message : all) {
            if (plat::describeAt(message, "action") == action) out.push_back(message);
        }
        return out;
    }
    bool received(const std::string& action) {
        seen_ = callbacks();
        return !messages(seen_, action).empty();
    }
    std::size_t requestsTo(const std::string& tail) {
        std::size_t n = 0;
        for (const auto& request : sim->requests())
            n += request.path.ends_with(tail) ? 1 : 0;
        return n;
    }
    std::shared_ptr<TNPhoneLoginView> phonePage() {
        auto page = ui.findOfClass<TNPhoneLoginView>();
        return page && test::UiDriver::isVisible(*page) ? page : nullptr;
    }
    std::string smsCode() { return test::sentSmsCode(sim); }
    std::shared_ptr<TNSubView> picker() {
        auto view = ui.findOfClass<TNSubView>();
        return view && test::UiDriver::isVisible(*view) && !view->dataSource().empty() ? view : nullptr;
    }
    // A tap at the view's centre reaches the view itself (no toast or sibling over it); the docked
    // helper is half transparent, so only being shown counts here.
    bool landsOn(const plat::View& view) {
        if (!test::UiDriver::isVisible(view)) return false;
        for (auto v = ui.hitTest(test::UiDriver::screenPoint(view)); v; v = v->superview()) {
            if (v.get() == &view) return true;
        }
        return false;
    }
    bool signInWindowShown() {
        auto page = phonePage();
        return page && tappable(*page->codeButton());
    }
    // A player's sign-in with phone and code, through the notice and the sub-account picker.
    std::vector<Step> signIn() {
        return {
            // Taps land once the panel has sprung in; the player taps again until the field takes focus.
            {"the sign-in window",
             [this] {
                 if (!signInWindowShown()) return false;
                 ui.tap(*phonePage()->phoneF());
                 return plat::TextInput::focused() != nullptr;
             },
             [this] {
                 test::UiDriver::type("13800138000");
                 ui.tap(*phonePage()->codeButton());
             }},
            {"the code",
             [this] {
                 if (smsCode().empty()) return false;
                 ui.tap(*phonePage()->codeF());
                 return plat::TextInput::focused() == phonePage()->codeF().get();
             },
             [this] { test::UiDriver::type(smsCode()); }},
            {"the login button",
             [this] {
                 auto page = phonePage();
                 return page && page->phoneF()->text() == "13800138000" && page->codeF()->text() == smsCode() &&
                        tappable(*page->loginButton()) && landsOn(*page->loginButton());
             },
             [this] { ui.tap(*phonePage()->loginButton()); }},
            // The login notice when one is due, else the picker at once.
            {"the login notice or the picker", [this] { return tappable("我知道了") || picker() != nullptr; },
             [this] {
                 if (tappable("我知道了")) ui.tap(*ui.findByText("我知道了"));
             }},
            {"the sub-account picker", [this] { return picker() != nullptr; },
             [this] {
                 auto table = picker()->tableView();
                 table->layoutIfNeeded();
                 ui.tap(*table->cellForRowAtIndexPath({0, 0}));
             }},
        };
    }

    std::vector<plat::Json> seen_;
    std::string answer_;
    bool reading_ = false;
};

TEST_F(AccountRoadEngineTest, SignInPayAndLogOutFromTheUserCentre) {
    std::size_t signInsBefore = 0;
    program_engine::Clock::time_point secondWindow;
    std::vector<Step> steps{
        {"the start page", pageLoaded,
         [] {
             evaluate(std::string("sessionStorage.removeItem('road'); ") + kCapture);
             post("{action:'login'}");
         }},
        {"the consent dialog", [this] { return tappable("同意"); }, [this] { ui.tap(*ui.findByText("同意")); }},
    };
    for (auto& step : signIn())
        steps.push_back(std::move(step));
    // The game reports its role (the order carries it), then sells.
    steps.push_back({"loginNotify", [this] { return received("loginNotify"); },
                     [] {
                         post(
                             "{action:'uploadGameRoleInfo',data:{role_id:'10001',role_name:'青龙',role_level:'12',"
                             "service_id:'1',service_name:'一区',power_value:'3200'}}");
                     }});
    steps.push_back(
        {"the role report", [this] { return received("uploadGameRoleInfo"); },
         [] {
             post(
                 "{action:'pay',data:{money:'6',good_id:'gem60',good_name:'60元宝',game_order_sn:'cp-road-1',"
                 "role_id:'10001',role_name:'青龙',service_id:'1',service_name:'一区',remark:'demo'}}");
         }});
    steps.push_back({"the pay sheet's coin row",
                     [this] {
                         auto row = ui.findByAccessibilityId("TNNewPayVC.row.平台币支付");
                         return row && tappable(*row) && tappable("立即支付");
                     },
                     [this] { ui.tap(*ui.findByAccessibilityId("TNNewPayVC.row.平台币支付")); }});
    steps.push_back(
        {"the pay button", [this] { return tappable("立即支付"); }, [this] { ui.tap(*ui.findByText("立即支付")); }});
    steps.push_back({"payNotify", [this] { return received("payNotify"); }, [] {}});
    // The player opens the user centre from the floating helper and logs out there (the centre's
    // log-out block, which its button runs after the alert).
    steps.push_back({"the floating helper",
                     [] {
                         auto root = DWOWindowManager::topWindow()->rootViewController();
                         return !DWOHelperBtn::isHidden() && DWOHelperBtn::sharedInstance()->FailedBlock() && root &&
                                !root->presentedViewController();
                     },
                     [] { DWOHelperBtn::sharedInstance()->doShowHelperVC(); }});
    steps.push_back({"the user centre",
                     [] {
                         auto root = DWOWindowManager::topWindow()->rootViewController();
                         return std::dynamic_pointer_cast<TNSuTabBarVC>(root->presentedViewController()) != nullptr &&
                                DWOHelperBtn::isHidden();
                     },
                     [] {
                         auto root = DWOWindowManager::topWindow()->rootViewController();
                         std::dynamic_pointer_cast<TNSuTabBarVC>(root->presentedViewController())->logoutBlock()();
                     }});
    steps.push_back({"clientlogout", [this] { return received("clientlogout"); }, [] {}});
    steps.push_back({"the reloaded page",
                     [this] { return pageLoaded() && pageSays("String(window.roadMarker)") == "undefined"; },
                     [&] {
                         signInsBefore = requestsTo("/login/index");
                         evaluate(kCapture);
                         post("{action:'login'}");
                     }});
    steps.push_back({"the sign-in window again", [this] { return signInWindowShown(); },
                     [&] { secondWindow = program_engine::Clock::now(); }});
    // Time for a stored sign-in to go ahead by itself, had it been left in place.
    steps.push_back({"a pause on the window",
                     [&] {
                         received("loginNotify");
                         return program_engine::Clock::now() - secondWindow > std::chrono::seconds(3);
                     },
                     [] {}});
    runProgram(std::move(steps));
    if (HasFailure()) {
        for (const auto& request : sim->requests())
            std::printf("request: %s\n", request.path.c_str());
        if (auto page = phonePage()) {
            std::printf("phone page: [%s] [%s]\n", page->phoneF()->text().c_str(), page->codeF()->text().c_str());
        }
    }

    const auto logins = messages(seen_, "loginNotify");
    ASSERT_EQ(logins.size(), 1u) << "no second sign-in after the log-out";
    EXPECT_EQ(plat::describeAt(logins[0], "data.super_user_id").empty(), false);
    const auto pays = messages(seen_, "payNotify");
    ASSERT_EQ(pays.size(), 1u);
    EXPECT_EQ(plat::describeAt(pays[0], "data.status"), "1");
    EXPECT_EQ(plat::describeAt(pays[0], "data.cp_order"), "cp-road-1");
    EXPECT_NE(plat::describeAt(pays[0], "data.order_id"), "(null)");
    EXPECT_NE(plat::describeAt(pays[0], "data.channel_order"), "(null)");
    EXPECT_EQ(messages(seen_, "clientlogout").size(), 1u);
    EXPECT_EQ(requestsTo("/login/index"), signInsBefore) << "the account was not signed in again";
    // The coins paid the order on the account server, and the log-out reached it.
    std::int64_t coins = -1;
    sim->withState([&coins](plat::Json& state) {
        coins = state["account"]["accounts"]["player01"].value("ptb", std::int64_t{-1});
        return 0;
    });
    EXPECT_LT(coins, 500);
    EXPECT_GE(requestsTo("login/logout"), 1u);
}

}  // namespace
