// The mouse drives the floating helper in the desktop shell as a finger would: the helper over the
// game page (a real engine view) takes the click, and the shell's drag gesture (press, motion,
// release) reaches the helper's drag and touch-up handling. Under Xvfb.
#include <gtest/gtest.h>

#include <gtk/gtk.h>

#include <memory>

#include "account/centre/tn_su_tab_bar_vc.h"
#include "account/centre/user_centre.h"
#include "account/helper/dwo_helper_btn.h"
#include "platform/shell/shell_window.h"
#include "platform/shell/webkit_web_view.h"
#include "platform/ui/animation.h"
#include "platform/ui/application.h"
#include "platform/ui/view_controller.h"
#include "platform/ui/web_view_node.h"
#include "platform/ui/window.h"
#include "platform/web/web_view.h"
#include "support/account_world.h"
#include "support/webkit_fixture.h"

namespace {

using plat::shell::testing::Engine;

class Loaded : public plat::WebNavigationDelegate {
public:
    void didFinishNavigation(plat::WebView&) override { ++count; }
    int count = 0;
};

class HelperMouseTest : public ::testing::Test {
protected:
    void SetUp() override {
        Engine& engine = Engine::shared();
        plat::Animator::setCompletesImmediately(true);
        plat::InterfaceProfile profile;
        profile.portraitSize = {375, 667};
        profile.orientation = plat::InterfaceOrientation::Portrait;
        plat::Application::shared().setInterfaceProfile(profile);
        shell_ = std::make_unique<plat::shell::ShellWindow>();
        previousFactory_ =
            plat::shell::installWebKitWebViewFactory(shell_->stage(), plat::shell::WebEngineOptions{.ephemeral = true});
        shell_->present();

        // The game: a page in a node filling the root page of the key window.
        engine.server().setPage("/game", "<html><body style='margin:0;background:rgb(30,90,60)'></body></html>");
        page_ = plat::makeWebView();
        page_->setNavigationDelegate(loaded_);
        window_ = std::make_shared<plat::Window>(plat::Screen::main().bounds());
        root_ = std::make_shared<plat::ViewController>();
        window_->setRootViewController(root_);
        auto node = std::make_shared<plat::WebViewNode>(page_);
        node->setFrame(window_->bounds());
        root_->view()->addSubview(node);
        window_->makeKeyAndVisible();
        page_->loadRequest(plat::WebRequest(engine.server().url("/game")));
        ASSERT_TRUE(engine.runUntil([&] { return loaded_->count > 0; }, "the game page loads"));

        TNUserCentre::installHelperShow([] { DWOHelperBtn::show(); });
        DWOHelperBtn::show();
        shell_->refresh();
        engine.drain();
    }
    void TearDown() override {
        DWOHelperBtn::resetForTesting();
        TNUserCentre::installHelperShow({});
        root_.reset();
        window_.reset();
        page_.reset();
        shell_.reset();
        plat::setWebViewFactory(previousFactory_);
        plat::Animator::setCompletesImmediately(false);
        Engine::shared().drain();
    }

    GtkGestureDrag* mouse() const {
        GListModel* controllers = gtk_widget_observe_controllers(shell_->paintedLayer());
        GtkGestureDrag* found = nullptr;
        for (guint i = 0; i < g_list_model_get_n_items(controllers) && !found; ++i) {
            auto* controller = static_cast<GObject*>(g_list_model_get_item(controllers, i));
            if (GTK_IS_GESTURE_DRAG(controller)) found = GTK_GESTURE_DRAG(controller);
            g_object_unref(controller);
        }
        g_object_unref(controllers);
        return found;
    }
    // What GTK gives a click at a window point to: the painted layer or not.
    bool layerTakes(double x, double y) {
        shell_->refresh();
        return gtk_widget_pick(GTK_WIDGET(shell_->window()), x, y, GTK_PICK_DEFAULT) == shell_->paintedLayer();
    }
    // Button 1 pressed at `from`, moved in steps to `to`, released there: the gesture's signals.
    void mouseDrag(plat::Point from, plat::Point to, int steps) {
        GtkGestureDrag* drag = mouse();
        ASSERT_NE(drag, nullptr);
        g_signal_emit_by_name(drag, "drag-begin", from.x, from.y);
        for (int i = 1; i <= steps; ++i) {
            const double dx = (to.x - from.x) * i / steps, dy = (to.y - from.y) * i / steps;
            g_signal_emit_by_name(drag, "drag-update", dx, dy);
            Engine::shared().drain();
        }
        g_signal_emit_by_name(drag, "drag-end", to.x - from.x, to.y - from.y);
        Engine::shared().drain();
    }

    std::unique_ptr<plat::shell::ShellWindow> shell_;
    plat::WebViewFactory previousFactory_;
    std::shared_ptr<plat::WebView> page_;
    std::shared_ptr<Loaded> loaded_ = std::make_shared<Loaded>();
    std::shared_ptr<plat::Window> window_;
    std::shared_ptr<plat::ViewController> root_;
    test::AccountWorld world_;
};

TEST_F(HelperMouseTest, TheHelperOverTheGamePageTakesTheClickAndNothingElseDoes) {
    EXPECT_TRUE(layerTakes(360, 75));   // the helper's visible half
    EXPECT_FALSE(layerTakes(300, 75));  // beside it: the page
    EXPECT_FALSE(layerTakes(187, 400));
}

TEST_F(HelperMouseTest, DraggingWithTheMouseMovesAndDocksTheHelper) {
    auto helper = DWOHelperBtn::sharedInstance();
    mouseDrag({360, 75}, {40, 300}, 10);
    EXPECT_FALSE(helper->isMoving());
    EXPECT_EQ(helper->center(), plat::Point(0, 300));  // docked left, half outside
    EXPECT_EQ(helper->btnAnimations(), DWOHelperBtn::kSnapLeft);
    EXPECT_EQ(root_->presentedViewController(), nullptr);
    // Where it went, the mouse finds it; where it was, the page has the click again.
    EXPECT_TRUE(layerTakes(15, 300));
    EXPECT_FALSE(layerTakes(360, 75));
}

TEST_F(HelperMouseTest, AClickOpensTheUserCentreAndHidesTheHelper) {
    mouseDrag({360, 75}, {362, 77}, 1);
    auto centre = std::dynamic_pointer_cast<TNSuTabBarVC>(root_->presentedViewController());
    ASSERT_NE(centre, nullptr);
    EXPECT_TRUE(DWOHelperBtn::isHidden());
}

}  // namespace
