// The shell window on the real engine (WebKitGTK under Xvfb): which layer GTK gives a click to,
// the composed snapshot, and the application events the window raises.
#include "platform/shell/shell_window.h"

#include <gtest/gtest.h>

#include <cairo.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "platform/render/paint.h"
#include "platform/shell/page_blur.h"
#include "platform/shell/painted_layer_widget.h"
#include "platform/shell/shell_program.h"
#include "platform/shell/webkit_web_view.h"
#include "platform/ui/activity_indicator.h"
#include "platform/ui/application.h"
#include "platform/ui/label.h"
#include "platform/ui/orientation.h"
#include "platform/ui/text_input.h"
#include "platform/ui/view_controller.h"
#include "platform/ui/visual_effect_view.h"
#include "platform/ui/web_view_node.h"
#include "platform/ui/window.h"
#include "platform/web/web_view.h"
#include "support/blurred_cover.h"
#include "support/webkit_fixture.h"

namespace plat::shell {
namespace shell_window_test {

using testing::Engine;

class Finished : public WebNavigationDelegate {
public:
    void didFinishNavigation(WebView&) override { ++count; }
    int count = 0;
};

InterfaceProfile phone() {
    InterfaceProfile profile;
    profile.portraitSize = {360, 640};
    profile.scale = 2;
    profile.orientation = InterfaceOrientation::Portrait;
    return profile;
}

// One shell window with a full-screen web view showing a red page.
class ShellWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        Engine& engine = Engine::shared();
        Application::shared().resetForTesting();
        Application::shared().setInterfaceProfile(phone());
        shell_ = std::make_unique<ShellWindow>();
        previousFactory_ = installWebKitWebViewFactory(shell_->stage(), WebEngineOptions{.ephemeral = true});
        shell_->present();

        engine.server().setPage("/red", "<html><body style='margin:0;background:rgb(255,0,0)'></body></html>");
        webView_ = makeWebView();
        webView_->setNavigationDelegate(finished_);
        webView_->setFrame({0, 0, 360, 640});
        webView_->loadRequest(WebRequest(engine.server().url("/red")));
        ASSERT_TRUE(engine.runUntil([&] { return finished_->count > 0; }, "the red page loads"));
        ASSERT_TRUE(
            engine.runUntil([&] { return gtk_widget_get_width(webKitWidget()) == 360; }, "the web view is laid out"));
    }

    void TearDown() override {
        windows_.clear();
        webView_.reset();
        shell_.reset();
        setWebViewFactory(previousFactory_);
        Application::shared().resetForTesting();
        Engine::shared().drain();
    }

    GtkWidget* webKitWidget() const { return std::static_pointer_cast<WebKitWebViewImpl>(webView_)->widget(); }

    // What GTK would deliver a click at a window point to: "page", "layer" or "other".
    std::string clickTarget(double x, double y) {
        shell_->refresh();
        GtkWidget* picked = gtk_widget_pick(GTK_WIDGET(shell_->window()), x, y, GTK_PICK_DEFAULT);
        if (picked && (picked == webKitWidget() || gtk_widget_is_ancestor(picked, webKitWidget()))) return "page";
        if (picked == shell_->paintedLayer()) return "layer";
        return "other";
    }

    std::shared_ptr<Window> showWindow(const Rect& frame, double level) {
        auto window = std::make_shared<Window>(frame);
        window->setWindowLevel(level);
        window->setBackgroundColor(Color::clear());
        window->setHidden(false);
        windows_.push_back(window);
        return window;
    }

    std::unique_ptr<ShellWindow> shell_;
    WebViewFactory previousFactory_;
    std::shared_ptr<WebView> webView_;
    std::shared_ptr<Finished> finished_ = std::make_shared<Finished>();
    std::vector<std::shared_ptr<Window>> windows_;
};

TEST_F(ShellWindowTest, EmptyPaintedLayerIsNotTargetableAndThePageGetsClicks) {
    EXPECT_EQ(clickTarget(30, 30), "page");
    EXPECT_EQ(clickTarget(300, 600), "page");
    EXPECT_FALSE(gtk_widget_get_can_target(shell_->paintedLayer()));
}

