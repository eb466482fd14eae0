// The sign-in pages against the simulator's account server: each page's checks as a table of
// inputs and toasts, the SMS code button on the virtual clock, the generated name, the saved
// accounts and forgotten password of the password page, the quick-login and web panels, and the
// fields as a player types into them (input-method text, return key, secure entry, paste).
#include <gtest/gtest.h>

#include <algorithm>

#include <optional>
#include <string>
#include <vector>

#include "account/centre/tn_su_forget_view.h"
#include "account/core/account_settings.h"
#include "account/kit/view_extension.h"
#include "account/signin/tn_login_pages.h"
#include "account/signin/tn_login_panels.h"
#include "platform/ui/application.h"
#include "signin_fixture.h"

namespace {

// Drives each sign-in page on the fixture's panel the way a player would and checks the three
// things that can come of a tap: a toast, a hand-over of the two texts to the login block, or a
// request recorded by the simulator. The table tests send every row through submit, which returns
// an Outcome, and expectOutcome compares it with the row. The remaining tests drive the views
// directly and read the store, the opened addresses or the recorded web view. Reading toasts also
// removes them, so each step sees only its own messages.
class PagesTest : public signin_test::SignInTest {
protected:
    // Saved accounts live in the secure store.
    bool usesKeyring() const override { return true; }

