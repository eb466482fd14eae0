// The sign-in gates against the simulator's account server: the real-name form mandatory and
// optional, in the sign-in and on a cover; the login notice shown or skipped by status and id;
// the sub-account picker listing, adding and confirming.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "account/core/tn_login_api.h"
#include "account/kit/view_extension.h"
#include "account/signin/tn_login_rz_view.h"
#include "account/signin/tn_notice_vc.h"
#include "account/signin/tn_sub_view.h"
#include "platform/ui/alert_controller.h"
#include "platform/ui/application.h"
#include "signin_fixture.h"

namespace {

using signin_test::SignInTest;

// The tests build the sign-in views, put them on the fixture's panel, tap or call them, and check
// the toasts, the blocks that ran and the last request the simulator received. The sign-in result
// made here is shared, so a form can write a new real-name status into it and the test can read it
// back. Server data is changed before the request that should see it, and the request count is
// taken before the action, because the wait is measured from that count. PickerTest adds a
// sub-account picker and a list of the names it hands on.
std::shared_ptr<LoginResult> signInAnswer(bool mandatory, const char* rzStatus) {
    auto data = std::make_shared<LoginResult>();
    data->isMustRZ = mandatory;
    data->rz = "1";
    data->rzStatus = rzStatus;
    data->lmitTime = "0";
    return data;
}

TEST_F(SignInTest, RealNameFormMandatoryOrOptional) {
    auto form = UIViewExtension::ViewFromXib<TNLoginRzView>();
    ASSERT_NE(form, nullptr);
    form->setLoginData(signInAnswer(true, "0"));
    EXPECT_TRUE(form->closeBtn()->isHidden());
    EXPECT_EQ(form->rzBtnLeft(), TNLoginRzView::kMandatoryLeft);
    // The same form is filled a second time, so the optional layout has to undo what the mandatory
    // one did: the close button returns and the commit button moves to its other position.
    form->setLoginData(signInAnswer(false, "0"));
    EXPECT_FALSE(form->closeBtn()->isHidden());
    EXPECT_EQ(form->rzBtnLeft(), TNLoginRzView::kOptionalLeft);

    auto plain = UIViewExtension::ViewFromXib<TNSuRzView>();
    ASSERT_NE(plain, nullptr);
    EXPECT_FALSE(plain->closeBtn()->isHidden());
    // Optional data is used on purpose: the other form shows its close button for it, so hiding
    // here cannot come from the mandatory flag.
    plain->setLoginData(signInAnswer(false, "0"));
    EXPECT_TRUE(plain->closeBtn()->isHidden()) << "hidden whenever sign-in data arrives";
}

// Refused input leaves the form in place and the block unrun. Accepted input updates the status,
// runs the block once, then leaves the form empty and off the panel.
TEST_F(SignInTest, RealNameChecksThenVerifiesAndHandsTheNewStatusOn) {
    auto form = UIViewExtension::ViewFromXib<TNLoginRzView>();
    auto data = signInAnswer(true, "0");
    form->setLoginData(data);
    int passed = 0;
    form->setRzBlock([&] { ++passed; });
    panel->addSubview(form);
    struct Case {
        const char* name;
        const char* id;
        const char* toast;
    };
    // One row for each check: no name, no number, and a number of 17 characters where 18 are
    // expected.
    const Case refused[] = {{"", "110101200001011234", "请输入姓名"},
                            {"李四", "", "请输入身份证号"},
                            {"李四", "11010120000101123", "身份证号码错误"}};
    for (const auto& c : refused) {
        form->nameF()->setText(c.name);
        form->codeF()->setText(c.id);
        const auto before = requestCount();
        ui.tap(*form->commitBtn());
        env.runUntilIdle();
        // A refusal may come from the form or from the server. The wait is entered only if a
        // request went out, since otherwise there would be nothing to wait for.
        if (requestCount() > before) waitForRequest(before);
        EXPECT_EQ(toasts(*form), std::vector<std::string>{c.toast}) << c.name << " / " << c.id;
        EXPECT_EQ(passed, 0);
        EXPECT_EQ(form->superview().get(), panel.get()) << "the form stays with the player's input";
    }
    EXPECT_EQ(form->codeF()->text(), "11010120000101123");

    // An adult's number: verified, the status "1" replaces the sign-in's "0".
    form->codeF()->setText("110101199001011234");
    tapAndWait(*form->commitBtn());
    EXPECT_EQ(lastParams().value("r", ""), "李四");
    EXPECT_EQ(passed, 1);
    // The new status has to reach three places: the result object the sign-in goes on with, the
    // shared store and the server's own player record, where it is the number 1 and not text.
    EXPECT_EQ(plat::asString(&data->rzStatus).value_or(""), "1");
    EXPECT_EQ(ShareVale::sharedInstance()->isRz().value_or(""), "1");
    EXPECT_EQ(player()["rz"], 1);
    EXPECT_EQ(form->superview(), nullptr);
    EXPECT_EQ(form->nameF()->text(), "");
    EXPECT_EQ(panel->superview().get(), window.get()) << "not on a cover: the panel stays";
}

// One counter serves both forms. It reads 1 after the close in the sign-in, still 1 after the
// close on the cover, and 2 once the covered form is verified.
TEST_F(SignInTest, RealNameCloseInTheSignInMovesOnAndOnACoverOnlyGoesAway) {
    auto form = UIViewExtension::ViewFromXib<TNLoginRzView>();
    auto data = signInAnswer(false, "0");
    form->setLoginData(data);
    int passed = 0;
    form->setRzBlock([&] { ++passed; });
    panel->addSubview(form);
    form->nameF()->setText("王五");
    ui.tap(*form->closeBtn());
    EXPECT_EQ(passed, 1) << "closing during the sign-in moves on";
    EXPECT_EQ(plat::asString(&data->rzStatus).value_or(""), "0") << "the sign-in's status stands";
    EXPECT_EQ(form->superview(), nullptr);
    EXPECT_EQ(form->nameF()->text(), "");

    auto cover = std::make_shared<plat::View>(window->bounds());
    window->addSubview(cover);
    auto covered = UIViewExtension::ViewFromXib<TNLoginRzView>();
    covered->setIsShowCover(true);
    covered->setRzBlock([&] { ++passed; });
    cover->addSubview(covered);
    covered->doClose();
    EXPECT_EQ(passed, 1) << "on a cover, closing does not run the block";
    EXPECT_EQ(cover->superview(), nullptr);

    // Closing took the cover off the window, so cover and form are put back before the same form
    // is used for the verified path.
    window->addSubview(cover);
    cover->addSubview(covered);
    covered->nameF()->setText("王五");
    covered->codeF()->setText("110101199001011234");
    tapAndWait(*covered->commitBtn());
    EXPECT_EQ(passed, 2);
    EXPECT_EQ(cover->superview(), nullptr) << "verified: the cover goes with the form";
}

// The reward opens an address only when its scheme is http or https, in either letter case. With
// no address, or with another scheme, the call does nothing.
TEST_F(SignInTest, RealNameRewardOpensTheBoxAddressOnly) {
    auto& app = plat::Application::shared();
    auto form = UIViewExtension::ViewFromXib<TNLoginRzView>();
    int details = 0;
    form->setGoToDetail([&] { ++details; });
    panel->addSubview(form);
    auto detail = ui.findByAccessibilityId(TNLoginRzView::kDetailAccessibilityId, form.get());
    ASSERT_NE(detail, nullptr);
    ui.tap(*detail);
    EXPECT_EQ(details, 1);
    // The application object is shared and may already hold opened addresses, so the checks
    // compare against this starting count.
    const auto opened = app.openedURLs().size();
    ShareVale::sharedInstance()->setIosWapBoxUrl(std::nullopt);
    form->doReceive();
    EXPECT_EQ(app.openedURLs().size(), opened) << "no box address: nothing";
    for (const char* other : {"file:///etc/passwd", "tel://10086", "javascript://x", "box://open"}) {
        ShareVale::sharedInstance()->setIosWapBoxUrl(std::string(other));
        form->doReceive();
        EXPECT_EQ(app.openedURLs().size(), opened) << other << ": only web pages";
    }
    ShareVale::sharedInstance()->setIosWapBoxUrl(std::string("https://box.example.invalid/download"));
    form->doReceive();
    ASSERT_EQ(app.openedURLs().size(), opened + 1);
    EXPECT_EQ(app.openedURLs().back(), "https://box.example.invalid/download");
    ShareVale::sharedInstance()->setIosWapBoxUrl(std::string("HTTP://box.example.invalid/d"));
    form->doReceive();
    EXPECT_EQ(app.openedURLs().size(), opened + 2);
}

// The notice of the moment from the simulator, decided against the stored id.
TEST_F(SignInTest, NoticeShownOrSkippedByStatusAndId) {
    struct Case {
        plat::Json notice;  // null: none
        std::optional<std::string> stored;
        bool shown;
    };
    // Missing content outweighs everything, even status 1. With status 0 the id decides: notice 8
    // is shown when 7 is stored and skipped when 8 is stored.
    const Case cases[] = {
        {{{"id", 7}, {"content", "维护公告"}, {"status", 1}}, std::string("7"), true},     // status 1: every time
        {{{"id", 8}, {"content", "新版本上线"}, {"status", 0}}, std::string("7"), true},   // a new id
        {{{"id", 8}, {"content", "新版本上线"}, {"status", 0}}, std::string("8"), false},  // seen already
        {{{"id", 9}, {"content", nullptr}, {"status", 1}}, std::string("8"), false},       // no content
        {{{"id", 9}, {"content", "首次公告"}, {"status", "0"}}, std::nullopt, true},       // nothing stored yet
    };
    for (const auto& c : cases) {
        // The whole list is replaced, so the only notice the server can answer with is this
        // case's.
        editAccount([&](plat::Json& account) { account["notices"] = plat::Json::array({c.notice}); });
        ShareVale::sharedInstance()->setNoticeId(c.stored);
        std::shared_ptr<GetNotice> answer;
        bool failed = false;
        TNLoginAPI::GetNoticeWithSuccess([&](std::shared_ptr<GetNotice> n) { answer = std::move(n); },
                                         [&](std::optional<std::string>, plat::Json) { failed = true; });
        // Either callback ends the wait, so a failed request shows up at once in the check below
        // instead of running into the time limit.
        ASSERT_TRUE(env.runUntil([&] { return answer || failed; }, std::chrono::seconds(30), "notice"));
        ASSERT_NE(answer, nullptr);
        EXPECT_EQ(TNNoticeVC::shouldShow(*answer, c.stored), c.shown) << c.notice.dump();
    }
    // No notice at all: the request fails and the gate moves on.
    editAccount([](plat::Json& account) { account["notices"] = plat::Json::array(); });
    bool failed = false;
    TNLoginAPI::GetNoticeWithSuccess([](std::shared_ptr<GetNotice>) {},
                                     [&](std::optional<std::string>, plat::Json) { failed = true; });
    ASSERT_TRUE(env.runUntil([&] { return failed; }, std::chrono::seconds(30), "no notice"));
}

TEST_F(SignInTest, NoticePageIsReadOnlyAndClosesThroughItsBlock) {
    // The cast gives null if the scene holds another class, which the check below turns into a
    // clear failure.
    auto notice =
        std::dynamic_pointer_cast<TNNoticeVC>(DERIRScenes::sharedInstance().instantiate("TNUserShow", "TNNoticeVC"));
    ASSERT_NE(notice, nullptr);
    // The sign-in panel is taken away first so that the notice page has the root view to itself.
    // The page becomes a child controller before its view is added.
    panel->removeFromSuperview();
    root->addChildViewController(notice);
    notice->view()->setFrame(root->view()->bounds());
    root->view()->addSubview(notice->view());
    notice->textView()->setText("维护公告");
    env.runUntilIdle();
    EXPECT_FALSE(notice->textView()->isEditable());
    int closed = 0;
    // The block receives the page and removes its view itself, so the missing superview checked
    // below depends on the close button having run the block.
    notice->setNoticeHiddenBlock([&](TNNoticeVC& vc) {
        ++closed;
        vc.view()->removeFromSuperview();
    });
    ui.tap(*ui.findByAccessibilityId(TNNoticeVC::kCloseAccessibilityId));
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(notice->view()->superview(), nullptr);
}

// Puts a picker on the panel for each test and collects the user name of each sub-account it hands
// on. The root controller is given to the picker as its presenter, which is where alert() looks
// for dialogs.
class PickerTest : public SignInTest {
protected:
    void SetUp() override {
        SignInTest::SetUp();
        picker = UIViewExtension::ViewFromXib<TNSubView>();
        // A fatal failure in SetUp makes googletest skip the test body, so the tests can use the
        // picker without checking it again.
        ASSERT_NE(picker, nullptr);
        picker->setMyVC(root);
        picker->setLoginBlock([this](const TNSubViewModel& m) { chosen.push_back(m.username); });
        panel->addSubview(picker);
    }
    void load() {
        const auto before = requestCount();
        picker->loadData();
        waitForRequest(before);
    }
    // Null when nothing is presented or when the presented controller is not an alert, so it also
    // serves as a condition to wait on.
    std::shared_ptr<plat::AlertController> alert() {
        return std::dynamic_pointer_cast<plat::AlertController>(root->presentedViewController());
    }
    // Types into the open add dialog and confirms.
    void addNamed(const std::string& name) {
        ui.tap(*ui.findByAccessibilityId(TNSubView::kAddAccessibilityId, picker.get()));
        env.runUntilIdle();
        auto dialog = alert();
        // A fatal check in a helper leaves only the helper; the calling test goes on with its next
        // line.
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->alertTitle().value_or(""), "添加新小号");
        EXPECT_EQ(dialog->textFields().at(0)->placeholder(), "名称不能超过8个字符");
        dialog->textFields().at(0)->setText(name);
        // Actions are numbered from 0, and the second one confirms.
        dialog->performAction(1);
        env.runUntilIdle();
    }
    // Gives one text for each data row: the name, with "*" added when the last-used label is
    // visible, or "?" when the table has no picker cell for that row. The table is laid out first
    // so that its cells exist.
    std::vector<std::string> rowTexts() {
        std::vector<std::string> out;
        picker->tableView()->layoutIfNeeded();
        for (long row = 0; row < static_cast<long>(picker->dataSource().size()); ++row) {
            auto cell = std::dynamic_pointer_cast<TNSubViewCell>(picker->tableView()->cellForRowAtIndexPath({0, row}));
            out.push_back(cell ? cell->nameL()->text() + (cell->lastL()->isHidden() ? "" : "*") : "?");
        }
        return out;
    }
    std::shared_ptr<TNSubView> picker;
    std::vector<std::string> chosen;
};

