/*
 * Builds the shared parts of a phone or password form and carries its requests. A concrete form
 * calls buildCard first, since placeSubmit moves the submit button made there, then adds its
 * fields and places the rest. Taps arrive at the virtual doClose, doCommit and codeAction, so the
 * subclass decides what they do, and it comes back here for checks, the code request, the post and
 * removal. Replies and failed checks end in toast, which shows the text on the form itself.
 */
#include "account/centre/tn_su_form_view.h"

#include "account/core/net_work_manager.h"
#include "account/kit/dwo_message.h"
#include "account/kit/form_parts.h"
#include "account/kit/palette.h"
#include "account/kit/rq_extention.h"
#include "account/kit/sms_code.h"
#include "platform/dispatch/thread_check.h"
#include "platform/dispatch/weak_call.h"
#include "platform/ui/text.h"

namespace {

using TNFormParts::kFieldHeight;
using TNFormParts::kSide;
using TNFormParts::kWidth;

}  // namespace

// Counts UTF-16 units, not bytes: a Chinese character counts 1, while an emoji beyond the basic
// plane counts 2.
std::size_t characterCount(const std::string& text) { return plat::utf16Length(text); }

// A count beyond the end is cut to the length, so asking "12345" for 9 takes the range {0, 5} and
// gives the whole text.
std::string charactersPrefix(const std::string& text, std::size_t count) {
    return plat::utf16Substring(text, {0, std::min(count, characterCount(text))});
}

// The test for from >= n must come before the subtraction: both are unsigned, so n - from would
// wrap to a huge length for a start past the end.
std::string charactersFrom(const std::string& text, std::size_t from) {
    const std::size_t n = characterCount(text);
    return from >= n ? std::string() : plat::utf16Substring(text, {from, n - from});
}

std::string TNSuFormView::tickTitle(int seconds) { return TNSmsCode::tickTitle(seconds); }

void TNSuFormView::buildCard(const std::string& title, const std::string& submitTitle) {
    setBackgroundColor(plat::Color::whiteColor());
    layer().setCornerRadius(14);
    addSubview(TNFormParts::heading(title, 22, 19));

    closeButton_ = std::make_shared<plat::Button>(plat::Rect{kWidth - 44, 12, 32, 32});
    closeButton_->setTitle("✕");
    closeButton_->setTitleColor(UIColorRQExtention::colorWithHexString(TNPalette::kQuietText));
    closeButton_->titleLabel().setFont(plat::Font::systemFont(18));
    closeButton_->setAccessibilityIdentifier(kCloseAccessibilityId);
    // The form owns its buttons and they own their actions, so a strong reference here would form
    // a cycle and keep the form alive.
    auto weak = plat::weakFrom(*this);
    closeButton_->addTarget(plat::control_event::TouchUpInside, plat::weakly(weak, &TNSuFormView::doClose));
    addSubview(closeButton_);

    // The y of 0 is provisional; placeSubmit sets the final position once the subclass knows how
    // tall its content is.
    submitButton_ = TNFormParts::primaryButton({kSide, 0, kWidth - 2 * kSide, 44}, submitTitle);
    submitButton_->setAccessibilityIdentifier(kSubmitAccessibilityId);
    submitButton_->addTarget(plat::control_event::TouchUpInside, plat::weakly(weak, &TNSuFormView::doCommit));
    addSubview(submitButton_);
}

std::shared_ptr<plat::TextField> TNSuFormView::addField(double y, const std::string& placeholder,
                                                        plat::KeyboardType keyboard) {
    auto field = TNFormParts::field({kSide, y, kWidth - 2 * kSide, kFieldHeight}, placeholder, keyboard);
    // The pointer shares ownership with the form but points at its delegate part. It needs a form
    // already held by a shared_ptr, so fields can't be added from a constructor.
    field->setDelegate(std::shared_ptr<plat::TextFieldDelegate>(sharedForm(), this));
    addSubview(field);
    return field;
}

void TNSuFormView::addCodeButton(const plat::TextField& field) {
    const plat::Rect f = field.frame();
    // The button lies inside the field's right end: it starts 100 before the edge and is 94 wide,
    // leaving 6 free, with 5 above and below.
    codeButton_ =
        std::make_shared<plat::CountdownButton>(plat::Rect{f.maxX() - 100, f.minY() + 5, 94, f.height() - 10});
    TNSmsCode::styleButton(*codeButton_);
    codeButton_->setAccessibilityIdentifier(kCodeButtonAccessibilityId);
    codeButton_->addTarget(plat::control_event::TouchUpInside, plat::weakly(this, &TNSuFormView::codeAction));
    addSubview(codeButton_);
}

void TNSuFormView::addNote(double y, const std::string& text) {
    auto note = std::make_shared<plat::Label>(plat::Rect{kSide, y, kWidth - 2 * kSide, 18});
    note->setText(text);
    note->setFont(plat::Font::systemFont(12));
    note->setTextColor(UIColorRQExtention::colorWithHexString(TNPalette::kQuietText));
    addSubview(note);
}

void TNSuFormView::placeSubmit(double y) { submitButton_->setFrame({kSide, y, kWidth - 2 * kSide, 44}); }

void TNSuFormView::touchesBegan(const plat::TouchSet&, const plat::Event&) { endEditing(true); }

void TNSuFormView::toast(const std::optional<std::string>& text) { DWOMessage::showMessage(text, shared_from_this()); }

// Hands the result back so that a caller can show the message and leave in one line, as in `if
// (!check(...)) return;`.
bool TNSuFormView::check(bool passed, const char* message) {
    if (!passed) toast(std::string(message));
    return passed;
}

void TNSuFormView::requestCode(const std::string& number, const std::string& name, const std::string& type) {
    TNSmsCode::request(codeButton_, shared_from_this(), number, name, type);
}

void TNSuFormView::post(const std::string& path, const plat::Json& parameters,
                        std::function<void(const plat::Json&)> onSuccess) {
    PLAT_REQUIRE_MAIN_THREAD();
    // Both callbacks hold the form weakly, so a pending request does not keep a discarded form
    // alive.
    auto weak = plat::weakFrom(*this);
    NetWorkManager::sharedInstance()->PostCouponURL(
        path, parameters,
        plat::weakly(weak,
                     [onSuccess = std::move(onSuccess)](TNSuFormView& self, std::optional<plat::Json> reply) {
                         // A reply that does not decode to an object tells the player nothing: it is the
                         // server failing.
                         if (!reply || !reply->is_object()) {
                             self.toast(kServerError);
                             return;
                         }
                         // An "a" that yields no integer counts as 0 and so takes the failure
                         // branch.
                         if (plat::asInt64(plat::findKey(*reply, "a")).value_or(0) == 1) {
                             onSuccess(*reply);
                         } else {
                             self.toast(plat::asString(plat::findKey(*reply, "b")));
                         }
                     }),
        plat::weakly(weak, [](TNSuFormView& self, plat::URLError) { self.toast(kServerError); }));
}

void TNSuFormView::removeForm(bool withCover) {
    // The form is kept by its host and shown again later.
    auto keep = shared_from_this();
    // The cover is looked up while the form still sits on it; once the form is detached there is
    // no superview to find. `keep` holds the form through both removals, as a superview may own
    // the last reference.
    if (withCover) {
        if (auto cover = superview(); cover && cover.get() != nullptr) cover->removeFromSuperview();
    }
    removeFromSuperview();
}
