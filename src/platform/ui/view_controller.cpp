/*
 * Runs a controller's life: it makes the view on demand, keeps the parent and child links, and
 * moves modal controllers on and off screen. Presenting and dismissing climb the parent chain to
 * find the controller holding the link, begin the appearance changes, and leave the rest to a
 * `finish` closure that runs at once or when the animation ends. Ownership runs downwards:
 * `children_` and `presented_` are shared pointers, while `parent_` and `presenting_` are raw and
 * must be cleared when the link goes. A begun appearance change needs its matching end, or the
 * controller stays halfway.
 */
#include "platform/ui/view_controller.h"
#include "platform/dispatch/thread_check.h"

#include <algorithm>

#include "platform/foundation/log.h"
#include "platform/ui/alert_controller.h"
#include "platform/ui/animation.h"
#include "platform/ui/application.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/orientation.h"
#include "platform/ui/screen.h"
#include "platform/ui/window.h"

namespace plat {

namespace {
constexpr double kModalDuration = 0.3;

bool inContext(ModalPresentationStyle s) {
    return s == ModalPresentationStyle::CurrentContext || s == ModalPresentationStyle::OverCurrentContext;
}

// Recurses so that views deep in the tree are marked too, not just the root.
void setNeedsLayoutThroughout(View& view) {
    view.setNeedsLayout();
    for (const auto& sub : view.subviews())
        setNeedsLayoutThroughout(*sub);
}
}  // namespace

ViewController::ViewController() = default;

// The view, the children and the presented controller may outlive this one through other shared
// pointers, so their raw pointers back here are cleared first.
ViewController::~ViewController() {
    if (view_) view_->setViewDelegate(nullptr);
    for (auto& c : children_)
        c->parent_ = nullptr;
    if (presented_) presented_->presenting_ = nullptr;
}

std::shared_ptr<View> ViewController::view() {
    if (!view_) {
        loadView();
        // An override of `loadView` may return without setting a view; this fallback makes sure
        // `viewDidLoad` has one. Such an override must not call `view()` before `setView`, since
        // with `view_` still null that would enter `loadView` again without end.
        if (!view_) setView(std::make_shared<View>(Screen::main().bounds()));
        viewDidLoad();
    }
    return view_;
}

void ViewController::setView(std::shared_ptr<View> view) {
    // Clearing comes before setting, so passing the current view again still leaves this
    // controller as its delegate.
    if (view_) view_->setViewDelegate(nullptr);
    view_ = std::move(view);
    if (view_) view_->setViewDelegate(this);
}

void ViewController::loadView() { setView(std::make_shared<View>(Screen::main().bounds())); }

void ViewController::setTitle(std::string title) {
    title_ = std::move(title);
    navigationItem_.title = title_;
    if (auto* nav = navigationController()) nav->navigationItemDidChange(*this);
}

void ViewController::setNeedsStatusBarAppearanceUpdate() { markDisplayChanged(); }

void ViewController::addChildViewController(const std::shared_ptr<ViewController>& child) {
    if (!child || child.get() == this) return;
    if (child->parent_ == this) return;
    // The child leaves its old parent first, so it is never in two lists.
    // `willMoveToParentViewController` then runs before the new link is made.
    child->removeFromParentViewController();
    child->willMoveToParentViewController(this);
    child->parent_ = this;
    children_.push_back(child);
}

void ViewController::removeFromParentViewController() {
    ViewController* parent = parent_;
    if (!parent) return;
    // The parent's list may hold the last reference; without this one the erase could destroy the
    // controller before `parent_` is cleared.
    auto self = shared_from_this();
    auto& list = parent->children_;
    list.erase(std::remove(list.begin(), list.end(), self), list.end());
    parent_ = nullptr;
    didMoveToParentViewController(nullptr);
}

void ViewController::setChildrenQuietly(std::vector<std::shared_ptr<ViewController>> children) {
    // Old links are cleared before new ones are set, so a controller in both lists keeps its
    // parent: going from A, B to A, C leaves A and C linked here and B with null.
    for (auto& c : children_)
        c->parent_ = nullptr;
    children_ = std::move(children);
    for (auto& c : children_)
        c->parent_ = this;
}

NavigationController* ViewController::navigationController() const {
    for (auto* p = parent_; p; p = p->parent_) {
        if (auto* n = dynamic_cast<NavigationController*>(p)) return n;
    }
    return nullptr;
}

TabBarController* ViewController::tabBarController() const {
    for (auto* p = parent_; p; p = p->parent_) {
        if (auto* t = dynamic_cast<TabBarController*>(p)) return t;
    }
    return nullptr;
}

Responder* ViewController::nextResponder() const { return view_ ? view_->superviewPtr() : nullptr; }

Window* ViewController::viewWindow() const { return view_ ? view_->window() : nullptr; }

void ViewController::beginAppearanceTransition(bool appearing, bool animated) {
    if (appearing) {
        // Only a repeat in the same direction is dropped, for the children as well. A change may
        // turn round midway: Disappearing to Appearing passes and calls `viewWillAppear`.
        if (appearance_ == Appearance::Appeared || appearance_ == Appearance::Appearing) return;
        // Loads the view first, so `viewDidLoad` comes before `viewWillAppear`.
        view();
        appearance_ = Appearance::Appearing;
        appearanceAnimated_ = animated;
        viewWillAppear(animated);
    } else {
        if (appearance_ == Appearance::Disappeared || appearance_ == Appearance::Disappearing) return;
        appearance_ = Appearance::Disappearing;
        appearanceAnimated_ = animated;
        viewWillDisappear(animated);
    }
    for (auto& c : appearanceChildren())
        c->beginAppearanceTransition(appearing, animated);
}

void ViewController::endAppearanceTransition() {
    if (appearance_ == Appearance::Appearing) {
        // The state moves before the call, so `isVisible()` is already true inside
        // `viewDidAppear`.
        appearance_ = Appearance::Appeared;
        viewDidAppear(appearanceAnimated_);
    } else if (appearance_ == Appearance::Disappearing) {
        appearance_ = Appearance::Disappeared;
        viewDidDisappear(appearanceAnimated_);
    } else {
        return;
    }
    for (auto& c : appearanceChildren())
        c->endAppearanceTransition();
}

ViewController* ViewController::presentationContext() {
    ViewController* ctx = this;
    const bool contextual = inContext(presentationStyle_);
    while (ctx->parent_ && !(contextual && ctx->definesContext_))
        ctx = ctx->parent_;
    return ctx;
}

// Looks here first, then up through the ancestors, because the link is stored on the presentation
// context: a page inside a container reports what the container presents.
std::shared_ptr<ViewController> ViewController::presentedViewController() const {
    for (const ViewController* p = this; p; p = p->parent_) {
        if (p->presented_) return p->presented_;
    }
    return nullptr;
}

ViewController* ViewController::presentingViewController() const {
    for (const ViewController* p = this; p; p = p->parent_) {
        if (p->presenting_) return p->presenting_;
    }
    return nullptr;
}

std::shared_ptr<ViewController> ViewController::topPresentedViewController() {
    std::shared_ptr<ViewController> top = shared_from_this();
    while (top->presented_)
        top = top->presented_;
    return top;
}

void ViewController::presentViewController(std::shared_ptr<ViewController> controller, bool animated,
                                           std::function<void()> completion) {
    PLAT_REQUIRE_MAIN_THREAD();
    if (!controller) return;
    // The context is chosen by the presented controller's style.
    ViewController* ctx = this;
    // Full-screen styles climb to the outermost parent. With tab bar > navigation > page, a
    // FullScreen controller goes to the tab bar, while a CurrentContext one stops at the
    // navigation controller if that defines the context.
    const bool contextual = inContext(controller->presentationStyle_);
    while (ctx->parent_ && !(contextual && ctx->definesContext_))
        ctx = ctx->parent_;
    if (ctx->presented_) {
        logWarning("ui", "present refused: the controller already presents another");
        return;
    }
    Window* window = ctx->viewWindow();
    // Checked before anything is linked, so a refusal changes no state on either controller; the
    // completion is not called.
    if (!window || controller->presenting_ || controller->parent_) {
        logWarning("ui", "present refused: the presenter's view is not in a window, or the controller is in use");
        return;
    }
    const bool over = presentsOver(*controller);
    // Linked before `view()` below, so `viewDidLoad` can already see its presenter and
    // `isBeingPresented()`.
    ctx->presented_ = controller;
    controller->presenting_ = ctx;
    controller->beingPresented_ = true;

    auto view = controller->view();
    Rect frame = window->bounds();
    // The view becomes a subview of the window, so the context's bounds are converted to window
    // coordinates.
    if (contextual && ctx->view_) frame = ctx->view_->convertRectTo(ctx->view_->bounds(), window);
    view->setFrame(frame);
    if (!contextual) view->setAutoresizingMask(autoresizing::FlexibleWidth | autoresizing::FlexibleHeight);

    if (!over) ctx->beginAppearanceTransition(false, animated);
    controller->beginAppearanceTransition(true, animated);
    window->addSubview(view);
    // Laid out where it ends, before it moves below the window to slide in.
    if (animated) view->layoutIfNeeded();

    auto self = ctx->shared_from_this();
    // Holds both controllers by shared pointer, so they live until the animation ends.
    auto finish = [self, controller, over, contextual, completion = std::move(completion)](bool) {
        // A dismissal that began before this presentation finished has already put the presenter
        // back; hiding it now would leave it out of its window for good.
        const bool stillCovered = self->presented_ == controller && !controller->beingDismissed_;
        // The slide-in may have been cut short (a layout or a turn of the window during it): a
        // full-screen presentation ends filling its window, never left below it.
        if (stillCovered && !contextual) {
            if (auto* w = dynamic_cast<Window*>(controller->view_->superviewPtr()))
                controller->view_->setFrame(w->bounds());
        }
        // Safe-area insets read while it slid in were measured below the window (a tab bar as
        // tall as the screen); now in place, everything inside lays out again.
        if (stillCovered) setNeedsLayoutThroughout(*controller->view_);
        if (!over && self->view_) {
            // Off screen while covered; it comes back at the same place on dismissal.
            if (auto sup = stillCovered ? self->view_->superview() : nullptr) {
                // Place and size must be read before the view is removed; `dismissPresented` uses
                // them to put it back.
                const auto& subs = sup->subviews();
                self->hiddenIndex_ =
                    static_cast<std::size_t>(std::find(subs.begin(), subs.end(), self->view_) - subs.begin());
                self->hiddenSuperview_ = sup;
                self->hiddenSuperviewSize_ = sup->bounds().size;
                self->view_->removeFromSuperview();
            }
            self->endAppearanceTransition();
        }
        controller->endAppearanceTransition();
        controller->beingPresented_ = false;
        if (completion) completion();
    };
    if (!animated) {
        finish(true);
        return;
    }
    if (controller->transitionStyle_ == ModalTransitionStyle::CrossDissolve || over) {
        const double alpha = view->alpha();
        view->setAlpha(0);
        animateWithDuration(
            kModalDuration, [&] { view->setAlpha(alpha); }, finish);
    } else {
        const Point c = view->center();
        // Starts one height lower: with a height of 800 and a centre at 400, it slides from 1200
        // up to 400.
        view->setCenter({c.x, c.y + frame.height()});
        animateWithDuration(
            kModalDuration, 0, animation_option::CurveEaseOut, [&] { view->setCenter(c); }, finish);
    }
}

void ViewController::dismissViewControllerAnimated(bool animated, std::function<void()> completion) {
    PLAT_REQUIRE_MAIN_THREAD();
    // What this controller or an ancestor presents is dismissed before its own presenter is asked.
    // If root presents A and A presents B, a call on A removes B, and a call on root removes both.
    // With neither link, nothing happens and the completion is not called.
    for (ViewController* p = this; p; p = p->parent_) {
        if (p->presented_) {
            p->dismissPresented(animated, std::move(completion));
            return;
        }
    }
    for (ViewController* p = this; p; p = p->parent_) {
        if (p->presenting_) {
            p->presenting_->dismissPresented(animated, std::move(completion));
            return;
        }
    }
}

void ViewController::dismissPresented(bool animated, std::function<void()> completion) {
    auto controller = presented_;
    // A second call during a dismissal is ignored, its completion included.
    if (!controller || controller->beingDismissed_) return;
    // Whatever the presented controller presents goes first, at once.
    if (controller->presented_) controller->dismissPresented(false, {});
    const bool over = presentsOver(*controller);
    controller->beingDismissed_ = true;
    // A view that still has a superview was never taken away, as when the presentation has not
    // finished, and stays where it is.
    if (!over && view_ && !view_->superview()) {
        if (auto sup = hiddenSuperview_.lock()) {
            // Back as its autoresizing would have kept it through a turn it missed.
            view_->autoresize(hiddenSuperviewSize_, sup->bounds().size);
            // Siblings may have gone meanwhile, so the index is capped: 3 with two subviews left
            // becomes 2, the end.
            sup->insertSubview(view_, std::min(hiddenIndex_, sup->subviews().size()));
        }
        hiddenSuperview_.reset();
    }
    controller->beginAppearanceTransition(false, animated);
    if (!over) beginAppearanceTransition(true, animated);

    auto self = shared_from_this();
    auto finish = [self, controller, over, completion = std::move(completion)](bool) {
        if (controller->view_) controller->view_->removeFromSuperview();
        controller->endAppearanceTransition();
        if (!over) self->endAppearanceTransition();
        // Cleared before the completion runs, so the completion can present another controller
        // from here.
        self->presented_.reset();
        controller->presenting_ = nullptr;
        controller->beingDismissed_ = false;
        if (completion) completion();
    };
    auto view = controller->view_;
    if (!animated || !view) {
        finish(true);
        return;
    }
    if (controller->transitionStyle_ == ModalTransitionStyle::CrossDissolve || over) {
        const double alpha = view->alpha();
        animateWithDuration(
            kModalDuration, [&] { view->setAlpha(0); },
            [finish, view, alpha](bool f) {
                // `finish` takes the view off screen first; only then is its alpha restored, so it
                // does not flash back and can be presented again.
                finish(f);
                view->setAlpha(alpha);
            });
    } else {
        const Point c = view->center();
        animateWithDuration(
            kModalDuration, 0, animation_option::CurveEaseIn,
            [&] {
                view->setCenter({c.x, c.y + view->bounds().height()});
            },
            [finish, view, c](bool f) {
                // Same order as for the fade: removed first, then moved back to its old centre.
                finish(f);
                view->setCenter(c);
            });
    }
}

// Asks the last controller in the root's chain of presentations, or the root itself if it presents
// nothing. Without a window or a root controller the bar counts as shown.
bool statusBarHidden() {
    auto window = Application::shared().frontMostFullScreenWindow();
    if (!window || !window->rootViewController()) return false;
    return window->rootViewController()->topPresentedViewController()->prefersStatusBarHidden();
}

}  // namespace plat
