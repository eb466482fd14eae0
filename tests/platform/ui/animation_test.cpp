// Animations on the virtual clock: timelines of view property animations (with delay, curves
// and springs), interruption, keyed layer animations that tests list and inspect (endless
// rotation, finite ones restoring the model), transitions, and the test switch that completes
// at once while completions still run in order.
#include <gtest/gtest.h>

#include <numbers>

#include "platform/ui/animation.h"
#include "platform/ui/view.h"
#include "support/test_env.h"

namespace animation_test {

using namespace plat;

// Runs view and layer animations on a virtual clock and checks what they leave behind. A test
// starts animations on the shared view, moves the clock through env, then reads the view's
// properties, the completion flags and the Animator's active count. The Animator is one shared
// object for the whole process, so it is reset before and after each test to keep leftovers from
// one out of the next.
class Animations : public ::testing::Test {
protected:
    void SetUp() override { Animator::shared().resetForTesting(); }
    void TearDown() override { Animator::shared().resetForTesting(); }
    test::TestEnv env;
    std::shared_ptr<View> view = std::make_shared<View>(Rect{0, 0, 100, 100});
};

TEST_F(Animations, LinearTimelinesOnTheClock) {
    struct Sample {
        double at;  // seconds since start
        double alpha;
        double x;
    };
    // 1 s linear after a 0.5 s delay: alpha 1 → 0, frame x 0 → 200.
    const std::vector<Sample> timeline = {{0.0, 1, 0}, {0.5, 1, 0}, {0.75, 0.75, 50}, {1.0, 0.5, 100}, {1.5, 0, 200}};
    // Collects one entry per completion call, so comparing it with {true} also catches a
    // completion that runs twice.
    std::vector<bool> done;
    animateWithDuration(
        1.0, 0.5, animation_option::CurveLinear,
        [&] {
            view->setAlpha(0);
            view->setFrame({200, 0, 100, 100});
        },
        [&](bool finished) { done.push_back(finished); });
    // Taking the start after the call is exact, because the virtual clock moves when the test
    // advances it. Samples are absolute offsets from here, so rounding does not add up from step
    // to step.
    const TimePoint start = env.now();
    for (const auto& s : timeline) {
        env.advanceTo(start + seconds(s.at));
        // The 60 Hz ticks land within one frame of the sample time.
        EXPECT_NEAR(view->alpha(), s.alpha, 1.0 / 60 + 1e-9) << s.at;
        // The frame covers 200 points in one second, so a tick that is one frame off is 200/60,
        // about 3.3 points, away. The sample at 0.75 s is 0.25 s past the delay, hence x = 50 and
        // alpha = 0.75.
        EXPECT_NEAR(view->frame().origin.x, s.x, 200.0 / 60 + 1e-9) << s.at;
    }
    // The last sample sits right on the end of the animation, so a few more ticks are allowed for
    // the final one and its completion.
    env.advance(seconds(0.1));
    EXPECT_EQ(done, std::vector<bool>{true});
    EXPECT_EQ(Animator::shared().activeCount(), 0u);
}

TEST_F(Animations, CurvesAndSpringsEndExactlyAndSpringsOvershoot) {
    for (auto f :
         {TimingFunction::Linear, TimingFunction::EaseIn, TimingFunction::EaseOut, TimingFunction::EaseInEaseOut}) {
        EXPECT_DOUBLE_EQ(timingProgress(f, 0), 0);
        EXPECT_NEAR(timingProgress(f, 1), 1, 1e-9);
    }
    // A quarter of the way through, ease-in must lag behind linear progress and ease-out must lead
    // it. Swapped curves would still pass the end point checks above.
    EXPECT_LT(timingProgress(TimingFunction::EaseIn, 0.25), 0.25);
    EXPECT_GT(timingProgress(TimingFunction::EaseOut, 0.25), 0.25);
    double peak = 0;
    // With 0.3 as first argument the spring has to swing at least 5% past its target; with 1.0,
    // below, it must approach without passing it.
    for (int i = 0; i <= 100; ++i)
        peak = std::max(peak, springProgress(0.3, 0, i / 100.0));
    EXPECT_GT(peak, 1.05);
    for (int i = 0; i <= 100; ++i)
        EXPECT_LE(springProgress(1.0, 0, i / 100.0), 1.0 + 1e-9);
    // Exact equality matters here: a spring that still swings near the end has to land on the
    // target, not on a leftover fraction of the swing.
    EXPECT_EQ(springProgress(0.3, 0, 1), 1);

    bool done = false;
    animateWithSpring(
        0.5, 0, 0.5, 0, 0,
        [&] {
            view->setCenter({300, 50});
        },
        [&](bool) { done = true; });
    env.advance(seconds(1));
    EXPECT_TRUE(done);
    EXPECT_EQ(view->center(), (Point{300, 50}));
}

TEST_F(Animations, SettingAPropertyStopsItsAnimation) {
    // Records which completion ran and with which flag, so one comparison checks both the order
    // and the outcome.
    std::vector<std::string> order;
    animateWithDuration(
        1.0, [&] { view->setAlpha(0); }, [&](bool f) { order.push_back(f ? "first:done" : "first:stopped"); });
    env.advance(seconds(0.5));
    animateWithDuration(
        0.2, [&] { view->setAlpha(1); }, [&](bool f) { order.push_back(f ? "second:done" : "second:stopped"); });
    // The clock ends at 1.5 s, past the second animation's end at 0.7 s and also past 1.0 s, where
    // the first would have ended. Had the first survived, it would show up as an extra entry or
    // pull alpha back to 0.
    env.advance(seconds(1));
    EXPECT_EQ(order, (std::vector<std::string>{"first:stopped", "second:done"}));
    EXPECT_EQ(view->alpha(), 1);
    // A direct set wins at once.
    animateWithDuration(1.0, [&] { view->setBackgroundColor(Color::black()); });
    env.advance(seconds(0.3));
    // This set is outside any animation block. The clock then passes the old animation's end at 1
    // s, which shows that it no longer writes the colour.
    view->setBackgroundColor(Color::whiteColor());
    env.advance(seconds(1));
    EXPECT_EQ(view->backgroundColor(), std::optional<Color>(Color::whiteColor()));
}

TEST_F(Animations, KeyedLayerAnimationsAreListedAndRestoreTheModel) {
    LayerAnimation spin;
    spin.keyPath = "transform.rotation.z";
    // No start value is given, so the turn begins at the model's own rotation, here none.
    spin.toValue = 2 * std::numbers::pi;
    spin.duration = 1;
    spin.repeatCount = LayerAnimation::kForever;
    view->layer().addAnimation(spin, "rotation");
    LayerAnimation fade;
    fade.keyPath = "opacity";
    fade.fromValue = 1.0;
    fade.toValue = 0.0;
    fade.duration = 0.4;
    bool faded = false;
    // The flag starts out false, so it turns true only if the fade reports that it ran to its end.
    fade.didStop = [&](bool f) { faded = f; };
    view->layer().addAnimation(fade, "fade");
    EXPECT_EQ(view->layer().animationKeys(), (std::vector<std::string>{"rotation", "fade"}));
    ASSERT_TRUE(view->layer().animationForKey("rotation"));
    EXPECT_TRUE(view->layer().animationForKey("rotation")->isEndless());

    // A quarter of 2π is π/2, whose sine is 1, and b holds that sine.
    env.advance(seconds(0.25));
    // A quarter turn after a quarter of a second (linear).
    EXPECT_NEAR(view->transform().b, 1.0, 0.11);
    // The clock is now at 0.75 s, past the 0.4 s fade but in the middle of the endless spin, so
    // one key goes and the other stays.
    env.advance(seconds(0.5));
    EXPECT_TRUE(faded);
    EXPECT_EQ(view->alpha(), 1) << "the model value is back once the animation is gone";
    EXPECT_EQ(view->layer().animationKeys(), std::vector<std::string>{"rotation"});
    env.advance(seconds(10));
    EXPECT_EQ(view->layer().animationKeys(), std::vector<std::string>{"rotation"});
    // Removal puts the model transform back at once, with no further tick of the clock.
    view->layer().removeAnimationForKey("rotation");
    EXPECT_TRUE(view->transform().isIdentity());
    EXPECT_EQ(Animator::shared().activeCount(), 0u);
}

TEST_F(Animations, ScaleKeyPathSetsTheScaleOfAModelScaledToNothing) {
    // A pulsing dot whose model is scaled to 0 shows the animation's scale, not 0 times it, and
    // keeps its turn and move.
    view->setTransform(AffineTransform::scale(0, 0));
    LayerAnimation pulse;
    pulse.keyPath = "transform.scale";
    pulse.fromValue = 1.0;
    pulse.toValue = 0.0;
    pulse.duration = 1;
    pulse.repeatCount = LayerAnimation::kForever;
    view->layer().addAnimation(pulse, "pulse");
    // The scale runs from 1 to 0 in one second, so it is 0.75 here. Multiplied into the model's
    // scale of 0 it would stay 0.
    env.advance(seconds(0.25));
    EXPECT_NEAR(view->transform().a, 0.75, 0.02);
    EXPECT_NEAR(view->transform().d, 0.75, 0.02);
    view->layer().removeAnimationForKey("pulse");
    EXPECT_EQ(view->transform(), AffineTransform::scale(0, 0));

    // A quarter turn has a = 0, b = 1, c = -1. At half time the animated scale is 0.5, which gives
    // b = 0.5 and c = -0.5, while the translation must come through unchanged.
    const AffineTransform turned = AffineTransform::rotation(std::numbers::pi / 2).translated(5, 6);
    view->setTransform(turned);
    view->layer().addAnimation(pulse, "pulse");
    env.advance(seconds(0.5));
    const AffineTransform t = view->transform();
    EXPECT_NEAR(t.a, 0, 1e-9);
    EXPECT_NEAR(t.b, 0.5, 0.02);  // half size, still a quarter turn
    EXPECT_NEAR(t.c, -0.5, 0.02);
    EXPECT_EQ(t.tx, turned.tx);
    EXPECT_EQ(t.ty, turned.ty);
}

TEST_F(Animations, FlipTransitionIsInspectableWhileItRuns) {
    bool done = false;
    transitionWithView(
        *view, 0.5, animation_option::TransitionFlipFromLeft, [&] { view->setTag(7); }, [&](bool) { done = true; });
    // The change block runs inside the call, before any time passes; the flip itself is listed
    // under the key "transition" until it ends.
    EXPECT_EQ(view->tag(), 7);
    auto t = view->layer().animationForKey("transition");
    ASSERT_TRUE(t);
    EXPECT_EQ(t->type, "flip");
    EXPECT_EQ(t->subtype, "fromLeft");
    env.advance(seconds(0.6));
    EXPECT_TRUE(done);
    EXPECT_FALSE(view->layer().animationForKey("transition"));
}

TEST_F(Animations, TestSwitchCompletesAtOnceWithCompletionsInOrder) {
    Animator::setCompletesImmediately(true);
    std::vector<int> order;
    animateWithDuration(
        5, [&] { view->setAlpha(0.2); }, [&](bool f) { order.push_back(f ? 1 : -1); });
    // The 5 s animation has already put its end value in place, though its completion is still
    // waiting.
    EXPECT_EQ(view->alpha(), 0.2);
    // The 3 s delay is skipped as well, not just the duration.
    animateWithDuration(
        0.1, 3, 0,
        [&] {
            view->setCenter({10, 10});
        },
        [&](bool f) { order.push_back(f ? 2 : -2); });
    // A block that changes nothing still gets its completion, flagged as finished and in its turn
    // after the other two.
    animateWithDuration(
        1, [] {}, [&](bool f) { order.push_back(f ? 3 : -3); });
    LayerAnimation spin;
    spin.keyPath = "transform.rotation.z";
    spin.toValue = 1.0;
    // An endless animation has no end to jump to, so the switch leaves it registered: its key
    // stays listed and it is the one still counted as active.
    spin.repeatCount = LayerAnimation::kForever;
    view->layer().addAnimation(spin, "spin");
    EXPECT_TRUE(order.empty()) << "completions run later on the main queue";
    env.runUntilIdle();
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(view->center(), (Point{10, 10}));
    EXPECT_EQ(view->layer().animationKeys(), std::vector<std::string>{"spin"});
    EXPECT_TRUE(view->transform().isIdentity());
    EXPECT_EQ(Animator::shared().activeCount(), 1u);
}

}  // namespace animation_test

