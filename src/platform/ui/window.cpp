/*
 * Ties top-level views to the application object and to the controller that fills them. Showing,
 * hiding, key status and destruction are reported to the shared Application, which decides about
 * stacking and the key window. Appearance calls reach the root controller from two places, a
 * controller swap in a shown window and a change of the window's hidden flag, so a controller
 * installed in a hidden window hears nothing until the window is shown.
 */
#include "platform/ui/window.h"
#include "platform/dispatch/thread_check.h"

#include "platform/ui/application.h"
#include "platform/ui/screen.h"
#include "platform/ui/view_controller.h"

namespace plat {

Window::Window() : Window(Rect{}) {}

Window::Window(const Rect& frame) : View(frame) { layer().setHidden(true); }

// Passes the bare address, because a window under destruction can no longer be locked through a
// weak pointer.
Window::~Window() { Application::shared().windowGone(this); }

void Window::setWindowLevel(double level) {
    if (level == level_) return;
    level_ = level;
    markDisplayChanged();
}

void Window::makeKeyAndVisible() {
    PLAT_REQUIRE_MAIN_THREAD();
    // Registration comes first, so the application already knows the window when the hidden flag
    // changes and hiddenDidChange() reports it.
    Application::shared().registerWindow(*this);
    setHidden(false);
    makeKeyWindow();
}

void Window::makeKeyWindow() { Application::shared().makeKey(*this); }

bool Window::isKeyWindow() const { return Application::shared().keyWindow().get() == this; }

void Window::setRootViewController(std::shared_ptr<ViewController> controller) {
    if (controller == rootViewController_) return;
    // Moving the old controller out leaves the member null while it disappears, and the local
    // keeps it alive until the end.
    auto old = std::move(rootViewController_);
    const bool shown = !isHidden();
    if (old) {
        if (shown) old->beginAppearanceTransition(false, false);
        // A view that has since been moved to another parent is left there.
        if (old->isViewLoaded() && old->view()->superviewPtr() == this) old->view()->removeFromSuperview();
        if (shown) old->endAppearanceTransition();
    }
    rootViewController_ = std::move(controller);
    if (!rootViewController_) return;
    auto view = rootViewController_->view();
    // Uses bounds, not frame, because a subview is placed in the window's own coordinates. The
    // mask below keeps it filling the window after a resize.
    view->setFrame(bounds());
    view->setAutoresizingMask(autoresizing::FlexibleWidth | autoresizing::FlexibleHeight);
    if (shown) rootViewController_->beginAppearanceTransition(true, false);
    // Index 0 puts the controller's view behind subviews added directly to the window. The
    // insertion sits between the begin and end calls, so the controller is told before its view
    // enters.
    insertSubview(view, 0);
    if (shown) rootViewController_->endAppearanceTransition();
}

// Both tests are needed: a window of the screen's size moved aside still has matching bounds, but
// its frame differs.
bool Window::coversScreen() const { return bounds() == Screen::main().bounds() && frame() == Screen::main().bounds(); }

EdgeInsets Window::windowSafeAreaInsets() const {
    return coversScreen() ? Screen::main().safeAreaInsets() : EdgeInsets{};
}

void Window::hiddenDidChange() {
    Application::shared().windowVisibilityChanged(*this);
    // The root controller appears and disappears with its window.
    if (auto root = rootViewController_) {
        root->beginAppearanceTransition(!isHidden(), false);
        root->endAppearanceTransition();
    }
}

}  // namespace plat
