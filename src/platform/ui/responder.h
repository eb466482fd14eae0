#pragma once
// Responders, touches and touch events. Touches reach the view that hit-testing found; what it
// does not handle travels up the responder chain (superview, then the view's controller).
#include <functional>
#include <memory>
#include <vector>

#include "platform/dispatch/clock.h"
#include "platform/ui/geometry.h"

namespace plat {

class View;
class Window;
class GestureRecognizer;

enum class TouchPhase { Began = 0, Moved = 1, Stationary = 2, Ended = 3, Cancelled = 4 };

class Touch {
public:
    TouchPhase phase() const { return phase_; }
    int tapCount() const { return tapCount_; }
    TimePoint timestamp() const { return timestamp_; }
    // The view hit-testing found when the touch began (null once it left its window).
    std::shared_ptr<View> view() const { return view_.lock(); }
    std::shared_ptr<Window> window() const { return window_.lock(); }
    // The location in a view's coordinates (in the window's when `view` is null).
    Point locationInView(const View* view) const;
    Point previousLocationInView(const View* view) const;
    // The gesture recognisers this touch is delivered to.
    const std::vector<std::shared_ptr<GestureRecognizer>>& gestureRecognizers() const { return recognizers_; }

private:
    friend class Application;
    TouchPhase phase_ = TouchPhase::Began;
    int tapCount_ = 1;
    TimePoint timestamp_{};
    std::weak_ptr<View> view_;
    std::weak_ptr<Window> window_;
    Point location_;  // in the window
    Point previous_;
    std::vector<std::shared_ptr<GestureRecognizer>> recognizers_;
    bool deliverToView_ = true;  // false once a recogniser cancelled it in its view
};

using TouchSet = std::vector<std::shared_ptr<Touch>>;

class Event {
public:
    TimePoint timestamp() const { return timestamp_; }
    const TouchSet& allTouches() const { return touches_; }

private:
    friend class Application;
    TimePoint timestamp_{};
    TouchSet touches_;
};

class Responder {
public:
    Responder() = default;
    Responder(const Responder&) = delete;
    Responder& operator=(const Responder&) = delete;
    virtual ~Responder();

    // The next link of the chain: a view's controller, else its superview; a window's application.
    virtual Responder* nextResponder() const { return nullptr; }

    // Touch handling. The default passes the touches on to the next responder.
    virtual void touchesBegan(const TouchSet& touches, const Event& event);
    virtual void touchesMoved(const TouchSet& touches, const Event& event);
    virtual void touchesEnded(const TouchSet& touches, const Event& event);
    virtual void touchesCancelled(const TouchSet& touches, const Event& event);

    // First responder (text entry). Only one responder is first at a time, application-wide.
    virtual bool canBecomeFirstResponder() const { return false; }
    virtual bool canResignFirstResponder() const { return true; }
    virtual bool becomeFirstResponder();
    virtual bool resignFirstResponder();
    bool isFirstResponder() const;
    static Responder* currentFirstResponder();
    // Heard whenever the first responder changes (the shell routes keys by it). One observer; an
    // empty function removes it. Main thread.
    static void setFirstResponderObserver(std::function<void()> observer);
};

}  // namespace plat
