/*
 * Forwards progress and toast requests to the installed overlay on the main queue, falling back to
 * one that logs toasts and ignores progress.
 */
#include "props/core/overlay.h"

#include <mutex>

#include "platform/dispatch/queue.h"
#include "platform/foundation/log.h"

namespace {

class LogOverlay final : public KXJHOverlay {
public:
    void showProgress() override {}
    void dismissProgress() override {}
    void showErrorToast(const std::string& text) override { plat::logInfo("props", "toast: " + text); }
};

std::mutex& overlayMutex() {
    static std::mutex m;
    return m;
}
std::shared_ptr<KXJHOverlay>& overlaySlot() {
    static std::shared_ptr<KXJHOverlay> slot = std::make_shared<LogOverlay>();
    return slot;
}

}  // namespace

std::shared_ptr<KXJHOverlay> KXJHOverlay::shared() {
    // The lock covers just the copy of the pointer; the caller's copy keeps the overlay alive if
    // install replaces it during a call.
    std::lock_guard lock(overlayMutex());
    return overlaySlot();
}

void KXJHOverlay::install(std::shared_ptr<KXJHOverlay> overlay) {
    std::lock_guard lock(overlayMutex());
    overlaySlot() = overlay ? std::move(overlay) : std::make_shared<LogOverlay>();
}

void KXJHOverlay::resetForTesting() { install(nullptr); }

void KXJHProgressView::show() {
    // The overlay is looked up when the block runs, so an install made in between takes effect.
    plat::DispatchQueue::main().async([] { KXJHOverlay::shared()->showProgress(); });
}

void KXJHProgressView::dissmiss() {
    plat::DispatchQueue::main().async([] { KXJHOverlay::shared()->dismissProgress(); });
}

void KXJHShowErrorToast(const std::string& text) {
    // The text is copied, as the caller's string may be gone by then.
    plat::DispatchQueue::main().async([text] { KXJHOverlay::shared()->showErrorToast(text); });
}
