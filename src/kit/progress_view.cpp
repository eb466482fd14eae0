/*
 * Shows a waiting overlay on the key window, spins one of its two images and takes everything down
 * again; error texts go to the platform's HUD instead. Each subview is built by its accessor on
 * first use and kept by the one shared instance, so a later round reuses the same objects.
 * KXJHHUDOverlay keeps no state and passes progress calls on to that instance.
 */
#include "kit/progress_view.h"

#include <algorithm>
#include <numbers>

#include "platform/foundation/service_slot.h"
#include "platform/ui/animation.h"
#include "platform/ui/application.h"
#include "platform/ui/image.h"
#include "platform/ui/progress_hud.h"
#include "platform/ui/screen.h"
#include "platform/ui/text.h"
#include "platform/ui/window.h"

namespace {

// Made on first use with the bounds of the delegate's window of the moment.
plat::ServiceSlot<std::shared_ptr<KXJHProgressOverlayView>> instanceSlot{
    "loading overlay",
    [] {
        // Without a delegate window the main screen's bounds stand in. The frame is only a
        // starting value, since showView sets it again from the key window.
        const auto window = plat::Application::shared().delegateWindow();
        const plat::Rect bounds = window ? window->bounds() : plat::Screen::main().bounds();
        return std::make_shared<KXJHProgressOverlayView>(bounds);
    },
    plat::StandIn::RealDefault};

}  // namespace

std::shared_ptr<KXJHProgressOverlayView> KXJHProgressOverlayView::sharedView() { return instanceSlot.get(); }

void KXJHProgressOverlayView::resetForTesting() { instanceSlot.reset(); }

const std::shared_ptr<plat::Button>& KXJHProgressOverlayView::coverView() {
    if (!coverView_) {
        coverView_ = std::make_shared<plat::Button>();
        coverView_->setBackgroundColor(plat::Color::clear());
    }
    return coverView_;
}

const std::shared_ptr<plat::ImageView>& KXJHProgressOverlayView::lightImage() {
    if (!lightImage_) lightImage_ = std::make_shared<plat::ImageView>(plat::Image::named("ZIDUDIRE.bundle/loading"));
    return lightImage_;
}

const std::shared_ptr<plat::ImageView>& KXJHProgressOverlayView::loading() {
    if (!loading_) loading_ = std::make_shared<plat::ImageView>(plat::Image::named("ZIDUDIRE.bundle/loadingicon"));
    return loading_;
}

const std::shared_ptr<plat::VisualEffectView>& KXJHProgressOverlayView::visualView() {
    if (!visualView_) visualView_ = std::make_shared<plat::VisualEffectView>(plat::BlurEffectStyle::Light);
    return visualView_;
}

void KXJHProgressOverlayView::showView() {
    auto window = plat::Application::shared().keyWindow();
    // Without a key window nothing is added and no animation starts, and the caller is not told.
    if (!window) return;
    const plat::Rect bounds = window->bounds();
    // The cover goes in before this view, so the images end up above it.
    coverView()->setFrame(bounds);
    window->addSubview(coverView());
    setFrame(bounds);
    setCenter(window->center());
    window->addSubview(shared_from_this());
    const plat::Size screen = plat::Screen::main().bounds().size;
    // Both images share this 100-point square: a 375 × 667 screen puts its origin at (137.5,
    // 283.5).
    const plat::Rect box{screen.width / 2 - 50, screen.height / 2 - 50, 100, 100};
    lightImage()->setFrame(box);
    addSubview(lightImage());
    loading()->setFrame(box);
    addSubview(loading());
    plat::LayerAnimation turn;
    turn.keyPath = "transform.rotation.z";
    // One whole turn a second. It ends where it began, so the repeats join without a visible jump.
    turn.toValue = -2 * std::numbers::pi;
    turn.duration = 1.0;
    turn.repeatCount = plat::LayerAnimation::kForever;
    // dissmissView removes the animation by this same key, so the two strings must change
    // together.
    lightImage()->layer().addAnimation(turn, "rotateAnimation");
}

void KXJHProgressOverlayView::dissmissView() {
    // A layer leaving the screen loses its animations; the turning one would tick forever.
    lightImage()->layer().removeAnimationForKey("rotateAnimation");
    coverView()->removeFromSuperview();
    lightImage()->removeFromSuperview();
    loading()->removeFromSuperview();
    removeFromSuperview();
    if (auto window = plat::Application::shared().keyWindow()) {
        // The loop walks a local list because removing views changes the window's own.
        const auto subviews = window->subviews();
        for (const auto& view : subviews) {
            // This view is already detached; the sweep catches others of its class, such as one
            // still showing when resetForTesting dropped it. The text must match PLAT_CLASS_NAME,
            // which differs from the C++ class name.
            if (view->className() == "KXJHProgressView") view->removeFromSuperview();
        }
    }
}

void KXJHHUDOverlay::showProgress() { KXJHProgressOverlayView::sharedView()->showView(); }

void KXJHHUDOverlay::dismissProgress() { KXJHProgressOverlayView::sharedView()->dissmissView(); }

double KXJHHUDOverlay::toastSeconds(const std::string& text) {
    const double characters = static_cast<double>(plat::utf16Length(text));
    // 10 UTF-16 units give 1.1 and are raised to 1.5 seconds, 50 give 3.5, and from 75 on the
    // result stays at 5. A character outside the basic plane counts as two.
    return std::clamp(0.5 + 0.06 * characters, 1.5, 5.0);
}

void KXJHHUDOverlay::showErrorToast(const std::string& text) {
    auto window = plat::Application::shared().keyWindow();
    // The delegate's window is second choice; with neither window the text is dropped silently.
    if (!window) window = plat::Application::shared().delegateWindow();
    if (!window) return;
    plat::ProgressHUD::showMessage(*window, plat::ProgressHUDMode::Error, text, toastSeconds(text));
}