namespace animation_test {

TEST_F(Animations, AViewThatGoesAwayEndsItsAnimations) {
    auto doomed = std::make_shared<plat::View>(plat::Rect{0, 0, 10, 10});
    std::vector<bool> done;
    plat::animateWithDuration(
        1, [&] { doomed->setAlpha(0); }, [&](bool f) { done.push_back(f); });
    plat::LayerAnimation spin;
    spin.keyPath = "transform.rotation.z";
    spin.toValue = 1.0;
    spin.repeatCount = plat::LayerAnimation::kForever;
    spin.didStop = [&](bool f) { done.push_back(f); };
    doomed->layer().addAnimation(spin, "spin");
    // Drops the only owner while one finite and one endless animation are running. The Animator
    // must not keep the view alive, and both callbacks must report false.
    doomed.reset();
    // Two seconds also pass the finite animation's natural end, so a late second completion would
    // add an entry.
    env.advance(plat::seconds(2));
    EXPECT_EQ(done, (std::vector<bool>{false, false}));
    EXPECT_EQ(plat::Animator::shared().activeCount(), 0u);
    // A new view never sees the old one's animations.
    auto fresh = std::make_shared<plat::View>(plat::Rect{0, 0, 10, 10});
    EXPECT_TRUE(fresh->layer().animationKeys().empty());
}

}  // namespace animation_test
