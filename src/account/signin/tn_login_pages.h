#pragma once
// The three sign-in pages of the sign-in window, each 300 × 270: phone and SMS code
// (TNPhoneLoginView), account and password (TNPwdLoginView) and one-click registration
// (TNRandomLoginView). A page checks its fields, shows the first problem as a toast on itself and
// hands the two texts to the window through its loginBlock; the window sends the requests. The
// phone and register pages carry the user-agreement tick and link. Main thread.
#include <functional>
#include <memory>
#include <string>

#include "platform/ui/button.h"
#include "platform/ui/countdown_button.h"
#include "platform/ui/label.h"
#include "platform/ui/text_input.h"
#include "platform/ui/view.h"

class TNLoginPageView : public plat::View, public plat::TextFieldDelegate {
public:
    using LoginBlock = std::function<void(const std::string& first, const std::string& second)>;
    static constexpr const char* kLoginAccessibilityId = "TNLoginPage.login";
    static constexpr const char* kTickAccessibilityId = "TNLoginPage.tick";
    static constexpr const char* kAgreementAccessibilityId = "TNLoginPage.agreement";
    static constexpr const char* kEyeAccessibilityId = "TNLoginPage.eye";

    TNLoginPageView() : plat::View({0, 0, 300, 270}) {}

    void setLoginBlock(LoginBlock block) { loginBlock_ = std::move(block); }
    const LoginBlock& loginBlock() const { return loginBlock_; }
    void setProtocolBlock(std::function<void()> block) { protocolBlock_ = std::move(block); }
    // The agreement tick (phone and register pages; null on the password page).
    std::shared_ptr<plat::Button> protocolBtn() const { return protocolBtn_.lock(); }
    const std::shared_ptr<plat::Button>& loginButton() const { return loginButton_; }

    // The page's checks in order; the first failure is toasted on the page.
    virtual bool isOK() = 0;
    // Ends editing; when the checks pass, runs loginBlock with the two texts as typed.
    void login();
    void doProtocalBtnClick(plat::Button& sender) { sender.setSelected(!sender.isSelected()); }
    void goToWebVc();
    // Hides the password again (the eye closed), before anything pictures the page.
    void hidePassword();

    bool textFieldShouldReturn(plat::TextField& field) override;
    void touchesBegan(const plat::TouchSet& touches, const plat::Event& event) override;

protected:
    std::shared_ptr<plat::TextField> first() const { return first_.lock(); }
    std::shared_ptr<plat::TextField> second() const { return second_.lock(); }
    // ---- The nib's parts ----
    std::shared_ptr<plat::TextField> addField(double y, const std::string& placeholder, plat::KeyboardType keyboard);
    // The page's two fields, one under the other with `keyboard`; the return key walks from the
    // first to the second. Returns the second.
    std::shared_ptr<plat::TextField> addFields(const std::string& firstHint, const std::string& secondHint,
                                               plat::KeyboardType keyboard);
    void addLoginButton(double y, const std::string& title);
    // The tick and "我已阅读并同意《用户协议》" at `y`; the tick starts ticked.
    void addProtocolRow(double y);
    // The eye at the right end of `field`: selected shows the text in the clear.
    void addEyeButton(const std::shared_ptr<plat::TextField>& field);
    void showOrHidePwd(plat::Button& sender);
    bool check(bool passed, const char* message);
    template <class T>
    std::shared_ptr<T> self() {
        return std::static_pointer_cast<T>(shared_from_this());
    }

private:
    std::weak_ptr<plat::TextField> first_;
    std::weak_ptr<plat::TextField> second_;
    std::weak_ptr<plat::Button> protocolBtn_;
    std::shared_ptr<plat::Button> loginButton_;
    LoginBlock loginBlock_;
    std::function<void()> protocolBlock_;
};

class TNPhoneLoginView : public TNLoginPageView {
public:
    static constexpr const char* kNibName = "TNPhoneLoginView";
    static constexpr const char* kCodeAccessibilityId = "TNPhoneLoginView.code";
    static std::shared_ptr<TNPhoneLoginView> fromNib();
    PLAT_CLASS_NAME("TNPhoneLoginView")

    std::shared_ptr<plat::TextField> phoneF() const { return first(); }
    std::shared_ptr<plat::TextField> codeF() const { return second(); }
    const std::shared_ptr<plat::CountdownButton>& codeButton() const { return codeButton_; }

    // The countdown button: an 11-character phone text asks for a code of type "8".
    void getCode(plat::CountdownButton& sender);
    void loginBtnClick() { login(); }
    bool isOK() override;

private:
    std::shared_ptr<plat::CountdownButton> codeButton_;
};

class TNPwdLoginView : public TNLoginPageView {
public:
    static constexpr const char* kNibName = "TNPwdLoginView";
    static constexpr const char* kForgetAccessibilityId = "TNPwdLoginView.forget";
    static std::shared_ptr<TNPwdLoginView> fromNib();
    PLAT_CLASS_NAME("TNPwdLoginView")

    std::shared_ptr<plat::TextField> nameF() const { return first(); }
    std::shared_ptr<plat::TextField> pwdF() const { return second(); }
    // The forgotten-password form, made on first use (null before).
    const std::shared_ptr<plat::View>& forgetView() const { return forgetView_; }
    void setLoginView(const std::shared_ptr<plat::View>& panel) { loginView_ = panel; }
    std::shared_ptr<plat::View> loginView() const { return loginView_.lock(); }

    void awakeFromNib();
    void loginBtnClick() { login(); }
    void forgetPwd();
    bool isOK() override;

private:
    std::shared_ptr<plat::View> forgetView_;
    std::weak_ptr<plat::View> loginView_;
};

class TNRandomLoginView : public TNLoginPageView {
public:
    static constexpr const char* kNibName = "TNRandomLoginView";
    static std::shared_ptr<TNRandomLoginView> fromNib();
    PLAT_CLASS_NAME("TNRandomLoginView")

    std::shared_ptr<plat::TextField> nameF() const { return first(); }
    std::shared_ptr<plat::TextField> pwdF() const { return second(); }

    // Asks for a generated account name (login/oneRegister) and puts it into the name field.
    void awakeFromNib();
    void doLoginBtnClick() { login(); }
    using TNLoginPageView::showOrHidePwd;
    bool isOK() override;
};
