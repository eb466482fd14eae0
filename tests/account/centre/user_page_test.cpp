// The personal page and the sub-account management page against the simulator's account server:
// the reload on every re-appearance but the first, the labels of the reply (absent values empty,
// the nickname's fall-back, the badge offset, the unread count), the forms over the cover, the
// switches, copy and log-out; the management page's rows, add and rename.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "account/centre/tn_navigation_controller.h"
#include "account/centre/tn_su_bang_view.h"
#include "account/centre/tn_su_forget_view.h"
#include "account/centre/tn_su_jie_view.h"
#include "account/centre/tn_su_sub_name_vc.h"
#include "account/centre/tn_su_user_vc.h"
#include "account/signin/signin_fixture.h"
#include "account/signin/tn_login_rz_view.h"
#include "account/signin/tn_sub_view.h"
#include "platform/ui/alert_controller.h"

namespace user_page_test {

// Opens the centre in the sign-in fixture's world and hands back the personal page. The number of
// sdkhome/index requests in the simulator's log serves both as the signal that a load has happened
// and as the measure of how often the page reloads.
class UserPageTest : public signin_test::SignInTest {
protected:
    void SetUp() override {
        SignInTest::SetUp();
        panel->removeFromSuperview();
    }
    void TearDown() override {
        // The same three seconds are allowed elsewhere for a toast to go, so the base tears down
        // after such timed work has run out.
        env.advance(std::chrono::seconds(3));
        SignInTest::TearDown();
    }
    long indexRequests() {
        long n = 0;
        // Counts over the whole log, so the result only grows until clearRequests() empties it.
        for (const auto& r : sim_->requests())
            n += r.route.find("sdkhome/index") != std::string::npos ? 1 : 0;
        return n;
    }
    std::shared_ptr<TNSuUserVC> openUserPage(std::function<void()> logout = {}) {
        auto tabs = openCentre(std::move(logout));
        env.advance(std::chrono::seconds(1));  // the presentation ends
        // Any index request already in the log ends this wait. A test that opens the page twice
        // and depends on the second load has to clear the log in between. Callers must check for
        // the null returned on a timeout.
        if (!env.runUntil([&] { return indexRequests() > 0; }, std::chrono::seconds(30), "index")) return nullptr;
        env.runUntilIdle();
        auto nav = std::dynamic_pointer_cast<TNNavigationController>(tabs->viewControllers()[0]);
        return std::dynamic_pointer_cast<TNSuUserVC>(nav->viewControllers().front());
    }
    // The count is a total since the log was last cleared, not a number of further requests, so
    // callers pass an earlier count plus one. A failed assertion here leaves only this helper; the
    // test itself goes on.
    void waitForIndex(long count) {
        ASSERT_TRUE(env.runUntil([&] { return indexRequests() >= count; }, std::chrono::seconds(30), "index"));
        env.runUntilIdle();
    }
    std::shared_ptr<plat::AlertController> alert() {
        // Follows the chain of presented controllers to its end, because the alert is presented
        // over the centre, which is itself presented over the root. The result is null when the
        // topmost controller is not an alert.
        auto* top = root.get();
        while (top->presentedViewController())
            top = top->presentedViewController().get();
        return std::dynamic_pointer_cast<plat::AlertController>(top->shared_from_this());
    }
};

TEST_F(UserPageTest, ReloadsOnEveryReappearanceButTheFirst) {
    auto page = openUserPage();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(indexRequests(), 1) << "the set-up's load only";
    // The value_or calls only unwrap ids that are set here. An absent id is left out of the
    // request, not sent as empty text, as TheAccountRequestLeavesAbsentValuesOut checks.
    EXPECT_EQ(lastParams(), (plat::Json{{"username", "player01"},
                                        {"appid", ShareVale::sharedInstance()->appID().value_or("")},
                                        {"gid", ShareVale::sharedInstance()->gameID().value_or("")},
                                        {"cpsId", ShareVale::sharedInstance()->chanelid().value_or("")}}));
    EXPECT_TRUE(page->navigationController()->isNavigationBarHidden());
    centre->setSelectedIndex(1);
    env.runUntilIdle();
    centre->setSelectedIndex(0);
    waitForIndex(2);
    // The wait above is satisfied by two or more requests, so this exact check is what would catch
    // a doubled reload.
    EXPECT_EQ(indexRequests(), 2) << "back to the tab";

    // Back from a pushed page: its bar shows, and the page reloads on return.
    editAccount([](plat::Json& account) { account["accounts"]["player01"]["ptb"] = 880; });
    ui.tap(*ui.findByAccessibilityId(TNSuUserVC::kSubNameRowAccessibilityId));
    env.runUntilIdle();
    auto* nav = page->navigationController();
    EXPECT_FALSE(nav->isNavigationBarHidden());
    nav->popViewControllerAnimated(false);
    waitForIndex(3);
    EXPECT_TRUE(nav->isNavigationBarHidden());
    // The 880 was written to the server's account after the page had loaded, so the label can hold
    // it only if the reload on return reached the view.
    EXPECT_EQ(page->ptbL()->text(), "880");
}

// One page goes through three replies in turn: a full account, one with most fields missing, and a
// refusal. The order matters, since the later checks show that old values are cleared by a thin
// reply but kept on a refusal.
TEST_F(UserPageTest, ShowsTheAccountWithEmptyTextForWhatIsAbsent) {
    editAccount([](plat::Json& account) {
        auto& user = account["accounts"]["player01"];
        user["nickname"] = "逍遥子";
        user["vipPic"] = "https://img.example.invalid/vip3.png";
        user["unread"] = 3;
        // The used voucher of 8 counts for nothing: 10 + 5.5 gives the "￥15.50" below, and the two
        // unused ones give "共2张".
        user["coupons"] = plat::Json::array({{{"money", "10"}}, {{"money", "5.5"}}, {{"money", "8"}, {"used", 1}}});
    });
    auto page = openUserPage();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->nickL()->text(), "逍遥子");
    EXPECT_EQ(page->nameL()->text(), "账号：player01");
    EXPECT_EQ(page->ptbL()->text(), "500");
    EXPECT_EQ(page->djqL()->text(), "20.00");
    EXPECT_EQ(page->xinL()->text(), "5.00");
    EXPECT_EQ(page->couponMoneyL()->attributedText().string(), "￥15.50");
    EXPECT_EQ(page->couponNumL()->text(), "共2张");
    EXPECT_FALSE(page->vipPic()->isHidden());
    EXPECT_EQ(page->payPicLeft(), TNSuUserVC::kVipBadgeLeft);
    EXPECT_EQ(page->mobileTitleL()->text(), "更换手机号");
    EXPECT_EQ(page->mobileL()->text(), "138****8000");
    EXPECT_EQ(page->rzL()->text(), "已认证");
    EXPECT_FALSE(page->msgNumL()->isHidden());
    EXPECT_EQ(page->msgNumL()->text(), "3");
    EXPECT_EQ(page->versionL()->text(), "V2.71");

