#pragma once
// Controls: states, target-actions and touch tracking as on the platform.
// - A touch that begins in an enabled control highlights it and sends touch-down. While it moves,
//   the control counts it inside while it stays within 70 points of the bounds (the platform's
//   tracking margin), sending drag-inside/outside and drag-enter/exit; the highlight follows.
// - When it lifts, touch-up-inside or touch-up-outside is sent by that same test.
// - A disabled control sends nothing and passes its touches up the responder chain; a control
//   with user interaction off is not hit at all, so touches reach what lies behind it.
// - An enabled control keeps single-tap recognisers of its ancestors from taking its taps.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/ui/view.h"

namespace plat {

namespace control_event {
inline constexpr unsigned TouchDown = 1u << 0;
inline constexpr unsigned TouchDownRepeat = 1u << 1;
inline constexpr unsigned TouchDragInside = 1u << 2;
inline constexpr unsigned TouchDragOutside = 1u << 3;
inline constexpr unsigned TouchDragEnter = 1u << 4;
inline constexpr unsigned TouchDragExit = 1u << 5;
inline constexpr unsigned TouchUpInside = 1u << 6;
inline constexpr unsigned TouchUpOutside = 1u << 7;
inline constexpr unsigned TouchCancel = 1u << 8;
inline constexpr unsigned ValueChanged = 1u << 12;
inline constexpr unsigned PrimaryActionTriggered = 1u << 13;
inline constexpr unsigned EditingDidBegin = 1u << 16;
inline constexpr unsigned EditingChanged = 1u << 17;
inline constexpr unsigned EditingDidEnd = 1u << 18;
inline constexpr unsigned EditingDidEndOnExit = 1u << 19;
inline constexpr unsigned AllTouchEvents = 0x0FFFu;
inline constexpr unsigned AllEditingEvents = 0x000F0000u;
inline constexpr unsigned AllEvents = 0xFFFFFFFFu;
}  // namespace control_event

// State bits, as the platform numbers them (normal is 0).
namespace control_state {
inline constexpr unsigned Normal = 0;
inline constexpr unsigned Highlighted = 1u << 0;
inline constexpr unsigned Disabled = 1u << 1;
inline constexpr unsigned Selected = 1u << 2;
}  // namespace control_state

enum class ContentHorizontalAlignment { Center = 0, Left = 1, Right = 2, Fill = 3 };
enum class ContentVerticalAlignment { Center = 0, Top = 1, Bottom = 2, Fill = 3 };

class Control : public View {
public:
    using Action = std::function<void(Control& sender)>;
    using ActionId = std::uint64_t;

    Control();
    explicit Control(const Rect& frame);
    PLAT_CLASS_NAME("UIControl")

    // Adds an action for the events (a mask of control_event bits); actions run in the order added.
    ActionId addTarget(unsigned events, Action action);
    // Removes one action, or every action for the given events when `id` is 0.
    void removeTarget(ActionId id, unsigned events = control_event::AllEvents);
    unsigned allControlEvents() const;
    // Runs the actions registered for any of the events.
    void sendActionsForControlEvents(unsigned events);

    bool isEnabled() const { return enabled_; }
    virtual void setEnabled(bool enabled);
    bool isSelected() const { return selected_; }
    virtual void setSelected(bool selected);
    bool isHighlighted() const { return highlighted_; }
    virtual void setHighlighted(bool highlighted);
    // The state bits of the three flags.
    unsigned state() const;
    bool isTracking() const { return tracking_; }
    bool isTouchInside() const { return touchInside_; }

    ContentHorizontalAlignment contentHorizontalAlignment() const { return hAlign_; }
    void setContentHorizontalAlignment(ContentHorizontalAlignment a);
    ContentVerticalAlignment contentVerticalAlignment() const { return vAlign_; }
    void setContentVerticalAlignment(ContentVerticalAlignment a);

    // The margin around the bounds within which a tracked touch still counts as inside.
    static constexpr double kTrackingMargin = 70;

    void touchesBegan(const TouchSet& touches, const Event& event) override;
    void touchesMoved(const TouchSet& touches, const Event& event) override;
    void touchesEnded(const TouchSet& touches, const Event& event) override;
    void touchesCancelled(const TouchSet& touches, const Event& event) override;
    bool gestureRecognizerShouldBegin(const GestureRecognizer& recognizer) override;

protected:
    // Called when the state changes (buttons restyle).
    virtual void stateDidChange() {}

private:
    bool insideTrackingArea(Point p) const;
    struct Target {
        ActionId id;
        unsigned events;
        Action action;
    };
    std::vector<Target> targets_;
    ActionId nextId_ = 1;
    bool enabled_ = true;
    bool selected_ = false;
    bool highlighted_ = false;
    bool tracking_ = false;
    bool touchInside_ = false;
    ContentHorizontalAlignment hAlign_ = ContentHorizontalAlignment::Center;
    ContentVerticalAlignment vAlign_ = ContentVerticalAlignment::Center;
};

}  // namespace plat