TEST_F(PickerTest, ListsTheAccountsSubAccountsWithTheLastUsedMark) {
    // The added record has no lasttime, while the simulator's own first record is marked. Its
    // login_time of "1" must not bring up the mark.
    editAccount([](plat::Json& account) {
        account["accounts"]["player01"]["subAccounts"].push_back(
            {{"nickname", "小号2"}, {"username", "player01_2"}, {"sign", "s2"}, {"login_time", "1"}});
    });
    load();
    // Comparing the whole object also catches a parameter too many, which single look-ups would
    // miss.
    EXPECT_EQ(lastParams(), (plat::Json{{"z", "player01"},
                                        {"c", ShareVale::sharedInstance()->gameID().value_or("")},
                                        {"e", ShareVale::sharedInstance()->chanelid().value_or("")},
                                        {"f", ShareVale::sharedInstance()->appID().value_or("")},
                                        {"t", "ios"}}));
    EXPECT_EQ(picker->nameL()->text(), "player01");
    env.runUntilIdle();
    EXPECT_EQ(rowTexts(), (std::vector<std::string>{"小号1*", "小号2"})) << "no lasttime: no mark";
}

// The channel id is sent as "e" when listing and as "cpsId" when confirming. Without a value, each
// request must omit its key instead of sending an empty or null one.
TEST_F(PickerTest, AbsentValuesAreLeftOutOfItsRequests) {
    ShareVale::sharedInstance()->setChanelid(std::nullopt);
    load();
    EXPECT_FALSE(lastParams().contains("e")) << lastParams().dump();
    const auto before = requestCount();
    picker->checkLoginDataWithModel(TNSubViewModel{"小号1", "player01_1", "", "", "1"});
    waitForRequest(before);
    const plat::Json sent = lastParams();
    EXPECT_FALSE(sent.contains("cpsId")) << sent.dump();
    EXPECT_EQ(sent.value("xh", ""), "player01_1");
}