    // Reading messages: 3 → 2 → 1 → hidden, and never below.
    for (const char* left : {"2", "1"}) {
        page->messageRead();
        EXPECT_EQ(page->msgNumL()->text(), left);
    }
    page->messageRead();
    EXPECT_TRUE(page->msgNumL()->isHidden());
    page->messageRead();
    EXPECT_TRUE(page->msgNumL()->isHidden());
    EXPECT_EQ(page->msgNumL()->text().find('-'), std::string::npos) << "never a negative count";

    // A reply lacking fields: fall-backs and empty labels, never "(null)".
    answerWith("sdkhome/index", {{"a", 1}, {"b", ""}, {"c", {{"uinfo", {{"user_login", "player01"}, {"weidu", 0}}}}}});
    // Leaving the tab and coming back makes the page ask again, which is how it receives the thin
    // reply set above.
    centre->setSelectedIndex(1);
    env.runUntilIdle();
    const long before = indexRequests();
    centre->setSelectedIndex(0);
    waitForIndex(before + 1);
    EXPECT_EQ(page->nickL()->text(), "昵称");
    EXPECT_TRUE(page->vipPic()->isHidden());
    EXPECT_EQ(page->payPicLeft(), TNSuUserVC::kNoVipBadgeLeft);
    EXPECT_EQ(page->ptbL()->text(), "");
    // The count is set between two fixed characters, so an absent count leaves them side by side
    // and does not turn into a zero.
    EXPECT_EQ(page->couponNumL()->text(), "共张");
    EXPECT_EQ(page->mobileL()->text(), "去绑定");
    EXPECT_EQ(page->rzL()->text(), "未认证");
    // Here the unread count is present but 0, which hides the badge just as counting down to
    // nothing did.
    EXPECT_TRUE(page->msgNumL()->isHidden());
    for (const auto& text : ui.visibleTexts(page->view().get()))
        EXPECT_EQ(text.find("(null)"), std::string::npos) << text;