TEST_F(ShellWindowTest, PaintedLayerTakesClicksOnlyWhereItShowsAView) {
    // A small alert-level window with a button-sized view, and a full-screen overlay that takes no
    // touches (a spinner's window): only the view's area belongs to the tree.
    auto popup = showWindow({20, 20, 100, 60}, window_level::Alert);
    auto view = std::make_shared<View>(Rect{0, 0, 100, 60});
    view->setBackgroundColor(Color::blue());
    popup->addSubview(view);
    auto hud = showWindow({0, 0, 360, 640}, window_level::StatusBar);
    hud->setUserInteractionEnabled(false);

    struct Case {
        double x, y;
        const char* target;
    };
    for (const Case& c : {Case{30, 30, "layer"}, Case{119, 79, "layer"}, Case{121, 30, "page"}, Case{30, 81, "page"},
                          Case{200, 400, "page"}}) {
        EXPECT_EQ(clickTarget(c.x, c.y), c.target) << "at " << c.x << "," << c.y;
    }
    EXPECT_TRUE(gtk_widget_get_can_target(shell_->paintedLayer()));

    // Hidden again: the page has every point back.
    popup->setHidden(true);
    EXPECT_EQ(clickTarget(30, 30), "page");
}

TEST_F(ShellWindowTest, NormalLevelTreeOutsideThePageTakesClicks) {
    // The page leaves the bottom strip free; a normal-level window shows a bar there.
    webView_->setFrame({0, 0, 360, 600});
    auto screen = showWindow({0, 0, 360, 640}, window_level::Normal);
    screen->setBackgroundColor(Color::black());
    EXPECT_EQ(clickTarget(100, 300), "page");
    EXPECT_EQ(clickTarget(100, 620), "layer");
}

std::optional<unsigned> pixelAt(cairo_surface_t* image, int x, int y) {
    if (cairo_surface_status(image) != CAIRO_STATUS_SUCCESS) return std::nullopt;
    if (x >= cairo_image_surface_get_width(image) || y >= cairo_image_surface_get_height(image)) return std::nullopt;
    const unsigned char* row = cairo_image_surface_get_data(image) + y * cairo_image_surface_get_stride(image);
    return reinterpret_cast<const std::uint32_t*>(row)[x] & 0xffffffu;
}

TEST_F(ShellWindowTest, SnapshotHoldsPagePixelsUnderThePaintedTree) {
    auto popup = showWindow({20, 20, 100, 60}, window_level::Alert);
    popup->setBackgroundColor(Color::blue());

    const auto path =
        (std::filesystem::temp_directory_path() / ("shell-snapshot-" + std::to_string(getpid()) + ".png")).string();
    std::optional<Status> written;
    shell_->writeSnapshot(path, [&](Status status) { written = status; });
    ASSERT_TRUE(Engine::shared().runUntil([&] { return written.has_value(); }, "the snapshot is written"));
    ASSERT_TRUE(*written) << written->error().message;

    cairo_surface_t* image = cairo_image_surface_create_from_png(path.c_str());
    const int scale = cairo_image_surface_get_width(image) / 360;
    ASSERT_GE(scale, 1);
    EXPECT_EQ(cairo_image_surface_get_height(image), 640 * scale);
    EXPECT_EQ(pixelAt(image, 200 * scale, 400 * scale), 0xff0000u) << "page pixels";
    EXPECT_EQ(pixelAt(image, 60 * scale, 50 * scale), 0x0000ffu) << "painted view over the page";
    cairo_surface_destroy(image);
    std::filesystem::remove(path);
}

