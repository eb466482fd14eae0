// The overlay kind: an indeterminate overlay covers its view and takes its touches until hidden;
// message overlays and toasts go away on the clock and remove themselves.
#include <gtest/gtest.h>

#include "platform/ui/animation.h"
#include "platform/ui/button.h"
#include "platform/ui/progress_hud.h"
#include "platform/ui/window.h"
#include "support/key_window_fixture.h"

namespace progress_hud_test {

using namespace plat;

// Puts a panel in the window with a button along its top. The tap counter shows whether touches
// reach the button or are taken by an overlay above it.
class Overlay : public test::KeyWindowTest {
protected:
    void SetUp() override {
        // The base class goes first, because the window it provides is used right after.
        KeyWindowTest::SetUp();
        panel = std::make_shared<View>(Rect{20, 100, 300, 310});
        window->addSubview(panel);
        button = std::make_shared<Button>(Rect{0, 0, 300, 44});
        button->addTarget(control_event::TouchUpInside, [this](Control&) { ++taps; });
        panel->addSubview(button);
    }
    std::shared_ptr<View> panel;
    std::shared_ptr<Button> button;
    int taps = 0;
};

TEST_F(Overlay, ProgressCoversItsViewUntilHidden) {
    auto hud = ProgressHUD::showHUDAddedTo(*panel, true);
    bool completed = false;
    hud->completionBlock = [&] { completed = true; };
    env.advance(seconds(0.5));
    ui.layout();
    // The overlay is a subview of the panel, so its frame is in the panel's own coordinates and
    // matches the bounds, not the panel's frame at 20, 100.
    EXPECT_EQ(hud->frame(), panel->bounds());
    EXPECT_EQ(ProgressHUD::HUDForView(*panel), hud);
    ui.tap(*button);
    EXPECT_EQ(taps, 0) << "the overlay takes the touches";
    // The first call starts the hiding and returns true. The second finds nothing left to hide and
    // returns false, although the completion block has not run yet; that waits for the clock.
    EXPECT_TRUE(ProgressHUD::hideHUDForView(*panel, true));
    EXPECT_FALSE(ProgressHUD::hideHUDForView(*panel, true));
    EXPECT_FALSE(completed);
    env.advance(seconds(0.5));
    EXPECT_TRUE(completed);
    EXPECT_EQ(hud->superviewPtr(), nullptr);
    ui.tap(*button);
    EXPECT_EQ(taps, 1);
}

TEST_F(Overlay, MessagesAndToastsLeaveOnTheClock) {
    struct Case {
        ProgressHUDMode mode;
        const char* markClass;
    };
    for (const auto& c : std::vector<Case>{{ProgressHUDMode::Text, ""},
                                           {ProgressHUDMode::Success, "HUDSuccessMark"},
                                           {ProgressHUDMode::Error, "HUDErrorMark"}}) {
        auto hud = ProgressHUD::showMessage(*panel, c.mode, "领取成功", 1.5);
        ui.layout();
        EXPECT_TRUE(ui.findByText("领取成功"));
        // The search starts at this overlay, so a mark elsewhere in the window would not count.
        const bool hasMark =
            !ui.findAll([&](const View& v) { return v.className() == c.markClass; }, hud.get()).empty();
        EXPECT_EQ(hasMark, std::string(c.markClass).size() > 0);
        // The overlay stays for 1.5 seconds: it is still on the panel at 1.4 and gone at 1.9.
        env.advance(seconds(1.4));
        EXPECT_EQ(hud->superviewPtr(), panel.get());
        env.advance(seconds(0.5));
        EXPECT_EQ(hud->superviewPtr(), nullptr);
    }

    // The last argument is the widest the toast may be: 300 − 40 = 260, which leaves 20 points on
    // each side of the panel.
    auto toast = std::make_shared<ToastView>("服务器错误", Font::boldSystemFont(16), 10, 300 - 40);
    EXPECT_LE(toast->bounds().width(), 260);
    panel->addSubview(toast);
    // The fade waits 0.3 seconds and then takes 2. At 1.3 seconds it is half done, (1.3 − 0.3) / 2
    // = 0.5, and at 2.4 it is over and the toast has removed itself.
    toast->fadeOut(0.3, 2.0);
    env.advance(seconds(1.3));
    EXPECT_NEAR(toast->alpha(), 0.5, 0.1);
    env.advance(seconds(1.1));
    EXPECT_EQ(toast->superviewPtr(), nullptr);
}

}  // namespace progress_hud_test
