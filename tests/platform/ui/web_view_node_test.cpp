// The web-view node keeps its engine view at its screen frame and hidden unless it is shown, and
// paints the web view's last picture over its bounds.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "platform/render/render.h"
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

// Pictures of the screen painted without the engine's view show the page as its web view last
// pictured it, stretched over the node; before a picture (or after none) the node paints nothing.
TEST_F(WebViewNodeTest, PaintsTheWebViewsPictureOverItsBounds) {
    auto window = std::make_shared<Window>(Rect{0, 0, 100, 80});
    window->setBackgroundColor(Color::black());
    window->makeKeyAndVisible();
    auto node = std::make_shared<WebViewNode>(makeWebView());
    node->setFrame({20, 10, 50, 40});
    window->addSubview(node);
    auto web = factory.lastView();
    ASSERT_TRUE(web);
    // The screen at scale 2, read at a point.
    const auto pixel = [&](double x, double y) {
        const auto bitmap = render::imageOfView(*window, 2, true)->bitmap();
        std::uint32_t argb = 0;
        std::memcpy(&argb,
                    bitmap->pixels.data() + static_cast<std::size_t>(y * 2) * bitmap->stride +
                        static_cast<std::size_t>(x * 2) * 4,
                    4);
        return argb;
    };
    constexpr std::uint32_t kBlack = 0xFF000000, kGreen = 0xFF00FF00, kBlue = 0xFF0000FF;
    EXPECT_EQ(pixel(45, 30), kBlack) << "no picture yet";

    // Half the node's pixels across: green on the left, blue on the right.
    auto picture = std::make_shared<WebPicture>();
    picture->width = 50;
    picture->height = 40;
    picture->stride = 200;
    picture->pixels.resize(200 * 40);
    for (int y = 0; y < 40; ++y) {
        for (int x = 0; x < 50; ++x) {
            const std::uint32_t argb = x < 25 ? kGreen : kBlue;
            std::memcpy(picture->pixels.data() + y * 200 + x * 4, &argb, 4);
        }
    }
    web->setPictureToAnswer(picture);
    bool done = false;
    web->takePicture([&] { done = true; });
    EXPECT_TRUE(done);
    EXPECT_EQ(web->picture(), picture);
    EXPECT_EQ(pixel(25, 15), kGreen);
    EXPECT_EQ(pixel(40, 45), kGreen);
    EXPECT_EQ(pixel(50, 15), kBlue);
    EXPECT_EQ(pixel(65, 45), kBlue);
    EXPECT_EQ(pixel(15, 30), kBlack) << "left of the node";
    EXPECT_EQ(pixel(75, 30), kBlack) << "right of the node";
    EXPECT_EQ(pixel(45, 5), kBlack) << "above the node";

    web->setPictureToAnswer(nullptr);
    web->takePicture({});
    EXPECT_FALSE(web->picture());
    EXPECT_EQ(pixel(45, 30), kBlack) << "no picture any more";
}

}  // namespace web_view_node_test