TEST_F(ShellWindowTest, TurningThePhoneSwapsTheScreenAndTellsTheProgram) {
    int turns = 0;
    shell_->setOrientationObserver([&] {
        ++turns;
        const Rect bounds = Screen::main().bounds();
        webView_->setFrame({0, 0, bounds.size.width, bounds.size.height});
    });
    shell_->toggleOrientation();
    EXPECT_EQ(turns, 1);
    EXPECT_TRUE(isLandscape(Application::shared().statusBarOrientation()));
    EXPECT_EQ(Screen::main().bounds().size.width, 640);
    ASSERT_TRUE(Engine::shared().runUntil(
        [&] {
            return gtk_widget_get_width(GTK_WIDGET(shell_->window())) == 640 &&
                   gtk_widget_get_height(GTK_WIDGET(shell_->window())) == 360;
        },
        "the window takes the landscape screen's size"));
    EXPECT_EQ(clickTarget(600, 300), "page");

    shell_->toggleOrientation();
    EXPECT_EQ(Application::shared().statusBarOrientation(), InterfaceOrientation::Portrait);
    EXPECT_EQ(turns, 2);
}

// The screen sizes the window, never the web views on the stage: a page still at the other
// orientation's frame after a turn, sliding in from past an edge, or left at a point off the
// screen with no size must not stretch the window past the screen (it did, and stayed so).
TEST_F(ShellWindowTest, WebViewsPastTheScreensEdgeDoNotStretchTheWindow) {
    auto windowSize = [&] {
        return std::pair{gtk_widget_get_width(GTK_WIDGET(shell_->window())),
                         gtk_widget_get_height(GTK_WIDGET(shell_->window()))};
    };
    struct Case {
        const char* what;
        WebViewRect frame;
    };
    const Case cases[] = {
        {"the portrait frame, kept after the turn", {0, 0, 360, 640}},
        {"sliding in from past the right edge", {600, 0, 640, 360}},
        {"no size, at a point past the screen", {700, 500, 0, 0}},
    };
    shell_->toggleOrientation();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        webView_->setFrame(c.frame);
        shell_->refresh();
        // What GTK would size the window to, asked directly: no frame has to come first.
        int minWidth = 0, naturalWidth = 0, minHeight = 0, naturalHeight = 0;
        gtk_widget_measure(GTK_WIDGET(shell_->window()), GTK_ORIENTATION_HORIZONTAL, -1, &minWidth, &naturalWidth,
                           nullptr, nullptr);
        gtk_widget_measure(GTK_WIDGET(shell_->window()), GTK_ORIENTATION_VERTICAL, -1, &minHeight, &naturalHeight,
                           nullptr, nullptr);
        EXPECT_EQ((std::pair{minWidth, minHeight}), (std::pair{640, 360}));
        EXPECT_EQ((std::pair{naturalWidth, naturalHeight}), (std::pair{640, 360}));
        ASSERT_TRUE(Engine::shared().runUntil(
            [&] {
                graphene_rect_t bounds;
                return gtk_widget_compute_bounds(webKitWidget(), GTK_WIDGET(shell_->window()), &bounds) &&
                       std::lround(bounds.origin.x) == std::lround(c.frame.x) &&
                       std::lround(bounds.size.width) == std::lround(c.frame.width) &&
                       windowSize() == std::pair{640, 360};
            },
            "the web view laid out at its frame in a window of the screen's size"));
    }
}