    // Builds a view of type T from its nib and adds it to the panel, on top of pages added
    // earlier. The fixture has already registered the nibs, and a page that sends a request when
    // it is made does so inside this call.
    template <class T>
    std::shared_ptr<T> page() {
        auto view = UIViewExtension::ViewFromXib<T>();
        EXPECT_NE(view, nullptr);
        panel->addSubview(view);
        return view;
    }
    // What one tap on the login button led to: the toast texts in the order found, and the pair
    // given to the login block, or nullopt if the block never ran.
    struct Outcome {
        std::vector<std::string> toasts;
        std::optional<std::pair<std::string, std::string>> handedOver;
    };
    // Fills the page, taps its login button and reads what came of it.
    template <class T>
    Outcome submit(const std::shared_ptr<T>& p, bool ticked, const std::string& first, const std::string& second,
                   plat::TextField& a, plat::TextField& b) {
        Outcome out;
        p->setLoginBlock([&out](const std::string& x, const std::string& y) { out.handedOver = std::make_pair(x, y); });
        // A page without an agreement button returns null here, and then ticked has no effect on
        // it.
        if (auto tick = p->protocolBtn()) tick->setSelected(ticked);
        a.setText(first);
        b.setText(second);
        // The block only receives the two texts, so the count must be the same after the tap as
        // before it. A request still on its way from building the page would upset this, so
        // callers wait for that first.
        const auto before = requestCount();
        ui.tap(*p->loginButton());
        env.runUntilIdle();
        EXPECT_EQ(requestCount(), before) << "the page sends nothing itself";
        // Takes the toasts off the page as well, so the next row starts with none.
        out.toasts = toasts(*p);
        return out;
    }
};

// One row of a page's table: the input, and either the single toast expected or nullptr when both
// texts must reach the block unchanged.
struct Case {
    bool ticked;
    const char* first;
    const char* second;
    const char* toast;  // nullptr: handed to the window
};

// Checks one row both ways: a toast means nothing was handed over, and a hand-over means no toast
// was shown. The ASSERT leaves only this function, before the empty optional is read, so the
// caller's loop still runs the rows that follow.
void expectOutcome(const Case& c, const std::vector<std::string>& shown,
                   const std::optional<std::pair<std::string, std::string>>& handedOver) {
    // Names the failing row, since all rows report from the same lines.
    SCOPED_TRACE(std::string(c.first) + " / " + c.second + (c.ticked ? " ticked" : " not ticked"));
    if (c.toast) {
        EXPECT_EQ(shown, std::vector<std::string>{c.toast});
        EXPECT_FALSE(handedOver.has_value());
    } else {
        EXPECT_TRUE(shown.empty());
        ASSERT_TRUE(handedOver.has_value());
        EXPECT_EQ(*handedOver, std::make_pair(std::string(c.first), std::string(c.second)));
    }
}

TEST_F(PagesTest, PhonePageChecksInOrder) {
    auto p = page<TNPhoneLoginView>();
    // The rows fix the order as well as the checks. The second row has no tick, a ten-digit number
    // and no code, yet only the agreement toast appears, so the tick is checked first. Ten and
    // twelve digits are both refused and eleven pass; the missing code is reported only once the
    // number is right.
    const Case cases[] = {{false, "13800138000", "123456", "请确认用户协议"},
                          {false, "1380013800", "", "请确认用户协议"},
                          {true, "1380013800", "123456", "请检查手机号"},
                          {true, "138001380001", "123456", "请检查手机号"},
                          {true, "13800138000", "", "输入验证码"},
                          {true, "13800138000", "123456", nullptr}};
    for (const auto& c : cases) {
        auto out = submit(p, c.ticked, c.first, c.second, *p->phoneF(), *p->codeF());
        expectOutcome(c, out.toasts, out.handedOver);
    }
}

TEST_F(PagesTest, PasswordPageChecksInOrder) {
    auto p = page<TNPwdLoginView>();
    // Five characters are too short for a name and six are enough. With both fields empty only the
    // name is reported, so it is checked before the password. Here a password needs just one
    // character, unlike on the register page, where it needs six.
    const Case cases[] = {{true, "playe", "x", "用户名不少于6位"},
                          {true, "", "", "用户名不少于6位"},
                          {true, "player", "", "请输入密码"},
                          {true, "player", "1", nullptr},
                          {true, "张三李四王五", "pass1234", nullptr}};
    for (const auto& c : cases) {
        auto out = submit(p, c.ticked, c.first, c.second, *p->nameF(), *p->pwdF());
        expectOutcome(c, out.toasts, out.handedOver);
    }
}

TEST_F(PagesTest, RegisterPageProposesANameAndChecksInOrder) {
    // Counted before the page is made, because making it sends the request for a name. Taken
    // afterwards, the count could already include that request and the wait would run out.
    const auto before = requestCount();
    auto p = page<TNRandomLoginView>();
    // Also lets the answer's blocks run, so the proposed name cannot land later over a text set by
    // the table.
    waitForRequest(before);
    EXPECT_EQ(lastParams(), (plat::Json{{"z", ShareVale::sharedInstance()->appID().value_or("")}}));
    const std::string proposed = p->nameF()->text();
    EXPECT_FALSE(proposed.empty());
    EXPECT_TRUE(accountState()["accounts"].contains(proposed)) << "the server keeps the name it proposed";
    // Both limits are six: "abcde" fails as a name, and "12345" fails as a password once the name
    // has passed. The unticked row has valid texts, so only the missing tick can stop it.
    const Case cases[] = {{false, "abcdef", "123456", "请确认用户协议"},
                          {true, "abcde", "123456", "用户名不少于6位"},
                          {true, "abcdef", "12345", "密码不能少于6位"},
                          {true, "abcdef", "123456", nullptr}};
    for (const auto& c : cases) {
        auto out = submit(p, c.ticked, c.first, c.second, *p->nameF(), *p->pwdF());
        expectOutcome(c, out.toasts, out.handedOver);
    }

    // A refused or failed proposal leaves the field alone, without a message.
    answerWith("login/oneRegister", {{"z", 0}, {"b", "参数错误"}});
    // A fresh count, since the simulator's list keeps growing and the old one has already been
    // passed.
    const auto again = requestCount();
    // A second page is needed because the first already holds its proposal, while this one starts
    // with an empty name.
    auto second = page<TNRandomLoginView>();
    waitForRequest(again);
    EXPECT_EQ(second->nameF()->text(), "");
    EXPECT_TRUE(toasts(*second).empty());
}

TEST_F(PagesTest, CodeButtonChecksTheNumberThenCountsDown) {
    auto p = page<TNPhoneLoginView>();
    auto& button = *p->codeButton();
    p->protocolBtn()->setSelected(false);  // the tick plays no part here
    // One digit too few and one too many. Neither may send a request, and each shows the same
    // toast once.
    for (const char* number : {"1380013800", "138001380001"}) {
        p->phoneF()->setText(number);
        const auto before = requestCount();
        ui.tap(button);
        env.runUntilIdle();
        EXPECT_EQ(requestCount(), before);
        EXPECT_EQ(toasts(*p), std::vector<std::string>{"请检查手机号"});
    }
    p->phoneF()->setText("13900139000");
    ui.tap(button);
    // The button going disabled marks the code as sent. Stopping at that moment lets the test read
    // the count at its first value, 30.
    ASSERT_TRUE(env.runUntil([&] { return !button.isEnabled(); }, std::chrono::seconds(30), "code sent"));
    EXPECT_EQ(lastParams(), (plat::Json{{"sj", "13900139000"}, {"username", ""}, {"type", "8"}}));
    EXPECT_EQ(toasts(*p), std::vector<std::string>{"验证码已发送"});
    EXPECT_FALSE(accountState()["smsCodes"]["13900139000"].value("code", "").empty());
    EXPECT_EQ(button.currentTitle(), "剩余30秒");
    env.advance(std::chrono::seconds(1));
    EXPECT_EQ(button.currentTitle(), "剩余29秒");
    // A tap during the count must add no request, so the number sent so far is taken just before
    // it.
    const auto during = requestCount();
    ui.tap(button);
    env.runUntilIdle();
    EXPECT_EQ(requestCount(), during) << "disabled while counting";
    // With the second already passed this makes thirty, so the count is over and the button can be
    // used again.
    env.advance(std::chrono::seconds(29));
    EXPECT_EQ(button.currentTitle(), "重新获取");
    EXPECT_TRUE(button.isEnabled());

    // A refused request leaves the button enabled as "获取验证码".
    sim_->route("account", "POST", std::string(opsim::kAccountBasePath) + "Sdkhome/yzm",
                [](const opsim::SimRequest&, plat::Json&) {
                    // An "a" of 0 stands for a refusal, and the text in "b" is what the page shows
                    // as its toast.
                    return opsim::SimReply::json({{"a", 0}, {"b", "发送过于频繁"}});
                });
    tapAndWait(button);
    EXPECT_EQ(toasts(*p), std::vector<std::string>{"发送过于频繁"});
    EXPECT_TRUE(button.isEnabled());
    // Before this tap the title was "重新获取", left by the finished count, so the refusal has really
    // changed it.
    EXPECT_EQ(button.currentTitle(), "获取验证码");
}

TEST_F(PagesTest, FieldsTakeTypingReturnSecureEntryAndPaste) {
    auto phone = page<TNPhoneLoginView>();
    // The driver's typing and return key name no field; they act on the one that has the focus, so
    // it must be given first.
    ASSERT_TRUE(phone->phoneF()->becomeFirstResponder());
    ASSERT_TRUE(test::UiDriver::type("13800138000"));
    EXPECT_TRUE(test::UiDriver::pressReturn());
    EXPECT_EQ(phone->phoneF()->text(), "13800138000");
    EXPECT_TRUE(phone->codeF()->isFirstResponder()) << "return moves from the phone to the code";
    EXPECT_TRUE(test::UiDriver::pressReturn());
    EXPECT_FALSE(phone->codeF()->isFirstResponder()) << "return on the code puts the keyboard away";
    phone->removeFromSuperview();

    auto pwd = page<TNPwdLoginView>();
    ASSERT_TRUE(pwd->nameF()->becomeFirstResponder());
    // The page fills in a stored user name when it is made. Clearing it leaves only what is typed
    // below.
    pwd->nameF()->setText("");
    ASSERT_TRUE(test::UiDriver::type("玩家"));  // what the input method commits
    // A second commit is added after the first instead of replacing it.
    ASSERT_TRUE(test::UiDriver::type("一号ab"));
    EXPECT_EQ(pwd->nameF()->text(), "玩家一号ab");
    EXPECT_TRUE(test::UiDriver::pressReturn());
    ASSERT_TRUE(pwd->pwdF()->isFirstResponder());
    // Line breaks are dropped both inside and at the end: "secret", a break, "42" and a final
    // break become "secret42".
    pwd->pwdF()->paste("secret\n42\r\n");
    EXPECT_EQ(pwd->pwdF()->text(), "secret42") << "a pasted password is one line";
    EXPECT_TRUE(pwd->pwdF()->isSecureTextEntry());
    EXPECT_EQ(pwd->pwdF()->displayedText().find("secret"), std::string::npos);
    EXPECT_EQ(ui.findByAccessibilityId(TNLoginPageView::kEyeAccessibilityId, pwd.get()), nullptr) << "no eye here";
    pwd->removeFromSuperview();

    // The register page's eye shows the password in the clear.
    auto reg = page<TNRandomLoginView>();
    reg->pwdF()->setText("secret42");
    EXPECT_TRUE(reg->pwdF()->isSecureTextEntry());
    // Searched under this page only, as the password page was above, where the same identifier
    // finds nothing.
    auto eye = ui.findByAccessibilityId(TNLoginPageView::kEyeAccessibilityId, reg.get());
    ASSERT_NE(eye, nullptr);
    ui.tap(*eye);
    EXPECT_FALSE(reg->pwdF()->isSecureTextEntry());
    EXPECT_EQ(reg->pwdF()->displayedText(), "secret42");
    ui.tap(*eye);
    EXPECT_TRUE(reg->pwdF()->isSecureTextEntry());
}

TEST_F(PagesTest, PasswordPageFillsTheStoredNameAndOffersNoSavedAccounts) {
    auto store = ShareVale::sharedInstance();
    // Stored before the page is made, because the page takes the name while it is being built.
    store->setUserName(std::string("player01"));
    // This entry has a password too, yet the page must neither fill it in nor show a way to reach
    // it.
    store->setSavedAccounts(plat::Json::array({{{"userName", "older01"}, {"passWord", "oldpass1"}}}));
    auto p = page<TNPwdLoginView>();
    EXPECT_EQ(p->nameF()->text(), "player01");
    EXPECT_EQ(p->pwdF()->text(), "");
    // Only the two fields, the forgotten-password link and the login button: no list opener.
    const auto buttons = ui.findAllOfClass<plat::Button>(p.get());
    std::vector<std::string> titles;
    for (const auto& b : buttons)
        titles.push_back(b->currentTitle());
    // Sorting makes the comparison independent of the order in the view tree. The order is by
    // UTF-8 bytes: "忘" starts with E5 and "登" with E7, so the link comes first.
    std::sort(titles.begin(), titles.end());
    EXPECT_EQ(titles, (std::vector<std::string>{"忘记密码", "登录"}));
}

TEST_F(PagesTest, ForgottenPasswordOpensOnThePanelAndClosesAlone) {
    auto p = page<TNPwdLoginView>();
    // Tells the page which view the form is to be added to; the form ends up there and not inside
    // the page.
    p->setLoginView(panel);
    ui.tap(*ui.findByAccessibilityId(TNPwdLoginView::kForgetAccessibilityId, p.get()));
    auto forget = std::dynamic_pointer_cast<TNSuForgetView>(p->forgetView());
    ASSERT_NE(forget, nullptr);
    EXPECT_EQ(forget->superview().get(), panel.get());
    EXPECT_EQ(panel->subviews().back(), forget) << "on top of everything in the panel";
    EXPECT_EQ(forget->frame(), (plat::Rect{0, 0, 300, 310}));
    EXPECT_FALSE(forget->isShowCover());
    forget->doClose();
    EXPECT_EQ(forget->superview(), nullptr);
    EXPECT_EQ(panel->superview().get(), window.get()) << "only the form goes";
    // The second tap must bring back the same object, which the test still holds after closing it.
    ui.tap(*ui.findByAccessibilityId(TNPwdLoginView::kForgetAccessibilityId, p.get()));
    EXPECT_EQ(p->forgetView(), forget) << "made once and reused";
}

TEST_F(PagesTest, QuickLoginOpensTheBoxOrItsDownloadPage) {
    auto& app = plat::Application::shared();
    auto store = ShareVale::sharedInstance();
    auto quick = UIViewExtension::ViewFromXib<TNQuickLoginView>();
    ASSERT_NE(quick, nullptr);
    // The two registrations differ only in the last value. With false the button opens the
    // download page with the channel ID after "?ag=", and with true it opens the box's own address
    // with the game ID. An ID that is not set adds nothing.
    app.registerURLHandler("tosabox", plat::URLHandler{[](const std::string&) { return true; }, false});
    quick->doBtnClick();
    ASSERT_FALSE(app.openedURLs().empty());
    EXPECT_EQ(app.openedURLs().back(),
              AccountSettings::current().companionDownloadPage + "?ag=" + store->chanelid().value_or(""));
    app.registerURLHandler("tosabox", plat::URLHandler{[](const std::string&) { return true; }, true});
    quick->doBtnClick();
    EXPECT_EQ(app.openedURLs().back(), "tosaBox://quickLogin&" + store->gameID().value_or(""));
    // The application object is shared by the whole process, so the handler would otherwise stay
    // for later tests.
    app.unregisterURLHandler("tosabox");
}

TEST_F(PagesTest, WebPanelLoadsShowsItsTitleAndOffersMoreOnlyWhenAsked) {
    auto& app = plat::Application::shared();
    auto web = UIViewExtension::ViewFromXib<TNLoginWebView>();
    ASSERT_NE(web, nullptr);
    panel->addSubview(web);
    web->setName("防沉迷系统详情");
    web->setUrl(AccountSettings::current().baseAddress + "Agreement/Information2");
    web->setIsShowMore(false);
    EXPECT_EQ(web->titleL()->text(), "防沉迷系统详情");
    // The web view made by the panel is recorded by the fixture, so the test can read the address
    // asked for without loading a real page.
    auto recorded = webViews.lastView();
    ASSERT_NE(recorded, nullptr);
    ASSERT_NE(recorded->lastLoad(), nullptr);
    EXPECT_EQ(recorded->lastLoad()->request.url, AccountSettings::current().baseAddress + "Agreement/Information2");
    EXPECT_TRUE(web->moreBtn()->isHidden());
    web->setIsShowMore(true);
    EXPECT_FALSE(web->moreBtn()->isHidden());
    // Earlier tests may have opened addresses in the shared application, so the size is compared
    // with itself and not with zero.
    const auto opened = app.openedURLs().size();
    web->setUrl("not an address");
    web->doMoreBtnClick();
    EXPECT_EQ(app.openedURLs().size(), opened) << "the more button does nothing without an address";
    web->goBack();
    EXPECT_EQ(web->superview(), nullptr);
}

}  // namespace