    // A refusal keeps what the page showed.
    answerWith("sdkhome/index", {{"a", 0}, {"b", "登录已过期"}});
    page->loadData();
    // The earlier count was taken before the return to the tab: that reload made it before + 1,
    // and this direct loadData() makes it before + 2.
    waitForIndex(before + 2);
    EXPECT_EQ(toasts(*page->view()), std::vector<std::string>{"登录已过期"});
    EXPECT_EQ(page->nickL()->text(), "昵称");
}

TEST_F(UserPageTest, TheAccountRequestLeavesAbsentValuesOut) {
    const std::vector<std::string> all{"username", "appid", "gid", "cpsId"};
    for (bool absent : {false, true}) {
        SCOPED_TRACE(absent ? "no application or channel id" : "every value");
        if (absent) {
            ASSERT_TRUE(world_.writeGameIds(false));
            ShareVale::sharedInstance()->setAppID(std::nullopt);
            ShareVale::sharedInstance()->setChanelid(std::nullopt);
        }
        // The log is emptied because openUserPage() waits for any index request in it; the first
        // round's request would otherwise end the second round's wait at once.
        sim_->clearRequests();
        auto page = openUserPage();
        ASSERT_NE(page, nullptr);
        std::vector<std::string> sent;
        for (const auto& r : sim_->requests()) {
            if (r.route.find("sdkhome/index") != std::string::npos) sent = keysOf(opsim::readAccountRequest(r).params);
        }
        // The names are compared as a list, so their order counts too: without the application and
        // channel ids, username must still come before gid.
        EXPECT_EQ(sent, absent ? (std::vector<std::string>{"username", "gid"}) : all);
        // The centre is dismissed so that the next round presents a new one from a bare root.
        root->dismissViewControllerAnimated(false);
        env.runUntilIdle();
    }
}

// With the first reply refused, the page knows nothing of the account. The rows stay blank instead
// of saying "去绑定" or "未认证", and the password row opens its form. An account known to have no phone
// gets a toast instead, as the next test shows.
TEST_F(UserPageTest, BeforeAnAccountReplyTheRowsAreBlankAndTheForgottenPasswordFormOpens) {
    answerWith("sdkhome/index", {{"a", 0}, {"b", "失败"}});
    auto page = openUserPage();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->mobileL()->text(), "");
    EXPECT_EQ(page->rzL()->text(), "");
    env.advance(std::chrono::seconds(3));  // the refusal's toast goes
    ui.tap(*ui.findByAccessibilityId(TNSuUserVC::kForgetRowAccessibilityId));
    EXPECT_TRUE(toasts(*page->view()).empty());
    EXPECT_EQ(page->forgetView()->superview(), page->coverView());
    EXPECT_EQ(page->coverView()->superview(), page->view());
}