// A controller that fills the screen and prefers portrait turns the landscape window while it is
// shown and back once it is gone; while it is shown the player cannot turn the screen.
TEST_F(ShellWindowTest, WindowFollowsThePortraitControllerAndBack) {
    class PortraitOnly : public ViewController, public PrefersOrientation {
    public:
        bool shouldAutorotate() const override { return false; }
        InterfaceOrientation preferredInterfaceOrientationForPresentation() const override {
            return InterfaceOrientation::Portrait;
        }
    };
    shell_->setOrientationObserver([&] {
        const Rect bounds = Screen::main().bounds();
        webView_->setFrame({0, 0, bounds.size.width, bounds.size.height});
    });
    ASSERT_TRUE(shell_->toggleOrientation());
    auto window = std::make_shared<Window>(Screen::main().bounds());
    windows_.push_back(window);
    auto game = std::make_shared<ViewController>();
    window->setRootViewController(game);
    window->makeKeyAndVisible();
    auto windowSize = [&] {
        return std::pair{gtk_widget_get_width(GTK_WIDGET(shell_->window())),
                         gtk_widget_get_height(GTK_WIDGET(shell_->window()))};
    };
    ASSERT_TRUE(Engine::shared().runUntil([&] { return windowSize() == std::pair{640, 360}; }, "landscape"));

    // The game's spinner, which runs while its page loads, does not hold the turns back.
    auto spinner = std::make_shared<ActivityIndicatorView>(ActivityIndicatorStyle::Gray);
    game->view()->addSubview(spinner);
    spinner->startAnimating();
    game->presentViewController(std::make_shared<PortraitOnly>(), false);
    shell_->refresh();
    EXPECT_EQ(Application::shared().statusBarOrientation(), InterfaceOrientation::Portrait);
    EXPECT_EQ(window->bounds().size, (Size{360, 640}));
    ASSERT_TRUE(Engine::shared().runUntil([&] { return windowSize() == std::pair{360, 640}; }, "turned to portrait"));
    EXPECT_FALSE(shell_->toggleOrientation());
    EXPECT_EQ(Application::shared().statusBarOrientation(), InterfaceOrientation::Portrait);

    game->dismissViewControllerAnimated(false);
    shell_->refresh();
    EXPECT_TRUE(isLandscape(Application::shared().statusBarOrientation()));
    EXPECT_EQ(window->bounds().size, (Size{640, 360}));
    EXPECT_EQ(game->view()->frame(), (Rect{0, 0, 640, 360}));
    EXPECT_TRUE(shell_->toggleOrientation());
}

class Events : public ApplicationDelegate {
public:
    void applicationDidBecomeActive(Application&) override { seen.push_back("active"); }
    void applicationWillTerminate(Application&) override { seen.push_back("terminate"); }
    std::vector<std::string> seen;
};

TEST_F(ShellWindowTest, ClosingTheWindowRaisesTerminate) {
    auto events = std::make_shared<Events>();
    Application::shared().setDelegate(events);
    gtk_window_close(shell_->window());
    Engine::shared().drain();
    EXPECT_EQ(events->seen, std::vector<std::string>{"terminate"});
}

TEST(ShellOptionsTest, ReadsTheRunOptionsAndRefusesBadOnes) {
    auto parse = [](std::vector<std::string> args) {
        args.insert(args.begin(), "gameclient");
        std::vector<char*> argv;
        for (auto& a : args)
            argv.push_back(a.data());
        return parseShellOptions(static_cast<int>(argv.size()), argv.data());
    };
    auto options = parse({"--start-page", "http://127.0.0.1:1/zone/kexo.php", "--snapshots", "/tmp/s",
                          "--snapshot-every", "0.5", "--exit-after", "20", "--portrait"});
    ASSERT_TRUE(options);
    EXPECT_EQ(options->startPage, "http://127.0.0.1:1/zone/kexo.php");
    EXPECT_EQ(options->snapshotDir, "/tmp/s");
    EXPECT_EQ(options->snapshotInterval, 0.5);
    EXPECT_EQ(options->exitAfter, 20);
    EXPECT_EQ(options->orientation, InterfaceOrientation::Portrait);
    EXPECT_EQ(options->openURL, "");

    // An address another application opens the program with.
    auto opened = parse({"--exit-after", "5", "RhilneDnyMihLwlqni2002://safepay/?resultStatus=9000"});
    ASSERT_TRUE(opened);
    EXPECT_EQ(opened->openURL, "RhilneDnyMihLwlqni2002://safepay/?resultStatus=9000");

    for (const auto& bad : std::vector<std::vector<std::string>>{{"--exit-after", "soon"},
                                                                 {"--exit-after", "-1"},
                                                                 {"--snapshot-every", "0"},
                                                                 {"--snapshots"},
                                                                 {"--bogus"},
                                                                 {"not-an-address"},
                                                                 {"a://one", "b://two"}}) {
        EXPECT_FALSE(parse(bad)) << bad.front();
    }
}

}  // namespace shell_window_test
}  // namespace plat::shell

