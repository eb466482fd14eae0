#include "app/page/page_dialogs.h"

#include "platform/foundation/log.h"
#include "platform/foundation/service_slot.h"
#include "platform/ui/alert_controller.h"
#include "platform/ui/application.h"
#include "platform/ui/window.h"

namespace {

// Answers straight away instead of dropping the request, so a caller waiting on its completion is
// not left hanging.
class AbsentDialogs final : public KXJHPageDialogs {
public:
    void presentConfirm(const std::string&, const std::string&, std::function<void(bool)> completion) override {
        plat::logWarning("app", "page confirm dialog without an alert implementation; answered no");
        if (completion) completion(false);
    }
    void presentTextInput(const std::string&, const std::string&,
                          std::function<void(std::string)> completion) override {
        plat::logWarning("app", "page text-input dialog without an alert implementation; answered empty");
        if (completion) completion(std::string());
    }
};

// The factory supplies AbsentDialogs until install() puts another implementation in the slot.
plat::ServiceSlot<std::shared_ptr<KXJHPageDialogs>> dialogsSlot{
    "page dialogs", [] { return std::shared_ptr<KXJHPageDialogs>(std::make_shared<AbsentDialogs>()); }};

}  // namespace

std::shared_ptr<KXJHPageDialogs> KXJHPageDialogs::sharedInstance() { return dialogsSlot.get(); }

void KXJHPageDialogs::install(std::shared_ptr<KXJHPageDialogs> dialogs) { dialogsSlot.install(std::move(dialogs)); }

namespace {
// Where the page's controller would present: the top of the presentation chain of the root.
std::shared_ptr<plat::ViewController> presenter() {
    auto window = plat::Application::shared().delegateWindow();
    auto controller = window ? window->rootViewController() : nullptr;
    // Walks to the last presented controller: if the root presents A and A presents B, the result
    // is B. Without a window or root the loop is skipped and the result is null.
    while (controller) {
        auto presented = controller->presentedViewController();
        if (!presented) break;
        controller = std::move(presented);
    }
    return controller;
}
}  // namespace

void KXJHAlertPageDialogs::presentConfirm(const std::string& title, const std::string& message,
                                          std::function<void(bool)> completion) {
    auto host = presenter();
    // With nowhere to show the alert the answer is no, given before this method returns.
    if (!host) {
        if (completion) completion(false);
        return;
    }
    auto alert = plat::AlertController::alertControllerWithTitle(title, message, plat::AlertControllerStyle::Alert);
    // One answer however the alert goes: the completion is moved out on first use.
    auto once = std::make_shared<std::function<void(bool)>>(std::move(completion));
    // Both button handlers copy this lambda but share one function through the pointer. It is
    // emptied before the call, so if 取消 delivers false, a later true finds nothing to call, even
    // from inside the completion.
    auto answer = [once](bool value) {
        if (auto done = std::exchange(*once, {})) done(value);
    };
    alert->addAction(plat::AlertAction::actionWithTitle("取消", plat::AlertActionStyle::Cancel,
                                                        [answer](plat::AlertAction&) { answer(false); }));
    alert->addAction(plat::AlertAction::actionWithTitle("确认", plat::AlertActionStyle::Default,
                                                        [answer](plat::AlertAction&) { answer(true); }));
    host->presentViewController(alert, true);
}

void KXJHAlertPageDialogs::presentTextInput(const std::string& title, const std::string& defaultText,
                                            std::function<void(std::string)> completion) {
    auto host = presenter();
    if (!host) {
        if (completion) completion(std::string());
        return;
    }
    auto alert =
        plat::AlertController::alertControllerWithTitle(title, std::string(), plat::AlertControllerStyle::Alert);
    alert->addTextFieldWithConfigurationHandler([defaultText](plat::TextField& field) { field.setText(defaultText); });
    // The alert holds the action and the action holds its handler, so a shared pointer captured
    // there would keep the alert alive in a cycle.
    std::weak_ptr<plat::AlertController> weak = alert;
    alert->addAction(plat::AlertAction::actionWithTitle("完成", plat::AlertActionStyle::Default,
                                                        [weak, completion = std::move(completion)](plat::AlertAction&) {
                                                            auto shown = weak.lock();
                                                            std::string text;
                                                            // If the alert is already gone or has no field, the
                                                            // text stays empty, which the caller sees just as if
                                                            // the player had cleared the field.
                                                            if (shown && !shown->textFields().empty())
                                                                text = shown->textFields().front()->text();
                                                            if (completion) completion(std::move(text));
                                                        }));
    host->presentViewController(alert, true);
}
