#include "kit/overlay.h"

#include "platform/dispatch/queue.h"
#include "platform/foundation/log.h"
#include "platform/foundation/service_slot.h"

namespace {

class LogOverlay final : public KXJHOverlay {
public:
    void showProgress() override {}
    void dismissProgress() override {}
    void showErrorToast(const std::string& text) override { plat::logInfo("props", "toast: " + text); }
};

plat::ServiceSlot<std::shared_ptr<KXJHOverlay>> overlaySlot{
    "loading overlay and toasts", [] { return std::shared_ptr<KXJHOverlay>(std::make_shared<LogOverlay>()); }};

}  // namespace

std::shared_ptr<KXJHOverlay> KXJHOverlay::sharedInstance() { return overlaySlot.get(); }

void KXJHOverlay::install(std::shared_ptr<KXJHOverlay> overlay) { overlaySlot.install(std::move(overlay)); }

void KXJHOverlay::resetForTesting() { overlaySlot.reset(); }

void KXJHProgressView::show() {
    // The overlay is looked up when the block runs, not when it is queued, so one installed in
    // between gets the call.
    plat::DispatchQueue::main().async([] { KXJHOverlay::sharedInstance()->showProgress(); });
}

void KXJHProgressView::dissmiss() {
    plat::DispatchQueue::main().async([] { KXJHOverlay::sharedInstance()->dismissProgress(); });
}

void KXJHShowErrorToast(const std::string& text) {
    // The text is captured by copy, since the caller's string may be gone before the block runs.
    plat::DispatchQueue::main().async([text] { KXJHOverlay::sharedInstance()->showErrorToast(text); });
}