TEST_F(PickerTest, EmptyListShowsTheServersMessage) {
    editAccount([](plat::Json& account) { account["accounts"]["player01"]["subAccounts"] = plat::Json::array(); });
    load();
    EXPECT_EQ(toasts(*picker), std::vector<std::string>{"暂无小号，请先添加"});
    EXPECT_TRUE(picker->dataSource().empty());
}

// Tests both edges: 0 and 9 characters are refused without a request, and 8 are accepted. Those 8
// take 24 bytes in UTF-8, so the limit has to count characters, not bytes.
TEST_F(PickerTest, AddDialogTakesOneToEightCharacters) {
    load();
    for (const char* refused : {"", "一二三四五六七八九"}) {
        const auto before = requestCount();
        addNamed(refused);
        EXPECT_EQ(requestCount(), before) << "nothing sent for \"" << refused << "\"";
        EXPECT_EQ(toasts(*picker), std::vector<std::string>{"请输入有效字符"});
    }
    const auto before = requestCount();
    addNamed("一二三四五六七八");
    waitForRequest(before);
    EXPECT_EQ(lastParams().value("x", ""), "一二三四五六七八");
    EXPECT_EQ(lastParams().value("t", ""), "ios");
    env.runUntilIdle();
    EXPECT_EQ(rowTexts(), (std::vector<std::string>{"小号1*", "一二三四五六七八"}))
        << "the server's whole list, in its order";

    // A refusal is shown on the front-most window.
    const auto again = requestCount();
    addNamed("小号1");
    waitForRequest(again);
    // The server's refusal is looked for on the window, whereas the local refusals above appear on
    // the picker.
    EXPECT_EQ(toasts(*window), std::vector<std::string>{"名称已存在"});
}

