/*
 * Holds the working half of a retained view tree: geometry, look, hierarchy, layout, hit tests and
 * coordinate conversion. Layer setters store a value and report it through viewChanged, which
 * raises the display generation, gives the view a new stamp and calls the observer, so a painter
 * can tell what to paint again. A new bounds size also flags the view for layout and autoresizes
 * its subviews; layoutIfNeeded later settles frames from parent to child. attach and
 * detachFromSuperview keep the subview lists, the superview links, the move hooks and the
 * Application in step. Conversions and hit tests build on Layer::transformToSuperlayer. The tree
 * belongs to the main thread.
 */
#include "platform/ui/view.h"
#include "platform/dispatch/thread_check.h"
#include "platform/foundation/dcheck.h"
#include "platform/ui/display_stamps.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <set>
#include <unordered_map>

#include "platform/ui/animation_hooks.h"
#include "platform/ui/application.h"
#include "platform/ui/gesture.h"
#include "platform/ui/view_controller.h"
#include "platform/ui/window.h"

namespace plat {

namespace {
std::atomic<std::uint64_t> gDisplayGeneration{1};
// Display stamps: one per change, never reused (views' own and the last change tied to no view).
std::atomic<std::uint64_t> gStamps{1};
std::atomic<std::uint64_t> gUntracked{1};

// fetch_add returns the value before the addition, so the first stamp handed out is 2 and cannot
// equal the 1 that gUntracked starts with.
std::uint64_t newStamp() { return gStamps.fetch_add(1, std::memory_order_relaxed) + 1; }

// Views' stamps (main thread), made when first asked for and dropped with the view.
std::unordered_map<const View*, std::uint64_t>& viewStamps() {
    // Allocated once and not destroyed at exit, so a view that dies during static teardown can
    // still erase its entry.
    static auto* stamps = new std::unordered_map<const View*, std::uint64_t>();
    return *stamps;
}

std::function<void()>& displayChangeObserver() {
    static std::function<void()>* observer = new std::function<void()>();
    return *observer;
}

// Runs the observer inside the setter that made the change. In Layer::setBounds, for example, that
// is before the subviews are resized, so an observer that reads the tree at once can see it half
// updated.
void notifyDisplayChange() {
    if (const auto& observer = displayChangeObserver()) observer();
}

// Views are the main queue's: a change or a release from another queue (a reply block that held
// the last reference) would race the painter, so it aborts where it happens.
void viewChanged(const View* view) {
    PLAT_REQUIRE_MAIN_THREAD();
    gDisplayGeneration.fetch_add(1, std::memory_order_relaxed);
    // The generation and the stamp are both new before the observer runs, so it can compare them
    // straight away. The subscript adds an entry for a view that had none.
    viewStamps()[view] = newStamp();
    notifyDisplayChange();
}
}  // namespace

std::uint64_t displayGeneration() { return gDisplayGeneration.load(std::memory_order_relaxed); }
// For changes that belong to no single view: the new stamp goes to gUntracked, and the view stamps
// stay as they are.
void markDisplayChanged() {
    gDisplayGeneration.fetch_add(1, std::memory_order_relaxed);
    gUntracked.store(newStamp(), std::memory_order_relaxed);
    notifyDisplayChange();
}

std::uint64_t untrackedDisplayStamp() { return gUntracked.load(std::memory_order_relaxed); }

void setDisplayChangeObserver(std::function<void()> observer) { displayChangeObserver() = std::move(observer); }

namespace {
std::set<const void*>& continuousOwners() {
    static std::set<const void*>* owners = new std::set<const void*>();
    return *owners;
}
}  // namespace

void setContinuousRedraw(const void* owner, bool on) {
    // An owner is only an address used as a key, and calls are not counted: two calls with true
    // and one with false leave it off. The observer hears only calls that really add or remove an
    // owner.
    const bool changed = on ? continuousOwners().insert(owner).second : continuousOwners().erase(owner) > 0;
    if (changed) notifyDisplayChange();
}

bool needsContinuousRedraw() { return !continuousOwners().empty(); }

bool redrawsContinuously(const void* owner) {
    const auto& owners = continuousOwners();
    return !owners.empty() && owners.count(owner) != 0;
}

#if GAME_DCHECK_IS_ON
namespace {
// The views whose layoutSubviews runs now (main thread): one that lays itself out again from
// inside its own layout would loop or see half-set frames.
class LayoutGuard {
public:
    explicit LayoutGuard(const View* view) : view_(view) {
        // The insert is itself the test: it fails when the view is already in the set. It can sit
        // inside the check macro because this class is compiled only when the checks are on.
        GAME_DCHECK_MSG(running().insert(view).second, "layout re-entered");
    }
    ~LayoutGuard() { running().erase(view_); }
    LayoutGuard(const LayoutGuard&) = delete;
    LayoutGuard& operator=(const LayoutGuard&) = delete;

private:
    static std::set<const View*>& running() {
        static std::set<const View*> views;
        return views;
    }
    const View* view_;
};
}  // namespace
#endif

Rect contentModeRect(ContentMode mode, Rect b, Size c) {
    b = b.standardized();
    switch (mode) {
        case ContentMode::ScaleToFill:
        case ContentMode::Redraw:
            return b;
        case ContentMode::ScaleAspectFit:
        case ContentMode::ScaleAspectFill: {
            // Content with no area has no aspect ratio and would divide by zero below, so it gets
            // the whole bounds.
            if (c.width <= 0 || c.height <= 0) return b;
            const double sx = b.size.width / c.width, sy = b.size.height / c.height;
            // Fit takes the smaller scale and fill the larger. For bounds 100 by 50 and content
            // 200 by 50 the scales are 0.5 and 1: fit gives 100 by 25 at y 12.5, fill gives 200 by
            // 50 at x -50, overflowing both sides.
            const double s = mode == ContentMode::ScaleAspectFit ? std::min(sx, sy) : std::max(sx, sy);
            const Size z{c.width * s, c.height * s};
            return {b.midX() - z.width / 2, b.midY() - z.height / 2, z.width, z.height};
        }
        default:
            break;
    }
    // The remaining modes keep the content's size. Start centred, then move only the axes the mode
    // names: content 40 wide in bounds 100 wide starts at x 30, and Right moves it to 60. Center
    // changes neither.
    double x = b.midX() - c.width / 2;
    double y = b.midY() - c.height / 2;
    switch (mode) {
        case ContentMode::Top:
            y = b.minY();
            break;
        case ContentMode::Bottom:
            y = b.maxY() - c.height;
            break;
        case ContentMode::Left:
            x = b.minX();
            break;
        case ContentMode::Right:
            x = b.maxX() - c.width;
            break;
        case ContentMode::TopLeft:
            x = b.minX();
            y = b.minY();
            break;
        case ContentMode::TopRight:
            x = b.maxX() - c.width;
            y = b.minY();
            break;
        case ContentMode::BottomLeft:
            x = b.minX();
            y = b.maxY() - c.height;
            break;
        case ContentMode::BottomRight:
            x = b.maxX() - c.width;
            y = b.maxY() - c.height;
            break;
        default:
            break;
    }
    return {x, y, c.width, c.height};
}

// ---- Layer -------------------------------------------------------------------------------------

void Layer::changed() { viewChanged(&view_); }

void Layer::setPosition(Point p) {
    if (p == position_) return;
    // The hook is called before the member is written, so the old value can still be read from the
    // layer at that point. The other animated setters keep the same order.
    if (detail::gAnimationHookArmed) detail::animationWillSet(*this, detail::AnimKey::Position);
    position_ = p;
    changed();
}

// The new bounds are stored before the view is told, because resizeSubviews reads the new size
// from bounds() and gets only the old one as an argument. A change of origin alone skips layout
// and autoresizing but still reaches boundsDidChange.
void Layer::setBounds(const Rect& b) {
    if (b == bounds_) return;
    if (detail::gAnimationHookArmed) detail::animationWillSet(*this, detail::AnimKey::Bounds);
    const Rect oldBounds = bounds_;
    const Size old = bounds_.size;
    bounds_ = b;
    changed();
    if (!(old == b.size)) view_.boundsSizeDidChange(old);
    view_.boundsDidChange(oldBounds);
}

void Layer::setAnchorPoint(Point p) {
    if (p == anchor_) return;
    anchor_ = p;
    changed();
}

void Layer::setAffineTransform(const AffineTransform& t) {
    if (t == transform_) return;
    if (detail::gAnimationHookArmed) detail::animationWillSet(*this, detail::AnimKey::Transform);
    transform_ = t;
    changed();
}

// Moves the anchor to the origin, applies the transform there, then moves the result to the
// position. With bounds 100 by 50 at the origin, a centred anchor, position (200, 100) and no
// transform, the point (0, 0) becomes (-50, -25) and then (150, 75).
AffineTransform Layer::transformToSuperlayer() const {
    const double ox = bounds_.origin.x + anchor_.x * bounds_.size.width;
    const double oy = bounds_.origin.y + anchor_.y * bounds_.size.height;
    return AffineTransform::translation(-ox, -oy)
        .concat(transform_)
        .concat(AffineTransform::translation(position_.x, position_.y));
}

Point Layer::convertToSuperlayer(Point p) const { return transformToSuperlayer().apply(p); }

Point Layer::convertFromSuperlayer(Point p) const { return transformToSuperlayer().inverted().apply(p); }

Rect Layer::frame() const { return transformToSuperlayer().apply(bounds_); }

void Layer::setFrame(const Rect& f) {
    const Rect s = f.standardized();
    // The position is where the anchor falls inside the frame: a 100 by 40 frame at (10, 20) with
    // a centred anchor gives (60, 40).
    const Point pos{s.origin.x + anchor_.x * s.size.width, s.origin.y + anchor_.y * s.size.height};
    // The bounds take the frame's size only under an identity transform; under any other, just the
    // position changes. The bounds origin is kept, so a scrolled view keeps its offset.
    if (transform_.isIdentity()) {
        setBounds({bounds_.origin, s.size});
    }
    setPosition(pos);
}

void Layer::setOpacity(double o) {
    // NaN has to go first: clamp would let it through, and since NaN differs from itself the
    // equality test below would report a change on every call.
    o = std::isnan(o) ? 0 : std::clamp(o, 0.0, 1.0);
    if (o == opacity_) return;
    if (detail::gAnimationHookArmed) detail::animationWillSet(*this, detail::AnimKey::Opacity);
    opacity_ = o;
    changed();
}

void Layer::setHidden(bool h) {
    if (h == hidden_) return;
    hidden_ = h;
    changed();
    if (auto* w = dynamic_cast<Window*>(&view_)) w->hiddenDidChange();
}

void Layer::setMasksToBounds(bool m) {
    if (m == masksToBounds_) return;
    masksToBounds_ = m;
    changed();
}

// There is no equality test here or in the setters below, so setting the same value again still
// counts as a display change.
void Layer::setBackgroundColor(std::optional<Color> c) {
    if (detail::gAnimationHookArmed) detail::animationWillSet(*this, detail::AnimKey::Background);
    background_ = std::move(c);
    changed();
}

void Layer::setCornerRadius(double r) {
    // With 0.0 as the first argument a NaN radius also ends as 0, because the comparison with it
    // is false.
    cornerRadius_ = std::max(0.0, r);
    changed();
}

void Layer::setMaskedCorners(unsigned c) {
    // Drops bits that name no corner: 19 is stored as 3.
    maskedCorners_ = c & corner::All;
    changed();
}

void Layer::setBorderWidth(double w) {
    borderWidth_ = std::max(0.0, w);
    changed();
}

void Layer::setBorderColor(const Color& c) {
    borderColor_ = c;
    changed();
}

void Layer::setShadowColor(const Color& c) {
    shadowColor_ = c;
    changed();
}

void Layer::setShadowOpacity(double o) {
    shadowOpacity_ = std::clamp(o, 0.0, 1.0);
    changed();
}

void Layer::setShadowOffset(Size s) {
    shadowOffset_ = s;
    changed();
}

void Layer::setShadowRadius(double r) {
    shadowRadius_ = std::max(0.0, r);
    changed();
}

void Layer::setMask(std::optional<RoundedRectMask> m) {
    mask_ = std::move(m);
    changed();
}

// ---- View --------------------------------------------------------------------------------------

View::View() : layer_(*this) {}

// The frame is set in the body, once all members exist. Virtual calls made from here reach View's
// own versions, so a subclass does not hear of its initial bounds through boundsDidChange.
View::View(const Rect& frame) : layer_(*this) { layer_.setFrame(frame); }

View::~View() {
    PLAT_REQUIRE_MAIN_THREAD();
    // The map is keyed by address, so a stale entry would pass its stamp to a later view allocated
    // at the same place.
    viewStamps().erase(this);
    for (auto& sub : subviews_) {
        // Subviews and recognizers may be held elsewhere and outlive this view, so their raw links
        // back to it are cleared.
        if (sub->superview_ == this) sub->superview_ = nullptr;
    }
    for (auto& r : recognizers_)
        r->setView(nullptr);
    if (detail::gAnimationHookArmed) detail::animationLayerGone(layer_);
}

void View::setContentMode(ContentMode m) {
    contentMode_ = m;
    viewChanged(this);
}

Color View::tintColor() const {
    for (const View* v = this; v; v = v->superview_) {
        if (v->tint_) return *v->tint_;
    }
    return Color::rgb255(0, 122, 255);
}

void View::setTintColor(std::optional<Color> c) {
    tint_ = std::move(c);
    viewChanged(this);
}

void View::setNeedsDisplay() { viewChanged(this); }

std::uint64_t displayStamp(const View& view) {
    // The 0 is a placeholder, replaced at once for a new entry. Asking for a stamp does not notify
    // the observer, so a painter can call this without causing another repaint.
    auto [it, added] = viewStamps().try_emplace(&view, 0);
    if (added) it->second = newStamp();
    return it->second;
}

// ---- Interaction ----

bool View::pointInside(Point p, const Event*) const { return bounds().contains(p); }

// The point is in this view's bounds space. The tests on the view itself come first, so a failure
// rules out its whole subtree; an alpha of exactly 0.01 still takes touches.
std::shared_ptr<View> View::hitTest(Point p, const Event* event) {
    if (isHidden() || !userInteraction_ || alpha() < 0.01) return nullptr;
    if (!pointInside(p, event)) return nullptr;
    // Iterate over a copy: a subclass's hitTest may change the tree.
    const auto subs = subviews_;
    // The last subview is the front-most, hence the reverse walk. The first subtree with a hit
    // wins, and this view answers only when none has one.
    for (auto it = subs.rbegin(); it != subs.rend(); ++it) {
        const Point q = (*it)->layer_.convertFromSuperlayer(p);
        if (auto hit = (*it)->hitTest(q, event)) return hit;
    }
    return weak_from_this().lock();  // views live in shared_ptr; a view that does not is never hit
}

bool View::gestureRecognizerShouldBegin(const GestureRecognizer&) { return true; }

void View::addGestureRecognizer(std::shared_ptr<GestureRecognizer> recognizer) {
    if (!recognizer) return;
    // A recognizer belongs to one view at a time, so it leaves its old view first. Adding it again
    // to the same view makes no second entry.
    if (View* old = recognizer->view(); old && old != this) old->removeGestureRecognizer(recognizer);
    if (std::find(recognizers_.begin(), recognizers_.end(), recognizer) == recognizers_.end()) {
        recognizers_.push_back(recognizer);
    }
    recognizer->setView(this);
}

void View::removeGestureRecognizer(const std::shared_ptr<GestureRecognizer>& recognizer) {
    auto it = std::find(recognizers_.begin(), recognizers_.end(), recognizer);
    if (it == recognizers_.end()) return;
    (*it)->setView(nullptr);
    // The back link is cleared before this erase, which may release the last reference to the
    // recognizer.
    recognizers_.erase(it);
}

// Returns true when the first responder is no view or lies outside this subtree, as there is
// nothing to end. With force the view is not asked whether it can resign, but the result still
// tells whether the first responder really changed.
bool View::endEditing(bool force) {
    Responder* first = Responder::currentFirstResponder();
    auto* v = dynamic_cast<View*>(first);
    if (!v || !v->isDescendantOf(this)) return true;
    if (!force && !v->canResignFirstResponder()) return false;
    v->resignFirstResponder();
    return Responder::currentFirstResponder() != first;
}

Responder* View::nextResponder() const {
    if (viewDelegate_) return viewDelegate_;
    return superview_;
}

// ---- Hierarchy ----

std::shared_ptr<View> View::superview() const { return superview_ ? superview_->weak_from_this().lock() : nullptr; }

// The walk starts at this view, so a Window is its own window.
Window* View::window() const {
    for (const View* v = this; v; v = v->superview_) {
        if (auto* w = dynamic_cast<const Window*>(v)) return const_cast<Window*>(w);
    }
    return nullptr;
}

std::shared_ptr<Window> View::windowShared() const {
    Window* w = window();
    return w ? std::static_pointer_cast<Window>(w->weak_from_this().lock()) : nullptr;
}

// A view counts as its own descendant; endEditing relies on this when the first responder is the
// view itself.
bool View::isDescendantOf(const View* view) const {
    if (!view) return false;
    for (const View* v = this; v; v = v->superview_) {
        if (v == view) return true;
    }
    return false;
}

// Tells the parent before its subviews. The copied list keeps the subviews alive and the loop
// valid if a hook changes the tree.
void View::notifyWillMoveToWindow(View& v, Window* w) {
    v.willMoveToWindow(w);
    const auto subs = v.subviews_;
    for (auto& s : subs)
        notifyWillMoveToWindow(*s, w);
}

void View::notifyDidMoveToWindow(View& v) {
    v.didMoveToWindow();
    const auto subs = v.subviews_;
    for (auto& s : subs)
        notifyDidMoveToWindow(*s);
}

void View::attach(const std::shared_ptr<View>& view, std::size_t index) {
    PLAT_REQUIRE_MAIN_THREAD();
    GAME_DCHECK_MSG(!view || (view.get() != this && !isDescendantOf(view.get())),
                    "a view added to itself or to one of its own subviews");
    // Where the check above is compiled out, a null view or one that would close a cycle is
    // ignored. A cycle would make the walks along superview_ endless.
    if (!view || view.get() == this || isDescendantOf(view.get())) return;
    // Holds the view while it is in neither list, when the old parent's reference may have been
    // the last.
    const std::shared_ptr<View> keep = view;
    // Already a subview here: only the order changes, so no hooks run and no layout is asked for.
    if (view->superview_ == this) {
        auto it = std::find(subviews_.begin(), subviews_.end(), view);
        const std::size_t from = static_cast<std::size_t>(it - subviews_.begin());
        subviews_.erase(it);
        // The index counts positions before the erase, so it drops by one when the view came from
        // further back. In [A, B, C], inserting A at 2 becomes 1 and gives [B, A, C], with A still
        // just behind C.
        if (index > from) --index;
        subviews_.insert(subviews_.begin() + static_cast<std::ptrdiff_t>(std::min(index, subviews_.size())), keep);
        viewChanged(this);
        return;
    }
    // Both windows are read before any link changes. A move between parents in one window finds
    // them equal and skips the window hooks.
    Window* oldWindow = view->window();
    Window* newWindow = window();
    view->willMoveToSuperview(this);
    if (oldWindow != newWindow) notifyWillMoveToWindow(*view, newWindow);
    if (View* old = view->superview_) {
        old->willRemoveSubview(view.get());
        std::erase(old->subviews_, view);
        old->setNeedsLayout();
        viewChanged(old);
    }
    // superview_ still points at the old parent here, so the view can still find the window it is
    // leaving.
    if (oldWindow != newWindow && oldWindow) Application::shared().viewLeftWindow(*view);
    // The index is limited to the current size, so one past the end means the front.
    subviews_.insert(subviews_.begin() + static_cast<std::ptrdiff_t>(std::min(index, subviews_.size())), keep);
    view->superview_ = this;
    view->didMoveToSuperview();
    if (oldWindow != newWindow) notifyDidMoveToWindow(*view);
    didAddSubview(view.get());
    setNeedsLayout();
    view->setNeedsLayout();
    viewChanged(this);
}

void View::addSubview(const std::shared_ptr<View>& view) { attach(view, subviews_.size()); }

void View::insertSubview(const std::shared_ptr<View>& view, std::size_t index) { attach(view, index); }

void View::insertSubviewAbove(const std::shared_ptr<View>& view, const View* sibling) {
    auto it = std::find_if(subviews_.begin(), subviews_.end(), [&](const auto& v) { return v.get() == sibling; });
    // An unknown sibling puts the view at the front here and at the back in insertSubviewBelow.
    attach(view, it == subviews_.end() ? subviews_.size() : static_cast<std::size_t>(it - subviews_.begin()) + 1);
}

void View::insertSubviewBelow(const std::shared_ptr<View>& view, const View* sibling) {
    auto it = std::find_if(subviews_.begin(), subviews_.end(), [&](const auto& v) { return v.get() == sibling; });
    attach(view, it == subviews_.end() ? 0 : static_cast<std::size_t>(it - subviews_.begin()));
}

void View::bringSubviewToFront(const View* view) {
    auto it = std::find_if(subviews_.begin(), subviews_.end(), [&](const auto& v) { return v.get() == view; });
    if (it == subviews_.end()) return;
    // Rotating keeps the order of the others: bringing B forward in [A, B, C, D] gives [A, C, D,
    // B].
    std::rotate(it, it + 1, subviews_.end());
    viewChanged(this);
}

void View::sendSubviewToBack(const View* view) {
    auto it = std::find_if(subviews_.begin(), subviews_.end(), [&](const auto& v) { return v.get() == view; });
    if (it == subviews_.end()) return;
    std::rotate(subviews_.begin(), it, it + 1);
    viewChanged(this);
}

void View::exchangeSubviews(std::size_t a, std::size_t b) {
    // An index out of range leaves the order alone and reports no change.
    if (a >= subviews_.size() || b >= subviews_.size()) return;
    std::swap(subviews_[a], subviews_[b]);
    viewChanged(this);
}

void View::removeFromSuperview() { detachFromSuperview(true); }

// Does nothing for a view without a superview. With notify, the "will" hooks run while the view is
// still attached and the "did" hooks once both links are gone.
void View::detachFromSuperview(bool notify) {
    PLAT_REQUIRE_MAIN_THREAD();
    View* parent = superview_;
    if (!parent) return;
    const std::shared_ptr<View> keep = weak_from_this().lock();
    // Read now, because the window is found through superview_, which is cleared below; the later
    // steps need to know whether there was one.
    Window* oldWindow = window();
    if (notify) {
        parent->willRemoveSubview(this);
        willMoveToSuperview(nullptr);
        if (oldWindow) notifyWillMoveToWindow(*this, nullptr);
    }
    if (oldWindow) Application::shared().viewLeftWindow(*this);
    auto it = std::find_if(parent->subviews_.begin(), parent->subviews_.end(),
                           [&](const auto& v) { return v.get() == this; });
    superview_ = nullptr;
    GAME_DCHECK_MSG(it != parent->subviews_.end(), "the superview does not hold the view");
    std::shared_ptr<View> owned;
    if (it != parent->subviews_.end()) {
        owned = std::move(*it);  // destroyed after the hooks below have run
        parent->subviews_.erase(it);
    }
    parent->setNeedsLayout();
    viewChanged(parent);
    if (notify) {
        didMoveToSuperview();
        if (oldWindow) notifyDidMoveToWindow(*this);
    }
}

std::shared_ptr<View> View::viewWithTag(long tag) {
    // Tags start at 0, so a search for 0 usually returns the view it starts from. A match that is
    // not held by a shared_ptr cannot be returned, and the search goes on in its subviews.
    if (tag_ == tag) {
        if (auto self = weak_from_this().lock()) return self;
    }
    for (auto& s : subviews_) {
        if (auto v = s->viewWithTag(tag)) return v;
    }
    return nullptr;
}

void View::willMoveToSuperview(View*) {}
void View::didMoveToSuperview() {}
void View::willMoveToWindow(Window*) {}
void View::didMoveToWindow() {}
void View::didAddSubview(View*) {}
void View::willRemoveSubview(View*) {}

// ---- Layout ----

void View::setNeedsLayout() {
    needsLayout_ = true;
    // Outside a window only the flag is kept; attach calls this again when the view joins a tree.
    if (window()) Application::shared().scheduleLayoutPass();
}

void View::layoutIfNeeded() {
    if (needsLayout_) {
        // Cleared before the layout runs, so a setNeedsLayout made during it leaves the flag up
        // for another pass.
        needsLayout_ = false;
        auto* controller = dynamic_cast<ViewController*>(viewDelegate_);
        if (controller) controller->viewLayoutWillRun();
        {
#if GAME_DCHECK_IS_ON
            // The guard's scope ends before viewLayoutDidRun, so a controller may lay the view out
            // again from there without tripping the check.
            const LayoutGuard guard(this);
#endif
            layoutSubviews();
        }
        if (controller) controller->viewLayoutDidRun();
        viewChanged(this);
    }
    // Subviews come after their parent has placed them, and they are visited even when this view
    // needed no layout, since one deeper down may.
    const auto subs = subviews_;
    for (auto& s : subs)
        s->layoutIfNeeded();
}

Size View::sizeThatFits(Size) const { return bounds().size; }

// The default sizeThatFits returns the current size, so this changes something only for a subclass
// that measures its content. The frame's origin stays put.
void View::sizeToFit() {
    const Size s = sizeThatFits(bounds().size);
    const Rect f = frame();
    setFrame({f.origin, s});
}

void View::boundsSizeDidChange(Size oldSize) {
    setNeedsLayout();
    if (autoresizesSubviews_) resizeSubviews(oldSize);
}

namespace {
// Distributes `delta` over the flexible parts of (margin, size, margin), in proportion to their
// current lengths (evenly when they are all zero), as the platform's autoresizing does.
void distribute(double delta, bool flexA, bool flexB, bool flexC, double& a, double& b, double& c) {
    const int n = int(flexA) + int(flexB) + int(flexC);
    if (n == 0 || delta == 0) return;
    const double total = (flexA ? a : 0) + (flexB ? b : 0) + (flexC ? c : 0);
    // Say the superview grows from 100 to 160 around a view with left 10, width 60 and right 30,
    // where width and right are flexible. The 60 is split over 90: width gains 40 and right gains
    // 20, giving 10, 100 and 50. A total of zero or below is split evenly, which also avoids
    // dividing by zero.
    auto share = [&](bool flex, double v) { return !flex ? 0.0 : total > 0 ? delta * v / total : delta / n; };
    const double da = share(flexA, a), db = share(flexB, b), dc = share(flexC, c);
    a += da;
    b += db;
    c += dc;
}
}  // namespace

void View::resizeSubviews(Size oldSize) {
    const Size now = bounds().size;
    const auto subs = subviews_;
    for (auto& s : subs)
        s->autoresize(oldSize, now);
}

void View::autoresize(Size oldSize, Size newSize) {
    const unsigned m = autoresizingMask_;
    if (m == autoresizing::None || oldSize == newSize) return;
    const Rect f = frame();
    // The right margin follows from the old superview width. It takes its share of the change but
    // is not stored, as the new frame implies it.
    double left = f.origin.x, width = f.size.width, right = oldSize.width - f.origin.x - f.size.width;
    distribute(newSize.width - oldSize.width, m & autoresizing::FlexibleLeftMargin, m & autoresizing::FlexibleWidth,
               m & autoresizing::FlexibleRightMargin, left, width, right);
    double top = f.origin.y, height = f.size.height, bottom = oldSize.height - f.origin.y - f.size.height;
    distribute(newSize.height - oldSize.height, m & autoresizing::FlexibleTopMargin, m & autoresizing::FlexibleHeight,
               m & autoresizing::FlexibleBottomMargin, top, height, bottom);
    // A large shrink can push a flexible size below zero, so it stops at 0.
    setFrame({left, top, std::max(0.0, width), std::max(0.0, height)});
}

EdgeInsets View::safeAreaInsets() const {
    Window* w = window();
    if (!w) return {};
    const EdgeInsets wi = w->windowSafeAreaInsets();
    if (wi.isZero()) return {};
    const Rect r = convertRectTo(bounds(), w);
    const Rect wb = w->bounds();
    // Each side keeps the part of the window's inset that reaches into this view. With a top inset
    // of 44, a view starting at y 20 in the window gets 24 and one starting at y 100 gets 0.
    return {std::max(0.0, wi.top - r.minY()), std::max(0.0, wi.left - r.minX()),
            std::max(0.0, wi.bottom - (wb.maxY() - r.maxY())), std::max(0.0, wi.right - (wb.maxX() - r.maxX()))};
}

// ---- Conversion ----

AffineTransform View::transformToRoot(const View** root) const {
    // Collects the steps from this view upwards and stops before the root's own transform, so the
    // result is in the root's bounds space. A view without a superview gets the identity and is
    // its own root.
    AffineTransform m;
    const View* v = this;
    while (v->superview_) {
        m = m.concat(v->layer_.transformToSuperlayer());
        v = v->superview_;
    }
    *root = v;
    return m;
}

Point View::convertPointTo(Point p, const View* view) const {
    const View* rootA;
    AffineTransform a = transformToRoot(&rootA);
    if (!view) return a.apply(p);
    const View* rootB;
    AffineTransform b = view->transformToRoot(&rootB);
    if (rootA != rootB) {
        // Through the screen: a window's frame places it on the screen.
        a = a.concat(rootA->layer_.transformToSuperlayer());
        b = b.concat(rootB->layer_.transformToSuperlayer());
    }
    // Up from this view to the shared space, then down into the other view by the inverse of its
    // own path.
    return b.inverted().apply(a.apply(p));
}

Point View::convertPointFrom(Point p, const View* view) const {
    if (!view) {
        const View* root;
        return transformToRoot(&root).inverted().apply(p);
    }
    return view->convertPointTo(p, this);
}

Rect View::convertRectTo(const Rect& r, const View* view) const {
    const View* rootA;
    AffineTransform a = transformToRoot(&rootA);
    if (!view) return a.apply(r);
    const View* rootB;
    AffineTransform b = view->transformToRoot(&rootB);
    if (rootA != rootB) {
        a = a.concat(rootA->layer_.transformToSuperlayer());
        b = b.concat(rootB->layer_.transformToSuperlayer());
    }
    // Both ways are joined before the rectangle is mapped, because each mapping returns a bounding
    // box. For siblings in a parent turned by 45 degrees the turns cancel and a 10 by 10 square
    // stays that size; mapping in two steps would grow it to about 14 and then 20.
    return a.concat(b.inverted()).apply(r);
}

Rect View::convertRectFrom(const Rect& r, const View* view) const {
    if (!view) {
        const View* root;
        return transformToRoot(&root).inverted().apply(r);
    }
    return view->convertRectTo(r, this);
}

void View::draw(GraphicsContext&, const Rect&) const {}

void forEachView(const std::shared_ptr<View>& root, const std::function<void(const std::shared_ptr<View>&)>& f) {
    if (!root) return;
    f(root);
    // Copied after f has seen the root, so subviews that f adds to or removes from it are taken
    // into account, while later changes to this list do not disturb the loop.
    const auto subs = root->subviews();
    for (const auto& s : subs)
        forEachView(s, f);
}

}  // namespace plat
