/*
 * Moves the content by changing the bounds' origin, whether a drag, the wheel or a caller asks for
 * it. These paths meet in the one-argument setContentOffset, and boundsDidChange passes the new
 * offset on to the subclass, header, footer and delegate. A drag runs through handlePan, which on
 * release picks a resting place, clamps it, and glides there or sets it at once. motion_ keeps
 * motions apart: a new one raises it, and an animation's completion reports only while the number
 * is still its own.
 */
#include "platform/ui/scroll_view.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/animation.h"
#include "platform/ui/refresh_control.h"

namespace plat {

namespace {
// Distance a glide covers for a release velocity (the platform's normal deceleration rate 0.998
// per millisecond sums to v × 0.998 / 0.002 / 1000).
constexpr double kGlideFactor = 0.499;
// Seconds for a free glide, whatever its distance; a paging release uses kAnimationDuration
// instead.
constexpr double kGlideDuration = 0.5;
}  // namespace

ScrollView::ScrollView() : ScrollView(Rect{}) {}

ScrollView::ScrollView(const Rect& frame) : View(frame) {
    setClipsToBounds(true);
    pan_ = std::make_shared<PanGestureRecognizer>(
        [this](GestureRecognizer& g) { handlePan(static_cast<PanGestureRecognizer&>(g)); });
    pan_->cancelsTouchesInView = true;
    pan_->delaysTouchesEnded = false;
    // A drag mostly along an axis this view cannot scroll is left to an enclosing scroll view
    // that can (a vertical list inside a horizontal pager).
    pan_->shouldBegin = [this](GestureRecognizer& g) {
        // Measured in the superview, because this view's own coordinates shift as its offset
        // changes. Equal x and y count as a vertical drag.
        const Point t = static_cast<PanGestureRecognizer&>(g).translationInView(superviewPtr());
        const bool across = std::fabs(t.x) > std::fabs(t.y) ? !scrollsHorizontally() : !scrollsVertically();
        if (!across) return true;
        // The drag is given up only if some enclosing, enabled scroll view can use its axis. With
        // none, this view begins the pan anyway, and handlePan holds the axis that cannot scroll.
        for (View* v = superviewPtr(); v; v = v->superviewPtr()) {
            auto* outer = dynamic_cast<ScrollView*>(v);
            if (!outer || !outer->isScrollEnabled()) continue;
            if (std::fabs(t.x) > std::fabs(t.y) ? outer->scrollsHorizontally() : outer->scrollsVertically())
                return false;
        }
        return true;
    };
    addGestureRecognizer(pan_);
}

ScrollView::~ScrollView() = default;

void ScrollView::setContentSize(Size s) {
    contentSize_ = s;
    if (footer_) footer_->contentSizeDidChange(*this);
    setNeedsLayout();
}

// The early return keeps attach from running twice for the same header. The old header is detached
// while it is still header_, and the new one is stored before attach, so code called from attach
// already finds it through refreshHeader().
void ScrollView::setRefreshHeader(std::shared_ptr<RefreshHeader> header) {
    if (header == header_) return;
    if (header_) header_->detach(*this);
    header_ = std::move(header);
    if (header_) header_->attach(*this);
}

void ScrollView::setRefreshFooter(std::shared_ptr<RefreshAutoFooter> footer) {
    if (footer == footer_) return;
    if (footer_) footer_->detach(*this);
    footer_ = std::move(footer);
    if (footer_) footer_->attach(*this);
}

// A vertical turn counts even when the content fits, as long as a header or footer is there to
// receive it.
bool ScrollView::takesWheel(Point delta) const {
    if (!scrollEnabled_ || isHidden()) return false;
    if (delta.y != 0 && (scrollsVertically() || header_ || footer_)) return true;
    return delta.x != 0 && scrollsHorizontally();
}

Point ScrollView::wheelTarget(Point delta) const {
    const Point here = contentOffset();
    return {scrollsHorizontally() ? here.x + delta.x : here.x, scrollsVertically() ? here.y + delta.y : here.y};
}

// The 0.01 point tolerance keeps rounding noise from counting as a move.
bool ScrollView::movesTo(Point to) const {
    const Point here = contentOffset();
    return std::fabs(to.x - here.x) > 0.01 || std::fabs(to.y - here.y) > 0.01;
}

bool ScrollView::movesByWheel(Point delta) const { return takesWheel(delta) && movesTo(clamped(wheelTarget(delta))); }

bool ScrollView::scrollByWheel(Point delta) {
    if (!takesWheel(delta)) return false;
    // While a finger drags, the turn is swallowed: the next pan change would overwrite the offset
    // from dragStart_ anyway.
    if (dragging_) return true;
    const Point wanted = wheelTarget(delta);
    const Point to = clamped(wanted);
    if (movesTo(to)) {
        // The wheel stops any glide where it is.
        ++motion_;
        Animator::shared().finishAnimations(*this);
        decelerating_ = false;
        setContentOffset(to);
    }
    // The part of the turn the edge refused. At offset 480 with a maximum of 500, a delta of 50
    // wants 530 and stops at 500, so 30 goes to the footer. If the view does not scroll
    // vertically, wheelTarget ignored delta.y, so it is added back here in full.
    const double leftOver = wanted.y - to.y + (scrollsVertically() ? 0 : delta.y);
    if (leftOver < 0 && header_) header_->wheelPastEdge(*this, leftOver);
    if (leftOver > 0 && footer_) footer_->wheelPastEdge(*this, leftOver);
    // The header also hears of every downward turn in full, even one the content used up.
    if (delta.y > 0 && header_) header_->wheelPastEdge(*this, delta.y);
    return true;
}

// Neither clamps nor raises motion_. The animation blocks rely on the latter: raising it there
// would make their own completions look outdated.
void ScrollView::setContentOffset(Point p) { setBounds({p, bounds().size}); }

void ScrollView::setContentOffset(Point p, bool animated) {
    // Raised for a plain jump too, so the completion of an earlier animation stays silent.
    ++motion_;
    if (!animated) {
        setContentOffset(p);
        return;
    }
    const std::uint64_t motion = motion_;
    animateWithDuration(
        kAnimationDuration, 0, animation_option::CurveEaseInOut, [&] { setContentOffset(p); },
        [weak = weak_from_this(), motion](bool) {
            auto self = std::static_pointer_cast<ScrollView>(weak.lock());
            if (!self || self->motion_ != motion) return;
            if (auto d = self->delegate()) d->scrollViewDidEndScrollingAnimation(*self);
        });
}

void ScrollView::setContentInset(const EdgeInsets& e) {
    contentInset_ = e;
    setNeedsLayout();
}

// Automatic adds top and bottom in every case, but left and right only when the view scrolls
// horizontally. ScrollableAxes tests both axes and Always tests neither. With Automatic, a top
// inset of 10 and a safe area of 44 give 54.
EdgeInsets ScrollView::adjustedContentInset() const {
    EdgeInsets e = contentInset_;
    if (adjustment_ == ContentInsetAdjustmentBehavior::Never) return e;
    const EdgeInsets safe = safeAreaInsets();
    const bool v = adjustment_ == ContentInsetAdjustmentBehavior::Always || scrollsVertically() ||
                   adjustment_ == ContentInsetAdjustmentBehavior::Automatic;
    const bool h = adjustment_ == ContentInsetAdjustmentBehavior::Always || scrollsHorizontally();
    if (v) e.top += safe.top, e.bottom += safe.bottom;
    if (h) e.left += safe.left, e.right += safe.right;
    return e;
}

Point ScrollView::minimumContentOffset() const {
    const EdgeInsets e = adjustedContentInset();
    return {-e.left, -e.top};
}

// Content of 1000 with a bottom inset of 34 in a height of 600 can rest as far down as 434.
// Content that is too short would give a value below the minimum; taking the larger of the two
// pins it to the top and keeps the range valid for std::clamp.
Point ScrollView::maximumContentOffset() const {
    const EdgeInsets e = adjustedContentInset();
    const Point lo = minimumContentOffset();
    return {std::max(lo.x, contentSize_.width + e.right - bounds().width()),
            std::max(lo.y, contentSize_.height + e.bottom - bounds().height())};
}

bool ScrollView::scrollsHorizontally() const {
    // Uses the plain inset, as scrollsVertically does. The adjusted one would recurse without end,
    // since adjustedContentInset asks these two methods.
    const EdgeInsets e = contentInset_;
    return alwaysBounceHorizontal_ || contentSize_.width + e.left + e.right > bounds().width();
}

bool ScrollView::scrollsVertically() const {
    const EdgeInsets e = contentInset_;
    return alwaysBounceVertical_ || contentSize_.height + e.top + e.bottom > bounds().height();
}

Point ScrollView::clamped(Point p) const {
    const Point lo = minimumContentOffset();
    const Point hi = maximumContentOffset();
    return {std::clamp(p.x, lo.x, hi.x), std::clamp(p.y, lo.y, hi.y)};
}

// With offset 100 and height 400, a rectangle from 480 to 560 ends past 500, so the offset becomes
// 160. A rectangle already in view leaves the offset alone, but an animated call still runs and
// reports its end.
void ScrollView::scrollRectToVisible(const Rect& rect, bool animated) {
    Point o = contentOffset();
    const Size s = bounds().size;
    if (rect.minX() < o.x)
        o.x = rect.minX();
    else if (rect.maxX() > o.x + s.width)
        o.x = rect.maxX() - s.width;
    if (rect.minY() < o.y)
        o.y = rect.minY();
    else if (rect.maxY() > o.y + s.height)
        o.y = rect.maxY() - s.height;
    setContentOffset(clamped(o), animated);
}

void ScrollView::setScrollEnabled(bool e) {
    scrollEnabled_ = e;
    pan_->setEnabled(e);
}

// A change of size alone is not a scroll and tells no one. The delegate comes last, so it sees
// content, header and footer already updated.
void ScrollView::boundsDidChange(const Rect& oldBounds) {
    if (oldBounds.origin == bounds().origin) return;
    contentOffsetDidChange();
    if (header_) header_->offsetDidChange(*this);
    if (footer_) footer_->offsetDidChange(*this);
    if (auto d = delegate()) d->scrollViewDidScroll(*this);
}

void ScrollView::glideTo(Point target, double duration) {
    decelerating_ = true;
    const std::uint64_t motion = ++motion_;
    animateWithDuration(
        duration, 0, animation_option::CurveEaseOut, [&] { setContentOffset(target); },
        [weak = weak_from_this(), motion](bool) {
            auto self = std::static_pointer_cast<ScrollView>(weak.lock());
            if (!self || self->motion_ != motion) return;
            self->decelerating_ = false;
            if (auto d = self->delegate()) d->scrollViewDidEndDecelerating(*self);
        });
}

void ScrollView::handlePan(PanGestureRecognizer& pan) {
    const bool h = scrollsHorizontally();
    const bool v = scrollsVertically();
    switch (pan.state()) {
        case GestureState::Began: {
            // A drag stops any motion where it is.
            const Point here = contentOffset();
            ++motion_;
            Animator::shared().finishAnimations(*this);
            setContentOffset(here);
            decelerating_ = false;
            dragging_ = true;
            dragStart_ = here;
            if (auto d = delegate()) d->scrollViewWillBeginDragging(*this);
            [[fallthrough]];
        }
        case GestureState::Changed: {
            // The translation counts from the start of the drag, so each change is worked out from
            // dragStart_ and errors do not add up. Starting at 0 with no insets, a finger 60
            // points down wants -60, which becomes -30 with bouncing and 0 without.
            const Point t = pan.translationInView(superviewPtr());
            Point o{h ? dragStart_.x - t.x : dragStart_.x, v ? dragStart_.y - t.y : dragStart_.y};
            const Point c = clamped(o);
            // Past an edge: half the finger's movement with bouncing, none without.
            o.x = bounces_ ? c.x + (o.x - c.x) / 2 : c.x;
            o.y = bounces_ ? c.y + (o.y - c.y) / 2 : c.y;
            setContentOffset(o);
            break;
        }
        case GestureState::Ended:
        case GestureState::Cancelled: {
            dragging_ = false;
            // The header makes room for itself first, so the release settles with it in view.
            if (header_) header_->dragDidEnd(*this);
            if (footer_) footer_->dragDidEnd(*this);
            // A cancelled drag has no velocity, yet it still settles, so content left past an edge
            // comes back. The offset is read after dragDidEnd, which may have changed it.
            const Point vel = pan.state() == GestureState::Ended ? pan.velocityInView(superviewPtr()) : Point{};
            const Point here = contentOffset();
            Point target = here;
            if (paging_) {
                const Size page = bounds().size;
                // A slow release goes to the nearest page; above 300 points per second the
                // direction decides. With pages of 375 and an offset of 450 (1.2 pages), a slow
                // release gives 375 and a velocity of -500 gives 750, since a finger moving left
                // brings in the next page. A page without size would divide by zero, so the offset
                // is kept.
                auto snap = [](double off, double size, double velocity) {
                    if (size <= 0) return off;
                    double idx = std::round(off / size);
                    if (std::fabs(velocity) > 300) idx = velocity < 0 ? std::ceil(off / size) : std::floor(off / size);
                    return idx * size;
                };
                if (h) target.x = snap(here.x, page.width, vel.x);
                if (v) target.y = snap(here.y, page.height, vel.y);
            } else {
                // Content moves against the finger: a velocity of -1000 adds 499 points.
                if (h) target.x -= vel.x * kGlideFactor;
                if (v) target.y -= vel.y * kGlideFactor;
            }
            target = clamped(target);
            // Half a point either way, in absolute terms: a release far from its resting place glides.
            const bool decelerate = std::fabs(target.x - here.x) > 0.5 || std::fabs(target.y - here.y) > 0.5;
            // Told before the glide starts. When the flag is false, no
            // scrollViewDidEndDecelerating follows for this drag.
            if (auto d = delegate()) d->scrollViewDidEndDragging(*this, decelerate);
            if (decelerate) {
                glideTo(target, paging_ ? kAnimationDuration : kGlideDuration);
            } else {
                setContentOffset(target);
            }
            break;
        }
        default:
            break;
    }
}

}  // namespace plat
