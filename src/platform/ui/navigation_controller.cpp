/*
 * Keeps navigation and tab containers in step with their child lists: each shows one child's view
 * and rebuilds its bar from the children's items. In navigation, push, pop and list replacement
 * change the children first, then hand the old and new page to transition(), which runs the
 * appearance calls, lays out, refreshes the bar and may slide. Tabs go through setSelectedIndex(),
 * which swaps views without a slide. Both layoutContainer() methods read the current child, so the
 * stack or selection must be updated before they run. refreshBar() links the two, as a stack
 * change can hide the tab bar.
 */
#include "platform/ui/navigation_controller.h"

#include <algorithm>
#include <cmath>

#include "platform/dispatch/weak_call.h"
#include "platform/ui/animation.h"
#include "platform/ui/container_view.h"
#include "platform/ui/graphics.h"
#include "platform/ui/screen.h"

namespace plat {

namespace {

using detail::ContainerView;

constexpr double kBarMargin = 16;

// A top inset of zero counts as a plain 20-point status bar, so the navigation bar comes to 20 +
// 44 = 64 points; an inset of 44 gives 88.
double statusBarHeight(const View& v) {
    const double safe = v.safeAreaInsets().top;
    return safe > 0 ? safe : 20;
}

}  // namespace

// ---- NavigationBar ----

NavigationBar::NavigationBar() {
    setBackgroundColor(Color::white(0.97, 1));
    titleLabel_ = std::make_shared<Label>();
    titleLabel_->setFont(Font::systemFont(17, FontWeight::Semibold));
    titleLabel_->setTextAlignment(TextAlignment::Center);
    addSubview(titleLabel_);
}

void NavigationBar::setBarTintColor(std::optional<Color> c) {
    barTint_ = std::move(c);
    // Unsetting the tint brings back the same near-white that the constructor sets, rather than
    // leaving the bar without a background.
    setBackgroundColor(barTint_ ? barTint_ : std::optional<Color>(Color::white(0.97, 1)));
}

void NavigationBar::setTitleColor(const Color& c) {
    titleColor_ = c;
    titleLabel_->setTextColor(c);
}

void NavigationBar::setShadowColor(std::optional<Color> c) {
    shadowColor_ = std::move(c);
    setNeedsDisplay();
}

// The line starts at y = height, so it lies just below the bar's own bounds and covers none of its
// content. Its thickness is one device pixel: 0.5 points at scale 2.
void NavigationBar::draw(GraphicsContext& context, const Rect&) const {
    if (shadowColor_)
        context.fillRect({0, bounds().height(), bounds().width(), 1.0 / Screen::main().scale()}, *shadowColor_);
}

namespace {
// One value shared by all bars, kept in a function-local static so that it exists from its first
// use. Bars read it while building buttons in show(), so a change reaches a bar's existing buttons
// only when its items are next shown.
std::optional<Color>& barButtonTitleColor() {
    static std::optional<Color> colour;
    return colour;
}
}  // namespace

std::optional<Color> BarButtonItemAppearance::titleColor() { return barButtonTitleColor(); }
void BarButtonItemAppearance::setTitleColor(std::optional<Color> color) { barButtonTitleColor() = color; }

// Replaces the bar's whole content with that of the item; nothing is kept from the page shown
// before except the title label, which is reused. Frames are left to layoutSubviews(), requested
// at the end.
void NavigationBar::show(const NavigationItem& item, bool backButton, const std::function<void()>& back) {
    for (auto& v : left_)
        v->removeFromSuperview();
    for (auto& v : right_)
        v->removeFromSuperview();
    left_.clear();
    right_.clear();
    // The old title view is taken out only if it still sits in this bar; one that has since been
    // added elsewhere must stay where it is.
    if (titleView_ && titleView_->superviewPtr() == this) titleView_->removeFromSuperview();
    titleView_ = item.titleView;
    titleLabel_->setText(item.title);
    titleLabel_->setHidden(titleView_ != nullptr);
    if (titleView_) addSubview(titleView_);
    // A custom view is used as it is, with the size it already has. A text button has to be sized
    // here, because layoutSubviews() only positions items and reads their sizes from their bounds.
    // The action is copied into the button's handler, so it does not depend on the item staying
    // alive.
    auto make = [this](const BarButtonItem& b) -> std::shared_ptr<View> {
        if (b.customView) return b.customView;
        auto button = std::make_shared<Button>();
        button->setTitle(b.title);
        button->setTitleColor(BarButtonItemAppearance::titleColor().value_or(tintColor()));
        button->sizeToFit();
        if (b.action) button->addTarget(control_event::TouchUpInside, [a = b.action](Control&) { a(); });
        return button;
    };
    for (const auto& b : item.leftBarButtonItems)
        left_.push_back(make(b));
    // The page's own left items take the place of the back button, so a page that sets some must
    // offer its own way back.
    if (left_.empty() && backButton && !item.hidesBackButton) left_.push_back(make({"返回", nullptr, back}));
    for (const auto& b : item.rightBarButtonItems)
        right_.push_back(make(b));
    for (auto& v : left_)
        addSubview(v);
    for (auto& v : right_)
        addSubview(v);
    setNeedsLayout();
}

// Items sit in the bottom 44 points of the bar, below the status bar: in a 64-point bar y0 is 20,
// and an item 30 points high lands at y = 27. Left items run inwards from the left margin and
// right items from the right one, so the first right item is the outermost. The title comes last,
// as it needs the room they leave.
void NavigationBar::layoutSubviews() {
    const double w = bounds().width();
    const double y0 = bounds().height() - kHeight;
    double x = kBarMargin;
    for (auto& v : left_) {
        const Size s = v->bounds().size;
        v->setFrame({x, y0 + (kHeight - s.height) / 2, s.width, s.height});
        x += s.width + 8;
    }
    double r = w - kBarMargin;
    for (auto& v : right_) {
        const Size s = v->bounds().size;
        r -= s.width;
        v->setFrame({r, y0 + (kHeight - s.height) / 2, s.width, s.height});
        r -= 8;
    }
    // The title takes the room between the items: centred on the bar while it fits there, else
    // moved aside into the free room, and cut only when that is full. A label set as the title
    // view is sized to its text the same way (the bar lays it out by its content size).
    const double freeLeft = left_.empty() ? kBarMargin : x;
    // With no items on a side the limit is the margin itself; otherwise it includes the 8-point
    // gap after the last item placed.
    const double freeRight = right_.empty() ? w - kBarMargin : r;
    const double room = std::max(0.0, freeRight - freeLeft);
    // Example on a bar 320 wide with one left item of 100 and none on the right: the free room
    // runs from 124 to 304. A title of 100 would be centred at x = 110, so it moves to 124; one of
    // 250 is cut to 180. The width is rounded up so that a fractional text width does not truncate
    // the title. The inner max keeps the upper limit from falling below the lower one, which
    // std::clamp requires, when the items leave no room.
    auto place = [&](View& title, double natural, double height) {
        const double width = std::clamp(std::ceil(natural), 0.0, room);
        const double titleX = std::clamp(w / 2 - width / 2, freeLeft, std::max(freeLeft, freeRight - width));
        title.setFrame({titleX, y0 + (kHeight - height) / 2, width, height});
    };
    place(*titleLabel_, titleLabel_->intrinsicContentSize().width, kHeight);
    if (auto* label = dynamic_cast<Label*>(titleView_.get())) {
        place(*label, label->intrinsicContentSize().width, label->bounds().height());
    } else if (titleView_) {
        // Any other title view keeps its size at the centre of the bar's content part.
        titleView_->setCenter({w / 2, y0 + kHeight / 2});
    }
}

// ---- NavigationController ----

NavigationController::NavigationController() = default;

// The root joins the children without a transition; its view is fetched in loadView() or
// layoutContainer().
NavigationController::NavigationController(std::shared_ptr<ViewController> root) {
    if (root) addChildViewController(root);
}

std::shared_ptr<NavigationBar> NavigationController::navigationBar() {
    if (!bar_) bar_ = std::make_shared<NavigationBar>();
    return bar_;
}

void NavigationController::loadView() {
    setView(std::make_shared<ContainerView>(plat::weakly(this, &NavigationController::layoutContainer)));
    if (auto top = topViewController()) view()->addSubview(top->view());
    refreshBar();
}

// Until the bar has been put into a view there is no inset to read, so the answer is the plain 20
// + 44.
double NavigationController::barHeight() const {
    return bar_ && bar_->superviewPtr() ? statusBarHeight(*bar_->superviewPtr()) + NavigationBar::kHeight : 64;
}

// Can be run at any time and repairs as it goes: it adds the bar or the top page's view if they
// are not in place, then sets both frames. transition() relies on this to find the final position
// of the incoming view.
void NavigationController::layoutContainer() {
    auto container = view();
    auto bar = navigationBar();
    if (bar->superviewPtr() != container.get()) container->addSubview(bar);
    const Rect b = container->bounds();
    const double top = statusBarHeight(*container);
    // A hidden bar is also parked just above the container, at y = -64 for a 64-point bar, which
    // gives an animated change a position to move from or to.
    bar->setFrame({0, barHidden_ ? -(top + NavigationBar::kHeight) : 0, b.width(), top + NavigationBar::kHeight});
    bar->setHidden(barHidden_);
    container->bringSubviewToFront(bar.get());
    if (auto top_vc = topViewController()) {
        auto v = top_vc->view();
        // Only a view with no superview is adopted. One that sits in some other view is neither
        // taken from it nor resized.
        if (!v->superviewPtr()) container->insertSubview(v, 0);
        if (v->superviewPtr() == container.get()) {
            // Under an opaque bar the page starts below it: with a 64-point bar in a container 568
            // high it gets y = 64 and height 504. With a translucent or hidden bar it gets the
            // full 568.
            const double y = (!barHidden_ && !bar->isTranslucent()) ? top + NavigationBar::kHeight : 0;
            v->setFrame({0, y, b.width(), b.height() - y});
        }
    }
}

std::shared_ptr<ViewController> NavigationController::topViewController() const {
    const auto& c = childViewControllers();
    return c.empty() ? nullptr : c.back();
}

std::shared_ptr<ViewController> NavigationController::visibleViewController() const {
    auto top = topViewController();
    if (auto p = presentedViewController()) return p;
    return top;
}

std::vector<std::shared_ptr<ViewController>> NavigationController::appearanceChildren() const {
    auto top = topViewController();
    if (!top) return {};
    return {top};
}

void NavigationController::navigationItemDidChange(ViewController& vc) {
    if (topViewController().get() == &vc) refreshBar();
}

// Must run after the child list has changed, since the top page and the need for a back button are
// both read from it. With an empty stack the bar keeps its last content.
void NavigationController::refreshBar() {
    auto top = topViewController();
    if (!top) return;
    navigationBar()->show(top->navigationItem(), childViewControllers().size() > 1,
                          plat::weakly(this, [](NavigationController& self) { self.popViewControllerAnimated(true); }));
    if (auto* tab = tabBarController()) tab->updateTabBarVisibility();
}

// Before the view is loaded only the flag is stored; layoutContainer() applies it later.
void NavigationController::setNavigationBarHidden(bool hidden, bool animated) {
    if (hidden == barHidden_) return;
    barHidden_ = hidden;
    if (!isViewLoaded()) return;
    if (animated) {
        animateWithDuration(0.2, [&] { layoutContainer(); });
    } else {
        layoutContainer();
    }
}

// Shared end of push, pop and list replacement, called when the children already have their new
// order, so topViewController() is `to`. `from` is the page that was on top, or null for a first
// page. `leaving` holds removed pages other than `from`; they are told that they have no parent
// once the change is complete.
void NavigationController::transition(const std::shared_ptr<ViewController>& from,
                                      const std::shared_ptr<ViewController>& to, bool push, bool animated,
                                      std::vector<std::shared_ptr<ViewController>> leaving) {
    // Read once and captured by `finish`, so that each begin call is matched by an end call even
    // if visibility changes during the slide.
    const bool visible = isVisible();
    // With no view to change, or the same page still on top, there is nothing to slide or to send
    // appearance calls for; only the leaving pages and the bar need attention.
    if (!isViewLoaded() || from == to) {
        for (auto& c : leaving)
            c->didMoveToParentViewController(nullptr);
        refreshBar();
        return;
    }
    auto container = view();
    auto toView = to->view();  // loads before any appearance call
    if (visible && from) from->beginAppearanceTransition(false, animated);
    if (visible) to->beginAppearanceTransition(true, animated);
    // A pushed view goes on top of the old one; a revealed view goes underneath, so the outgoing
    // page slides away over it. If the old page never loaded its view, layoutContainer() below
    // inserts the new one.
    if (push || !from) {
        container->addSubview(toView);
    } else if (from && from->isViewLoaded()) {
        container->insertSubviewBelow(toView, from->view().get());
    }
    layoutContainer();
    refreshBar();
    // The strong reference held by `finish` keeps the controller alive until the slide has ended.
    // It also means that the controller must itself be owned by a shared_ptr.
    auto self = std::static_pointer_cast<NavigationController>(shared_from_this());
    auto finish = [self, from, to, visible, push, leaving](bool) {
        // The stack may change again during the slide: if `from` is on top once more by now, its
        // view has to stay.
        if (from && from != self->topViewController() && from->isViewLoaded()) from->view()->removeFromSuperview();
        for (auto& c : leaving) {
            if (c->isViewLoaded() && c->view()->superviewPtr() == self->view().get()) c->view()->removeFromSuperview();
        }
        if (visible && from) from->endAppearanceTransition();
        if (visible) to->endAppearanceTransition();
        if (push) to->didMoveToParentViewController(self.get());
        for (auto& c : leaving)
            c->didMoveToParentViewController(nullptr);
    };
    // The first page has nothing to slide against, so it appears at once even when animation was
    // asked for.
    if (!animated || !from) {
        finish(true);
        return;
    }
    const double w = container->bounds().width();
    auto fromView = from->view();
    // Both centres are taken after layoutContainer(), so `tc` is the resting place of the new
    // view.
    const Point fc = fromView->center();
    const Point tc = toView->center();
    if (push) {
        // In a container 320 wide the new view's centre goes from 480 to 160, while the old one
        // drifts a third of the width, from 160 to about 53. A pop below runs the same paths
        // backwards.
        toView->setCenter({tc.x + w, tc.y});
        animateWithDuration(
            kTransitionDuration, 0, 0,
            [&] {
                toView->setCenter(tc);
                fromView->setCenter({fc.x - w / 3, fc.y});
            },
            [finish, fromView, fc](bool f) {
                // Puts the old view back to its resting centre, so the page does not carry the
                // slide's offset when it is shown again.
                fromView->setCenter(fc);
                finish(f);
            });
    } else {
        toView->setCenter({tc.x - w / 3, tc.y});
        animateWithDuration(
            kTransitionDuration, 0, 0,
            [&] {
                toView->setCenter(tc);
                fromView->setCenter({fc.x + w, fc.y});
            },
            [finish, fromView, fc](bool f) {
                fromView->setCenter(fc);
                finish(f);
            });
    }
}

// A null controller or one already in this stack is ignored. The old top is read before the child
// is added, because adding changes what topViewController() returns.
void NavigationController::pushViewController(std::shared_ptr<ViewController> controller, bool animated) {
    if (!controller || controller->parentViewController() == this) return;
    auto from = topViewController();
    addChildViewController(controller);
    transition(from, controller, true, animated, {});
}

// Returns the popped page, or null when only the root or nothing is left, as the root cannot be
// popped. Both pages are held by their own pointers before the child list is replaced.
std::shared_ptr<ViewController> NavigationController::popViewControllerAnimated(bool animated) {
    const auto& c = childViewControllers();
    if (c.size() < 2) return nullptr;
    auto top = c.back();
    auto below = c[c.size() - 2];
    top->willMoveToParentViewController(nullptr);
    // Leaves the stack at once; its view goes when the slide ends.
    std::vector<std::shared_ptr<ViewController>> rest(c.begin(), c.end() - 1);
    setChildrenQuietly(rest);
    transition(top, below, false, animated, {});
    // Sent as soon as transition() returns, so in an animated pop the page is told before its view
    // has finished sliding out.
    top->didMoveToParentViewController(nullptr);
    return top;
}

// With pages A, B, C, D and B as the target, C and D are popped and returned in that order. D is
// the visible one and slides out as `from`; only C goes into `leaving`, so that D is not told
// twice that it has no parent. A target that is already on top or not in the stack changes nothing
// and gives an empty list.
std::vector<std::shared_ptr<ViewController>> NavigationController::popToViewController(
    const std::shared_ptr<ViewController>& vc, bool animated) {
    // Works on a copy, so the iterators stay valid after setChildrenQuietly() replaces the list.
    const auto c = childViewControllers();
    auto it = std::find(c.begin(), c.end(), vc);
    if (it == c.end() || it + 1 == c.end()) return {};
    std::vector<std::shared_ptr<ViewController>> popped(it + 1, c.end());
    auto top = c.back();
    for (auto& p : popped)
        p->willMoveToParentViewController(nullptr);
    setChildrenQuietly({c.begin(), it + 1});
    std::vector<std::shared_ptr<ViewController>> leaving(popped.begin(), popped.end() - 1);
    transition(top, vc, false, animated, leaving);
    top->didMoveToParentViewController(nullptr);
    return popped;
}

std::vector<std::shared_ptr<ViewController>> NavigationController::popToRootViewControllerAnimated(bool animated) {
    const auto c = childViewControllers();
    if (c.empty()) return {};
    return popToViewController(c.front(), animated);
}

// The direction depends on the old top page: if it is still in the new list the change runs as a
// push, else as a pop. Going from A, B to A, B, C pushes C; going from A, B to C alone slides B
// out to the right, with A in `leaving`.
void NavigationController::setViewControllers(std::vector<std::shared_ptr<ViewController>> controllers, bool animated) {
    auto from = topViewController();
    std::vector<std::shared_ptr<ViewController>> leaving;
    for (auto& c : childViewControllers()) {
        if (std::find(controllers.begin(), controllers.end(), c) == controllers.end() && c != from)
            leaving.push_back(c);
    }
    setChildrenQuietly(controllers);
    auto to = topViewController();
    if (!to) return;
    const bool push = !from || std::find(controllers.begin(), controllers.end(), from) != controllers.end();
    transition(from, to, push, animated, leaving);
}

// ---- TabBar and TabBarController ----

TabBar::TabBar() { setBackgroundColor(Color::white(0.97, 1)); }

void TabBar::setShadowColor(std::optional<Color> c) {
    shadowColor_ = std::move(c);
    setNeedsDisplay();
}

void TabBar::draw(GraphicsContext& context, const Rect&) const {
    if (shadowColor_) context.fillRect({0, 0, bounds().width(), 1.0 / Screen::main().scale()}, *shadowColor_);
}

// Buttons take only the top 49 points, which leaves the bottom safe area under them empty. For an
// image 24 high and a title 12 high, the pair with its gap is 38 high, so the image moves up by
// (12 + 2) / 2 = 7 and the title down by (24 + 2) / 2 = 13. The sideways insets make up for the
// width of the other part.
void TabBar::layoutSubviews() {
    if (buttons_.empty()) return;
    const double w = bounds().width() / static_cast<double>(buttons_.size());
    constexpr double kSpace = 2;
    for (std::size_t i = 0; i < buttons_.size(); ++i) {
        auto& b = buttons_[i];
        b->setFrame({w * static_cast<double>(i), 0, w, kHeight});
        // The platform's item: the image stacked over the title, the pair centred.
        const Size image = b->currentImage() ? b->currentImage()->size() : Size{};
        const Size title = b->titleLabel().intrinsicContentSize();
        if (image.width > 0 && !b->currentTitle().empty()) {
            b->setImageEdgeInsets({-(title.height + kSpace) / 2, 0, (title.height + kSpace) / 2, -title.width});
            b->setTitleEdgeInsets({(image.height + kSpace) / 2, -image.width, -(image.height + kSpace) / 2, 0});
        } else {
            // Buttons are reused between items, so insets from an earlier image and title pair
            // have to be cleared.
            b->setImageEdgeInsets({});
            b->setTitleEdgeInsets({});
        }
    }
}

TabBarController::TabBarController() = default;

std::shared_ptr<TabBar> TabBarController::tabBar() {
    if (!bar_) bar_ = std::make_shared<TabBar>();
    return bar_;
}

void TabBarController::loadView() {
    setView(std::make_shared<ContainerView>(plat::weakly(this, &TabBarController::layoutContainer)));
    if (auto sel = selectedViewController()) view()->addSubview(sel->view());
    view()->addSubview(tabBar());
}

// The old page gets its full disappearance, view removal included, while it is still a child. The
// index then returns to 0, so setSelectedIndex(0) finds the same page as old and new; it still
// shows it, because that page's view is not in the container yet. An empty list stops at its range
// check.
void TabBarController::setViewControllers(const std::vector<std::shared_ptr<ViewController>>& controllers) {
    auto old = selectedViewController();
    const bool visible = isVisible();
    if (visible && old) old->beginAppearanceTransition(false, false);
    if (old && old->isViewLoaded()) old->view()->removeFromSuperview();
    if (visible && old) old->endAppearanceTransition();
    for (auto& c : childViewControllers())
        c->removeFromParentViewController();
    for (auto& c : controllers)
        addTab(c);
    selected_ = 0;
    if (isViewLoaded()) setSelectedIndex(0);
}

void TabBarController::addTab(const std::shared_ptr<ViewController>& controller) {
    addChildViewController(controller);
    controller->didMoveToParentViewController(this);
    rebuildItems();
    if (isViewLoaded()) view()->setNeedsLayout();
}

// Null when there are no tabs or the index lies past the last one; callers check for this.
std::shared_ptr<ViewController> TabBarController::selectedViewController() const {
    const auto& c = childViewControllers();
    return selected_ < c.size() ? c[selected_] : nullptr;
}

std::vector<std::shared_ptr<ViewController>> TabBarController::appearanceChildren() const {
    auto s = selectedViewController();
    if (!s) return {};
    return {s};
}

// An index out of range is ignored. Choosing the tab already shown skips the view swap and the
// appearance calls and only refreshes the items.
void TabBarController::setSelectedIndex(std::size_t index) {
    const auto& c = childViewControllers();
    if (index >= c.size()) return;
    auto from = selectedViewController();
    auto to = c[index];
    const bool visible = isVisible();
    if (from != to || (isViewLoaded() && to->view()->superviewPtr() != view().get())) {
        if (visible && from && from != to) from->beginAppearanceTransition(false, false);
        if (visible) to->beginAppearanceTransition(true, false);
        // Has to be set before layoutContainer(), which asks for the selected page and would
        // otherwise put the old view back.
        selected_ = index;
        if (isViewLoaded()) {
            if (from && from != to && from->isViewLoaded()) from->view()->removeFromSuperview();
            // Goes in at the bottom so that the tab bar stays above it.
            view()->insertSubview(to->view(), 0);
            layoutContainer();
        }
        if (visible && from && from != to) from->endAppearanceTransition();
        if (visible) to->endAppearanceTransition();
    }
    selected_ = index;
    rebuildItems();
}

// Matches the number of buttons to the children, then refreshes every button, since titles, images
// and the selection may all have changed.
void TabBarController::rebuildItems() {
    auto bar = tabBar();
    const auto& c = childViewControllers();
    // Buttons are added and removed only at the end, so the index captured by each tap handler
    // remains its position in the bar.
    while (bar->buttons_.size() > c.size()) {
        bar->buttons_.back()->removeFromSuperview();
        bar->buttons_.pop_back();
    }
    while (bar->buttons_.size() < c.size()) {
        auto b = std::make_shared<Button>();
        const std::size_t i = bar->buttons_.size();
        b->addTarget(control_event::TouchUpInside,
                     plat::weakly(this, [i](TabBarController& self, Control&) { self.setSelectedIndex(i); }));
        bar->buttons_.push_back(b);
        bar->addSubview(b);
    }
    for (std::size_t i = 0; i < c.size(); ++i) {
        auto& b = bar->buttons_[i];
        // A navigation controller shows its root page's item unless it has its own.
        const TabBarItem* itemPtr = &c[i]->tabBarItem();
        if (itemPtr->title.empty() && !itemPtr->image) {
            if (auto* nav = dynamic_cast<NavigationController*>(c[i].get()); nav && !nav->viewControllers().empty()) {
                itemPtr = &nav->viewControllers().front()->tabBarItem();
            }
        }
        const auto& item = *itemPtr;
        // The fallback title is that of the child itself, so for a navigation controller it is the
        // controller's own title, not its root page's.
        b->setTitle(item.title.empty() ? c[i]->title() : item.title);
        b->setTitleColor(i == selected_ ? bar->tintColor() : Color::gray());
        b->setImage(i == selected_ && item.selectedImage ? item.selectedImage : item.image);
        b->titleLabel().setFont(Font::systemFont(10));
        b->setSelected(i == selected_);
    }
    bar->setNeedsLayout();
}

// The search starts at index 1, so the flag has no effect on a root page. One flagged page
// anywhere above the root is enough: with root, A (flagged) and B on top, the bar remains hidden
// until A is popped too.
void TabBarController::updateTabBarVisibility() {
    bool hide = false;
    if (auto sel = selectedViewController()) {
        if (auto* nav = dynamic_cast<NavigationController*>(sel.get())) {
            const auto pages = nav->viewControllers();
            for (std::size_t i = 1; i < pages.size(); ++i)
                hide = hide || pages[i]->hidesBottomBarWhenPushed();
        }
    }
    tabBar()->setHidden(hide);
}

// Adds the bar and the selected view if they are not in the container, so a first tab added after
// loading appears here without a call to setSelectedIndex().
void TabBarController::layoutContainer() {
    auto container = view();
    auto bar = tabBar();
    if (bar->superviewPtr() != container.get()) container->addSubview(bar);
    if (auto sel = selectedViewController(); sel && sel->view()->superviewPtr() != container.get()) {
        container->insertSubview(sel->view(), 0);
    }
    const Rect b = container->bounds();
    // With a bottom inset of 34 the bar is 83 high and starts at y = 729 in a container 812 high.
    // The page still gets the full bounds and runs on beneath it, so hiding the bar needs no
    // change to the page's frame.
    const double h = TabBar::kHeight + container->safeAreaInsets().bottom;
    bar->setFrame({0, b.height() - h, b.width(), h});
    container->bringSubviewToFront(bar.get());
    if (auto sel = selectedViewController()) sel->view()->setFrame(b);
    updateTabBarVisibility();
}

}  // namespace plat
