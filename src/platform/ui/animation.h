#pragma once
// Animations on the one clock.
//
// View animations: inside the `animations` block, changes of alpha, frame/bounds, centre,
// transform and background colour are recorded instead of applied at once; each then moves from
// its old value to its new one over `duration` after `delay`, stepped by a main run-loop timer at
// 60 Hz (so the virtual clock of tests drives it). While one runs, the property reads the value in
// flight; at the end it holds the value the block set. Setting a property that is being animated
// (directly or by a new animation) stops that animation, whose completion then gets `false`.
// Completions always run later on the main queue, also for zero durations, in the order the
// animations finished.
//
// Keyed layer animations (`Layer::addAnimation`): a basic animation of "opacity", "position",
// "transform.rotation.z" or "transform.scale", or a transition ("fade", "flip"). They show on the
// layer while they run and leave the model value as it was when they end (unless they keep their
// final value). Tests list them with `animationKeys` and read them with `animationForKey`.
//
// Test switch: `Animator::setCompletesImmediately(true)` ends every finite animation at once
// (final values applied when the block returns) while its completion still runs on the main queue
// in order. Endless animations stay listed but do not move.
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <variant>

#include "platform/dispatch/clock.h"
#include "platform/ui/color.h"
#include "platform/ui/geometry.h"

namespace plat {

class View;
class Layer;

namespace animation_option {
inline constexpr unsigned LayoutSubviews = 1u << 0;
inline constexpr unsigned AllowUserInteraction = 1u << 1;
inline constexpr unsigned BeginFromCurrentState = 1u << 2;
inline constexpr unsigned Repeat = 1u << 3;
inline constexpr unsigned Autoreverse = 1u << 4;
inline constexpr unsigned CurveEaseInOut = 0u << 16;
inline constexpr unsigned CurveEaseIn = 1u << 16;
inline constexpr unsigned CurveEaseOut = 2u << 16;
inline constexpr unsigned CurveLinear = 3u << 16;
inline constexpr unsigned TransitionNone = 0u << 20;
inline constexpr unsigned TransitionFlipFromLeft = 1u << 20;
inline constexpr unsigned TransitionFlipFromRight = 2u << 20;
inline constexpr unsigned TransitionCurlUp = 3u << 20;
inline constexpr unsigned TransitionCurlDown = 4u << 20;
inline constexpr unsigned TransitionCrossDissolve = 5u << 20;
inline constexpr unsigned TransitionFlipFromTop = 6u << 20;
inline constexpr unsigned TransitionFlipFromBottom = 7u << 20;
}  // namespace animation_option

enum class TimingFunction { Linear, EaseIn, EaseOut, EaseInEaseOut, Default };

// A value a keyed animation moves between.
using AnimationValue = std::variant<double, Point>;

// A keyed layer animation: a basic animation (keyPath set) or a transition (type set).
struct LayerAnimation {
    std::string keyPath;                      // "opacity", "position", "transform.rotation.z", "transform.scale"
    std::optional<AnimationValue> fromValue;  // default: the model value
    std::optional<AnimationValue> toValue;    // default: the model value
    std::optional<AnimationValue> byValue;    // added to fromValue when toValue is not set
    std::string type;                         // transitions: "fade", "push", "moveIn", "reveal", "flip"
    std::string subtype;                      // "fromLeft", "fromRight", "fromTop", "fromBottom"
    double duration = 0.25;
    double beginTime = 0;    // seconds after adding
    double repeatCount = 0;  // `kForever` repeats without end
    bool autoreverses = false;
    bool removedOnCompletion = true;
    bool fillForwards = false;  // keeps showing the final value once done (with !removedOnCompletion)
    TimingFunction timing = TimingFunction::Default;
    // Called on the main queue when it ends (`false` when removed before it finished).
    std::function<void(bool finished)> didStop;

    static constexpr double kForever = std::numeric_limits<double>::infinity();
    bool isEndless() const { return std::isinf(repeatCount); }
    // The whole run time (repeats and reversals included); infinite for endless ones.
    double totalDuration() const;
};

// A view animation as tests see it.
struct RunningAnimation {
    std::string property;  // "alpha", "position", "bounds", "transform", "backgroundColor"
    std::weak_ptr<View> view;
    TimePoint start;
    Duration duration;
};

class Animator {
public:
    static Animator& shared();

    // The test switch (see the header comment).
    static void setCompletesImmediately(bool on);
    static bool completesImmediately();

    // Records model changes made by `animations` and animates them.
    void animate(double duration, double delay, unsigned options, const std::function<void()>& animations,
                 std::function<void(bool)> completion, std::optional<std::pair<double, double>> spring = {});
    // Runs `animations` at once (nothing is recorded).
    void performWithoutAnimation(const std::function<void()>& animations);
    // A transition of a view's contents: the block applies at once and the view shows the
    // transition (a "transition" keyed animation) for `duration`.
    void transition(View& view, double duration, unsigned options, const std::function<void()>& animations,
                    std::function<void(bool)> completion);

    // View animations in flight (for tests).
    std::vector<RunningAnimation> runningAnimations() const;
    std::size_t activeCount() const;
    // Stops every animation of a view (completions get false); final values are applied.
    void finishAnimations(View& view);
    // Drops everything without running completions.
    void resetForTesting();

    struct Impl;
    Impl& impl() { return *impl_; }

private:
    Animator();
    std::unique_ptr<Impl> impl_;
};

// The platform's class methods of views, as free functions.
void animateWithDuration(double duration, const std::function<void()>& animations,
                         std::function<void(bool)> completion = {});
void animateWithDuration(double duration, double delay, unsigned options, const std::function<void()>& animations,
                         std::function<void(bool)> completion = {});
// Spring animation: damping ratio 0..1 (1: no overshoot) and initial velocity in units of the
// whole change per second.
void animateWithSpring(double duration, double delay, double damping, double velocity, unsigned options,
                       const std::function<void()>& animations, std::function<void(bool)> completion = {});
void transitionWithView(View& view, double duration, unsigned options, const std::function<void()>& animations,
                        std::function<void(bool)> completion = {});
void performWithoutAnimation(const std::function<void()>& animations);

// Progress of a timing curve at linear progress t in [0, 1].
double timingProgress(TimingFunction f, double t);
// A damped spring's progress at t in [0, 1] of its duration.
double springProgress(double damping, double velocity, double t);

}  // namespace plat