// Confirming has three outcomes: the sub-account is handed on, a refusal shows an alert and
// returns to the sign-in pages, or a failed request leaves the picker as it was.
TEST_F(PickerTest, ConfirmingHandsTheSubAccountOnOrReturnsToThePages) {
    load();
    env.runUntilIdle();
    picker->tableView()->layoutIfNeeded();
    auto cell = picker->tableView()->cellForRowAtIndexPath({0, 0});
    ASSERT_NE(cell, nullptr);
    tapAndWait(*cell);
    const plat::Json sent = lastParams();
    EXPECT_EQ(sent.value("xh", ""), "player01_1");
    EXPECT_EQ(sent.value("username", ""), "player01");
    // The advertising identifier in upper case, as the task page's address carries it.
    EXPECT_EQ(sent.value("imeil", ""), "6D92078A-8246-4BA4-AE5B-76104861E7DC");
    // The list of names fails on an extra key as well as on a missing one.
    EXPECT_EQ(keysOf(sent), (std::vector<std::string>{"username", "cpsId", "gid", "xh", "login_device", "imeil"}));
    EXPECT_EQ(chosen, std::vector<std::string>{"player01_1"});

    struct Case {
        plat::Json a;
        bool accepted;
    };
    // Of the codes tried, "1" and "2" let the player through, while "0" and "-1" refuse.
    for (const Case& c : {Case{"0", false}, Case{"-1", false}, Case{"1", true}, Case{"2", true}}) {
        sim_->route("account", "POST", std::string(opsim::kAccountBasePath) + "Index/adddllog",
                    [c](const opsim::SimRequest&, plat::Json&) {
                        return opsim::SimReply::json({{"a", c.a}, {"b", "该小号已被封禁"}});
                    });
        chosen.clear();
        // A previous round may have taken the picker off the panel, so it is added again and the
        // collected names are cleared before the next confirmation.
        panel->addSubview(picker);
        picker->checkLoginDataWithModel(picker->dataSource().at(0));
        ASSERT_TRUE(
            env.runUntil([&] { return !chosen.empty() || alert() != nullptr; }, std::chrono::seconds(30), "answer"));
        EXPECT_EQ(!chosen.empty(), c.accepted) << c.a.dump();
        if (!c.accepted) {
            ASSERT_NE(alert(), nullptr);
            EXPECT_EQ(alert()->alertTitle().value_or(""), "提示");
            EXPECT_EQ(alert()->message().value_or(""), "该小号已被封禁");
            // Dismissing the alert and letting the work settle matters for the next round, whose
            // wait would otherwise end at once on the old alert.
            alert()->performAction(0);
            env.runUntilIdle();
            EXPECT_EQ(picker->superview(), nullptr) << "back to the sign-in pages";
            EXPECT_TRUE(picker->dataSource().empty());
            // The refusal emptied the list, and the next round reads its first entry with at(0),
            // which would throw on an empty list.
            load();
        }
    }

    // No answer: "服务器错误", the picker stays for another tap.
    pointAtRefusedPort();
    chosen.clear();
    panel->addSubview(picker);
    // The model is built by hand, so this step does not depend on what the list holds after the
    // rounds above.
    picker->checkLoginDataWithModel(TNSubViewModel{"小号1", "player01_1", "", "", "1"});
    ASSERT_TRUE(
        env.runUntil([&] { return ui.findByAccessibilityId(DWOMessage::kAccessibilityId, picker.get()) != nullptr; },
                     std::chrono::seconds(30), "failure"));
    EXPECT_EQ(toasts(*picker), std::vector<std::string>{"服务器错误"});
    EXPECT_EQ(picker->superview().get(), panel.get());
    EXPECT_TRUE(chosen.empty());
}

}  // namespace
