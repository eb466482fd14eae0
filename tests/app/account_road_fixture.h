#pragma once
// The account road's fixture: the program driven as a player would through the demo page and the
// screens, against the simulator's channel and account servers. One program runs per process, so
// each road has a test file of its own.
#include <string>
#include <vector>

#include "account/centre/tn_su_tab_bar_vc.h"
#include "account/helper/dwo_helper_btn.h"
#include "account/kit/dwo_message.h"
#include "account/pay/tn_new_pay_vc.h"
#include "account/signin/tn_login_pages.h"
#include "account/signin/tn_sub_view.h"
#include "platform/ui/text_input.h"
#include "program_engine_fixture.h"

namespace account_road {

using program_engine::ProgramEngineTest;
using program_engine::Step;

// Every page callback is kept in sessionStorage as well, so those around a reload survive it; the
// marker tells the page before the reload from the one after.
inline constexpr const char* kCapture =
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

    // From the start page through the consent and the sign-in to the game's role report and its
    // "pay" for `cpOrder`.
    std::vector<Step> signInAndSell(const std::string& cpOrder) {
        std::vector<Step> steps{
            {"the start page", pageLoaded,
             [] {
                 evaluate(std::string("sessionStorage.removeItem('road'); ") + kCapture);
                 post("{action:'login'}");
             }},
            // Agreed once, the terms are not asked again in this process.
            {"the consent dialog or the sign-in window", [this] { return tappable("同意") || signInWindowShown(); },
             [this] {
                 if (tappable("同意")) ui.tap(*ui.findByText("同意"));
             }},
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
             [cpOrder] {
                 post("{action:'pay',data:{money:'6',good_id:'gem60',good_name:'60元宝',game_order_sn:'" + cpOrder +
                      "',role_id:'10001',role_name:'青龙',service_id:'1',service_name:'一区',remark:'demo'}}");
             }});
        return steps;
    }

    std::vector<plat::Json> seen_;
    std::string answer_;
    bool reading_ = false;
};

}  // namespace account_road
