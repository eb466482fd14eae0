/*
 * Turns the touches a view receives into state flags and control events, and hands those events to
 * registered actions. touchesBegan starts tracking, touchesMoved compares each position with the
 * one before to find enter and exit, and touchesEnded or touchesCancelled stops tracking before
 * the closing event goes out. The state setters return early when nothing changes, so
 * stateDidChange runs on real changes.
 */
#include "platform/ui/control.h"

#include <algorithm>

#include "platform/ui/gesture.h"

namespace plat {

Control::Control() = default;
Control::Control(const Rect& frame) : View(frame) {}

Control::ActionId Control::addTarget(unsigned events, Action action) {
    // Ids start at 1, which leaves 0 free to mean every action in removeTarget.
    const ActionId id = nextId_++;
    targets_.push_back({id, events, std::move(action)});
    return id;
}

void Control::removeTarget(ActionId id, unsigned events) {
    for (auto& t : targets_) {
        // An entry for TouchDown and TouchUpInside (0x41) removed for TouchDown (0x01) stays
        // registered with 0x40.
        if (id == 0 || t.id == id) t.events &= ~events;
    }
    std::erase_if(targets_, [](const Target& t) { return t.events == 0; });
}

unsigned Control::allControlEvents() const {
    unsigned m = 0;
    for (const auto& t : targets_)
        m |= t.events;
    return m;
}

void Control::sendActionsForControlEvents(unsigned events) {
    // Keep this alive and the list stable while actions run (an action may close the screen).
    auto self = weak_from_this().lock();
    // An action added by a running action waits for the next send; one removed meanwhile still
    // runs in this send.
    const auto targets = targets_;
    for (const auto& t : targets) {
        // An action runs once per send, even when several of its bits match.
        if ((t.events & events) && t.action) t.action(*this);
    }
}

void Control::setEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    if (!enabled) {
        // Written directly, not through setHighlighted, so the whole change causes one
        // stateDidChange. With tracking off, the rest of a touch in progress goes to View and
        // sends no control events.
        highlighted_ = false;
        tracking_ = false;
    }
    stateDidChange();
    setNeedsDisplay();
}

void Control::setSelected(bool selected) {
    if (selected_ == selected) return;
    selected_ = selected;
    stateDidChange();
    setNeedsDisplay();
}

void Control::setHighlighted(bool highlighted) {
    if (highlighted_ == highlighted) return;
    highlighted_ = highlighted;
    stateDidChange();
    setNeedsDisplay();
}

unsigned Control::state() const {
    unsigned s = control_state::Normal;
    if (highlighted_) s |= control_state::Highlighted;
    if (!enabled_) s |= control_state::Disabled;
    if (selected_) s |= control_state::Selected;
    return s;
}

void Control::setContentHorizontalAlignment(ContentHorizontalAlignment a) {
    hAlign_ = a;
    setNeedsLayout();
}

void Control::setContentVerticalAlignment(ContentVerticalAlignment a) {
    vAlign_ = a;
    setNeedsLayout();
}

bool Control::insideTrackingArea(Point p) const {
    // Negative insets grow the rectangle: bounds of 100 by 40 at the origin reach from -70 to 170
    // across and from -70 to 110 down.
    return bounds().insetBy(-kTrackingMargin, -kTrackingMargin).contains(p);
}

void Control::touchesBegan(const TouchSet& touches, const Event& event) {
    if (!enabled_ || touches.empty()) {
        View::touchesBegan(touches, event);
        return;
    }
    tracking_ = true;
    touchInside_ = true;
    setHighlighted(true);
    const int taps = touches.front()->tapCount();
    // A second tap sends both bits in one call, so an action registered for both runs once.
    sendActionsForControlEvents(taps > 1 ? (control_event::TouchDown | control_event::TouchDownRepeat)
                                         : control_event::TouchDown);
}

void Control::touchesMoved(const TouchSet& touches, const Event& event) {
    if (!enabled_ || !tracking_ || touches.empty()) {
        if (!tracking_) View::touchesMoved(touches, event);
        return;
    }
    const bool inside = insideTrackingArea(touches.front()->locationInView(this));
    const bool was = touchInside_;
    touchInside_ = inside;
    setHighlighted(inside);
    unsigned events = inside ? control_event::TouchDragInside : control_event::TouchDragOutside;
    // Moves that go inside, outside, outside, inside send DragInside, then DragOutside with
    // DragExit, DragOutside alone, and DragInside with DragEnter.
    if (inside && !was) events |= control_event::TouchDragEnter;
    if (!inside && was) events |= control_event::TouchDragExit;
    sendActionsForControlEvents(events);
}

void Control::touchesEnded(const TouchSet& touches, const Event& event) {
    if (!tracking_ || touches.empty()) {
        View::touchesEnded(touches, event);
        return;
    }
    tracking_ = false;
    const bool inside = insideTrackingArea(touches.front()->locationInView(this));
    touchInside_ = inside;
    setHighlighted(false);
    // Asked again because setHighlighted can run subclass code that disables the control.
    if (enabled_) sendActionsForControlEvents(inside ? control_event::TouchUpInside : control_event::TouchUpOutside);
}

void Control::touchesCancelled(const TouchSet& touches, const Event& event) {
    if (!tracking_) {
        View::touchesCancelled(touches, event);
        return;
    }
    tracking_ = false;
    touchInside_ = false;
    setHighlighted(false);
    sendActionsForControlEvents(control_event::TouchCancel);
}

bool Control::gestureRecognizerShouldBegin(const GestureRecognizer& recognizer) {
    // The control's own tap wins over a single-tap recogniser of an ancestor.
    if (enabled_ && recognizer.view() != this) {
        if (auto* tap = dynamic_cast<const TapGestureRecognizer*>(&recognizer)) {
            // Recognisers that need more taps or fingers, and the control's own, may still begin.
            if (tap->numberOfTapsRequired == 1 && tap->numberOfTouchesRequired == 1) return false;
        }
    }
    return true;
}

}  // namespace plat
