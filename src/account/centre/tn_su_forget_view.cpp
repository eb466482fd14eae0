/*
 * Resets a password from a phone number, a code and the new password. fromNib builds the form and
 * its handlers, doSendCode requests the code, and doCommit posts the three values once isOK
 * passes. The reply's text is shown, and the form clears and closes half a second later.
 */
#include "account/centre/tn_su_forget_view.h"

#include <chrono>

#include "account/kit/form_parts.h"
#include "platform/dispatch/queue.h"
#include "platform/dispatch/thread_check.h"
#include "platform/dispatch/weak_call.h"

TNSuForgetView::TNSuForgetView() : TNSuFormView({0, 0, 300, 310}) {}

std::shared_ptr<TNSuForgetView> TNSuForgetView::fromNib() {
    auto view = std::make_shared<TNSuForgetView>();
    view->buildCard("找回密码", "确认修改");
    auto num = view->addField(68, "请输入绑定的手机号", plat::KeyboardType::NumberPad);
    auto pwd = view->addField(122, "请输入新密码（不少于6位）", plat::KeyboardType::ASCIICapable);
    auto code = view->addField(176, "请输入验证码", plat::KeyboardType::NumberPad);
    code->setReturnKeyType(plat::ReturnKeyType::Done);
    view->addCodeButton(*code);
    view->placeSubmit(242);

    view->eye_ = TNFormParts::eyeButton(pwd, kEyeAccessibilityId);
    // The form holds the button, so a strong pointer in its handler would form a cycle.
    std::weak_ptr<plat::View> weak = view;
    view->eye_->addTarget(plat::control_event::TouchUpInside, [weak](plat::Control& sender) {
        if (auto self = std::static_pointer_cast<TNSuForgetView>(weak.lock())) {
            self->showPwdOrHide(static_cast<plat::Button&>(sender));
        }
    });
    view->addSubview(view->eye_);
    view->numF_ = num;
    view->pwdF_ = pwd;
    view->codeF_ = code;
    // Called last, when all the fields are set.
    view->awakeFromNib();
    return view;
}

void TNSuForgetView::doSendCode(plat::CountdownButton&) {
    PLAT_REQUIRE_MAIN_THREAD();
    requestCode(numF()->text(), "", "5");
}

// The checks stop at the first failure, so one message shows at a time: a number of 10 characters
// is reported before a short password.
bool TNSuForgetView::isOK() {
    return check(characterCount(numF()->text()) == 11, "请输入正确的手机号") &&
           check(characterCount(pwdF()->text()) >= 6, "密码不少于6位") &&
           check(!codeF()->text().empty(), "请输入验证码");
}

void TNSuForgetView::doCommit() {
    PLAT_REQUIRE_MAIN_THREAD();
    if (!isOK()) return;
    const plat::Json parameters = {{"phone", numF()->text()}, {"yzm", codeF()->text()}, {"password", pwdF()->text()}};
    auto weak = plat::weakFrom(*this);
    post("Sdkhome/forgetpassword", parameters,
         plat::weakly(weak, [weak](TNSuForgetView& self, const plat::Json& reply) {
             self.toast(plat::asString(plat::findKey(reply, "b")));
             // The delay leaves the message on screen before the form goes.
             plat::DispatchQueue::main().asyncAfter(std::chrono::milliseconds(500),
                                                    plat::weakly(weak, &TNSuForgetView::doClose));
         }));
}

// Empties the fields first, so a form shown again holds no old input.
void TNSuForgetView::doClose() {
    PLAT_REQUIRE_MAIN_THREAD();
    numF()->setText("");
    pwdF()->setText("");
    codeF()->setText("");
    removeForm(isShowCover_);
}

void TNSuForgetView::showPwdOrHide(plat::Button& sender) {
    sender.setSelected(!sender.isSelected());
    // Selected means visible, so the secure flag is its opposite.
    pwdF()->setSecureTextEntry(!sender.isSelected());
}

// Return moves from number to password to code, and on the code field just closes the keyboard.
bool TNSuForgetView::textFieldShouldReturn(plat::TextField& field) {
    field.resignFirstResponder();
    if (&field == numF().get()) {
        pwdF()->becomeFirstResponder();
    } else if (&field == pwdF().get()) {
        codeF()->becomeFirstResponder();
    }
    return true;
}
