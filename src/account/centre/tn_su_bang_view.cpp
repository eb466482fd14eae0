/*
 * Builds the phone-binding form, checks its two fields and posts the binding. `fromNib` assembles
 * the card and keeps weak references to the fields, which the other methods read. On success the
 * callback reports the masked number first and closes the form second.
 */
#include "account/centre/tn_su_bang_view.h"

#include "account/core/account_request.h"
#include "account/core/share_vale.h"
#include "platform/dispatch/thread_check.h"
#include "platform/dispatch/weak_call.h"

TNSuBangView::TNSuBangView() : TNSuFormView({0, 0, 300, 268}) {}

std::shared_ptr<TNSuBangView> TNSuBangView::fromNib() {
    auto view = std::make_shared<TNSuBangView>();
    view->buildCard("绑定手机", "立即绑定");
    auto num = view->addField(68, "请输入手机号", plat::KeyboardType::NumberPad);
    auto code = view->addField(124, "请输入验证码", plat::KeyboardType::NumberPad);
    view->addCodeButton(*code);
    view->addNote(174, "绑定后可用手机号登录和找回密码");
    view->placeSubmit(204);
    view->numF_ = num;
    view->codeF_ = code;
    view->awakeFromNib();
    return view;
}

// Counts characters from zero, so 12345678901 becomes 123****8901: the first three, four stars,
// then everything from index 7.
std::string TNSuBangView::maskedNumber(const std::string& number) {
    return charactersPrefix(number, 3) + "****" + charactersFrom(number, 7);
}

void TNSuBangView::doSendCode(plat::CountdownButton&) {
    PLAT_REQUIRE_MAIN_THREAD();
    requestCode(numF()->text(), "", "4");
}

// Checks stop at the first failure, so the code is looked at only once the number has 11
// characters. Only the length is tested, not whether the characters are digits.
bool TNSuBangView::isOK() {
    return check(characterCount(numF()->text()) == 11, "请输入正确的手机号") &&
           check(!codeF()->text().empty(), "请输入验证码");
}

void TNSuBangView::doCommit() {
    PLAT_REQUIRE_MAIN_THREAD();
    if (!isOK()) return;
    endEditing(true);
    auto store = ShareVale::sharedInstance();
    // One copy serves both the request and the callback.
    const std::string number = numF()->text();
    const plat::Json parameters = account_request::Params()
                                      .put("username", store->userName())
                                      .put("tel", number)
                                      .put("newcode", codeF()->text())
                                      .put("cpsId", store->chanelid())
                                      .put("appid", store->appID())
                                      .json();
    // The mask is of the number that was sent, whatever the field holds when the answer comes.
    post("Sdkhome/bdtel", parameters, plat::weakly(this, [number](TNSuBangView& self, const plat::Json&) {
             // The host's callback is optional, hence the test.
             if (self.backBlock_) self.backBlock_(maskedNumber(number));
             self.doClose();
         }));
}

// Empties both fields before the form is removed, so neither the number nor the code stays in
// them.
void TNSuBangView::doClose() {
    PLAT_REQUIRE_MAIN_THREAD();
    numF()->setText("");
    codeF()->setText("");
    removeForm(true);
}

bool TNSuBangView::textFieldShouldReturn(plat::TextField& field) {
    field.resignFirstResponder();
    // Return in the number field moves on to the code field; in the code field it only drops the
    // keyboard.
    if (&field == numF().get()) codeF()->becomeFirstResponder();
    return true;
}