TEST_F(UserPageTest, PhoneRowsOpenTheFormsOverTheCover) {
    editAccount([](plat::Json& account) {
        account["accounts"]["player01"]["phone"] = "";
        account["accounts"]["player01"]["rz"] = 0;
    });
    auto page = openUserPage();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->mobileTitleL()->text(), "手机绑定");
    EXPECT_EQ(page->mobileL()->text(), "去绑定");
    ui.tap(*ui.findByAccessibilityId(TNSuUserVC::kForgetRowAccessibilityId));
    EXPECT_EQ(toasts(*page->view()), std::vector<std::string>{"请先绑定手机号"});
    // The cover is in the view tree only while a form is on it, so a null superview means that no
    // form was opened.
    EXPECT_EQ(page->coverView()->superview(), nullptr);

    ui.tap(*ui.findByAccessibilityId(TNSuUserVC::kPhoneRowAccessibilityId));
    auto bang = page->bangView();
    EXPECT_EQ(bang->superview(), page->coverView());
    EXPECT_EQ(page->coverView()->superview(), page->view());
    bang->numF()->setText("13912345678");
    bool sent = false;
    // The button's action is sent directly, and the wait that follows watches the simulator's
    // state, because the code has to exist there before it can be typed in.
    bang->codeButton()->sendActionsForControlEvents(plat::control_event::TouchUpInside);
    ASSERT_TRUE(env.runUntil(
        [&] {
            sent = !accountState()["smsCodes"]["13912345678"].is_null();
            return sent;
        },
        std::chrono::seconds(30), "code"));
    // The code is read from the simulator's state under the phone number, in place of reading a
    // text message.
    bang->codeF()->setText(accountState()["smsCodes"]["13912345678"].value("code", ""));
    tapAndWait(*bang->submitButton());
    EXPECT_EQ(toasts(*page->view()), std::vector<std::string>{"绑定成功"});
    // The first three and last four digits stay readable: 13912345678 becomes 139****5678. The
    // label changes without the test reloading the page.
    EXPECT_EQ(page->mobileL()->text(), "139****5678");
    EXPECT_EQ(page->coverView()->superview(), nullptr);
    ui.tap(*ui.findByAccessibilityId(TNSuUserVC::kPhoneRowAccessibilityId));
    EXPECT_EQ(page->jieView()->superview(), page->coverView()) << "bound now: the unbind form";
    // Closing the form clears the cover before the real-name row is tapped.
    page->jieView()->doClose();

    // Real name: the form on the cover; verified, the row does nothing more.
    ui.tap(*ui.findByAccessibilityId(TNSuUserVC::kRzRowAccessibilityId));
    auto rz = page->rzView();
    ASSERT_EQ(rz->superview(), page->coverView());
    EXPECT_TRUE(rz->isShowCover());
    rz->nameF()->setText("张三");
    rz->codeF()->setText("110101199001011234");
    tapAndWait(*rz->commitBtn());
    EXPECT_EQ(toasts(*page->view()), std::vector<std::string>{"认证成功"});
    EXPECT_EQ(page->rzL()->text(), "已认证");
    EXPECT_EQ(page->coverView()->superview(), nullptr);
    ui.tap(*ui.findByAccessibilityId(TNSuUserVC::kRzRowAccessibilityId));
    // This is the form object used above; it left the cover after the success, and a tap on the
    // verified row must not put it back.
    EXPECT_EQ(rz->superview(), nullptr);
}

TEST_F(UserPageTest, FloatingHelperSwitchAndAutoSignInAndCopy) {
    auto store = ShareVale::sharedInstance();
    store->setIsHideSuspend(false);
    store->setIsNotAutoLogin(false);
    auto page = openUserPage();
    ASSERT_NE(page, nullptr);
    auto& suspend = *page->suspendStatusBtn();
    // The switch shows the opposite of the stored flag: selected means that the helper is not
    // hidden. The automatic sign-in flag below is stored in the negative too.
    EXPECT_TRUE(suspend.isSelected());
    // Off: the warning, "取消" keeps everything.
    suspend.sendActionsForControlEvents(plat::control_event::TouchUpInside);
    env.runUntilIdle();
    ASSERT_NE(alert(), nullptr);
    EXPECT_EQ(alert()->alertTitle().value_or(""), "温馨提示");
    // In this alert action 1 cancels and action 0 confirms, the reverse of the nickname dialogs,
    // where action 1 submits.
    alert()->performAction(1);
    env.advance(std::chrono::seconds(1));
    EXPECT_TRUE(suspend.isSelected());
    EXPECT_FALSE(store->isHideSuspend());
    suspend.sendActionsForControlEvents(plat::control_event::TouchUpInside);
    env.runUntilIdle();
    alert()->performAction(0);
    env.advance(std::chrono::seconds(1));
    EXPECT_FALSE(suspend.isSelected());
    EXPECT_TRUE(store->isHideSuspend());
    // Back on: the helper shows again when the centre closes, as the switch says.
    suspend.sendActionsForControlEvents(plat::control_event::TouchUpInside);
    // Switching back on takes effect within the tap, with no alert to answer and no clock to
    // advance.
    EXPECT_TRUE(suspend.isSelected());
    EXPECT_FALSE(store->isHideSuspend());
    // The counter is zeroed just before the page closes, so the single show counted below belongs
    // to this closing.
    helperShows = 0;
    page->goBack();
    env.advance(std::chrono::seconds(1));
    EXPECT_EQ(helperShows, 1);

    auto again = openUserPage();
    ASSERT_NE(again, nullptr);
    again->autoLoginBtn()->sendActionsForControlEvents(plat::control_event::TouchUpInside);
    EXPECT_TRUE(store->isNotAutoLogin());
    again->autoLoginBtn()->sendActionsForControlEvents(plat::control_event::TouchUpInside);
    EXPECT_FALSE(store->isNotAutoLogin());

    // The pasteboard is shared, so it is emptied first; the account name found afterwards can only
    // come from this tap.
    plat::Pasteboard::general().resetForTesting();
    ui.tap(*ui.findByAccessibilityId(TNSuUserVC::kCopyAccessibilityId));
    EXPECT_EQ(plat::Pasteboard::general().string().value_or(""), "player01") << "at once";
    EXPECT_TRUE(toasts(*again->view()).empty());
    // The copy is made within the tap, but its toast waits on the virtual clock: none is there
    // before these 100 milliseconds pass, and one is there after.
    env.advance(std::chrono::milliseconds(100));
    EXPECT_EQ(toasts(*again->view()), std::vector<std::string>{"账号复制成功"});
}

