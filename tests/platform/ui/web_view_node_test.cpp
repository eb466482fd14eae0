// The web-view node keeps its engine view at its screen frame and hidden unless it is shown.
#include <gtest/gtest.h>

#include "platform/ui/application.h"
#include "platform/ui/web_view_node.h"
#include "platform/ui/window.h"
#include "support/recording_web_view.h"

namespace web_view_node_test {

using namespace plat;

class WebViewNodeTest : public ::testing::Test {
protected:
    void SetUp() override { Application::shared().resetForTesting(); }
    void TearDown() override { Application::shared().resetForTesting(); }
    test::RecordingWebViewFactory factory;
};

TEST_F(WebViewNodeTest, FrameFollowsTheNodeInScreenPoints) {
    auto window = std::make_shared<Window>(Rect{0, 0, 320, 480});
    window->makeKeyAndVisible();
    auto parent = std::make_shared<View>(Rect{10, 20, 200, 300});
    window->addSubview(parent);
    auto node = std::make_shared<WebViewNode>(makeWebView());
    node->setFrame({5, 6, 100, 50});
    parent->addSubview(node);
    EXPECT_EQ(node->className(), "WKWebView");
    EXPECT_EQ(node->webView()->frame(), (WebViewRect{15, 26, 100, 50}));
    EXPECT_FALSE(node->webView()->isHidden());

    node->setFrame({0, 0, 40, 30});
    node->sync();
    EXPECT_EQ(node->webView()->frame(), (WebViewRect{10, 20, 40, 30}));

    // Moves are not observed: the shell syncs every node after each change of the tree.
    parent->setFrame({50, 60, 200, 300});
    node->sync();
    EXPECT_EQ(node->webView()->frame(), (WebViewRect{50, 60, 40, 30}));
}

TEST_F(WebViewNodeTest, HiddenUnlessEffectivelyShown) {
    auto window = std::make_shared<Window>(Rect{0, 0, 320, 480});
    auto parent = std::make_shared<View>(Rect{0, 0, 200, 300});
    auto node = std::make_shared<WebViewNode>(makeWebView());
    node->setFrame({0, 0, 100, 100});
    EXPECT_TRUE(node->webView()->isHidden()) << "not in a window";
    parent->addSubview(node);
    window->addSubview(parent);
    node->sync();
    EXPECT_TRUE(node->webView()->isHidden()) << "window not shown";
    window->makeKeyAndVisible();
    node->sync();
    EXPECT_FALSE(node->webView()->isHidden());

    struct Case {
        const char* what;
        std::function<void()> change, undo;
    };
    const Case cases[] = {
        {"hidden ancestor", [&] { parent->setHidden(true); }, [&] { parent->setHidden(false); }},
        {"transparent ancestor", [&] { parent->setAlpha(0); }, [&] { parent->setAlpha(1); }},
        {"hidden node", [&] { node->setHidden(true); }, [&] { node->setHidden(false); }},
        {"hidden window", [&] { window->setHidden(true); }, [&] { window->setHidden(false); }},
        {"removed", [&] { node->removeFromSuperview(); }, [&] { parent->addSubview(node); }},
    };
    for (const auto& c : cases) {
        c.change();
        node->sync();
        EXPECT_TRUE(node->webView()->isHidden()) << c.what;
        c.undo();
        node->sync();
        EXPECT_FALSE(node->webView()->isHidden()) << c.what;
    }
}

}  // namespace web_view_node_test
