/*
 * Builds the unbinding form and runs its two steps: the code button asks for an SMS code, and the
 * submit button posts that code with the account's stored details. On success the host's block
 * runs and the form closes. The code field is held weakly, as the view tree owns it.
 */
#include "account/centre/tn_su_jie_view.h"

#include "account/core/account_request.h"
#include "account/core/share_vale.h"
#include "platform/dispatch/thread_check.h"
#include "platform/foundation/log.h"

TNSuJieView::TNSuJieView() : TNSuFormView({0, 0, 300, 212}) {}

std::shared_ptr<TNSuJieView> TNSuJieView::fromNib() {
    auto view = std::make_shared<TNSuJieView>();
    view->buildCard("解绑手机", "确认解绑");
    auto code = view->addField(68, "请输入验证码", plat::KeyboardType::NumberPad);
    view->addCodeButton(*code);
    view->addNote(118, "验证码将发送至当前绑定的手机");
    view->placeSubmit(148);
    view->codeF_ = code;
    return view;
}

void TNSuJieView::doGetCode(plat::CountdownButton&) {
    PLAT_REQUIRE_MAIN_THREAD();
    // The number stays empty, so the account is named only by its user name; an absent name is
    // sent as an empty string.
    requestCode("", ShareVale::sharedInstance()->userName().value_or(""), "7");
}

void TNSuJieView::doCommit() {
    PLAT_REQUIRE_MAIN_THREAD();
    if (!check(!codeF()->text().empty(), "请输入验证码")) return;
    endEditing(true);
    auto store = ShareVale::sharedInstance();
    const plat::Json parameters = account_request::Params()
                                      .put("code", codeF()->text())
                                      .put("username", store->userName())
                                      .put("cpsId", store->chanelid())
                                      .put("appid", store->appID())
                                      .json();
    std::weak_ptr<plat::View> weak = weak_from_this();
    post("Sdkhome/jiebang", parameters, [weak](const plat::Json& reply) {
        plat::logInfo("account", "结果 = " + plat::describe(reply));
        auto self = std::static_pointer_cast<TNSuJieView>(weak.lock());
        if (!self) return;
        // The host is told first, while the form is still on its cover; doClose then takes both
        // away.
        if (self->backBlock_) self->backBlock_();
        self->doClose();
    });
}

void TNSuJieView::doClose() {
    PLAT_REQUIRE_MAIN_THREAD();
    // The same form can be shown again, so a used code must not stay in the field.
    codeF()->setText("");
    removeForm(true);
}

bool TNSuJieView::textFieldShouldReturn(plat::TextField& field) {
    field.resignFirstResponder();
    return true;
}