TEST_F(UserPageTest, LogOutFromThePageOrTheManagementPageEndsTheSignIn) {
    for (bool fromManagement : {false, true}) {
        std::vector<std::pair<std::string, std::string>> failures;
        // The callback writes to a list made afresh in each round, and the whole list is compared
        // at the end, so a log-out reported twice fails as surely as one not reported.
        auto page = openUserPage([&] { failures.emplace_back("注销", "-9"); });
        ASSERT_NE(page, nullptr);
        if (fromManagement) {
            page->goToSubNameVC();
            env.runUntilIdle();
            auto sub = std::dynamic_pointer_cast<TNSuSubNameVC>(page->navigationController()->topViewController());
            ASSERT_NE(sub, nullptr);
            ui.tap(*ui.findByAccessibilityId(TNSuSubNameVC::kLogoutAccessibilityId));
        } else {
            // Below the fold: the control's own action, as a scroll and a tap would send it.
            auto logout =
                std::dynamic_pointer_cast<plat::Control>(ui.findByAccessibilityId(TNSuUserVC::kLogoutAccessibilityId));
            ASSERT_NE(logout, nullptr);
            logout->sendActionsForControlEvents(plat::control_event::TouchUpInside);
        }
        env.advance(std::chrono::seconds(1));
        EXPECT_FALSE(centreShown());
        EXPECT_EQ(failures, (std::vector<std::pair<std::string, std::string>>{{"注销", "-9"}}));
    }
}

// Reaches the management page the way a user does, through the personal page's row, and adds
// access to its table cells and its nickname dialogs.
class SubNamePageTest : public UserPageTest {
protected:
    std::shared_ptr<TNSuSubNameVC> openManagement() {
        auto page = openUserPage();
        if (!page) return nullptr;
        // The count is taken before the tap, so that a request sent during the tap itself is still
        // seen as new.
        const auto before = requestCount();
        ui.tap(*ui.findByAccessibilityId(TNSuUserVC::kSubNameRowAccessibilityId));
        waitForRequest(before);
        return std::dynamic_pointer_cast<TNSuSubNameVC>(page->navigationController()->topViewController());
    }
    std::shared_ptr<TNSuSuNameCell> cell(const TNSuSubNameVC& page, long row) {
        // The layout comes first so that the table has its current rows in place when the cell is
        // asked for.
        page.tableView()->layoutIfNeeded();
        return std::dynamic_pointer_cast<TNSuSuNameCell>(page.tableView()->cellForRowAtIndexPath({0, row}));
    }
    // Fills in the dialog's first text field and submits it. The dialog must already have been
    // asked for; running until idle lets its presentation finish before alert() looks for it.
    void dialog(const std::string& text) {
        env.runUntilIdle();
        auto a = alert();
        ASSERT_NE(a, nullptr);
        a->textFields().at(0)->setText(text);
        a->performAction(1);
        env.runUntilIdle();
    }
};

TEST_F(SubNamePageTest, AbsentValuesAreLeftOutOfItsRequests) {
    ShareVale::sharedInstance()->setChanelid(std::nullopt);
    auto page = openManagement();
    ASSERT_NE(page, nullptr);
    const plat::Json sent = lastParams();
    EXPECT_EQ(sent.value("username", ""), "player01");
    // The channel id was emptied before the page opened, so its key must be missing altogether; an
    // empty string under that key would fail this check.
    EXPECT_FALSE(sent.contains("cpsId")) << sent.dump();
}

