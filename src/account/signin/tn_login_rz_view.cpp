/*
 * Builds the real-name forms and runs them from typing to removal. The base class lays out the
 * fields and buttons, checks the input, sends it and, on success, copies the answer into the
 * shared sign-in data before it tells the owner through rzBlock_ and removes the form. The two
 * subclasses differ in their links and in how arriving sign-in data changes the buttons. A form
 * must be held by a shared_ptr before build runs, and build must run before anything else touches
 * the fields or buttons.
 */
#include "account/signin/tn_login_rz_view.h"

#include <cctype>

#include "account/core/share_vale.h"
#include "account/core/tn_login_api.h"
#include "account/kit/dwo_message.h"
#include "account/kit/form_parts.h"
#include "account/kit/palette.h"
#include "account/kit/rq_extention.h"
#include "account/kit/url_encode.h"
#include "platform/dispatch/thread_check.h"
#include "platform/dispatch/weak_call.h"
#include "platform/foundation/log.h"
#include "platform/ui/application.h"
#include "platform/ui/label.h"

namespace {
using TNFormParts::accent;
using TNFormParts::kFieldHeight;
using TNFormParts::kSide;
using TNFormParts::kWidth;
// Beside the close button the commit button spans 157.5 to 285, which leaves 15 points to the
// right edge of the 300-point form.
constexpr double kCommitWidth = 127.5;
}  // namespace

// Cannot be called from a constructor: shared_from_this throws until a shared_ptr owns the form.
// The close button gets a border width here, while its border colour is left to the subclass
// factories.
void TNRzFormView::build(const std::string& title, double commitY) {
    setBackgroundColor(plat::Color::whiteColor());
    layer().setCornerRadius(8);
    addSubview(TNFormParts::heading(title, 20, 18));
    auto note = std::make_shared<plat::Label>(plat::Rect{kSide, 52, kWidth - 2 * kSide, 36});
    note->setText("根据国家相关规定，游戏用户需进行实名认证");
    note->setNumberOfLines(2);
    note->setFont(plat::Font::systemFont(12));
    note->setTextColor(UIColorRQExtention::colorWithHexString(TNPalette::kQuietText));
    addSubview(note);

    auto weak = plat::weakFrom(*this);
    auto makeField = [&](double y, const char* placeholder) {
        auto field =
            TNFormParts::field({kSide, y, kWidth - 2 * kSide, kFieldHeight}, placeholder, plat::KeyboardType::Default);
        // shared_from_this yields a plat::View, which is no text field delegate, so the pointer is
        // built from the form's ownership count and its delegate base.
        field->setDelegate(
            std::shared_ptr<plat::TextFieldDelegate>(std::static_pointer_cast<TNRzFormView>(shared_from_this()), this));
        addSubview(field);
        return field;
    };
    auto name = makeField(96, "请输入真实姓名");
    auto code = makeField(150, "请输入身份证号");
    // An identity-card number can end in the letter X, so a digits-only keypad would not do.
    code->setKeyboardType(plat::KeyboardType::ASCIICapable);
    code->setReturnKeyType(plat::ReturnKeyType::Done);
    // The members are weak; the fields live on as subviews, and the other methods use them without
    // a null check.
    nameF_ = name;
    codeF_ = code;

    closeBtn_ = std::make_shared<plat::Button>(plat::Rect{kSide - 9, commitY, kCommitWidth, 40});
    closeBtn_->setTitle("稍后认证");
    closeBtn_->setTitleColor(UIColorRQExtention::colorWithHexString(TNPalette::kQuietText));
    closeBtn_->titleLabel().setFont(plat::Font::systemFont(15));
    closeBtn_->layer().setCornerRadius(20);
    closeBtn_->layer().setBorderWidth(1);
    closeBtn_->setAccessibilityIdentifier(kCloseAccessibilityId);
    closeBtn_->addTarget(plat::control_event::TouchUpInside, plat::weakly(weak, &TNRzFormView::doClose));
    addSubview(closeBtn_);
    commitBtn_ = TNFormParts::primaryButton({TNLoginRzView::kOptionalLeft, commitY, kCommitWidth, 40}, "立即认证");
    commitBtn_->setAccessibilityIdentifier(kCommitAccessibilityId);
    commitBtn_->addTarget(plat::control_event::TouchUpInside, plat::weakly(weak, &TNRzFormView::doCommit));
    addSubview(commitBtn_);
}

