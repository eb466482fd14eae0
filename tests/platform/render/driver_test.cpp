// The test driver on a small screen: finding views by class, text, tag and accessibility id,
// tapping through real hit-testing (a cover in front takes the tap), dragging a button that
// follows the finger, and writing a picture.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/ui/button.h"
#include "platform/ui/label.h"
#include "platform/ui/screen.h"
#include "support/test_env.h"
#include "support/ui_driver.h"

namespace driver_test {

using namespace plat;

// A helper button that follows the finger while it is dragged (as the floating helper does).
class DragButton : public Button {
public:
    using Button::Button;
    PLAT_CLASS_NAME("DragButton")
    void touchesMoved(const TouchSet& touches, const Event& event) override {
        Button::touchesMoved(touches, event);
        if (auto s = superview()) setCenter(touches.front()->locationInView(s.get()));
    }
};

class DriverTest : public ::testing::Test {
protected:
    void SetUp() override {
        Application::shared().resetForTesting();
        test::UiDriver::setScreen({375, 667}, 2, InterfaceOrientation::Portrait);
        window = std::make_shared<Window>(Screen::main().bounds());
        window->setBackgroundColor(Color::whiteColor());
        window->makeKeyAndVisible();
    }
    void TearDown() override { Application::shared().resetForTesting(); }

    test::TestEnv env;
    test::UiDriver ui;
    std::shared_ptr<Window> window;
};

TEST_F(DriverTest, FindsAndTapsThroughHitTesting) {
    auto ok = std::make_shared<Button>(Rect{100, 300, 120, 44});
    ok->setTitle("确定");
    ok->setTitleColor(Color::black());
    ok->setAccessibilityIdentifier("confirm");
    int taps = 0;
    ok->addTarget(control_event::TouchUpInside, [&](Control&) { ++taps; });
    window->addSubview(ok);
    auto caption = std::make_shared<Label>(Rect{20, 100, 300, 30});
    caption->setText("防沉迷提示");
    caption->setTag(42);
    window->addSubview(caption);

    EXPECT_EQ(ui.findByText("确定"), ok);
    EXPECT_EQ(ui.findByText("防沉迷提示"), caption);
    EXPECT_EQ(ui.findContainingText("沉迷"), caption);
    EXPECT_EQ(ui.findByText("取消"), nullptr);
    EXPECT_EQ(ui.findByTag(42), caption);
    EXPECT_EQ(ui.findByAccessibilityId("confirm"), ok);
    EXPECT_EQ(ui.findOfClass<Button>(), ok);
    EXPECT_EQ(ui.findAllOfClass<Label>().size(), 2u);  // the caption and the button's title label
    EXPECT_EQ(ui.visibleTexts(), (std::vector<std::string>{"确定", "防沉迷提示"}));
    EXPECT_TRUE(nearlyEqual(test::UiDriver::screenPoint(*ok), Point{160, 322}));

    EXPECT_EQ(ui.tap(*ok), ok);
    EXPECT_EQ(taps, 1);
    // A cover in front takes the next tap; the button underneath gets nothing.
    auto cover = std::make_shared<Button>(window->bounds());
    cover->setBackgroundColor(Color::black().withAlpha(0.3));
    window->addSubview(cover);
    EXPECT_EQ(ui.tap(*ok), cover);
    EXPECT_EQ(taps, 1);
    EXPECT_TRUE(test::UiDriver::isVisible(*caption));  // under a translucent cover, still shown
    cover->setHidden(true);
    EXPECT_EQ(ui.hitTest(test::UiDriver::screenPoint(*ok)), ok);
}

TEST_F(DriverTest, DragMovesAButtonThatFollowsTheFinger) {
    auto helper = std::make_shared<DragButton>(Rect{315, 30, 60, 90});
    helper->setBackgroundImage(Image::named("DERIR.bundle/tn_suIcon_right.png"));
    std::vector<std::string> events;
    helper->addTarget(control_event::TouchUpInside, [&](Control&) { events.push_back("upInside"); });
    helper->addTarget(control_event::TouchUpOutside, [&](Control&) { events.push_back("upOutside"); });
    window->addSubview(helper);
    EXPECT_EQ(ui.drag({345, 75}, {200, 400}), helper);
    EXPECT_TRUE(nearlyEqual(helper->center(), Point{200, 400}));
    // It moved with the finger, so the lift is inside it.
    EXPECT_EQ(events, (std::vector<std::string>{"upInside"}));
    const std::string path = ui.writeScreenPng("driver-drag");
    EXPECT_TRUE(std::filesystem::exists(path));
}

}  // namespace driver_test
