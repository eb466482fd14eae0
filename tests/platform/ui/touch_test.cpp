// Touch delivery: control events inside and outside, gesture recogniser priority, pass-through
// of locked and disabled controls, touch phases and locations, the responder chain, first
// responder and endEditing.
#include <gtest/gtest.h>

#include <numbers>

#include "platform/ui/application.h"
#include "platform/ui/button.h"
#include "platform/ui/gesture.h"
#include "platform/ui/image_view.h"
#include "platform/ui/window.h"
#include "support/test_env.h"

namespace touch_test {

using namespace plat;
namespace ev = control_event;

// A view that writes down the touches it receives.
class TouchLog : public View {
public:
    using View::View;
    std::vector<std::string> log;
    std::vector<Point> locations;
    void touchesBegan(const TouchSet& t, const Event&) override { note("began", t); }
    void touchesMoved(const TouchSet& t, const Event&) override { note("moved", t); }
    void touchesEnded(const TouchSet& t, const Event&) override { note("ended", t); }
    void touchesCancelled(const TouchSet& t, const Event&) override { note("cancelled", t); }

private:
    void note(const char* what, const TouchSet& t) {
        log.push_back(what);
        locations.push_back(t.front()->locationInView(this));
    }
};

class Touches : public ::testing::Test {
protected:
    void SetUp() override {
        Application::shared().resetForTesting();
        window = std::make_shared<Window>(Rect{0, 0, 375, 667});
        window->makeKeyAndVisible();
        root = std::make_shared<TouchLog>(Rect{0, 0, 375, 667});
        window->addSubview(root);
        button = std::make_shared<Button>(Rect{100, 100, 100, 50});
        root->addSubview(button);
        for (unsigned bit = 0; bit < 9; ++bit) {
            const unsigned e = 1u << bit;
            button->addTarget(e, [this, e](Control&) { events.push_back(name(e)); });
        }
    }
    void TearDown() override { Application::shared().resetForTesting(); }

    static std::string name(unsigned e) {
        switch (e) {
            case ev::TouchDown:
                return "down";
            case ev::TouchDownRepeat:
                return "downRepeat";
            case ev::TouchDragInside:
                return "dragInside";
            case ev::TouchDragOutside:
                return "dragOutside";
            case ev::TouchDragEnter:
                return "dragEnter";
            case ev::TouchDragExit:
                return "dragExit";
            case ev::TouchUpInside:
                return "upInside";
            case ev::TouchUpOutside:
                return "upOutside";
            case ev::TouchCancel:
                return "cancel";
        }
        return "?";
    }

    // Down at the first point, moves through the middle ones, up at the last.
    void path(std::vector<Point> points) {
        auto& app = Application::shared();
        const int id = app.beginTouch(points.front());
        for (std::size_t i = 1; i + 1 < points.size(); ++i)
            app.moveTouch(id, points[i]);
        app.endTouch(id, points.back());
    }