namespace plat::shell {
namespace shell_window_test {

TEST_F(ShellWindowTest, NormalLevelViewOverAWebViewNodeIsPaintedAndTakesClicks) {
    // The game's layout: a normal-level window whose page sits in a node, a view under the node
    // and a pop-up added after it.
    auto screen = showWindow({0, 0, 360, 640}, window_level::Normal);
    auto under = std::make_shared<View>(Rect{0, 0, 360, 640});
    under->setBackgroundColor(Color::black());
    screen->addSubview(under);
    auto node = std::make_shared<WebViewNode>(webView_);
    node->setFrame({0, 0, 360, 640});
    screen->addSubview(node);
    auto popup = std::make_shared<View>(Rect{20, 20, 100, 60});
    popup->setBackgroundColor(Color::blue());
    screen->addSubview(popup);
    shell_->refresh();
    Engine::shared().runUntil(
        [&] { return gtk_widget_get_mapped(webKitWidget()) && gtk_widget_get_width(webKitWidget()) == 360; },
        "the node shows its page");

    struct Case {
        double x, y;
        const char* target;
    };
    for (const Case& c :
         {Case{30, 30, "layer"}, Case{119, 79, "layer"}, Case{121, 30, "page"}, Case{200, 400, "page"}}) {
        EXPECT_EQ(clickTarget(c.x, c.y), c.target) << "at " << c.x << "," << c.y;
    }

    const auto path =
        (std::filesystem::temp_directory_path() / ("shell-node-" + std::to_string(getpid()) + ".png")).string();
    std::optional<Status> written;
    shell_->writeSnapshot(path, [&](Status status) { written = status; });
    ASSERT_TRUE(Engine::shared().runUntil([&] { return written.has_value(); }, "the snapshot is written"));
    ASSERT_TRUE(*written) << written->error().message;
    cairo_surface_t* image = cairo_image_surface_create_from_png(path.c_str());
    const int scale = cairo_image_surface_get_width(image) / 360;
    ASSERT_GE(scale, 1);
    EXPECT_EQ(pixelAt(image, 200 * scale, 400 * scale), 0xff0000u) << "page over the view under the node";
    EXPECT_EQ(pixelAt(image, 60 * scale, 50 * scale), 0x0000ffu) << "pop-up over the page";
    cairo_surface_destroy(image);
    std::filesystem::remove(path);

    // The node hidden: its page goes and the tree under it takes the clicks.
    node->setHidden(true);
    EXPECT_EQ(clickTarget(200, 400), "layer");
    EXPECT_FALSE(gtk_widget_get_visible(webKitWidget()));
}

}  // namespace shell_window_test
}  // namespace plat::shell

