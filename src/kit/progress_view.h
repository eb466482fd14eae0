#pragma once
// The props parts' loading overlay: a clear cover that swallows touches and two images in the
// middle of the key window, the lower one turning endlessly. One shared instance; no counting:
// the first dismissal hides it. And the overlay service built on it, with the platform's error
// toast. Main queue only.
#include <memory>
#include <string>

#include "kit/overlay.h"
#include "platform/ui/button.h"
#include "platform/ui/image_view.h"
#include "platform/ui/view.h"
#include "platform/ui/visual_effect_view.h"

class KXJHProgressOverlayView : public plat::View {
public:
    PLAT_CLASS_NAME("KXJHProgressView")

    static std::shared_ptr<KXJHProgressOverlayView> sharedView();
    // Tests: the next `sharedView` is made afresh.
    static void resetForTesting();
    void showView();
    void dissmissView();

    const std::shared_ptr<plat::Button>& coverView();
    const std::shared_ptr<plat::ImageView>& lightImage();
    const std::shared_ptr<plat::ImageView>& loading();
    const std::shared_ptr<plat::VisualEffectView>& visualView();

    explicit KXJHProgressOverlayView(const plat::Rect& frame) : plat::View(frame) {}

private:
    std::shared_ptr<plat::Button> coverView_;
    std::shared_ptr<plat::ImageView> lightImage_;
    std::shared_ptr<plat::ImageView> loading_;
    std::shared_ptr<plat::VisualEffectView> visualView_;
};

// The overlay service of the program: the loading overlay above and the platform's error toast
// on the key window.
class KXJHHUDOverlay final : public KXJHOverlay {
public:
    void showProgress() override;
    void dismissProgress() override;
    void showErrorToast(const std::string& text) override;
    // How long an error toast stays: longer texts stay longer, within bounds.
    static double toastSeconds(const std::string& text);
};