    test::TestEnv env;  // virtual clock: taps far apart in time unless a test says otherwise
    std::shared_ptr<Window> window;
    std::shared_ptr<TouchLog> root;
    std::shared_ptr<Button> button;
    std::vector<std::string> events;
};

TEST_F(Touches, ControlEventsInsideAndOutside) {
    struct Case {
        const char* what;
        std::vector<Point> path;
        std::vector<std::string> events;
    };
    // The button spans x 100..200, y 100..150; it counts a touch inside up to 70 points away.
    const std::vector<Case> cases = {
        {"tap", {{150, 125}, {150, 125}}, {"down", "upInside"}},
        {"lifted just outside the bounds, within the margin",
         {{150, 125}, {260, 125}, {260, 125}},
         {"down", "dragInside", "upInside"}},
        {"lifted beyond the margin",
         {{150, 125}, {280, 125}, {280, 125}},
         {"down", "dragOutside", "dragExit", "upOutside"}},
        {"out and back in",
         {{150, 125}, {150, 300}, {150, 140}, {150, 140}},
         {"down", "dragOutside", "dragExit", "dragInside", "dragEnter", "upInside"}},
        {"lifted far away without moving first", {{150, 125}, {350, 600}}, {"down", "upOutside"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        events.clear();
        env.advance(seconds(1));  // not a series of taps
        path(c.path);
        // Several events of one move run in the order of their bits.
        EXPECT_EQ(events, c.events);
        EXPECT_FALSE(button->isHighlighted());
        EXPECT_FALSE(button->isTracking());
    }
}

TEST_F(Touches, HighlightFollowsTheTouch) {
    auto& app = Application::shared();
    const int id = app.beginTouch({150, 125});
    EXPECT_TRUE(button->isHighlighted());
    EXPECT_EQ(button->state(), control_state::Highlighted);
    app.moveTouch(id, {150, 400});
    EXPECT_FALSE(button->isHighlighted());
    app.moveTouch(id, {150, 130});
    EXPECT_TRUE(button->isHighlighted());
    app.cancelTouch(id);
    EXPECT_FALSE(button->isHighlighted());
    EXPECT_EQ(events.back(), "cancel");
}

TEST_F(Touches, LockedAndDisabledControls) {
    // Interaction off: the touch goes to what lies behind, the button sends nothing.
    button->setUserInteractionEnabled(false);
    path({{150, 125}, {150, 125}});
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(root->log, (std::vector<std::string>{"began", "ended"}));
    // Disabled: the button is hit but sends nothing; its touches travel up the responder chain.
    button->setUserInteractionEnabled(true);
    button->setEnabled(false);
    root->log.clear();
    path({{150, 125}, {150, 125}});
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(root->log, (std::vector<std::string>{"began", "ended"}));
    EXPECT_EQ(button->state(), control_state::Disabled);
}

TEST_F(Touches, ButtonTakesATapBeforeAnAncestorsTapRecogniser) {
    int taps = 0;
    auto tap = std::make_shared<TapGestureRecognizer>([&](GestureRecognizer&) { ++taps; });
    root->addGestureRecognizer(tap);
    struct Case {
        const char* what;
        std::function<void()> setup;
        Point at;
        int taps;
        std::vector<std::string> events;
    };
    const std::vector<Case> cases = {
        {"tap on the button", [] {}, {150, 125}, 0, {"down", "upInside"}},
        {"tap beside the button", [] {}, {50, 50}, 1, {}},
        {"tap on a locked button", [&] { button->setUserInteractionEnabled(false); }, {150, 125}, 1, {}},
        {"tap on a disabled button",
         [&] {
             button->setUserInteractionEnabled(true);
             button->setEnabled(false);
         },
         {150, 125},
         1,
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        env.advance(seconds(1));
        c.setup();
        taps = 0;
        events.clear();
        path({c.at, c.at});
        EXPECT_EQ(taps, c.taps);
        EXPECT_EQ(events, c.events);
    }
}

TEST_F(Touches, ATapRecogniserOnTheButtonItselfStillWins) {
    int taps = 0;
    button->addGestureRecognizer(std::make_shared<TapGestureRecognizer>([&](GestureRecognizer&) { ++taps; }));
    path({{150, 125}, {150, 125}});
    EXPECT_EQ(taps, 1);
    // The recogniser cancelled the button's touch: no touch-up-inside.
    EXPECT_EQ(events, (std::vector<std::string>{"down", "cancel"}));
}

TEST_F(Touches, TapRecogniserCancelsTheViewsTouchesAndFailsWhenMoved) {
    auto image = std::make_shared<TouchLog>(Rect{10, 300, 100, 100});
    root->addSubview(image);
    int taps = 0;
    auto tap = std::make_shared<TapGestureRecognizer>([&](GestureRecognizer& g) {
        ++taps;
        EXPECT_EQ(g.state(), kGestureRecognized);
        EXPECT_TRUE(nearlyEqual(g.locationInView(g.view()), Point{50, 50}));
    });
    image->addGestureRecognizer(tap);
    path({{60, 350}, {60, 350}});
    EXPECT_EQ(taps, 1);
    EXPECT_EQ(image->log, (std::vector<std::string>{"began", "cancelled"}));
    EXPECT_EQ(tap->state(), GestureState::Possible);  // ready for the next tap
    image->log.clear();
    // Moved further than a tap allows: no tap, the view gets its touches.
    path({{60, 350}, {60, 380}, {60, 380}});
    EXPECT_EQ(taps, 1);
    EXPECT_EQ(image->log, (std::vector<std::string>{"began", "moved", "ended"}));
    // A recogniser switched off sees nothing.
    tap->setEnabled(false);
    path({{60, 350}, {60, 350}});
    EXPECT_EQ(taps, 1);
}

TEST_F(Touches, PanTakesOverADragFromAButton) {
    std::vector<GestureState> states;
    Point translation;
    auto pan = std::make_shared<PanGestureRecognizer>([&](GestureRecognizer& g) {
        states.push_back(g.state());
        translation = static_cast<PanGestureRecognizer&>(g).translationInView(root.get());
    });
    root->addGestureRecognizer(pan);
    path({{150, 125}, {152, 126}, {170, 125}, {190, 125}, {190, 125}});
    EXPECT_EQ(states, (std::vector<GestureState>{GestureState::Began, GestureState::Changed, GestureState::Ended}));
    EXPECT_TRUE(nearlyEqual(translation, Point{40, 0}));
    EXPECT_EQ(events, (std::vector<std::string>{"down", "dragInside", "cancel"}));
}

TEST_F(Touches, LocationsInATurnedView) {
    auto turned = std::make_shared<TouchLog>(Rect{100, 300, 100, 40});
    turned->setTransform(AffineTransform::rotation(std::numbers::pi / 2));  // now 40 wide, 100 high about (150, 320)
    root->addSubview(turned);
    path({{150, 280}, {150, 360}});  // from the top of the turned box to its bottom
    ASSERT_EQ(turned->log, (std::vector<std::string>{"began", "ended"}));
    // The turned view's own x runs down the screen.
    EXPECT_TRUE(nearlyEqual(turned->locations[0], Point{10, 20}, 1e-9)) << toString(turned->locations[0]);
    EXPECT_TRUE(nearlyEqual(turned->locations[1], Point{90, 20}, 1e-9)) << toString(turned->locations[1]);
}

TEST_F(Touches, TouchesGoToTheFrontWindowThatIsHit) {
    auto front = std::make_shared<Window>(Rect{0, 0, 375, 200});
    auto frontLog = std::make_shared<TouchLog>(Rect{0, 0, 375, 200});
    front->addSubview(frontLog);
    front->setHidden(false);  // shown later: in front
    path({{150, 125}, {150, 125}});
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(frontLog->log.size(), 2u);
    // Outside the front window, the touch reaches the one behind.
    path({{150, 400}, {150, 400}});
    EXPECT_EQ(root->log.size(), 2u);
    // A transparent but shown window still takes the touches it covers.
    frontLog->removeFromSuperview();
    front->setBackgroundColor(Color::clear());
    path({{150, 125}, {150, 125}});
    EXPECT_TRUE(events.empty());
}

TEST_F(Touches, TapCountsASeriesOfTaps) {
    std::vector<int> counts;
    auto tap = std::make_shared<TapGestureRecognizer>(
        [&](GestureRecognizer& g) { counts.push_back(static_cast<int>(g.numberOfTouches())); });
    tap->numberOfTapsRequired = 2;
    auto target = std::make_shared<TouchLog>(Rect{10, 300, 100, 100});
    target->addGestureRecognizer(tap);
    root->addSubview(target);
    path({{50, 350}, {50, 350}});
    EXPECT_TRUE(counts.empty());
    env.advance(seconds(0.2));
    path({{52, 351}, {52, 351}});  // soon after: the second tap of the series
    EXPECT_EQ(counts.size(), 1u);
    env.advance(seconds(1));
    path({{52, 351}, {52, 351}});  // too late: a new series
    env.advance(seconds(1));
    path({{52, 351}, {52, 351}});
    EXPECT_EQ(counts.size(), 1u);
}

class Field : public View {
public:
    using View::View;
    bool canBecomeFirstResponder() const override { return true; }
};

TEST_F(Touches, FirstResponderAndEndEditing) {
    auto form = std::make_shared<View>(Rect{0, 0, 300, 300});
    auto field = std::make_shared<Field>(Rect{10, 10, 100, 30});
    auto other = std::make_shared<Field>(Rect{10, 50, 100, 30});
    form->addSubview(field);
    form->addSubview(other);
    root->addSubview(form);
    EXPECT_TRUE(field->becomeFirstResponder());
    EXPECT_TRUE(field->isFirstResponder());
    EXPECT_TRUE(other->becomeFirstResponder());  // takes it over
    EXPECT_FALSE(field->isFirstResponder());
    EXPECT_TRUE(button->endEditing(true));  // not inside the button: nothing to end there
    EXPECT_TRUE(other->isFirstResponder());
    EXPECT_TRUE(form->endEditing(true));
    EXPECT_EQ(Responder::currentFirstResponder(), nullptr);
    EXPECT_FALSE(button->becomeFirstResponder());  // a plain button cannot
    // Taken off the window, a first responder resigns.
    field->becomeFirstResponder();
    form->removeFromSuperview();
    EXPECT_EQ(Responder::currentFirstResponder(), nullptr);
}

TEST_F(Touches, ViewControllerComesBeforeTheSuperviewInTheChain) {
    struct Controller : Responder {
        int began = 0;
        void touchesBegan(const TouchSet&, const Event&) override { ++began; }
    } controller;
    auto view = std::make_shared<View>(Rect{0, 400, 100, 100});
    view->setViewDelegate(&controller);
    root->addSubview(view);
    path({{50, 450}, {50, 450}});
    EXPECT_EQ(controller.began, 1);
    EXPECT_TRUE(root->log.empty());
    view->setViewDelegate(nullptr);
}

TEST_F(Touches, RemovingTheTouchedViewMidTouchIsSafe) {
    auto& app = Application::shared();
    button->addTarget(ev::TouchUpInside, [&](Control& c) { c.removeFromSuperview(); });
    const int id = app.beginTouch({150, 125});
    button->removeFromSuperview();
    button.reset();  // the touch keeps no strong hold: the button may die
    app.endTouch(id, {150, 125});
    EXPECT_EQ(app.activeTouchCount(), 0u);
}

}  // namespace touch_test
