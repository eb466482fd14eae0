/*
 * Builds the three sign-in forms in code and passes what the player typed to the owner's block.
 * Each fromNib makes its view, adds the parts shared through TNLoginPageView and wires the taps; a
 * tap on the login button then runs the page's own isOK before the block is called. addFields
 * comes first in each fromNib, because the checks, the eye button and the prefilled names work on
 * the two fields it sets. Signing in itself is left to the block.
 */
#include "account/signin/tn_login_pages.h"

#include "account/core/account_request.h"
#include "account/core/net_work_manager.h"
#include "account/core/share_vale.h"
#include "account/kit/derir_scenes.h"
#include "account/kit/dwo_message.h"
#include "account/kit/form_parts.h"
#include "account/kit/palette.h"
#include "account/kit/rq_extention.h"
#include "account/kit/sms_code.h"
#include "platform/dispatch/thread_check.h"
#include "platform/dispatch/weak_call.h"
#include "platform/ui/text.h"

namespace {

using TNFormParts::accent;
using TNFormParts::kFieldHeight;
using TNFormParts::kSide;
using TNFormParts::kWidth;
plat::Color grey() { return UIColorRQExtention::colorWithHexString(TNPalette::kQuietText); }
// Counts UTF-16 units, not bytes: a Chinese character counts as 1 although it takes three bytes in
// UTF-8, and an emoji usually counts as 2. The length rules below rest on this count.
std::size_t characters(const std::string& text) { return plat::utf16Length(text); }

// Sends the button's touch to `action` on the page, held weakly.
template <class Page, class Sender>
void onTap(const std::shared_ptr<Page>& page, plat::Control& control, void (Page::*action)(Sender&)) {
    // The page holds the button as a subview, so a strong capture here would keep both alive in a
    // cycle. The cast in the handler is unchecked: the control must really be of the type that the
    // action takes, such as a CountdownButton for getCode.
    std::weak_ptr<Page> weak = page;
    control.addTarget(plat::control_event::TouchUpInside,
                      plat::weakly(weak, [action](Page& self, plat::Control& sender) {
                          (self.*action)(static_cast<Sender&>(sender));
                      }));
}

}  // namespace

// ---- What the pages share ----

void TNLoginPageView::login() {
    PLAT_REQUIRE_MAIN_THREAD();
    endEditing(true);
    // isOK is asked first, so a faulty form shows its message even when no block is set. The block
    // receives the texts exactly as typed.
    if (isOK() && loginBlock_) loginBlock_(first()->text(), second()->text());
}

void TNLoginPageView::goToWebVc() {
    PLAT_REQUIRE_MAIN_THREAD();
    if (protocolBlock_) protocolBlock_();
}

bool TNLoginPageView::textFieldShouldReturn(plat::TextField& field) {
    field.resignFirstResponder();
    // Return in the first field moves on to the second; in the second it only closes the keyboard.
    if (&field == first().get()) second()->becomeFirstResponder();
    return true;
}

void TNLoginPageView::touchesBegan(const plat::TouchSet&, const plat::Event&) { endEditing(true); }

// Returns its own condition so that checks can be chained with &&. The chain stops at the first
// failure, so one tap shows at most one message.
bool TNLoginPageView::check(bool passed, const char* message) {
    if (!passed) DWOMessage::showMessage(std::string(message), shared_from_this());
    return passed;
}

std::shared_ptr<plat::TextField> TNLoginPageView::addField(double y, const std::string& placeholder,
                                                           plat::KeyboardType keyboard) {
    auto field = TNFormParts::field({kSide, y, kWidth - 2 * kSide, kFieldHeight}, placeholder, keyboard);
    // The delegate pointer shares the page's ownership, so the page must already be held by a
    // shared_ptr. That is why the fields are added in fromNib and not in a constructor.
    field->setDelegate(std::shared_ptr<plat::TextFieldDelegate>(self<TNLoginPageView>(), this));
    addSubview(field);
    return field;
}

// Returns the second field because the callers go on to work with it: to place the code button,
// hide the password or attach the eye.
std::shared_ptr<plat::TextField> TNLoginPageView::addFields(const std::string& firstHint, const std::string& secondHint,
                                                            plat::KeyboardType keyboard) {
    auto a = addField(22, firstHint, keyboard);
    auto b = addField(76, secondHint, keyboard);
    first_ = a;
    second_ = b;
    b->setReturnKeyType(plat::ReturnKeyType::Done);
    return b;
}