namespace plat::shell {
namespace shell_window_test {

// Nothing polls the tree: the layer hears of each change and puts the engine view where its node
// went, with no refresh asked for.
TEST_F(ShellWindowTest, WebViewFollowsItsNodeWhenTheTreeChanges) {
    auto screen = showWindow({0, 0, 360, 640}, window_level::Normal);
    auto holder = std::make_shared<View>(Rect{0, 0, 360, 640});
    screen->addSubview(holder);
    auto node = std::make_shared<WebViewNode>(webView_);
    node->setFrame({10, 20, 200, 100});
    holder->addSubview(node);
    auto placed = [&](double x, double y) {
        double px = -1, py = -1;
        gtk_fixed_get_child_position(GTK_FIXED(shell_->stage()->widget()), webKitWidget(), &px, &py);
        return gtk_widget_get_visible(webKitWidget()) && px == x && py == y;
    };
    auto& engine = Engine::shared();
    ASSERT_TRUE(engine.runUntil([&] { return placed(10, 20); }, "the page sits at its node"));
    EXPECT_TRUE(gtk_widget_get_can_target(shell_->paintedLayer()));

    holder->setFrame({50, 60, 300, 500});  // an ancestor moves: the node itself is not laid out
    ASSERT_TRUE(engine.runUntil([&] { return placed(60, 80); }, "the page follows its node's ancestor"));

    holder->setHidden(true);
    ASSERT_TRUE(
        engine.runUntil([&] { return !gtk_widget_get_visible(webKitWidget()); }, "a hidden ancestor hides the page"));
    holder->setHidden(false);
    ASSERT_TRUE(engine.runUntil([&] { return placed(60, 80); }, "shown again where it was"));

    screen->setHidden(true);
    ASSERT_TRUE(engine.runUntil(
        [&] { return !gtk_widget_get_visible(webKitWidget()) && !gtk_widget_get_can_target(shell_->paintedLayer()); },
        "a hidden window hides the page and gives every click back"));
}

TEST_F(ShellWindowTest, KeysFollowTheTreesTextFocusAsItChanges) {
    auto screen = showWindow({0, 0, 360, 640}, window_level::Normal);
    auto field = std::make_shared<TextField>(Rect{10, 10, 200, 40});
    auto other = std::make_shared<TextField>(Rect{10, 60, 200, 40});
    screen->addSubview(field);
    screen->addSubview(other);
    EXPECT_FALSE(shell_->routesKeysToText());

    ASSERT_TRUE(field->becomeFirstResponder());
    EXPECT_TRUE(shell_->routesKeysToText());
    ASSERT_TRUE(other->becomeFirstResponder());  // focus moves between inputs: keys stay with the tree
    EXPECT_TRUE(shell_->routesKeysToText());
    ASSERT_TRUE(other->resignFirstResponder());
    EXPECT_FALSE(shell_->routesKeysToText());

    ASSERT_TRUE(field->becomeFirstResponder());
    field->removeFromSuperview();  // the focused input leaves the tree
    field.reset();
    EXPECT_EQ(TextInput::focused(), nullptr);
    EXPECT_FALSE(shell_->routesKeysToText());
}

}  // namespace shell_window_test
}  // namespace plat::shell

