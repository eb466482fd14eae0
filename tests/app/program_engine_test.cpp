// The program as the player meets it: the desktop shell with the real engine, the client started
// by its own launch against the operator simulator (settings from the user's settings folder, as
// the program reads them). A script of steps runs inside GLib's loop, each waiting (bounded) for
// what the player would see before acting.
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "channel/popups/pay_view.h"
#include "platform/ui/progress_hud.h"
#include "program_engine_fixture.h"

namespace {

namespace fs = std::filesystem;
using program_engine::Clock;
using program_engine::ProgramEngineTest;
using program_engine::Step;

bool receivedInit(test::OperatorSimServer& sim) {
    for (const auto& request : sim->requests()) {
        if (request.path == "/channel/init") return true;
    }
    return false;
}

TEST_F(ProgramEngineTest, ThePlayerSeesToastsDialogsAndTheReturnQuestion) {
    bool snapshotWritten = false;
    std::string answer;
    std::string toastText;
    std::vector<std::string> browser;  // what the stand-in browser was given
    const fs::path snapshot = screens_ / "ProgramOrderRefusedToast.png";
    runProgram({
        {"the first /init", [&] { return receivedInit(sim); },
         [&] {
             const double seconds = std::chrono::duration<double>(Clock::now() - launched_).count();
             std::printf("first /init %.3f s after launch (launch hold 0.2 s; secure store %s)\n", seconds,
                         std::getenv("GAME_KEYRING") ? "available" : "unavailable");
         }},
        {"the start page", pageLoaded,
         // An order without a role id: the field check refuses it with a toast.
         [] {
             evaluate(
                 "window.webkit.messageHandlers.eventComplete.postMessage(JSON.stringify({action:'pay',"
                 "data:{money:'6',good_id:'g1',good_name:'钻石',game_order_sn:'o1',role_id:'',role_name:'侠客',"
                 "service_id:'s1',service_name:'一区',remark:''}})); 0");
         }},
        {"the refusal toast",
         [&] {
             auto huds = ui.findAllOfClass<plat::ProgressHUD>();
             if (huds.empty() || huds.front()->alpha() < 0.99) return false;
             toastText = huds.front()->labelText();
             return true;
         },
         [&] {
             window_->writeSnapshot(snapshot.string(), [&](plat::Status status) { snapshotWritten = status.ok(); });
         }},
        {"the snapshot", [&] { return snapshotWritten; },
         // The page asks; the player answers with a tap.
         [] {
             evaluate("setTimeout(function () { window.answer = confirm('确定要离开吗？') ? 'yes' : 'no'; }, 0); 0");
         }},
        {"the confirm alert", [&] { return ui.findByText("确定要离开吗？") && tappable("确认"); },
         [&] { ui.tap(*ui.findByText("确认")); }},
        {"the alert gone", [&] { return !ui.findByText("确定要离开吗？"); },
         [&] { evaluate("String(window.answer)", &answer); }},
        {"the page's answer", [&] { return !answer.empty(); },
         // The channel's pay sheet; the player leaves for the browser and comes back.
         [&] {
             plat::Application::shared().registerURLHandler("https", plat::URLHandler{[&](const std::string& url) {
                                                                browser.push_back(url);
                                                                window_->lifeCycle().handedOff();
                                                                return true;
                                                            }});
             KXJHPayView::presenter()("钻石", "6", "PAY-1", [](const std::string&) {});
             plat::Application::shared().openURL("https://wallet.example/pay?o=PAY-1");
         }},
        {"the hand-off", [&] { return !browser.empty(); },
         [&] {
             window_->lifeCycle().focusChanged(false);  // the browser has the focus
             window_->lifeCycle().focusChanged(true);   // the player is back
         }},
        {"the return question", [&] { return ui.findByText("您是否成功支付?") != nullptr; }, [] {}},
    });
    EXPECT_EQ(toastText, "role_id为空");
    EXPECT_TRUE(fs::exists(snapshot));
    EXPECT_EQ(answer, "yes");
    EXPECT_EQ(browser, (std::vector<std::string>{"https://wallet.example/pay?o=PAY-1"}));
}

}  // namespace
