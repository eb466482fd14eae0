#pragma once
// Gesture recognisers with the platform's rules:
// - touches go to the recognisers of the touched view and of all its ancestors before the view;
// - when a recogniser recognises and cancels touches in view (the default), the touched view gets
//   touchesCancelled instead of touchesEnded;
// - before a recogniser leaves the possible state, the touched view is asked
//   (`View::gestureRecognizerShouldBegin`): an enabled control refuses a single-tap recogniser of
//   an ancestor, so a button takes a tap before a tap recogniser of its superview;
// - one recogniser at a time: once one has begun or recognised, the others of the same touch fail
//   unless a delegate allows them to recognise together.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/class_name.h"
#include "platform/ui/geometry.h"
#include "platform/ui/responder.h"

namespace plat {

class View;

enum class GestureState { Possible = 0, Began = 1, Changed = 2, Ended = 3, Cancelled = 4, Failed = 5 };
// Discrete recognisers (taps) end in this state.
inline constexpr GestureState kGestureRecognized = GestureState::Ended;

class GestureRecognizer : public std::enable_shared_from_this<GestureRecognizer> {
public:
    using Action = std::function<void(GestureRecognizer&)>;

    explicit GestureRecognizer(Action action = {});
    virtual ~GestureRecognizer() = default;
    GestureRecognizer(const GestureRecognizer&) = delete;
    GestureRecognizer& operator=(const GestureRecognizer&) = delete;

    void addTarget(Action action);
    void removeAllTargets() { actions_.clear(); }

    GestureState state() const { return state_; }
    bool isEnabled() const { return enabled_; }
    void setEnabled(bool e);
    View* view() const { return view_; }
    virtual std::string className() const { return "UIGestureRecognizer"; }

    bool cancelsTouchesInView = true;
    bool delaysTouchesBegan = false;
    bool delaysTouchesEnded = true;

    // The delegate's answers (none set: yes, yes, no).
    std::function<bool(GestureRecognizer&)> shouldBegin;
    std::function<bool(GestureRecognizer&, const Touch&)> shouldReceiveTouch;
    std::function<bool(GestureRecognizer&, GestureRecognizer&)> shouldRecognizeSimultaneously;

    // The centroid of the recogniser's touches in a view (the window when null).
    Point locationInView(const View* view) const;
    std::size_t numberOfTouches() const { return touches_.size(); }

    // ---- Called by the application's touch delivery ----
    void deliverBegan(const TouchSet& touches, const Event& event);
    void deliverMoved(const TouchSet& touches, const Event& event);
    void deliverEnded(const TouchSet& touches, const Event& event);
    void deliverCancelled(const TouchSet& touches, const Event& event);
    // After the touches of a sequence are all gone: back to possible.
    void finishSequence();
    bool isTracking() const {
        return state_ == GestureState::Possible || state_ == GestureState::Began || state_ == GestureState::Changed;
    }
    // Whether it has taken the touches from their view (began or recognised, cancelling them).
    bool hasTakenTouches() const;

protected:
    virtual void touchesBegan(const TouchSet& touches, const Event& event);
    virtual void touchesMoved(const TouchSet& touches, const Event& event);
    virtual void touchesEnded(const TouchSet& touches, const Event& event);
    virtual void touchesCancelled(const TouchSet& touches, const Event& event);
    virtual void reset() {}
    // Moves the state; leaving the possible state is refused (the recogniser fails) when the
    // touched view, the delegate or an already recognising rival says no. Actions run on began,
    // changed, ended and cancelled.
    void setState(GestureState s);
    const TouchSet& touches() const { return touches_; }

private:
    friend class View;
    void setView(View* v) { view_ = v; }
    bool mayBegin();

    View* view_ = nullptr;
    std::vector<Action> actions_;
    GestureState state_ = GestureState::Possible;
    bool enabled_ = true;
    TouchSet touches_;
};

class TapGestureRecognizer : public GestureRecognizer {
public:
    using GestureRecognizer::GestureRecognizer;
    PLAT_CLASS_NAME("UITapGestureRecognizer")

    int numberOfTapsRequired = 1;
    int numberOfTouchesRequired = 1;
    // A touch that moves further than this from where it began is not a tap.
    static constexpr double kAllowableMovement = 10;

protected:
    void touchesBegan(const TouchSet& touches, const Event& event) override;
    void touchesMoved(const TouchSet& touches, const Event& event) override;
    void touchesEnded(const TouchSet& touches, const Event& event) override;
    void touchesCancelled(const TouchSet& touches, const Event& event) override;
    void reset() override;

private:
    Point start_;
};

class PanGestureRecognizer : public GestureRecognizer {
public:
    using GestureRecognizer::GestureRecognizer;
    PLAT_CLASS_NAME("UIPanGestureRecognizer")

    // How far the touch moved since it began (or since the last setTranslation), in a view.
    Point translationInView(const View* view) const;
    void setTranslation(Point translation, const View* view);
    // Points per second of the last movement.
    Point velocityInView(const View* view) const;

    int minimumNumberOfTouches = 1;
    int maximumNumberOfTouches = 1 << 20;
    static constexpr double kHysteresis = 10;

protected:
    void touchesBegan(const TouchSet& touches, const Event& event) override;
    void touchesMoved(const TouchSet& touches, const Event& event) override;
    void touchesEnded(const TouchSet& touches, const Event& event) override;
    void touchesCancelled(const TouchSet& touches, const Event& event) override;
    void reset() override;

private:
    Point origin_;  // window coordinates
    Point last_;
    TimePoint lastTime_{};
    Point velocity_;  // window coordinates per second
};

}  // namespace plat