void TNLoginPageView::addLoginButton(double y, const std::string& title) {
    loginButton_ = TNFormParts::primaryButton({kSide, y, kWidth - 2 * kSide, 44}, title);
    loginButton_->setAccessibilityIdentifier(kLoginAccessibilityId);
    loginButton_->addTarget(plat::control_event::TouchUpInside, plat::weakly(this, &TNLoginPageView::login));
    addSubview(loginButton_);
}

void TNLoginPageView::addProtocolRow(double y) {
    auto tick = std::make_shared<plat::Button>(plat::Rect{kSide, y, 22, 22});
    tick->setTitle("○");
    tick->setTitle("●", plat::control_state::Selected);
    tick->setTitleColor(accent());
    tick->titleLabel().setFont(plat::Font::systemFont(14));
    // Starts ticked, so the agreement check in isOK passes unless the tick has been cleared.
    tick->setSelected(true);
    tick->setAccessibilityIdentifier(kTickAccessibilityId);
    onTap(self<TNLoginPageView>(), *tick, &TNLoginPageView::doProtocalBtnClick);
    addSubview(tick);
    protocolBtn_ = tick;

    auto note = std::make_shared<plat::Label>(plat::Rect{kSide + 24, y, 92, 22});
    note->setText("我已阅读并同意");
    note->setFont(plat::Font::systemFont(12));
    note->setTextColor(grey());
    addSubview(note);
    auto link = std::make_shared<plat::Button>(plat::Rect{kSide + 114, y, 80, 22});
    link->setTitle("《用户协议》");
    link->setTitleColor(accent());
    link->titleLabel().setFont(plat::Font::systemFont(12));
    link->setAccessibilityIdentifier(kAgreementAccessibilityId);
    link->addTarget(plat::control_event::TouchUpInside, plat::weakly(this, &TNLoginPageView::goToWebVc));
    addSubview(link);
}

// Pass the field that addFields returned: showOrHidePwd switches second(), whichever field the
// button was made for. The identifier set here is also how hidePassword finds the button.
void TNLoginPageView::addEyeButton(const std::shared_ptr<plat::TextField>& field) {
    auto eye = TNFormParts::eyeButton(field, kEyeAccessibilityId);
    onTap(self<TNLoginPageView>(), *eye, &TNLoginPageView::showOrHidePwd);
    addSubview(eye);
}

// Puts the eye and the field back together, since a selected eye stands for readable text. The eye
// is looked up among the subviews, so a page without one only has its field made secure.
void TNLoginPageView::hidePassword() {
    for (auto& v : subviews()) {
        auto* eye = dynamic_cast<plat::Button*>(v.get());
        if (eye && eye->accessibilityIdentifier() == kEyeAccessibilityId) eye->setSelected(false);
    }
    if (auto field = second()) field->setSecureTextEntry(true);
}

void TNLoginPageView::showOrHidePwd(plat::Button& sender) {
    sender.setSelected(!sender.isSelected());
    // isSelected() is read after the flip: a tap on an unselected eye selects it and turns secure
    // entry off, and the next tap turns it on again.
    second()->setSecureTextEntry(!sender.isSelected());
}

// ---- Phone and SMS code ----

std::shared_ptr<TNPhoneLoginView> TNPhoneLoginView::fromNib() {
    auto view = std::make_shared<TNPhoneLoginView>();
    auto code = view->addFields("请输入手机号", "请输入验证码", plat::KeyboardType::NumberPad);
    const plat::Rect f = code->frame();
    // Lays the button over the right end of the code field, 6 points from its edge and 5 from top
    // and bottom. A field ending at x 280, starting at y 76 and 44 high gives {180, 81, 94, 34}.
    view->codeButton_ =
        std::make_shared<plat::CountdownButton>(plat::Rect{f.maxX() - 100, f.minY() + 5, 94, f.height() - 10});
    TNSmsCode::styleButton(*view->codeButton_);
    view->codeButton_->setAccessibilityIdentifier(kCodeAccessibilityId);
    onTap(view, *view->codeButton_, &TNPhoneLoginView::getCode);
    view->addSubview(view->codeButton_);
    view->addProtocolRow(132);
    view->addLoginButton(168, "登录");
    return view;
}

void TNPhoneLoginView::getCode(plat::CountdownButton&) {
    PLAT_REQUIRE_MAIN_THREAD();
    // Only the length is tested, so 10 digits are refused with a message and nothing is requested.
    // The agreement tick is not needed to get a code, only to log in.
    if (!check(characters(phoneF()->text()) == 11, "请检查手机号")) return;
    TNSmsCode::request(codeButton_, shared_from_this(), phoneF()->text(), "", "8");
}

bool TNPhoneLoginView::isOK() {
    return check(protocolBtn()->isSelected(), "请确认用户协议") &&
           check(characters(phoneF()->text()) == 11, "请检查手机号") && check(!codeF()->text().empty(), "输入验证码");
}

