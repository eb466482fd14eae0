// The sign-in window against the simulator's account server: the stored sign-in and its three
// opt-outs, a player typing a phone and code, the gates taken and skipped, the hand-back of the
// picked sub-account, a refused sign-in, the tabs, and the registration screenshot.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "account/kit/dwo_message.h"
#include "platform/ui/progress_hud.h"
#include "support/ui_driver.h"
#include "window_fixture.h"

namespace signinwindow_window_test {

using window_test::kSubAccount;
using window_test::Success;
using window_test::WindowTest;

// Counts the requests whose route ends in tail. The length is checked first because the
// subtraction is unsigned: a route shorter than the 13 characters of "login/dologin" would wrap
// round. The simulator's list keeps growing, so callers compare a count from before a step with
// one from after it.
std::size_t countRoute(const std::vector<opsim::SimRequest>& requests, const std::string& tail) {
    std::size_t n = 0;
    for (const auto& r : requests) {
        if (r.route.size() >= tail.size() && r.route.compare(r.route.size() - tail.size(), tail.size(), tail) == 0) ++n;
    }
    return n;
}

// Only style 1 that is not switched off signs in. That case runs last, so the single success
// checked at the end also proves that none of the three before it handed anything back.
TEST_F(WindowTest, StoredSignInSignsInByItselfUnlessSwitchedOff) {
    struct Case {
        std::uint64_t style;
        bool notAuto;
        bool signsIn;
    };
    for (const Case& c : {Case{1, true, false}, Case{0, false, false}, Case{2, false, false}, Case{1, false, true}}) {
        SCOPED_TRACE("loginStyle " + std::to_string(c.style) + (c.notAuto ? ", switched off" : ""));
        storeSignIn(c.style, c.notAuto);
        const auto before = countRoute(sim_->requests(), "login/dologin");
        open();
        // Two seconds give an automatic sign-in time to send its request, so an unchanged count
        // means that none is coming.
        env.advance(std::chrono::seconds(2));
        env.runUntilIdle();
        if (!c.signsIn) {
            EXPECT_EQ(countRoute(sim_->requests(), "login/dologin"), before) << "the pages wait for the player";
            EXPECT_EQ(vc->loginData(), nullptr);
            // Closed by hand, because the next open replaces vc while this window would still be
            // up.
            vc->goBackToPreviousWindow();
            env.advance(std::chrono::seconds(1));
            continue;
        }
        passGatesAndPick();
        // The last request names the picked sub-account, not player01, who signed in.
        EXPECT_EQ(lastParams().value("xh", ""), "player01_1");
    }
    ASSERT_EQ(successes.size(), 1u);
    EXPECT_EQ(successes[0], kSubAccount) << "the sub-account's values, never the main account's";
    EXPECT_TRUE(failures.empty());
    EXPECT_EQ(ShareVale::sharedInstance()->subUserName().value_or(""), "player01_1");
}

TEST_F(WindowTest, PhoneAndCodeThroughThePagesEndsWithTheSubAccount) {
    // No notice is due: the picker follows the sign-in.
    editAccount([](plat::Json& account) { account["notices"] = plat::Json::array(); });
    open();
    env.advance(std::chrono::seconds(1));
    auto page = vc->phoneView();
    EXPECT_TRUE(test::UiDriver::isVisible(*page));
    // Typed text goes to the focused field, so each field is tapped before typing.
    ui.tap(*page->phoneF());
    test::UiDriver::type("13800138000");
    tapAndWait(*page->codeButton());
    // The code is read from the simulator's own state, where the request just sent has put it; an
    // empty one would make the rest of the test meaningless.
    const std::string code = accountState()["smsCodes"]["13800138000"].value("code", "");
    ASSERT_FALSE(code.empty());
    ui.tap(*page->codeF());
    test::UiDriver::type(code);
    env.advance(std::chrono::seconds(3));  // the "code sent" toast fades off the button
    ui.tap(*page->loginButton());
    until([&] { return vc->loginData() != nullptr; }, "phone sign-in");
    // Style 1 is the value with which a stored sign-in goes ahead by itself at the next opening.
    EXPECT_EQ(ShareVale::sharedInstance()->loginStyle(), 1u);
    EXPECT_FALSE(vc->subNameView()->superview()) << "one second passes before the gates";
    passGatesAndPick();
    ASSERT_EQ(successes.size(), 1u);
    EXPECT_EQ(successes[0], kSubAccount);

    // The helper is back with its heartbeat, and the window goes with its controller.
    EXPECT_FALSE(DWOHelperBtn::isHidden());
    EXPECT_NE(DWOHelperBtn::sharedInstance()->timer(), nullptr);
    EXPECT_EQ(DWOHelperBtn::sharedInstance()->loginData(), vc->loginData());
    // Weak pointers are taken before the reset. If a callback, a timer or the helper still held
    // the controller or its window, they would not expire.
    std::weak_ptr<plat::Window> signInWindow = vc->keyWindow();
    std::weak_ptr<TNLoginVC> gone = vc;
    vc.reset();
    env.advance(std::chrono::seconds(1));
    EXPECT_TRUE(signInWindow.expired());
    EXPECT_TRUE(gone.expired());
}

// The setting is stored before the window opens and governs only whether the button shows; the
// timer must run all the same.
TEST_F(WindowTest, HelperSwitchedOffStaysHiddenButItsHeartbeatStarts) {
    storeSignIn(1, false);
    ShareVale::sharedInstance()->setIsHideSuspend(true);
    open();
    passGatesAndPick();
    EXPECT_TRUE(DWOHelperBtn::isHidden());
    EXPECT_NE(DWOHelperBtn::sharedInstance()->timer(), nullptr);
}

// Three rounds share one world: the notice id kept in the first round decides the second, and the
// third must leave it alone. The sign-in is stored once, and each opening goes ahead from it
// without typing.
TEST_F(WindowTest, GatesTakenOrSkipped) {
    // The real-name form: due when the answer's rz is 1 (the seeded player is not verified here).
    editAccount([](plat::Json& account) {
        account["accounts"]["player01"]["rz"] = 0;
        account["notices"] = plat::Json::array({{{"id", 7}, {"content", "新公告"}, {"status", 0}}});
    });
    // The simulator gives only notices of status 1; this one answers any notice as stored.
    sim_->route("account", "POST", std::string(opsim::kAccountBasePath) + "Sdkmsg/getmsg",
                [](const opsim::SimRequest&, plat::Json& state) {
                    // Sends the first stored notice whatever its status, and code 0 when the list
                    // is empty.
                    const auto notices = opsim::accountSimState(state)["notices"];
                    if (notices.empty())
                        return opsim::SimReply::text(opsim::encodeAccountReply({{"code", 0}, {"msg", "暂无公告"}}),
                                                     "text/html");
                    return opsim::SimReply::text(
                        opsim::encodeAccountReply({{"code", 1}, {"msg", ""}, {"data", notices[0]}}), "text/html");
                });
    storeSignIn(1, false);
    open();
    until([&] { return vc->rzView()->superview() != nullptr; }, "real-name form");
    EXPECT_EQ(vc->rzView()->superview(), vc->loginView());
    EXPECT_EQ(notice(), nullptr) << "the notice waits for the form";
    // Closing the form without filling it in is enough to let the flow move on to the notice.
    vc->rzView()->doClose();
    until([&] { return notice() != nullptr; }, "notice of a new id");
    EXPECT_EQ(notice()->textView()->text(), "新公告");
    EXPECT_EQ(ShareVale::sharedInstance()->noticeId().value_or(""), "7");
    passGatesAndPick();

    // Again: the same id of a notice of status 0 is skipped; a verified player has no form.
    editAccount([](plat::Json& account) { account["accounts"]["player01"]["rz"] = 1; });
    successes.clear();
    open();
    // The wait is for the picker itself, so by the time the notice is checked the gates are
    // already behind.
    until([&] { return pickerShown(); }, "picker");
    EXPECT_EQ(notice(), nullptr);
    EXPECT_EQ(vc->rzView()->superview(), nullptr);
    passGatesAndPick();

    // A null content is never shown, and its id is not kept.
    editAccount([](plat::Json& account) {
        // Both the new id 8 and status 1 would make this notice due, so the null content alone
        // keeps it away.
        account["notices"] = plat::Json::array({{{"id", 8}, {"content", nullptr}, {"status", 1}}});
    });
    successes.clear();
    open();
    until([&] { return pickerShown(); }, "picker");
    EXPECT_EQ(notice(), nullptr);
    EXPECT_EQ(ShareVale::sharedInstance()->noticeId().value_or(""), "7");
    passGatesAndPick();
    ASSERT_FALSE(successes.empty());
    EXPECT_EQ(successes[0].rzStatus, "1");
}

TEST_F(WindowTest, RefusedSignInStaysOnThePagesAndReportsOnce) {
    open();
    env.advance(std::chrono::seconds(1));
    // Calls the controller directly, so the fields and buttons of the page play no part in this
    // test.
    vc->pwdLoginWithName("player01", "wrong-one");
    until([&] { return !failures.empty(); }, "refusal");
    // Gives a second report the chance to arrive before the whole list is compared.
    env.runUntilIdle();
    EXPECT_EQ(failures, (std::vector<window_test::Failure>{{"密码错误", "-2"}}));
    EXPECT_EQ(toasts(*vc->loginView()), std::vector<std::string>{"密码错误"});
    EXPECT_EQ(plat::ProgressHUD::HUDForView(*vc->loginView()), nullptr);
    EXPECT_NE(vc->keyWindow(), nullptr) << "the window stays open";
    // Longer than the one second between a sign-in and its gates, so a picker would have appeared
    // by now. It also lets the first toast go, since the next toast check expects exactly one.
    env.advance(std::chrono::seconds(2));
    EXPECT_EQ(vc->subNameView()->superview(), nullptr);

    // A refused registration reports "-8", whatever the server's code.
    failures.clear();
    // player01 is the seeded account, so the name is taken.
    vc->doRegisterWithName("player01", "secret99");
    until([&] { return !failures.empty(); }, "registration refusal");
    EXPECT_EQ(failures, (std::vector<window_test::Failure>{{"账号已存在", "-8"}}));
    EXPECT_EQ(toasts(*vc->loginView()), std::vector<std::string>{"账号已存在"});
    EXPECT_TRUE(vc->name().empty());
    EXPECT_TRUE(successes.empty());
}

TEST_F(WindowTest, TabsPageTheScrollView) {
    open();
    env.advance(std::chrono::seconds(1));
    auto scroll = vc->scrollView();
    auto tabs = vc->btnsView();
    // The cast is unchecked: the tag must belong to a button, here 10, 11 or 12.
    auto tab = [&](long tag) { return std::static_pointer_cast<plat::Button>(tabs->viewWithTag(tag)); };
    ui.tap(*tab(10));
    EXPECT_EQ(scroll->contentOffset().x, 0) << "the shown tab changes nothing";
    EXPECT_EQ(vc->nowBtn(), vc->oneBtn());
    ui.tap(*tab(12));
    // Pages are 300 wide and tag 12 is the third, so its offset is 2 x 300 = 600; the middle page,
    // tag 11, lies at 300.
    EXPECT_EQ(scroll->contentOffset().x, 600);
    EXPECT_TRUE(tab(12)->isSelected());
    EXPECT_FALSE(tab(10)->isSelected());
    EXPECT_EQ(vc->indicator()->center().x, tab(12)->center().x);
    // A swipe that ends on the middle page selects its tab.
    scroll->setContentOffset({300, 0});
    // Setting the offset is not a swipe, so the test makes the delegate call that would end one.
    vc->scrollViewDidEndDecelerating(*scroll);
    EXPECT_EQ(vc->nowBtn(), tab(11));
    EXPECT_TRUE(test::UiDriver::isVisible(*vc->pwdView()));
}

// Three folders that cannot take the picture and one that can. In each case the registration must
// still end in a sign-in; only the toast and the timing differ.
TEST_F(WindowTest, RegistrationScreenshotHidesThePasswordAndNeverStopsTheSignIn) {
    struct Case {
        const char* name;
        std::function<std::optional<std::filesystem::path>()> folder;
        bool saved;
    };
    // A copy for the lambdas to capture by value, so that they do not depend on the fixture's
    // member.
    const auto present = pictures;
    const Case cases[] = {
        {"no folder", [] { return std::optional<std::filesystem::path>(); }, false},
        {"missing", [present] { return std::optional<std::filesystem::path>(present / "gone"); }, false},
        // Nothing can be created there, not even by root.
        {"not writable", [] { return std::optional<std::filesystem::path>("/proc"); }, false},
        {"pictures", [present] { return std::optional<std::filesystem::path>(present); }, true},
    };
    int n = 0;
    for (const Case& c : cases) {
        // Each registration is kept as the stored sign-in; the next window must wait for the player.
        ShareVale::sharedInstance()->setIsNotAutoLogin(true);
        SCOPED_TRACE(c.name);
        // Lives for one pass of the loop, standing in front of the fixture's own folder.
        plat::ServiceSlot<plat::PicturesFolder>::Override folder(plat::picturesFolderSlot(), c.folder);
        open();
        env.advance(std::chrono::seconds(1));
        ui.tap(*vc->btnsView()->viewWithTag(12));
        auto page = vc->randomView();
        // Each case needs a fresh name, newbie01 to newbie04, because a registered name is refused
        // the second time.
        const std::string name = "newbie0" + std::to_string(++n);
        page->nameF()->setText(name);
        page->pwdF()->setText("secret99");
        auto eye = ui.findByAccessibilityId(TNLoginPageView::kEyeAccessibilityId, page.get());
        // The password is made readable on purpose; otherwise the later check that it is hidden
        // would pass without the window doing anything.
        ui.tap(*eye);
        ASSERT_FALSE(page->pwdF()->isSecureTextEntry());
        const auto dologins = countRoute(sim_->requests(), "login/dologin");
        ui.tap(*page->loginButton());
        // The name is set once the registration is accepted. The wait moves in 100 ms steps, so it
        // stops well inside the second that a saved picture puts before the sign-in, and the
        // counts below can tell the two paths apart.
        until([&] { return !vc->name().empty(); }, "registered");
        EXPECT_TRUE(page->pwdF()->isSecureTextEntry()) << "hidden before the picture";
        const auto toast = ui.findByText(TNLoginVC::kRegisterToast, vc->view().get());
        EXPECT_EQ(toast != nullptr, c.saved);
        if (!c.saved) {
            EXPECT_EQ(countRoute(sim_->requests(), "login/dologin"), dologins + 1) << "signed in at once";
        } else {
            EXPECT_EQ(countRoute(sim_->requests(), "login/dologin"), dologins) << "a second after the toast";
        }
        // From here both paths are the same: with or without a picture, the new account is signed
        // in.
        until([&] { return vc->loginData() != nullptr; }, "signed in");
        EXPECT_EQ(plat::describe(vc->loginData()->userName), name);
        EXPECT_TRUE(failures.empty());
        vc->goBackToPreviousWindow();
        env.advance(std::chrono::seconds(2));
    }
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(pictures))
        files.push_back(entry.path().filename().string());
    // Only the last case writes here. A "gone" folder created by the second case would be counted
    // as well.
    ASSERT_EQ(files.size(), 1u) << "one picture, nothing half-written";
    // A search limited to position 0 returns 0 only when the file name begins with the screenshot
    // name.
    EXPECT_EQ(files[0].rfind(TNLoginVC::kScreenshotName, 0), 0u);
    EXPECT_EQ(files[0].substr(files[0].size() - 4), ".png");
}

}  // namespace signinwindow_window_test