// Keeps the caller's object, not a copy, so what doCommit writes into it is seen by everyone who
// holds it.
void TNRzFormView::setLoginData(std::shared_ptr<LoginResult> data) { loginData_ = std::move(data); }

// Tests only for empty text, name first: with both fields empty just the name's message appears.
bool TNRzFormView::isOK() {
    if (nameF()->text().empty()) {
        DWOMessage::showMessage(std::string("请输入姓名"), shared_from_this());
        return false;
    }
    if (codeF()->text().empty()) {
        DWOMessage::showMessage(std::string("请输入身份证号"), shared_from_this());
        return false;
    }
    return true;
}

void TNRzFormView::doCommit() {
    PLAT_REQUIRE_MAIN_THREAD();
    if (!isOK()) return;
    // The callbacks hold the form weakly, so a pending request does not keep a closed form alive.
    std::weak_ptr<plat::View> weak = weak_from_this();
    TNLoginAPI::postRealNameToServerWithRealName(
        nameF()->text(), codeF()->text(),
        [weak](std::shared_ptr<rzResult> answer) {
            auto self = std::static_pointer_cast<TNRzFormView>(weak.lock());
            // An answer that comes after the form is gone, or without a result, changes nothing.
            if (!self || !answer) return;
            ShareVale::sharedInstance()->setIsRz(plat::asString(&answer->rzStatus));
            if (self->loginData_) {
                // The new status is written before rzBlock_ runs, so the block already reads the
                // updated sign-in data.
                self->loginData_->isMustRZ = answer->isMustRZ;
                self->loginData_->lmitTime = answer->lmitTime;
                self->loginData_->rzStatus = answer->rzStatus;
            }
            if (self->rzBlock_) self->rzBlock_();
            self->finish();
        },
        [weak](std::optional<std::string> message) {
            // On failure the form and the typed text stay, so the user can correct them and commit
            // again.
            if (auto self = weak.lock()) DWOMessage::showMessage(message, self);
        });
}

// Unlike doCommit, which runs rzBlock_ on a cover too, closing runs it only when the form has no
// cover.
void TNRzFormView::doClose() {
    PLAT_REQUIRE_MAIN_THREAD();
    // On a cover the form only goes away; in the sign-in it lets the sign-in move on.
    if (!isShowCover_ && rzBlock_) rzBlock_();
    finish();
}

void TNRzFormView::finish() {
    // Removing the cover or the form may drop its last owner, so this reference keeps it alive to
    // the end of the method.
    auto keep = shared_from_this();
    // Emptied so that a form shown again does not still hold the name and identity number.
    nameF()->setText("");
    codeF()->setText("");
    if (isShowCover_) {
        // The cover is the form's superview, so it must be reached before the form is detached.
        if (auto cover = superview()) cover->removeFromSuperview();
    }
    removeFromSuperview();
}

bool TNRzFormView::textFieldShouldReturn(plat::TextField& field) {
    field.resignFirstResponder();
    // Return in the name field moves on to the number; in the number field it just closes the
    // keyboard.
    if (&field == nameF().get()) codeF()->becomeFirstResponder();
    return true;
}

void TNRzFormView::touchesBegan(const plat::TouchSet&, const plat::Event&) { endEditing(true); }

// ---- With the links ----