// ---- Account and password ----

std::shared_ptr<TNPwdLoginView> TNPwdLoginView::fromNib() {
    auto view = std::make_shared<TNPwdLoginView>();
    auto pwd = view->addFields("请输入账号", "请输入密码", plat::KeyboardType::ASCIICapable);
    pwd->setSecureTextEntry(true);
    std::weak_ptr<TNPwdLoginView> weak = view;

    auto forget = std::make_shared<plat::Button>(plat::Rect{kWidth - kSide - 80, 128, 80, 24});
    forget->setTitle("忘记密码");
    forget->setTitleColor(accent());
    forget->titleLabel().setFont(plat::Font::systemFont(13));
    forget->setAccessibilityIdentifier(kForgetAccessibilityId);
    forget->addTarget(plat::control_event::TouchUpInside, plat::weakly(weak, &TNPwdLoginView::forgetPwd));
    view->addSubview(forget);
    view->addLoginButton(168, "登录");
    // The view is built in code, so this is called by hand, and only after addFields, because it
    // writes into nameF().
    view->awakeFromNib();
    return view;
}

void TNPwdLoginView::awakeFromNib() {
    const auto stored = ShareVale::sharedInstance()->userName();
    if (stored && !stored->empty()) nameF()->setText(*stored);
}

void TNPwdLoginView::forgetPwd() {
    PLAT_REQUIRE_MAIN_THREAD();
    auto panel = loginView();
    // Without a login panel to cover there is nowhere to show the form, so the tap does nothing.
    if (!panel) return;
    if (!forgetView_) {
        // Not on a cover: its close removes only itself.
        forgetView_ = DERIRScenes::sharedInstance().loadNib("TNSuForgetView");
        // A null result leaves forgetView_ empty, so the next tap tries to load it again. Once
        // loaded, the same view is reused for later taps.
        if (!forgetView_) return;
        forgetView_->setFrame({0, 0, 300, 310});
    }
    panel->addSubview(forgetView_);
}

bool TNPwdLoginView::isOK() {
    // More than 5 means at least 6: "abcde" fails and "abcdef" passes. The password only has to be
    // non-empty here; the registration page is the one that asks for 6.
    return check(characters(nameF()->text()) > 5, "用户名不少于6位") && check(!pwdF()->text().empty(), "请输入密码");
}

// ---- One-click registration ----

std::shared_ptr<TNRandomLoginView> TNRandomLoginView::fromNib() {
    auto view = std::make_shared<TNRandomLoginView>();
    auto pwd = view->addFields("请输入账号（不少于6位）", "请设置密码（不少于6位）", plat::KeyboardType::ASCIICapable);
    view->addEyeButton(pwd);
    view->addProtocolRow(132);
    view->addLoginButton(168, "注册并登录");
    auto note = std::make_shared<plat::Label>(plat::Rect{kSide, 220, kWidth - 2 * kSide, 18});
    note->setText("注册成功后将截图保存账号，请牢记密码");
    note->setFont(plat::Font::systemFont(12));
    note->setTextColor(grey());
    note->setTextAlignment(plat::TextAlignment::Center);
    view->addSubview(note);
    view->awakeFromNib();
    return view;
}

// Asks the service for an account name to fill in. The page is held weakly, so a reply that
// arrives after it has gone is dropped. A failed request is ignored and the player can type a name
// instead.
void TNRandomLoginView::awakeFromNib() {
    std::weak_ptr<TNRandomLoginView> weak = self<TNRandomLoginView>();
    NetWorkManager::sharedInstance()->PostCouponURL(
        "login/oneRegister", account_request::Params().put("z", ShareVale::sharedInstance()->appID()).json(),
        plat::weakly(weak,
                     [](TNRandomLoginView& self, std::optional<plat::Json> reply) {
                         if (!reply || !reply->is_object()) return;
                         // A missing or non-integer "z" counts as 0, so the name is taken only
                         // from a reply whose "z" is 1 and whose "b" is a string.
                         if (plat::asInt64(plat::findKey(*reply, "z")).value_or(0) != 1) return;
                         if (auto name = plat::asString(plat::findKey(*reply, "b"))) self.nameF()->setText(*name);
                     }),
        [](plat::URLError) {});
}

// Tests in the order agreement, account, password, so an unticked form with a short password
// reports only the agreement.
bool TNRandomLoginView::isOK() {
    return check(protocolBtn()->isSelected(), "请确认用户协议") &&
           check(characters(nameF()->text()) > 5, "用户名不少于6位") &&
           check(characters(pwdF()->text()) > 5, "密码不能少于6位");
}
