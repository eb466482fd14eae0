// The account road in the program, driven as a player would through the demo page and the
// screens, against the simulator's channel and account servers: the page's "login" through the
// consent dialog and the sign-in window (phone and code, the notice, the sub-account) to
// "loginNotify"; "pay" routed to the account pay sheet and paid with platform coins to
// "payNotify"; the user centre opened from the floating helper and its log-out to "clientlogout" and the
// reload, after which the next "login" shows the sign-in window again rather than signing the
// same account in by itself.
#include "account_road_fixture.h"

namespace {

using account_road::AccountRoadEngineTest;
using account_road::kCapture;
using program_engine::Step;

TEST_F(AccountRoadEngineTest, SignInPayAndLogOutFromTheUserCentre) {
    std::size_t signInsBefore = 0;
    program_engine::Clock::time_point secondWindow;
    std::vector<Step> steps = signInAndSell("cp-road-1");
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