std::shared_ptr<TNLoginRzView> TNLoginRzView::fromNib() {
    auto view = std::make_shared<TNLoginRzView>();
    view->build("实名认证", 206);
    std::weak_ptr<TNLoginRzView> weak = view;
    auto link = [&](double x, const char* title, const char* id, void (TNLoginRzView::*action)()) {
        auto button = std::make_shared<plat::Button>(plat::Rect{x, 262, 126, 28});
        button->setTitle(title);
        button->setTitleColor(accent());
        button->titleLabel().setFont(plat::Font::systemFont(13));
        button->setAccessibilityIdentifier(id);
        // One lambda serves both links: it copies the member pointer, because the parameter of
        // link is gone by the time of the tap.
        button->addTarget(plat::control_event::TouchUpInside,
                          plat::weakly(weak, [action](TNLoginRzView& self, plat::Control&) { (self.*action)(); }));
        view->addSubview(button);
    };
    link(kSide, "防沉迷系统详情", kDetailAccessibilityId, &TNLoginRzView::showDetail);
    link(kWidth - kSide - 126, "实名奖励领取", kReceiveAccessibilityId, &TNLoginRzView::doReceive);
    view->awakeFromNib();
    return view;
}

void TNLoginRzView::awakeFromNib() {
    closeBtn()->layer().setBorderColor(UIColorRQExtention::colorWithHexString("#999999"));
}

double TNLoginRzView::rzBtnLeft() const { return commitBtn()->frame().minX(); }

void TNLoginRzView::setLoginData(std::shared_ptr<LoginResult> data) {
    // Read before the move below, which leaves data null. Null data counts as not mandatory.
    const bool mandatory = data && data->isMustRZ;
    TNRzFormView::setLoginData(std::move(data));
    closeBtn()->setHidden(mandatory);
    // Mandatory: the commit button takes the whole row.
    plat::Rect f = commitBtn()->frame();
    const double left = mandatory ? kMandatoryLeft : kOptionalLeft;
    const double right = kWidth - kMandatoryLeft;
    // With kWidth at 300, a mandatory form gets left 15 and width 285 - 15 = 270; otherwise left
    // 157.5 and width 127.5. Both cases set the whole frame, so later data can switch the form
    // back.
    commitBtn()->setFrame({left, f.minY(), mandatory ? right - left : kCommitWidth, f.height()});
}

void TNLoginRzView::showDetail() {
    PLAT_REQUIRE_MAIN_THREAD();
    if (goToDetail_) goToDetail_();
}

void TNLoginRzView::doReceive() {
    PLAT_REQUIRE_MAIN_THREAD();
    const auto box = ShareVale::sharedInstance()->iosWapBoxUrl();
    // The server's address goes to the system only as a web page, as every other opener of it does.
    if (!box || !NSStringURLEncode::isURL(*box)) return;
    // Without a colon, find returns npos and the whole text is taken as the scheme, which then
    // fails the comparison below.
    std::string scheme = box->substr(0, box->find(':'));
    // Schemes ignore case, so "HTTPS" must match "https". The cast to unsigned char is needed
    // because tolower is undefined for negative char values.
    for (char& c : scheme)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (scheme != "http" && scheme != "https") {
        plat::logWarning("account", "reward address not opened (not http or https): " + plat::addressForLog(*box));
        return;
    }
    plat::Application::shared().openURL(*box);
}

// ---- Without the links ----

std::shared_ptr<TNSuRzView> TNSuRzView::fromNib() {
    auto view = std::make_shared<TNSuRzView>();
    // The buttons sit 16 points lower than in TNLoginRzView, as no links follow beneath them.
    view->build("实名认证", 222);
    view->closeBtn()->layer().setBorderColor(UIColorRQExtention::colorWithHexString("#999999"));
    return view;
}

void TNSuRzView::setLoginData(std::shared_ptr<LoginResult> data) {
    TNRzFormView::setLoginData(std::move(data));
    // Hidden for any data, null included, without looking at isMustRZ.
    closeBtn()->setHidden(true);
}
