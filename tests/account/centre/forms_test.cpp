// The phone and password forms against the simulator's account server: the SMS code with its
// countdown button on the virtual clock, the checks with their texts, submit and close.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "account/centre/tn_su_bang_view.h"
#include "account/centre/tn_su_forget_view.h"
#include "account/centre/tn_su_jie_view.h"
#include "account/kit/dwo_message.h"
#include "account/kit/view_extension.h"
#include "centre_fixture.h"

namespace forms_test {

// Runs the forms outside the centre itself: each one sits on a plain cover view in the fixture's
// window. Closing may take away the form alone or the cover with it, so tests tell the two apart
// by looking at form->superview() and cover->superview().
class FormsTest : public centre_test::CentreTest {
protected:
    void SetUp() override {
        // The base SetUp makes animations complete at once, so it has to run before the switch
        // below turns that off again; it also creates the window the cover needs.
        centre_test::CentreTest::SetUp();
        // The toasts stay on the clock until a test reads them.
        plat::Animator::setCompletesImmediately(false);
        TNUserCentre::registerScenes();
        cover = std::make_shared<plat::View>(window->bounds());
        window->addSubview(cover);
    }
    // Builds a form from its layout and puts it on the cover. A failed load is reported, but the
    // expectation does not stop the test.
    template <class T>
    std::shared_ptr<T> show() {
        auto form = UIViewExtension::ViewFromXib<T>();
        EXPECT_NE(form, nullptr);
        cover->addSubview(form);
        return form;
    }
    // The texts of the toasts shown on `form` since the last call.
    std::vector<std::string> toasts(const plat::View& form) {
        std::vector<std::string> out;
        // Only boxes carrying the toast identifier inside this form are searched, so texts
        // elsewhere in the window do not count.
        for (auto& box :
             ui.findAll([](const plat::View& v) { return v.accessibilityIdentifier() == DWOMessage::kAccessibilityId; },
                        &form)) {
            for (auto& text : ui.visibleTexts(box.get()))
                out.push_back(text);
            // Removing the box is what makes the next call return new toasts only. Tests also call
            // toasts() and drop the result, just to clear a message they do not check.
            box->removeFromSuperview();
        }
        return out;
    }
    // Taps and waits until the simulator has logged one more request, then lets the answer be
    // handled. It suits only taps that reach the simulator: a form check that refuses the input
    // would run into the 30 second limit. The assertion inside ends this helper, not the calling
    // test.
    void tapAndWait(plat::View& button) {
        // Counted before the tap, so a request logged at once is still seen as new.
        const auto before = sim_->requests().size();
        ui.tap(button);
        ASSERT_TRUE(
            env.runUntil([&] { return sim_->requests().size() > before; }, std::chrono::seconds(30), "request"));
        env.runUntilIdle();
    }
    // Takes the code the simulator issued for this number out of its state, so a test can enter
    // the right code without fixing its value in advance.
    std::string smsCode(const std::string& phone) { return accountState()["smsCodes"][phone].value("code", ""); }
    std::shared_ptr<plat::View> cover;
};

// Follows the button from sending through the countdown to the retry title, then through a
// refusal. The virtual clock makes each second exact.
TEST_F(FormsTest, CodeButtonCountsDownThirtySecondsOnTheClock) {
    auto form = show<TNSuBangView>();
    auto& button = *form->codeButton();
    EXPECT_EQ(button.currentTitle(), "获取验证码");
    form->numF()->setText("13900139000");
    ui.tap(button);
    EXPECT_TRUE(button.isEnabled()) << "enabled while the request is under way";
    ASSERT_TRUE(env.runUntil([&] { return !button.isEnabled(); }, std::chrono::seconds(30), "code sent"));
    EXPECT_EQ(toasts(*form), std::vector<std::string>{"验证码已发送"});
    EXPECT_EQ(button.currentTitle(), "剩余30秒");
    // The bind form asks by number: the typed number goes out as sj, and username stays empty
    // although player01 is the user.
    EXPECT_EQ(lastParams(), (plat::Json{{"sj", "13900139000"}, {"username", ""}, {"type", "4"}}));
    env.advance(std::chrono::seconds(1));
    EXPECT_EQ(button.currentTitle(), "剩余29秒");
    // 1 + 28 seconds have passed, so 30 - 29 leaves 1 and the button is still disabled; the next
    // second brings it to the end.
    env.advance(std::chrono::seconds(28));
    EXPECT_EQ(button.currentTitle(), "剩余1秒");
    EXPECT_FALSE(button.isEnabled());
    env.advance(std::chrono::seconds(1));
    EXPECT_EQ(button.currentTitle(), "重新获取");
    EXPECT_TRUE(button.isEnabled());
    // A timer still running would change the title during these five seconds.
    env.advance(std::chrono::seconds(5));
    EXPECT_EQ(button.currentTitle(), "重新获取") << "the count ended";

    // A refused request (the empty number is sent as it is) resets the button.
    form->numF()->setText("");
    tapAndWait(button);
    env.runUntilIdle();
    EXPECT_EQ(lastParams()["sj"], "");
    EXPECT_EQ(toasts(*form), std::vector<std::string>{"手机号码格式错误"});
    // After a refusal the first title returns, not the retry title that a finished countdown
    // leaves.
    EXPECT_EQ(button.currentTitle(), "获取验证码");
    EXPECT_TRUE(button.isEnabled());
}

TEST_F(FormsTest, BindChecksThenBindsAndHandsOverTheMaskOfTheSubmittedNumber) {
    // player01 is seeded with a number; a fresh account binds one.
    sim_->withState([](plat::Json& state) { state["account"]["accounts"]["player01"]["phone"] = ""; });
    auto form = show<TNSuBangView>();
    std::vector<std::string> masks;
    form->setBackBlock([&](const std::string& mask) { masks.push_back(mask); });
    struct Check {
        const char* number;
        const char* code;
        const char* toast;
    };
    // The first number has ten digits and fails although a code is given. The second has eleven,
    // so it passes the number check and stops at the missing code.
    for (const auto& c :
         {Check{"1390013900", "123456", "请输入正确的手机号"}, Check{"13900139000", "", "请输入验证码"}}) {
        SCOPED_TRACE(c.toast);
        form->numF()->setText(c.number);
        form->codeF()->setText(c.code);
        // Taken inside the loop so each case is compared with its own starting count; tapAndWait()
        // would not do here, as no request is expected.
        const auto before = sim_->requests().size();
        ui.tap(*form->submitButton());
        env.runUntilIdle();
        EXPECT_EQ(toasts(*form), std::vector<std::string>{c.toast});
        EXPECT_EQ(sim_->requests().size(), before) << "nothing sent";
    }

    form->numF()->setText("13900139000");
    tapAndWait(*form->codeButton());
    // Clears the toast for the sent code, so the next read holds the refusal alone.
    toasts(*form);
    form->codeF()->setText("000000");
    tapAndWait(*form->submitButton());
    env.runUntilIdle();
    EXPECT_EQ(toasts(*form), std::vector<std::string>{"验证码错误"});
    EXPECT_EQ(form->superview(), cover) << "a refusal leaves the form open";

    form->codeF()->setText(smsCode("13900139000"));
    // A plain tap instead of tapAndWait(), because the number has to change before the event loop
    // runs and the answer arrives.
    ui.tap(*form->submitButton());
    form->numF()->setText("18800000000");  // typed while the answer is on its way
    ASSERT_TRUE(env.runUntil([&] { return !masks.empty(); }, std::chrono::seconds(30), "bound"));
    EXPECT_EQ(lastRoute(), "/sdkapicoupon2/Sdkhome/bdtel");
    // The code differs from run to run, so newcode is compared with itself; the line still checks
    // the other values and that no further key is sent.
    EXPECT_EQ(lastParams(), (plat::Json{{"username", "player01"},
                                        {"tel", "13900139000"},
                                        {"newcode", lastParams()["newcode"]},
                                        {"cpsId", "AGENT9"},
                                        {"appid", "101"}}));
    // The mask keeps the first three and last four digits of 13900139000. Had the form read the
    // field again on success, it would have begun with 188.
    EXPECT_EQ(masks, std::vector<std::string>{"139****9000"});
    EXPECT_EQ(accountState()["accounts"]["player01"]["phone"], "13900139000");
    EXPECT_EQ(form->superview(), nullptr);
    EXPECT_EQ(cover->superview(), nullptr) << "closed with its cover";
    // Success clears the fields too, including the number typed after the submit.
    EXPECT_EQ(form->numF()->text(), "");
    EXPECT_EQ(form->codeF()->text(), "");
}

// Values the store does not hold are left out of bind and unbind, not sent as "" (the keys as
// the server's log reads them, in the order sent).
TEST_F(FormsTest, BindAndUnbindLeaveAbsentValuesOut) {
    // The ids are taken from both places, the game's written ids and the store, so that neither
    // the channel nor the app id has a value when the forms send.
    ASSERT_TRUE(world_.writeGameIds(false));
    auto store = ShareVale::sharedInstance();
    store->setChanelid(std::nullopt);
    store->setAppID(std::nullopt);
    auto bind = show<TNSuBangView>();
    bind->numF()->setText("13900139000");
    bind->codeF()->setText("123456");
    // Only the request matters here, whether or not the server accepts the code.
    tapAndWait(*bind->submitButton());
    EXPECT_EQ(lastRoute(), "/sdkapicoupon2/Sdkhome/bdtel");
    EXPECT_EQ(keysOf(lastParams()), (std::vector<std::string>{"username", "tel", "newcode"}));
    // Taken off by hand so that the unbind form is alone on the cover.
    bind->removeFromSuperview();

    auto unbind = show<TNSuJieView>();
    unbind->codeF()->setText("123456");
    tapAndWait(*unbind->submitButton());
    EXPECT_EQ(lastRoute(), "/sdkapicoupon2/Sdkhome/jiebang");
    // The unbind form sends the code first and then the user name, the reverse of bind's order,
    // and the order is part of the comparison.
    EXPECT_EQ(keysOf(lastParams()), (std::vector<std::string>{"code", "username"}));
}

// The form has no number field to fill in. It names the user instead, and the code is then found
// under 13800138000, the number player01 is seeded with.
TEST_F(FormsTest, UnbindSendsTheCodeToTheBoundNumberAndClears) {
    auto form = show<TNSuJieView>();
    int unbound = 0;
    form->setBackBlock([&] { ++unbound; });
    ui.tap(*form->submitButton());
    env.runUntilIdle();
    EXPECT_EQ(toasts(*form), std::vector<std::string>{"请输入验证码"});

    tapAndWait(*form->codeButton());
    env.runUntilIdle();
    // An empty sj with the user name set is the mirror image of the bind form's request, which
    // sends the number and leaves the name empty.
    EXPECT_EQ(lastParams(), (plat::Json{{"sj", ""}, {"username", "player01"}, {"type", "7"}}));
    EXPECT_EQ(form->codeButton()->currentTitle(), "剩余30秒");
    form->codeF()->setText(smsCode("13800138000"));
    tapAndWait(*form->submitButton());
    // The callback is awaited separately, since the simulator logs the request before the form has
    // handled the answer.
    ASSERT_TRUE(env.runUntil([&] { return unbound == 1; }, std::chrono::seconds(30), "unbound"));
    EXPECT_EQ(
        lastParams(),
        (plat::Json{{"code", lastParams()["code"]}, {"username", "player01"}, {"cpsId", "AGENT9"}, {"appid", "101"}}));
    EXPECT_EQ(accountState()["accounts"]["player01"]["phone"], "");
    EXPECT_EQ(cover->superview(), nullptr);
    EXPECT_EQ(form->codeF()->text(), "");
}

// Three refusals show the order of the checks, then one full reset goes through with the code the
// simulator issued.
TEST_F(FormsTest, ForgottenPasswordChecksInOrderResetsAndClosesHalfASecondLater) {
    auto form = show<TNSuForgetView>();
    // With this set, closing the form takes its superview away as well; the next test leaves it
    // unset and the cover stays.
    form->setIsShowCover(true);
    struct Check {
        const char* number;
        const char* password;
        const char* code;
        const char* toast;
    };
    // Twelve digits fail first. Then five characters fail as a password although the code is
    // missing too, which shows the password is checked before the code. Six characters pass, and
    // only the code is left to complain about.
    for (const auto& c :
         {Check{"138001380001", "secret1", "1", "请输入正确的手机号"},
          Check{"13800138000", "12345", "", "密码不少于6位"}, Check{"13800138000", "123456", "", "请输入验证码"}}) {
        SCOPED_TRACE(c.toast);
        form->numF()->setText(c.number);
        form->pwdF()->setText(c.password);
        form->codeF()->setText(c.code);
        ui.tap(*form->submitButton());
        env.runUntilIdle();
        EXPECT_EQ(toasts(*form), std::vector<std::string>{c.toast});
    }
    // The number field still holds 13800138000 from the last refused case, so the code goes to
    // that number.
    tapAndWait(*form->codeButton());
    EXPECT_EQ(lastParams(), (plat::Json{{"sj", "13800138000"}, {"username", ""}, {"type", "5"}}));
    toasts(*form);
    form->pwdF()->setText("newpass99");
    form->codeF()->setText(smsCode("13800138000"));
    tapAndWait(*form->submitButton());
    env.runUntilIdle();
    EXPECT_EQ(lastParams(),
              (plat::Json{{"phone", "13800138000"}, {"yzm", lastParams()["yzm"]}, {"password", "newpass99"}}));
    EXPECT_EQ(toasts(*form), std::vector<std::string>{"密码修改成功"}) << "the message shows on success too";
    EXPECT_EQ(form->superview(), cover) << "still open for the toast";
    // The form closes on a delay measured by the virtual clock, so nothing happens until the test
    // moves it by 500 ms.
    env.advance(std::chrono::milliseconds(500));
    EXPECT_EQ(form->superview(), nullptr);
    EXPECT_EQ(cover->superview(), nullptr);
    EXPECT_EQ(accountState()["accounts"]["player01"]["password"], "newpass99");
    // The joined text is empty only if all three fields are.
    EXPECT_EQ(form->numF()->text() + form->pwdF()->text() + form->codeF()->text(), "");
}

TEST_F(FormsTest, ForgottenPasswordWithoutCoverRemovesOnlyItselfAndReturnMovesOn) {
    auto form = show<TNSuForgetView>();
    // Return: number → password → code → keyboard away.
    ASSERT_TRUE(form->numF()->becomeFirstResponder());
    ASSERT_TRUE(test::UiDriver::pressReturn());
    EXPECT_TRUE(form->pwdF()->isFirstResponder());
    ASSERT_TRUE(test::UiDriver::pressReturn());
    EXPECT_TRUE(form->codeF()->isFirstResponder());
    ASSERT_TRUE(test::UiDriver::pressReturn());
    EXPECT_EQ(plat::TextInput::focused(), nullptr);

    // The eye shows and hides the password.
    EXPECT_TRUE(form->pwdF()->isSecureTextEntry());
    // Tapped twice to show that the button toggles in both directions.
    ui.tap(*form->eyeButton());
    EXPECT_FALSE(form->pwdF()->isSecureTextEntry());
    ui.tap(*form->eyeButton());
    EXPECT_TRUE(form->pwdF()->isSecureTextEntry());

    form->numF()->setText("13800138000");
    ui.tap(*form->closeButton());
    EXPECT_EQ(form->superview(), nullptr);
    EXPECT_NE(cover->superview(), nullptr) << "no cover of its own: the host stays";
    EXPECT_EQ(form->numF()->text(), "");
}

// Covers a request that gets no answer at all, as opposed to one the server refuses.
TEST_F(FormsTest, TransportFailureShowsServerError) {
    pointAtRefusedPort();
    auto form = show<TNSuJieView>();
    form->codeF()->setText("123456");
    ui.tap(*form->submitButton());
    // tapAndWait() cannot be used, because a refused connection never adds to the simulator's
    // request log. The toast itself is the sign that the failure has been handled.
    ASSERT_TRUE(env.runUntil(
        [&] {
            return !ui.findAll(
                          [](const plat::View& v) {
                              return v.accessibilityIdentifier() == DWOMessage::kAccessibilityId;
                          },
                          form.get())
                        .empty();
        },
        std::chrono::seconds(30), "toast"));
    EXPECT_EQ(toasts(*form), std::vector<std::string>{"服务器错误"});
    // As with a refusal by the server, the form stays open and the user can try again.
    EXPECT_EQ(form->superview(), cover);
}

}  // namespace forms_test
