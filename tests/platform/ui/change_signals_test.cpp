// What the shell hears instead of polling every frame: changes of what is shown (and of whether
// something animates), and changes of the text focus. A still tree says nothing.
#include <gtest/gtest.h>

#include "platform/ui/activity_indicator.h"
#include "platform/ui/application.h"
#include "platform/ui/label.h"
#include "platform/ui/text_input.h"
#include "platform/ui/window.h"

namespace change_signals_test {

using namespace plat;

// Counts the calls to two process-wide observers, one for changes of what is shown and one for
// changes of the text focus. The tests build a small window tree, change one thing at a time and
// compare the counters. The observers capture the fixture, so they are removed before it goes
// away.
class ChangeSignals : public ::testing::Test {
protected:
    void SetUp() override {
        Application::shared().resetForTesting();
        setDisplayChangeObserver([this] { ++displayChanges; });
        Responder::setFirstResponderObserver([this] { ++focusChanges; });
    }
    void TearDown() override {
        setDisplayChangeObserver({});
        Responder::setFirstResponderObserver({});
        Application::shared().resetForTesting();
    }
    int displayChanges = 0;
    int focusChanges = 0;
};

TEST_F(ChangeSignals, ShownChangesAreHeardAndAStillTreeIsQuiet) {
    auto window = std::make_shared<Window>(Rect{0, 0, 320, 480});
    window->makeKeyAndVisible();
    auto view = std::make_shared<View>(Rect{10, 10, 100, 100});
    window->addSubview(view);
    auto spinner = std::make_shared<ActivityIndicatorView>(ActivityIndicatorStyle::Gray);
    window->addSubview(spinner);
    auto caption = std::make_shared<Label>(Rect{10, 120, 200, 20});
    caption->setText("01:00:00");
    window->addSubview(caption);
    // Finishes the layout still pending from building the tree, so that it is not heard during the
    // first step, which expects silence.
    Application::shared().layoutIfNeeded();
    EXPECT_GT(displayChanges, 0);

    struct Step {
        const char* what;
        std::function<void()> act;
        bool heard;
        bool animating;
    };
    // The steps build on each other and must keep this order. The second spinner stop is quiet
    // because the spinner has already stopped, and the repeated text is quiet because the step
    // before set it. Attributed text without attributes counts as the same text too.
    const std::vector<Step> steps = {
        {"laying out a laid-out tree", [] { Application::shared().layoutIfNeeded(); }, false, false},
        {"the same frame again",
         [&] {
             view->setFrame({10, 10, 100, 100});
         },
         false, false},
        {"a move",
         [&] {
             view->setFrame({20, 10, 100, 100});
         },
         true, false},
        {"a colour", [&] { view->setBackgroundColor(Color::blue()); }, true, false},
        {"a caption's new text", [&] { caption->setText("00:59:59"); }, true, false},
        {"the same text again", [&] { caption->setText("00:59:59"); }, false, false},
        {"the same text with attributes", [&] { caption->setAttributedText(AttributedString("00:59:59")); }, false,
         false},
        {"the spinner starts", [&] { spinner->startAnimating(); }, true, true},
        {"the spinner stops", [&] { spinner->stopAnimating(); }, true, false},
        {"the stopped spinner stops again", [&] { spinner->stopAnimating(); }, false, false},
        {"the window hides", [&] { window->setHidden(true); }, true, false},
    };
    for (const auto& step : steps) {
        // Cleared before each step, so that a signal is credited to the step that caused it.
        displayChanges = 0;
        step.act();
        // Checks only whether a change was heard, not how often: one action may signal several
        // times.
        EXPECT_EQ(displayChanges > 0, step.heard) << step.what;
        EXPECT_EQ(needsContinuousRedraw(), step.animating) << step.what;
    }
}

TEST_F(ChangeSignals, FocusChangesAreHeardOncePerChange) {
    auto window = std::make_shared<Window>(Rect{0, 0, 320, 480});
    window->makeKeyAndVisible();
    auto first = std::make_shared<TextField>(Rect{0, 0, 100, 30});
    auto second = std::make_shared<TextField>(Rect{0, 40, 100, 30});
    window->addSubview(first);
    window->addSubview(second);

    ASSERT_TRUE(first->becomeFirstResponder());
    EXPECT_EQ(focusChanges, 1);
    ASSERT_TRUE(first->becomeFirstResponder());  // already first: no change
    EXPECT_EQ(focusChanges, 1);
    ASSERT_TRUE(second->becomeFirstResponder());  // first resigns, second takes it
    EXPECT_EQ(TextInput::focused(), second.get());
    // Moving the focus counts as two changes, one for the first field resigning and one for the
    // second taking it, so the count goes from 1 to 3.
    EXPECT_EQ(focusChanges, 3);
    second->removeFromSuperview();  // taken off screen: resigns
    EXPECT_EQ(TextInput::focused(), nullptr);
    EXPECT_EQ(focusChanges, 4);

    ASSERT_TRUE(first->becomeFirstResponder());
    // Drops the signal from taking the focus, so that only the removal and the destruction are
    // counted.
    focusChanges = 0;
    first->removeFromSuperview();
    // The field resigned when it was removed, so destroying it must add no second signal, and the
    // focus must not point to the dead field.
    first.reset();
    EXPECT_EQ(focusChanges, 1);
    EXPECT_EQ(TextInput::focused(), nullptr);
}

}  // namespace change_signals_test