namespace plat::shell {
namespace shell_window_test {

// Red of a pixel of a texture the shell's window renders to (the live frame: pages beneath, the
// painted layer over them).
class RenderedWindow {
public:
    explicit RenderedWindow(GtkWindow* window) {
        GdkPaintable* paintable = gtk_widget_paintable_new(GTK_WIDGET(window));
        const int w = gtk_widget_get_width(GTK_WIDGET(window)), h = gtk_widget_get_height(GTK_WIDGET(window));
        GtkSnapshot* snapshot = gtk_snapshot_new();
        gdk_paintable_snapshot(paintable, snapshot, w, h);
        GskRenderNode* node = gtk_snapshot_free_to_node(snapshot);
        GskRenderer* renderer = gtk_native_get_renderer(GTK_NATIVE(window));
        if (node && renderer) {
            const graphene_rect_t viewport = GRAPHENE_RECT_INIT(0, 0, float(w), float(h));
            GdkTexture* texture = gsk_renderer_render_texture(renderer, node, &viewport);
            width_ = gdk_texture_get_width(texture);
            height_ = gdk_texture_get_height(texture);
            pixels_.resize(static_cast<std::size_t>(width_) * height_);
            gdk_texture_download(texture, reinterpret_cast<guchar*>(pixels_.data()), static_cast<gsize>(width_) * 4);
            g_object_unref(texture);
        }
        if (node) gsk_render_node_unref(node);
        g_object_unref(paintable);
    }
    bool ok() const { return !pixels_.empty(); }
    int red(int x, int y) const {
        return static_cast<int>((pixels_[static_cast<std::size_t>(y) * width_ + x] >> 16) & 255);
    }
    int width() const { return width_; }

private:
    std::vector<std::uint32_t> pixels_;
    int width_ = 0, height_ = 0;
};

// A blur view over the game's page blurs the page: in the window's snapshot (through the painter)
// and in the live frame (the shell's blur of the pages beneath the layer). Only blur views painted
// over the page count; outside the view the page stays sharp.
TEST_F(ShellWindowTest, BlurViewOverThePageBlursIt) {
    Engine& engine = Engine::shared();
    engine.server().setPage("/halves",
                            "<html><body style='margin:0'><div style='position:fixed;left:0;top:0;width:180px;"
                            "height:640px;background:rgb(255,0,0)'></div><div style='position:fixed;left:180px;top:0;"
                            "width:180px;height:640px;background:rgb(0,0,255)'></div></body></html>");
    const int before = finished_->count;
    webView_->loadRequest(WebRequest(engine.server().url("/halves")));
    ASSERT_TRUE(engine.runUntil([&] { return finished_->count > before; }, "the two-colour page loads"));

    auto screen = showWindow({0, 0, 360, 640}, window_level::Normal);
    auto node = std::make_shared<WebViewNode>(webView_);
    node->setFrame({0, 0, 360, 640});
    screen->addSubview(node);
    auto under = std::make_shared<VisualEffectView>(BlurEffectStyle::Dark);  // under the page: not over it
    under->setFrame({0, 0, 50, 50});
    screen->insertSubview(under, 0);
    auto blur = std::make_shared<VisualEffectView>(BlurEffectStyle::Dark);
    blur->setFrame({100, 0, 160, 640});
    screen->addSubview(blur);
    shell_->refresh();
    ASSERT_TRUE(engine.runUntil(
        [&] { return gtk_widget_get_mapped(webKitWidget()) && gtk_widget_get_width(webKitWidget()) == 360; },
        "the node shows its page"));

    const auto blurs = blursOverPages(shell_->stage()->shownFrames());
    ASSERT_EQ(blurs.size(), 1u);
    EXPECT_EQ(blurs[0].frame, (WebViewRect{100, 0, 160, 640}));
    EXPECT_EQ(blurs[0].alpha, 1);

    const auto path =
        (std::filesystem::temp_directory_path() / ("shell-blur-" + std::to_string(getpid()) + ".png")).string();
    std::optional<Status> written;
    shell_->writeSnapshot(path, [&](Status status) { written = status; });
    ASSERT_TRUE(engine.runUntil([&] { return written.has_value(); }, "the snapshot is written"));
    ASSERT_TRUE(*written) << written->error().message;
    cairo_surface_t* image = cairo_image_surface_create_from_png(path.c_str());
    const int scale = cairo_image_surface_get_width(image) / 360;
    ASSERT_GE(scale, 1);
    auto red = [&](int x) {
        return static_cast<int>((pixelAt(image, x * scale, 320 * scale).value_or(0) >> 16) & 255);
    };
    EXPECT_EQ(red(20), 255) << "the page outside the blur";
    // Sharp, the tinted edge would jump by about 70 between these two points.
    EXPECT_LT(std::abs(red(176) - red(184)), 30) << "the edge under the blur is soft";
    EXPECT_GT(red(110), red(250) + 40) << "red on the left, blue on the right, blurred";
    cairo_surface_destroy(image);
    std::filesystem::remove(path);

    // The window keeps showing the previous page, all red, until the new one's first frame comes,
    // which on a loaded machine may be well after the load has finished, and the blur follows the
    // page's new frame a frame later: wait for a frame that shows the two colours, sharp outside
    // the blur view and blurred under it. (On a loaded machine the window may not even have a
    // picture to give yet.)
    std::optional<RenderedWindow> frame;
    const auto redAt = [&](int x) {
        if (!frame || !frame->ok()) return -1;
        const int k = frame->width() / 360;
        return frame->red(x * k, 320 * k);
    };
    const bool shown = engine.runUntil(
        [&] {
            frame.emplace(shell_->window());
            return redAt(20) == 255 && redAt(300) == 0 && redAt(110) > redAt(250) + 40 &&
                   std::abs(redAt(176) - redAt(184)) < 30;
        },
        "the two-colour page is drawn in the window, blurred under the blur view");
    EXPECT_TRUE(shown) << "red at 20, 110, 176, 184, 250, 300: " << redAt(20) << ", " << redAt(110) << ", "
                       << redAt(176) << ", " << redAt(184) << ", " << redAt(250) << ", " << redAt(300);
}

// A countdown ticking in a window over a dimmed, blurred cover, the game's page behind: each tick
// changes only the labels, so neither the page's blur nor the tree's blurred backdrop is made again.
// A page that draws anew is blurred anew.
TEST_F(ShellWindowTest, TicksOverABlurredPageBlurNothingAnew) {
    Engine& engine = Engine::shared();
    auto screen = showWindow({0, 0, 360, 640}, window_level::Normal);
    auto node = std::make_shared<WebViewNode>(webView_);
    node->setFrame({0, 0, 360, 640});
    screen->addSubview(node);
    auto popup = showWindow({0, 0, 360, 640}, window_level::Normal + 1);
    popup->addSubview(test::blurredCover({0, 0, 360, 640}).cover);
    auto panel = std::make_shared<View>(Rect{30, 200, 300, 200});
    panel->setBackgroundColor(Color::rgb255(250, 220, 120));
    popup->addSubview(panel);
    auto countdown = std::make_shared<Label>(Rect{20, 20, 200, 30});
    countdown->setText("01:00:00");
    panel->addSubview(countdown);
    shell_->refresh();
    ASSERT_TRUE(engine.runUntil([&] { return gtk_widget_get_mapped(webKitWidget()); }, "the node shows its page"));
    ASSERT_EQ(blursOverPages(shell_->stage()->shownFrames()).size(), 1u);
    // One frame of the window: the layer itself painted after it was asked to draw. A cycle of
    // GTK's frame clock is no proof: a loaded machine may hold the window's paint back.
    const auto frame = [&] {
        shell_->refresh();
        gtk_widget_queue_draw(shell_->paintedLayer());
        const auto before = layerFramesPainted();
        ASSERT_TRUE(engine.runUntil([&] { return layerFramesPainted() > before; }, "the layer paints a frame"));
        engine.drain();
    };
    // Let the page's first frames and the texts' first paints settle.
    for (int i = 0, still = 0; i < 30 && still < 2; ++i) {
        const auto made = pageBlursMade();
        frame();
        still = pageBlursMade() == made ? still + 1 : 0;
    }

    const auto pageBlurs = pageBlursMade();
    const auto backdrops = render::backdropsBlurred();
    // A page that still draws a late frame is blurred anew, rightly: only ticks over a page that
    // drew nothing during this frame or the one before (a redraw seen while a frame was taken is
    // blurred in the next) are held to blurring nothing. The count of ticks only bounds a page that
    // never stops drawing.
    int quiet = 0;
    auto drawn = pagesDrawnAnew();
    bool drewBefore = true;
    for (int tick = 1; tick <= 60 && quiet < 3; ++tick) {
        const auto made = pageBlursMade();
        countdown->setText("00:59:" + std::to_string(60 - tick % 60));
        frame();
        const auto now = pagesDrawnAnew();
        const bool pageDrew = now != drawn;
        drawn = now;
        const bool settling = pageDrew || drewBefore;
        drewBefore = pageDrew;
        if (settling) continue;
        ++quiet;
        ASSERT_EQ(pageBlursMade(), made) << "tick " << tick;
    }
    ASSERT_EQ(quiet, 3) << "the page kept drawing";
    EXPECT_EQ(render::backdropsBlurred(), backdrops) << "the tree's blurred backdrop is kept";

    const int before = finished_->count;
    engine.server().setPage("/blue", "<html><body style='margin:0;background:rgb(0,0,255)'></body></html>");
    webView_->loadRequest(WebRequest(engine.server().url("/blue")));
    ASSERT_TRUE(engine.runUntil([&] { return finished_->count > before; }, "the blue page loads"));
    // Its first frame may come well after the load: the page's drawing asks the layer for a frame.
    EXPECT_TRUE(engine.runUntil([&] { return pageBlursMade() > pageBlurs; }, "the new page is blurred"));
}

}  // namespace shell_window_test
}  // namespace plat::shell