TEST_F(SubNamePageTest, RowsExpandToShowTheRole) {
    editAccount([](plat::Json& account) {
        auto& subs = account["accounts"]["player01"]["subAccounts"];
        subs[0]["rolename"] = "剑仙";
        subs[0]["rolelevel"] = "52";
        subs[0]["zonename"] = "双线1区";
        // The last time of "0" stands for no time to show: this second row's label is hidden
        // below, while the first row's is visible.
        subs.push_back({{"nickname", "小号2"}, {"username", "player01_2"}, {"lasttime", "0"}});
    });
    auto page = openManagement();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->navigationItem().title, "小号管理");
    EXPECT_EQ(page->nameL()->text(), "player01");
    ASSERT_EQ(page->dataSource().size(), 2u);
    auto first = cell(*page, 0);
    EXPECT_EQ(first->nameL()->text(), "小号1");
    EXPECT_FALSE(first->lastL()->isHidden());
    EXPECT_TRUE(cell(*page, 1)->lastL()->isHidden());
    EXPECT_TRUE(first->titlesView()->isHidden());
    EXPECT_EQ(page->tableView()->rectForRowAtIndexPath({0, 0}).height(), TNSuSubNameVC::kCollapsedHeight);
    ui.tap(*first->btn());
    env.runUntilIdle();
    // The cell is fetched again because the tap changes the row's height, and the table may show
    // the row with another cell object afterwards.
    first = cell(*page, 0);
    EXPECT_EQ(page->tableView()->rectForRowAtIndexPath({0, 0}).height(), TNSuSubNameVC::kExpandedHeight);
    EXPECT_FALSE(first->titlesView()->isHidden());
    EXPECT_EQ(first->btnBottom(), 40);
    EXPECT_EQ(first->roleL()->text(), "角色名：剑仙");
    EXPECT_EQ(first->levelL()->text(), "等级：52");
    EXPECT_EQ(first->serverL()->text(), "区服：双线1区");
}

TEST_F(SubNamePageTest, RenameAndAdd) {
    auto page = openManagement();
    ASSERT_NE(page, nullptr);
    ui.tap(*cell(*page, 0)->btn());  // expanded, to see it collapse after the rename
    env.runUntilIdle();
    page->showEditSubnameAlterWithModel(0);
    env.runUntilIdle();
    EXPECT_EQ(alert()->alertTitle().value_or(""), "修改小号昵称");
    const auto before = requestCount();
    dialog("一二三四五六七八九");
    // Nine characters are turned down on the page itself, with a toast and no request. The eight
    // characters tried next are accepted, which places the limit at eight.
    EXPECT_EQ(requestCount(), before);
    EXPECT_EQ(toasts(*page->view()), std::vector<std::string>{"请输入有效字符"});
    page->showEditSubnameAlterWithModel(0);
    dialog("一二三四五六七八");
    // Two more requests are awaited, the rename and then the list's reload; stopping after the
    // first would read the old rows.
    ASSERT_TRUE(
        env.runUntil([&] { return requestCount() >= before + 2; }, std::chrono::seconds(30), "rename and reload"));
    env.runUntilIdle();
    EXPECT_EQ(page->dataSource().at(0).nickname, "一二三四五六七八");
    EXPECT_FALSE(page->dataSource().at(0).isShow) << "the reload collapses every row";

    // A refused add: "小号" and the server's message.
    page->addSubName();
    const auto adds = requestCount();
    // This is the name the first row was just given, so the server refuses it as a duplicate. The
    // name passes the page's own length check, so a request is sent.
    dialog("一二三四五六七八");
    waitForRequest(adds);
    const plat::Json added = lastParams();
    EXPECT_FALSE(added.contains("t")) << "the page's add sends no t";
    EXPECT_EQ(toasts(*page->view()), std::vector<std::string>{"小号名称已存在"});
    page->addSubName();
    dialog("新号");
    // The list began with one row and the refused add left it at that, so a size of two means that
    // the accepted add was followed by a reload.
    ASSERT_TRUE(env.runUntil([&] { return page->dataSource().size() == 2; }, std::chrono::seconds(30), "reloaded"));
    EXPECT_EQ(page->dataSource().back().nickname, "新号");
}

}  // namespace user_page_test
