/*
 * Turns delivered touches into recogniser states and runs the actions tied to them. The deliver
 * methods keep the list of live touches and pass each set to the overridable handlers while the
 * recogniser is enabled and tracking; the handlers measure movement and call setState, which
 * consults mayBegin before a begin or a recognition and then runs the actions. A finished, failed
 * or cancelled recogniser ignores further touches until finishSequence puts it back to possible,
 * once its touches are gone. Tap and pan measure in window coordinates, so moving or scrolling the
 * view does not disturb them.
 */
#include "platform/ui/gesture.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/view.h"
#include "platform/ui/window.h"

namespace plat {

GestureRecognizer::GestureRecognizer(Action action) {
    if (action) actions_.push_back(std::move(action));
}

void GestureRecognizer::addTarget(Action action) {
    if (action) actions_.push_back(std::move(action));
}

void GestureRecognizer::setEnabled(bool e) {
    if (enabled_ == e) return;
    enabled_ = e;
    // The flag is already cleared here, so actions run by the cancellation see a disabled
    // recogniser. A recogniser that has not begun changes no state.
    if (!e && (state_ == GestureState::Began || state_ == GestureState::Changed)) setState(GestureState::Cancelled);
}

Point GestureRecognizer::locationInView(const View* v) const {
    // Without touches the answer is (0, 0), which also avoids dividing by zero below.
    if (touches_.empty()) return {};
    Point sum;
    for (const auto& t : touches_) {
        const Point p = t->locationInView(v);
        sum.x += p.x;
        sum.y += p.y;
    }
    const double n = static_cast<double>(touches_.size());
    return {sum.x / n, sum.y / n};
}

bool GestureRecognizer::hasTakenTouches() const {
    // Ended counts as well, because a tap goes straight from possible to ended. Failed and
    // cancelled recognisers take nothing.
    return cancelsTouchesInView &&
           (state_ == GestureState::Began || state_ == GestureState::Changed || state_ == GestureState::Ended);
}

// Asks the touched views first, then the delegate, then the rivals on the same touches; the first
// refusal decides.
bool GestureRecognizer::mayBegin() {
    for (const auto& t : touches_) {
        if (auto v = t->view(); v && !v->gestureRecognizerShouldBegin(*this)) return false;
    }
    if (shouldBegin && !shouldBegin(*this)) return false;
    // One recogniser at a time, unless either side allows both.
    for (const auto& t : touches_) {
        for (const auto& other : t->gestureRecognizers()) {
            if (other.get() == this) continue;
            const GestureState s = other->state();
            // A rival that is still possible, failed or cancelled does not block. One that has
            // ended still does, so two taps cannot both recognise from the same touch.
            if (s != GestureState::Began && s != GestureState::Changed && s != GestureState::Ended) continue;
            const bool together =
                (shouldRecognizeSimultaneously && shouldRecognizeSimultaneously(*this, *other)) ||
                (other->shouldRecognizeSimultaneously && other->shouldRecognizeSimultaneously(*other, *this));
            if (!together) return false;
        }
    }
    return true;
}

void GestureRecognizer::setState(GestureState s) {
    // Only the step out of possible is asked about. Later changes and the end of a begun gesture
    // pass unchecked, and a refusal fails silently, without running actions.
    if (state_ == GestureState::Possible && (s == GestureState::Began || s == GestureState::Ended)) {
        if (!mayBegin()) {
            state_ = GestureState::Failed;
            return;
        }
    }
    state_ = s;
    if (s == GestureState::Began || s == GestureState::Changed || s == GestureState::Ended ||
        s == GestureState::Cancelled) {
        // Keep this alive while its actions run (an action may remove it from its view).
        auto self = weak_from_this().lock();
        // A copy is iterated because an action may call addTarget or removeAllTargets, which would
        // invalidate iterators into actions_.
        const auto actions = actions_;
        for (const auto& a : actions)
            a(*this);
    }
}

void GestureRecognizer::deliverBegan(const TouchSet& touches, const Event& event) {
    if (!enabled_ || !isTracking()) return;
    // Stored before the handler runs, so touches() inside touchesBegan already counts the new
    // ones.
    for (const auto& t : touches)
        touches_.push_back(t);
    touchesBegan(touches, event);
}

void GestureRecognizer::deliverMoved(const TouchSet& touches, const Event& event) {
    if (!enabled_ || !isTracking()) return;
    touchesMoved(touches, event);
}

void GestureRecognizer::deliverEnded(const TouchSet& touches, const Event& event) {
    // The handler runs before the touches are erased, so it still sees the lifted fingers in
    // touches() and in locationInView.
    if (enabled_ && isTracking()) touchesEnded(touches, event);
    // Erasing happens even when disabled or already failed; otherwise touches_ would never empty
    // and finishSequence could not reset the state.
    for (const auto& t : touches)
        std::erase(touches_, t);
}

void GestureRecognizer::deliverCancelled(const TouchSet& touches, const Event& event) {
    if (enabled_ && isTracking()) touchesCancelled(touches, event);
    for (const auto& t : touches)
        std::erase(touches_, t);
}

void GestureRecognizer::finishSequence() {
    if (!touches_.empty()) return;
    // A gesture still under way with no touches left is reported as cancelled, so its actions see
    // an end.
    if (state_ == GestureState::Began || state_ == GestureState::Changed) setState(GestureState::Cancelled);
    // Assigned directly, since returning to possible must not run actions.
    state_ = GestureState::Possible;
    reset();
}

void GestureRecognizer::touchesBegan(const TouchSet&, const Event&) {}
void GestureRecognizer::touchesMoved(const TouchSet&, const Event&) {}
void GestureRecognizer::touchesEnded(const TouchSet&, const Event&) {}
void GestureRecognizer::touchesCancelled(const TouchSet&, const Event&) {
    if (state_ == GestureState::Began || state_ == GestureState::Changed)
        setState(GestureState::Cancelled);
    else if (state_ == GestureState::Possible)
        state_ = GestureState::Failed;
}

// ---- Tap ---------------------------------------------------------------------------------------

void TapGestureRecognizer::touchesBegan(const TouchSet& touches, const Event&) {
    // Counts every finger down, not just the new ones: with one touch required, a second finger
    // fails the tap.
    if (static_cast<int>(this->touches().size()) > numberOfTouchesRequired) {
        setState(GestureState::Failed);
        return;
    }
    if (!touches.empty()) start_ = touches.front()->locationInView(nullptr);
}

void TapGestureRecognizer::touchesMoved(const TouchSet& touches, const Event&) {
    for (const auto& t : touches) {
        const Point p = t->locationInView(nullptr);
        // The distance is a straight line: a move of (6, 8) measures exactly 10 and is still a
        // tap, while (8, 8) measures about 11.3 and fails.
        if (std::hypot(p.x - start_.x, p.y - start_.y) > kAllowableMovement) {
            setState(GestureState::Failed);
            return;
        }
    }
}

void TapGestureRecognizer::touchesEnded(const TouchSet& touches, const Event&) {
    if (state() != GestureState::Possible) return;
    for (const auto& t : touches) {
        const Point p = t->locationInView(nullptr);
        if (std::hypot(p.x - start_.x, p.y - start_.y) > kAllowableMovement) {
            setState(GestureState::Failed);
            return;
        }
        // Returning leaves the state possible. For a double tap, the first lift has count 1 and
        // waits; the second has count 2 and goes on to recognise.
        if (t->tapCount() < numberOfTapsRequired) return;  // waits for the next tap of the series
    }
    // The lifted touches are still listed here, so this compares all the fingers that were down
    // with the number required.
    if (static_cast<int>(this->touches().size()) < numberOfTouchesRequired) {
        setState(GestureState::Failed);
        return;
    }
    setState(kGestureRecognized);
}

void TapGestureRecognizer::touchesCancelled(const TouchSet&, const Event&) {
    if (state() == GestureState::Possible) setState(GestureState::Failed);
}

void TapGestureRecognizer::reset() { start_ = {}; }

// ---- Pan ---------------------------------------------------------------------------------------

namespace {
Point windowToView(Point p, const View* v) {
    if (!v) return p;
    return v->convertPointFrom(p, nullptr);
}
}  // namespace

// Both ends are converted before subtracting, so the view's offset cancels out while its scale or
// rotation still applies.
Point PanGestureRecognizer::translationInView(const View* v) const {
    const Point a = windowToView(origin_, v);
    const Point b = windowToView(last_, v);
    return {b.x - a.x, b.y - a.y};
}

void PanGestureRecognizer::setTranslation(Point t, const View* v) {
    // Moves the origin so that the translation now reads `t` in that view.
    const Point b = windowToView(last_, v);
    // With the last point at x = 150 in the view and t.x = 0, the origin becomes 150; a move on to
    // 160 then reads as 10.
    const Point a{b.x - t.x, b.y - t.y};
    origin_ = v ? v->convertPointTo(a, nullptr) : a;
}

Point PanGestureRecognizer::velocityInView(const View* v) const {
    // A velocity is a direction, not a place: subtracting the converted zero point removes the
    // view's offset from it.
    const Point a = windowToView({0, 0}, v);
    const Point b = windowToView(velocity_, v);
    return {b.x - a.x, b.y - a.y};
}

void PanGestureRecognizer::touchesBegan(const TouchSet& touches, const Event& event) {
    if (static_cast<int>(this->touches().size()) > maximumNumberOfTouches) {
        // Too many fingers fail a pan that has not begun but end one that has, so its actions get
        // a proper finish.
        setState(state() == GestureState::Possible ? GestureState::Failed : GestureState::Ended);
        return;
    }
    // The counts are equal only when these are the first touches of the sequence. Fingers added
    // later keep the origin and so the translation so far.
    if (this->touches().size() == touches.size() && !touches.empty()) {
        origin_ = last_ = touches.front()->locationInView(nullptr);
        lastTime_ = event.timestamp();
        velocity_ = {};
    }
}

void PanGestureRecognizer::touchesMoved(const TouchSet&, const Event& event) {
    const Point p = locationInView(nullptr);
    const double dt = toSeconds(event.timestamp() - lastTime_);
    // A move of 10 points in 0.02 s gives 500 points per second. Events with the same timestamp
    // keep the previous velocity instead of dividing by zero.
    if (dt > 0) velocity_ = {(p.x - last_.x) / dt, (p.y - last_.y) / dt};
    last_ = p;
    lastTime_ = event.timestamp();
    if (state() == GestureState::Possible) {
        if (static_cast<int>(touches().size()) < minimumNumberOfTouches) return;
        // The pan begins at 10 points or more. The origin stays put, so the first translation
        // reported includes that distance.
        if (std::hypot(p.x - origin_.x, p.y - origin_.y) < kHysteresis) return;
        setState(GestureState::Began);
    } else {
        setState(GestureState::Changed);
    }
}

void PanGestureRecognizer::touchesEnded(const TouchSet&, const Event&) {
    if (state() == GestureState::Began || state() == GestureState::Changed)
        setState(GestureState::Ended);
    else if (state() == GestureState::Possible)
        setState(GestureState::Failed);
}

void PanGestureRecognizer::touchesCancelled(const TouchSet&, const Event&) {
    if (state() == GestureState::Began || state() == GestureState::Changed)
        setState(GestureState::Cancelled);
    else if (state() == GestureState::Possible)
        setState(GestureState::Failed);
}

void PanGestureRecognizer::reset() { origin_ = last_ = velocity_ = {}; }

}  // namespace plat
