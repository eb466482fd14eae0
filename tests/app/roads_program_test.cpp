// The player's roads through the program itself (the real binary, real WebKit, the simulator on
// loopback), in landscape and in portrait, driven only by clicks and keys sent through the display
// server to where they land on the window. At each step the window's pixels go into the screen
// catalogue (road-<step>-<orientation>.png) and the step checks what the player would check: the
// expected screen is on top, the window is not one colour, an alert lies inside the window.
#include "roads_fixture.h"

namespace {

using road::RoadsProgramTest;

TEST_P(RoadsProgramTest, SignInPayCentreAndLogOutByInput) {
    const bool landscape = std::string(GetParam()) == "landscape";
    const std::string game = "ViewController";
    ASSERT_TRUE(waitFor("the start page", [&] { return pageLogs("start page loaded"); }));
    picture("game", game);
    ASSERT_TRUE(expectOrientation(GetParam()));

    // First sign-in: the terms, then the phone page with its code.
    ASSERT_TRUE(tapInPage("button[data-action=login]"));
    ASSERT_TRUE(tapOn("同意"));
    ASSERT_TRUE(waitFor("the sign-in window", [&] {
        tree();
        return find("请输入手机号", false, "placeholder").has_value();
    }));
    picture("sign-in-phone");
    // The sign-in window does not turn.
    input.ctrl('r');
    ASSERT_TRUE(expectOrientation(GetParam()));
    ASSERT_TRUE(tapOn("请输入手机号", false, "placeholder"));
    input.type("13800138000");
    ASSERT_TRUE(tapOn("TNPhoneLoginView.code", true));
    std::string code;
    ASSERT_TRUE(waitFor("the code", [&] { return !(code = smsCode()).empty(); }));
    ASSERT_TRUE(tapOn("请输入验证码", false, "placeholder"));
    input.type(code);
    ASSERT_TRUE(waitFor("the typed code", [&] {
        tree();
        return find(code).has_value() && find("13800138000").has_value();
    }));
    ASSERT_TRUE(tapUntil("TNLoginPage.login", true, [&] { return noticeOrPicker(); }));
    passNoticeAndPickSubAccount("first");
    if (HasFatalFailure()) return;
    ASSERT_TRUE(waitFor("loginNotify", [&] { return pageLogs("loginNotify"); }));
    picture("signed-in", game);

    // The role report; the props mall's pop-up that the role brings is closed by its own button.
    ASSERT_TRUE(
        tapInPageUntil("button[data-action=uploadGameRoleInfo]", [&] { return heard("uploadGameRoleInfo") > 0; }));
    ASSERT_TRUE(waitFor("the props pop-up", [&] {
        tree();
        return propsPopUp().has_value();
    }));
    picture("role-pop-up");
    closePropsPopUps();
    if (HasFatalFailure()) return;
    picture("role-reported", game);

    // Pay through each way the demo offers: the two checkout pages and the wallet app.
    payWith("支付宝支付", "alipay-web", true);
    if (HasFatalFailure()) return;
    payWith("微信支付", "wechat-web", true);
    if (HasFatalFailure()) return;
    payWith("支付宝APP支付", "alipay-app", false);
    if (HasFatalFailure()) return;
    picture("paid", game);

    // The floating helper opens the user centre: portrait, drawn, with its tab bar, on every tab.
    ASSERT_TRUE(tapOnClass("DWOHelperBtn"));
    ASSERT_TRUE(waitFor("the user centre", [&] {
        tree();
        return top() == "TNSuTabBarVC";
    }));
    ASSERT_TRUE(expectOrientation("portrait"));
    input.ctrl('r');
    ASSERT_TRUE(expectOrientation("portrait"));
    const char* tabs[][2] = {
        {"福利", "welfare"}, {"任务", "task"}, {"攻略", "guides"}, {"客服", "service"}, {"我的", "mine"}};
    for (const auto& tab : tabs) {
        ASSERT_TRUE(tapOn(tab[0]));
        const std::string page = std::string(tab[0]) == "任务"   ? "每日任务"
                                 : std::string(tab[0]) == "客服" ? "联系客服"
                                                                 : "";
        // A web tab shows its page under the title and above the tab bar.
        if (!page.empty()) {
            ASSERT_TRUE(waitFor(page, [&] { return frontPageShows(page); }));
        }
        ASSERT_TRUE(imagesArrived(tab[1]));
        picture(std::string("centre-") + tab[1], "TNSuTabBarVC");
        if (!page.empty()) {
            auto web = findClass("WKWebView");
            ASSERT_TRUE(web) << tab[1];
            EXPECT_GT(web->box.h, screenH() / 2) << tab[1];
            EXPECT_GT(coloursIn(web->box), 4u) << tab[1] << ": the tab's page is blank on screen";
        }
        auto bar = findClass("UITabBar");
        ASSERT_TRUE(bar) << tab[1];
        EXPECT_TRUE(bar->box.inside(screenW(), screenH()));
        EXPECT_NEAR(bar->box.y + bar->box.h, screenH(), 1);
        // The tab bar's own pixels are there: its images and titles across the bottom.
        auto pixels = road::readPicture(lastPicture_);
        std::set<std::uint32_t> band;
        for (double fy = 0.1; fy < 0.65; fy += 0.05) {
            for (double fx = 0.01; fx < 1; fx += 0.01)
                band.insert(pixels->at(fx, (bar->box.y + bar->box.h * fy) / screenH()));
        }
        EXPECT_GT(band.size(), 2u) << tab[1] << ": no tab bar on screen";
    }

    // The player's name as the web tabs carry it.
    std::string player;
    for (const auto& request : sim->requests()) {
        if (request.path.ends_with("Agreement/rw")) player = request.param("username").value_or("");
    }
    ASSERT_FALSE(player.empty());

    // The centre closed and opened again is left at once by a log-out from "我的", while its new
    // web tabs are still on their way; the game reloads in its own orientation.
    ASSERT_TRUE(tapOn("TNSuUserVC.close", true));
    ASSERT_TRUE(waitFor("the game", [&] {
        tree();
        return top() == game;
    }));
    const std::size_t tabsBefore = requestsTo({"Agreement/rw", "sdk_kefu_index"});
    ASSERT_TRUE(tapOnClass("DWOHelperBtn"));
    ASSERT_TRUE(waitFor("the user centre again", [&] {
        tree();
        return top() == "TNSuTabBarVC";
    }));
    ASSERT_TRUE(scrollTo("退出登录"));
    ASSERT_TRUE(tapOn("退出登录"));
    ASSERT_TRUE(waitFor("the game again", [&] {
        tree();
        return top() == game;
    }));
    ASSERT_TRUE(expectOrientation(GetParam()));
    ASSERT_TRUE(
        waitFor("the reloaded page", [&] { return pageLogs("start page loaded") && !pageLogs("loginNotify"); }));
    picture("logged-out", game);
    const auto logOut = lastRequestTo("login/logout");
    ASSERT_TRUE(logOut.has_value());
    std::printf("the second centre's tabs asked %zu time(s) before the log-out\n",
                requestsTo({"Agreement/rw", "sdk_kefu_index"}, *logOut) - tabsBefore);
    // Until the next sign-in, nothing that reaches a server carries the signed-out player.
    expectNothingOf(player, *logOut);
    ASSERT_TRUE(tapInPage("button[data-action=login]"));
    typeDemoPassword();
    if (HasFatalFailure()) return;
    picture("sign-in-password");
    ASSERT_TRUE(tapUntil("TNLoginPage.login", true, [&] { return noticeOrPicker(); }));
    passNoticeAndPickSubAccount("second");
    if (HasFatalFailure()) return;
    ASSERT_TRUE(waitFor("the second loginNotify", [&] { return pageLogs("loginNotify"); }));
    picture("signed-in-again", game);
    // The signed-out centre's pages never came later either.
    EXPECT_EQ(requestsTo({"Agreement/rw", "sdk_kefu_index"}), requestsTo({"Agreement/rw", "sdk_kefu_index"}, *logOut));
    (void)landscape;
}

INSTANTIATE_TEST_SUITE_P(Orientations, RoadsProgramTest, ::testing::Values("landscape", "portrait"),
                         [](const auto& testInfo) { return std::string(testInfo.param); });

}  // namespace
