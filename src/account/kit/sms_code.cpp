/*
 * Takes the code button from idle to counting and back. styleButton sets the look of both states
 * and the titles the countdown asks for; request sends the call, and its two callbacks either
 * start the countdown or reset the button. The count begins when the answer arrives, not when the
 * button is tapped.
 */
#include "account/kit/sms_code.h"

#include <cstdio>

#include "account/core/tn_login_api.h"
#include "account/kit/dwo_message.h"
#include "account/kit/form_parts.h"
#include "account/kit/rq_extention.h"
#include "account/kit/tn_color.h"
#include "platform/dispatch/thread_check.h"

namespace TNSmsCode {
namespace {

using TNFormParts::accent;

}  // namespace

std::string tickTitle(int seconds) {
    // Large enough for any int: three characters of 3 bytes in UTF-8, at most 11 for the number
    // and the closing zero make 21.
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "剩余%d秒", seconds);
    return buffer;
}

void styleButton(plat::CountdownButton& button) {
    button.setTitle(kTitle);
    button.setTitleColor(plat::Color::whiteColor());
    // Counting (disabled): the accent on a pale tint of it, so the seconds left read.
    button.setTitleColor(accent(), plat::control_state::Disabled);
    button.titleLabel().setFont(plat::Font::systemFont(13));
    UIButtonFillColor::setBackgroundColorForState(button, accent(), plat::control_state::Normal);
    UIButtonFillColor::setBackgroundColorForState(button, UIColorRQExtention::colorWithHexString("#E3DAFB"),
                                                  plat::control_state::Disabled);
    // Read from the frame now, so the button needs its final height before it is styled.
    button.layer().setCornerRadius(button.frame().height() / 2);
    // The fill is a background image, which the corner radius rounds only when the layer masks its
    // content.
    button.layer().setMasksToBounds(true);
    // Both title callbacks capture nothing, so the button does not hold a reference to itself
    // through them.
    button.setTickTitle([](plat::CountdownButton&, int left) { return tickTitle(left); });
    button.setFinishTitle([](plat::CountdownButton&, int) { return std::string(kAgainTitle); });
}

void request(const std::shared_ptr<plat::CountdownButton>& button, const std::shared_ptr<plat::View>& form,
             const std::string& number, const std::string& name, const std::string& type) {
    PLAT_REQUIRE_MAIN_THREAD();
    // The answer may come after the form has closed. With weak references the pending call does
    // not keep the form alive, and if either view is gone the answer is dropped without a toast.
    std::weak_ptr<plat::CountdownButton> weakButton = button;
    std::weak_ptr<plat::View> weakForm = form;
    TNLoginAPI::getSdkCodeWithNumber(
        number, name, type,
        [weakButton, weakForm](std::shared_ptr<TNBaseResponse> answer) {
            auto b = weakButton.lock();
            auto f = weakForm.lock();
            if (!b || !f) return;
            // A null answer has no text, so no toast appears, but the countdown still starts.
            DWOMessage::showMessage(answer ? plat::asString(&answer->mesage) : std::nullopt, f);
            b->setEnabled(false);
            // Shows the full 30 seconds at once, without waiting for the countdown's first tick.
            b->setTitle(tickTitle(kSeconds));
            b->startCountDownWithSecond(kSeconds);
        },
        [weakButton, weakForm](std::optional<std::string> message) {
            auto b = weakButton.lock();
            auto f = weakForm.lock();
            if (!b || !f) return;
            DWOMessage::showMessage(message, f);
            // Stopped before the title is reset, so that a count still running from an earlier
            // request cannot write its seconds over it.
            b->stopCountDown();
            b->setEnabled(true);
            b->setTitle(kTitle);
        });
}

}  // namespace TNSmsCode
