// The screen catalogue's floating helper: docked on each edge and held mid-drag, in portrait and
// landscape on the device profile's phone (with its home indicator), and the anti-addiction lock
// page over the game. The pictures are for people; the checks here are on the view tree.
#include <gtest/gtest.h>

#include "account/helper/tn_game_over_view.h"
#include "helper_fixture.h"
#include "platform/ui/label.h"
#include "support/account_world.h"
#include "support/screen_catalogue.h"
#include "support/test_env.h"
#include "support/ui_driver.h"

namespace {

using test::ScreenCatalogue;

class HelperScreens : public test::EnvTest, public ::testing::WithParamInterface<plat::InterfaceOrientation> {
protected:
    void SetUp() override {
        plat::Animator::setCompletesImmediately(true);
        ScreenCatalogue::useDeviceProfile(GetParam());
        stage.open(plat::interfaceProfile());
        // Something of the game beneath, so the helper's see-through look shows.
        auto game = std::make_shared<plat::Label>(stage.window->bounds());
        game->setText(std::string("游戏画面"));
        game->setFont(plat::Font::boldSystemFont(28));
        game->setTextColor(plat::Color::rgb255(120, 170, 150));
        game->setTextAlignment(plat::TextAlignment::Center);
        stage.root->view()->addSubview(game);
        DWOHelperBtn::show();
        env.runUntilIdle();
    }
    void TearDown() override {
        stage.close();
        plat::Animator::setCompletesImmediately(false);
    }
    double W() const { return stage.window->bounds().width(); }
    double H() const { return stage.window->bounds().height(); }
    void dragTo(plat::Point to) {
        ui.drag(stage.onHelper(), to, 12);
        env.runUntilIdle();
    }
    void write(const std::string& screenClass, const std::string& state) {
        env.runUntilIdle();
        EXPECT_FALSE(ScreenCatalogue::write(screenClass, state, GetParam()).empty());
    }
    bool landscape() const { return plat::isLandscape(GetParam()); }

    helper_test::HelperStage stage;
    test::UiDriver ui;
    test::AccountWorld world_;
};

TEST_P(HelperScreens, DockedOnEachEdge) {
    auto helper = stage.helper();
    EXPECT_TRUE(test::UiDriver::isVisible(*helper));
    EXPECT_EQ(helper->center().x, W());
    write("DWOHelperBtn", "right");

    dragTo({20, H() / 2});
    // Landscape on this phone has a home indicator: the helper stays clear of it, fully shown.
    EXPECT_EQ(helper->center().x, landscape() ? 60 : 0);
    write("DWOHelperBtn", "left");

    dragTo({W() / 2, 20});
    EXPECT_EQ(helper->center().y, landscape() ? 0 : 60);
    write("DWOHelperBtn", "top");

    dragTo({W() / 2, H() - 20});
    EXPECT_EQ(helper->center().y, H());
    write("DWOHelperBtn", "bottom");

    // Held mid-drag: the drag look.
    const int touch = ui.touchDown(stage.onHelper());
    ui.touchMove(touch, {W() / 2, H() / 2});
    ui.touchMove(touch, {W() / 2 + 40, H() / 2 - 30});
    EXPECT_TRUE(helper->isMoving());
    EXPECT_DOUBLE_EQ(helper->alpha(), DWOHelperBtn::kDragAlpha);
    write("DWOHelperBtn", "dragging");
    ui.touchUp(touch, {W() / 2 + 40, H() / 2 - 30});
}

TEST_P(HelperScreens, LockPageOverTheGame) {
    auto page = TNGameOverView::showOnTopWindow();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->panel()->center(), plat::Point(W() / 2, H() / 2));
    EXPECT_NE(ui.findByText(TNGameOverView::kTitle), nullptr);
    // The message fits its box: nothing is cut off.
    const auto& message = page->messageLabel();
    EXPECT_LE(message->sizeThatFits({message->bounds().width(), 0}).height, message->bounds().height());
    write("TNGameOverView", "locked");
}

INSTANTIATE_TEST_SUITE_P(Orientations, HelperScreens, ::testing::ValuesIn(ScreenCatalogue::orientations()),
                         [](const auto& testInfo) { return ScreenCatalogue::orientationName(testInfo.param); });

}  // namespace
