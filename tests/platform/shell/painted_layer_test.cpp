// The painted layer's pixels without a display: each view is painted once around the web views'
// holes, and a frame that repaints only what changed comes out exactly as a frame painted whole.
#include "platform/shell/layer_canvas.h"

#include <gtest/gtest.h>

#include <cairo.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/render/paint.h"
#include "platform/render/render.h"
#include "platform/shell/layer_order.h"
#include "platform/shell/page_blur.h"
#include "platform/ui/activity_indicator.h"
#include "platform/ui/animation.h"
#include "platform/ui/application.h"
#include "platform/ui/image.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"
#include "platform/ui/scroll_view.h"
#include "platform/ui/visual_effect_view.h"
#include "platform/ui/web_view_node.h"
#include "platform/ui/window.h"
#include "support/blurred_cover.h"
#include "support/recording_web_view.h"
#include "support/test_env.h"
#include "support/ui_driver.h"

namespace plat::shell {
namespace painted_layer_test {

constexpr double kW = 240, kH = 160;
constexpr int kScale = 2;

// An image surface of the screen at kScale, cleared.
struct Surface {
    Surface() : surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, int(kW) * kScale, int(kH) * kScale)) {}
    ~Surface() { cairo_surface_destroy(surface); }
    Surface(const Surface&) = delete;
    Surface& operator=(const Surface&) = delete;
    std::uint32_t at(double x, double y) const {
        cairo_surface_flush(surface);
        const auto* row = cairo_image_surface_get_data(surface) +
                          static_cast<std::ptrdiff_t>(y * kScale) * cairo_image_surface_get_stride(surface);
        return reinterpret_cast<const std::uint32_t*>(row)[static_cast<int>(x * kScale)];
    }
    std::vector<unsigned char> pixels() const {
        cairo_surface_flush(surface);
        const unsigned char* d = cairo_image_surface_get_data(surface);
        return {d, d + static_cast<std::size_t>(cairo_image_surface_get_stride(surface)) *
                           static_cast<std::size_t>(cairo_image_surface_get_height(surface))};
    }
    cairo_surface_t* surface;
};

void paintWhole(Surface& s, const std::vector<WebViewRect>& holes) {
    cairo_t* cr = cairo_create(s.surface);
    cairo_scale(cr, kScale, kScale);
    paintLayer(cr, holes);
    cairo_destroy(cr);
}

class PaintedLayerTest : public ::testing::Test {
protected:
    void SetUp() override {
        Application::shared().resetForTesting();
        test::UiDriver::setScreen({kW, kH}, kScale, InterfaceOrientation::LandscapeRight);
    }
    void TearDown() override { Application::shared().resetForTesting(); }

    std::shared_ptr<Window> window(double level, std::optional<Color> background) {
        auto w = std::make_shared<Window>(Rect{0, 0, kW, kH});
        w->setWindowLevel(level);
        w->setBackgroundColor(background);
        w->makeKeyAndVisible();
        return w;
    }

    test::TestEnv env;
};

// A half-black veil added after the page's node lies over both the painted game and the page's hole:
// it darkens each by half, once.
TEST_F(PaintedLayerTest, ViewsAfterTheWebViewNodeArePaintedOnce) {
    auto screen = window(window_level::Normal, Color::whiteColor());
    auto node = std::make_shared<WebViewNode>(std::make_shared<test::RecordingWebView>());
    node->setFrame({0, 0, kW / 2, kH});
    screen->addSubview(node);
    auto group = std::make_shared<View>(Rect{0, 0, kW, kH});  // the veil's parent, painted in place
    screen->addSubview(group);
    auto veil = std::make_shared<View>(Rect{0, 0, kW, kH});
    veil->setBackgroundColor(Color::black().withAlpha(0.5));
    group->addSubview(veil);
    const std::vector<WebViewRect> holes{{0, 0, kW / 2, kH}};

    Surface s;
    paintWhole(s, holes);
    const auto alpha = [](std::uint32_t p) { return int(p >> 24); };
    const auto red = [](std::uint32_t p) { return int((p >> 16) & 255); };
    EXPECT_EQ(alpha(s.at(40, 80)), 128) << "over the page: the veil alone";
    EXPECT_EQ(red(s.at(40, 80)), 0);
    EXPECT_EQ(alpha(s.at(200, 80)), 255) << "over the game";
    EXPECT_NEAR(red(s.at(200, 80)), 128, 1) << "white darkened by half, not by three quarters";

    // The same with the veil see-through as a group over the page.
    group->setAlpha(0.5);
    veil->setBackgroundColor(Color::black());
    auto dot = std::make_shared<View>(Rect{10, 10, 20, 20});
    dot->setBackgroundColor(Color::black());
    group->addSubview(dot);
    paintWhole(s, holes);
    EXPECT_EQ(alpha(s.at(40, 80)), 128);
    EXPECT_NEAR(red(s.at(200, 80)), 128, 1);
}

// A game behind a blurred, dimmed cover and a box over it (a smaller blur on the box), as the mall
// windows are built; steps change it the ways animation frames do. After each step the kept canvas
// must hold exactly what a whole repaint gives; steps that touch a corner of the screen repaint only
// a part of it, and changes under a blur blur again only around them.
TEST_F(PaintedLayerTest, RepaintingWhatChangedGivesTheWholeFramesPixels) {
    auto game = window(window_level::Normal, Color::whiteColor());
    std::vector<std::shared_ptr<View>> stripes;
    for (int i = 0; i < 6; ++i) {
        auto s = std::make_shared<View>(Rect{40.0 * i, 0, 20, kH});
        s->setBackgroundColor(Color::rgb255(230, 40 + 35 * i, 60));
        game->addSubview(s);
        stripes.push_back(s);
    }
    auto card = std::make_shared<View>(Rect{24, 50, 24, 32});  // turns under the cover
    card->setBackgroundColor(Color::rgb255(250, 250, 250));
    card->layer().setCornerRadius(3);
    game->addSubview(card);
    auto corner = std::make_shared<View>(Rect{kW - 12, kH - 12, 12, 12});  // at the cover's edge
    corner->setBackgroundColor(Color::rgb255(20, 20, 20));
    game->addSubview(corner);
    auto behind = std::make_shared<Label>(Rect{10, 120, 200, 30});
    behind->setFont(Font::boldSystemFont(20));
    behind->setText("背后 Behind");
    game->addSubview(behind);
    auto popup = window(window_level::Normal + 1, Color::clear());
    popup->addSubview(test::blurredCover({0, 0, kW, kH}).cover);
    auto panel = std::make_shared<View>(Rect{20, 20, 200, 120});
    panel->setBackgroundColor(Color::rgb255(250, 220, 120));
    panel->layer().setCornerRadius(8);
    popup->addSubview(panel);
    auto title = std::make_shared<Label>(Rect{10, 6, 120, 20});
    title->setText("Gift 1");
    panel->addSubview(title);
    auto list = std::make_shared<ScrollView>(Rect{10, 30, 90, 80});
    list->setContentSize({90, 400});
    panel->addSubview(list);
    for (int i = 0; i < 10; ++i) {
        auto row = std::make_shared<Label>(Rect{0, 40.0 * i, 90, 36});
        row->setBackgroundColor(Color::rgb255(200, 200 - 15 * i, 255));
        row->setText("row " + std::to_string(i));
        list->addSubview(row);
    }
    auto badge = std::make_shared<View>(Rect{150, 40, 30, 30});  // casts a shadow
    badge->setBackgroundColor(Color::rgb255(0, 120, 255));
    badge->layer().setShadowOpacity(0.6);
    badge->layer().setShadowRadius(6);
    panel->addSubview(badge);
    auto art = std::make_shared<ImageView>(Rect{120, 90, 20, 20});  // draws past its bounds
    art->setImage(Image::withColor(Color::rgb255(0, 160, 0), {40, 40}));
    art->setContentMode(ContentMode::Center);
    panel->addSubview(art);
    auto spinner = std::make_shared<ActivityIndicatorView>(ActivityIndicatorStyle::Gray);
    spinner->setCenter({190, 110});
    panel->addSubview(spinner);
    auto edge = std::make_shared<View>(Rect{114, 40, 10, 10});  // across the frost's left edge
    edge->setBackgroundColor(Color::rgb255(255, 80, 0));
    panel->addSubview(edge);
    auto frost = std::make_shared<VisualEffectView>(BlurEffectStyle::Light);  // a blur over part
    frost->setFrame({140, 50, 50, 40});
    popup->addSubview(frost);

    std::shared_ptr<View> second, prize;  // a second cover and the box over it, shown by a step

    LayerCanvas canvas;
    Surface shown, whole;
    const std::vector<WebViewRect> none;
    std::uint64_t blurredAnew = 0;  // by the canvas's last frame
    const auto frame = [&](const std::vector<WebViewRect>& holes) {
        cairo_t* cr = cairo_create(shown.surface);
        cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);  // a fresh node each frame, as GTK's
        cairo_paint(cr);
        cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
        cairo_scale(cr, kScale, kScale);
        const std::uint64_t blurs = render::backdropsBlurred();
        canvas.draw(cr, int(kW), int(kH), kScale, holes);
        blurredAnew = render::backdropsBlurred() - blurs;
        cairo_destroy(cr);
        paintWhole(whole, holes);
        return canvas.lastShare();
    };
    // Texts are painted directly the first time and from a bitmap after: settle them (a whole
    // frame, then the texts again, the one behind the blur with the blur's reach around it).
    for (int i = 0; i < 3; ++i) {
        const double share = frame(none);
        if (i == 0) {
            EXPECT_EQ(share, 1);
        } else {
            EXPECT_LT(share, 1);
            EXPECT_TRUE(shown.pixels() == whole.pixels()) << "frame " << i;
        }
    }
    EXPECT_EQ(frame(none), 0) << "nothing changed";
    EXPECT_TRUE(shown.pixels() == whole.pixels());

    const struct {
        const char* name;
        std::function<void()> change;
        bool part;              // repaints less than the whole screen
        bool text = false;      // a new text: its first paint (direct) and the next (a bitmap) differ a little
        bool reblurs = false;   // under a blur, which blurs again only around it (nothing anew)
        bool putsBack = false;  // a blur puts back what lies behind it rather than have it painted again
    } steps[] = {
        {"panel's text", [&] { title->setText("Gift 2"); }, true, true},
        {"badge moves (shadow)",
         [&] {
             badge->setCenter({170, 60});
         },
         true},
        {"art moves and overflows",
         [&] {
             art->setCenter({100, 100});
         },
         true},
        {"list scrolls",
         [&] {
             list->setContentOffset({0, 57});
         },
         true, true},
        {"art sent under the list", [&] { panel->sendSubviewToBack(art.get()); }, true},
        {"row hidden", [&] { list->subviews()[2]->setHidden(true); }, true},
        {"badge fades", [&] { badge->setAlpha(0.3); }, true},
        {"view added to the panel",
         [&] {
             auto dot = std::make_shared<View>(Rect{180, 10, 12, 12});
             dot->setBackgroundColor(Color::rgb255(255, 0, 255));
             panel->addSubview(dot);
         },
         true},
        {"view removed", [&] { panel->subviews().back()->removeFromSuperview(); }, true},
        {"spinner turns",
         [&] {
             spinner->startAnimating();
             env.advance(std::chrono::milliseconds(100));
         },
         true},
        {"card turns under the cover", [&] { card->setTransform(AffineTransform::scale(0.3, 1)); }, true, false, true},
        {"card turns back", [&] { card->setTransform(AffineTransform::scale(-0.8, 1)); }, true, false, true},
        {"corner at the cover's edge", [&] { corner->setBackgroundColor(Color::rgb255(255, 255, 0)); }, true, false,
         true},
        {"view across the frost's edge", [&] { edge->setBackgroundColor(Color::rgb255(0, 200, 255)); }, true, false,
         true},
        {"view leaves the frost",
         [&] {
             edge->setCenter({100, 25});
         },
         true, false, true},
        {"panel slides", [&] { animateWithDuration(0.3, [&] {
                                   panel->setCenter({130, 85});
                               }); }, false},
        {"stripe behind the blur recoloured", [&] { stripes[5]->setBackgroundColor(Color::rgb255(0, 0, 200)); }, false,
         false, false, true},
        {"text behind the blur", [&] { behind->setText("变了 Changed"); }, false, true},
        {"a second cover shown",
         [&] {
             second = test::blurredCover({0, 0, kW, kH}).cover;
             popup->addSubview(second);
             prize = std::make_shared<View>(Rect{60, 40, 120, 70});
             prize->setBackgroundColor(Color::rgb255(255, 240, 200));
             prize->layer().setCornerRadius(6);
             popup->addSubview(prize);
         },
         false, false, false, true},
        {"box on the second cover recoloured", [&] { prize->setBackgroundColor(Color::rgb255(200, 255, 220)); }, false,
         false, false, true},
        {"stripe behind both covers recoloured", [&] { stripes[1]->setBackgroundColor(Color::rgb255(20, 200, 20)); },
         false, false, false, true},
        {"panel behind the second cover moved",
         [&] {
             panel->setCenter({124, 76});
         },
         false},
        {"second cover gone",
         [&] {
             second->removeFromSuperview();
             prize->removeFromSuperview();
         },
         false},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        step.change();
        for (int i = 0; i < 3; ++i) {
            const std::uint64_t putBack = render::backdropsPutBack();
            const double share = frame(none);
            if (i == 0 && step.putsBack) {
                EXPECT_GT(render::backdropsPutBack(), putBack);
            }
            if (i > 0 || !step.text) {
                ASSERT_TRUE(shown.pixels() == whole.pixels()) << "frame " << i;
            }
            if (i == 0 && step.part) {
                EXPECT_LT(share, 0.5);
            }
            if (i == 0 && step.reblurs) {
                EXPECT_EQ(blurredAnew, 0u);
            }
            env.advance(std::chrono::milliseconds(16));
        }
        spinner->stopAnimating();
    }
    // A web view's hole moving, and a view after the node: painted whole, then in part again.
    auto node = std::make_shared<WebViewNode>(std::make_shared<test::RecordingWebView>());
    node->setFrame({0, 0, 100, 100});
    game->addSubview(node);
    auto over = std::make_shared<View>(Rect{5, 5, 30, 30});
    over->setBackgroundColor(Color::black().withAlpha(0.5));
    game->addSubview(over);
    const std::vector<WebViewRect> hole{{0, 0, 100, 100}}, moved{{0, 0, 120, 100}};
    EXPECT_EQ(frame(hole), 1);
    EXPECT_TRUE(shown.pixels() == whole.pixels());
    over->setCenter({60, 60});
    frame(hole);
    EXPECT_TRUE(shown.pixels() == whole.pixels());
    EXPECT_EQ(frame(moved), 1) << "the hole moved";
    EXPECT_TRUE(shown.pixels() == whole.pixels());
}

// A countdown over a panel, ticking as the layer meets it before GTK's frame: a tick that gives the
// label its own text again changes no pixel, so the canvas asks for no frame and GTK gets the same
// tiles; a tick that changes the text renews only the tile under it. Every frame keeps the pixels
// of a whole repaint.
TEST_F(PaintedLayerTest, TicksThatChangeNoPixelAskForNoFrame) {
    g_type_ensure(GSK_TYPE_CAIRO_NODE);  // no display here
    auto panel = window(window_level::Normal, Color::rgb255(250, 220, 120));
    auto countdown = std::make_shared<Label>(Rect{150, 100, 80, 20});  // within the top-right tile
    countdown->setTextColor(Color::rgb255(235, 46, 20));
    panel->addSubview(countdown);
    auto tucked = std::make_shared<View>(Rect{10, 10, 30, 30});
    tucked->setBackgroundColor(Color::black());
    tucked->setHidden(true);
    panel->addSubview(tucked);

    LayerCanvas canvas;
    Surface whole;
    const std::vector<WebViewRect> none;
    std::vector<GskRenderNode*> tiles;  // the last frame's, held
    const auto frame = [&] {
        GtkSnapshot* snapshot = gtk_snapshot_new();
        canvas.snapshot(snapshot, int(kW), int(kH), kScale, none);
        GskRenderNode* node = gtk_snapshot_free_to_node(snapshot);
        std::vector<GskRenderNode*> now;
        for (guint i = 0; node && i < gsk_container_node_get_n_children(node); ++i)
            now.push_back(gsk_render_node_ref(gsk_container_node_get_child(node, i)));
        if (node) gsk_render_node_unref(node);
        std::swap(tiles, now);
        for (GskRenderNode* t : now)
            gsk_render_node_unref(t);
        paintWhole(whole, none);
    };
    const auto keptIsWhole = [&] {
        cairo_surface_t* kept = canvas.surface();
        const unsigned char* d = cairo_image_surface_get_data(kept);
        return std::vector<unsigned char>(d, d + static_cast<std::size_t>(cairo_image_surface_get_stride(kept)) *
                                                     cairo_image_surface_get_height(kept)) == whole.pixels();
    };
    // Both texts painted often enough to come from their kept bitmaps.
    for (const char* text : {"00:59:59", "01:00:00"}) {
        countdown->setText(text);
        for (int i = 0; i < 2; ++i)
            frame();
    }
    ASSERT_EQ(tiles.size(), 4u);
    ASSERT_TRUE(keptIsWhole());

    const struct {
        const char* name;
        std::function<void()> tick;
        bool changes;
        unsigned renewed;  // tiles made anew, one bit each (row by row)
    } ticks[] = {
        {"the same text again", [&] { countdown->setText("01:00:00"); }, false, 0},
        {"a new text", [&] { countdown->setText("00:59:59"); }, true, 0b0010},
        {"that text again", [&] { countdown->setText("00:59:59"); }, false, 0},
        {"its colour set again", [&] { countdown->setTextColor(Color::rgb255(235, 46, 20)); }, false, 0},
        {"a hidden view recoloured", [&] { tucked->setBackgroundColor(Color::whiteColor()); }, false, 0},
        {"the earlier text", [&] { countdown->setText("01:00:00"); }, true, 0b0010},
        {"the hidden view shown", [&] { tucked->setHidden(false); }, true, 0b0001},
        {"the panel recoloured", [&] { panel->setBackgroundColor(Color::rgb255(200, 220, 250)); }, true, 0b1111},
    };
    for (const auto& tick : ticks) {
        SCOPED_TRACE(tick.name);
        const auto before = tiles;
        for (GskRenderNode* t : before)
            gsk_render_node_ref(t);
        tick.tick();
        EXPECT_EQ(canvas.paintAhead(int(kW), int(kH), kScale, none), tick.changes);
        frame();
        EXPECT_TRUE(keptIsWhole());
        ASSERT_EQ(tiles.size(), before.size());
        for (std::size_t i = 0; i < tiles.size(); ++i)
            EXPECT_EQ(tiles[i] != before[i], ((tick.renewed >> i) & 1) != 0) << "tile " << i;
        for (GskRenderNode* t : before)
            gsk_render_node_unref(t);
    }
    for (GskRenderNode* t : tiles)
        gsk_render_node_unref(t);
}

// A list scrolled under a still title, frame after frame: once the scroll changes most of the window
// two frames running, frames are painted straight, over only the band of tiles the changes meet
// since the kept surface was last painted; the title's tiles stay the same nodes, so GTK damages and
// copies only the band. A change that meets the title takes its tiles into the band until the
// changes are local again and the kept surface is painted whole. Drawn as GTK draws the frame,
// the kept tiles have the pixels of a whole repaint.
TEST_F(PaintedLayerTest, StraightFramesKeepTheTilesOutsideTheirBand) {
    g_type_ensure(GSK_TYPE_CAIRO_NODE);  // no display here
    constexpr double kTall = 480;        // 480 x 960 pixels: tiles in 2 columns and 4 rows
    test::UiDriver::setScreen({kW, kTall}, kScale, InterfaceOrientation::Portrait);
    auto screen = std::make_shared<Window>(Rect{0, 0, kW, kTall});
    screen->setBackgroundColor(Color::whiteColor());
    screen->makeKeyAndVisible();
    auto title = std::make_shared<View>(Rect{0, 0, kW, 128});  // the top row of tiles
    title->setBackgroundColor(Color::rgb255(250, 220, 120));
    screen->addSubview(title);
    auto mark = std::make_shared<View>(Rect{20, 40, 60, 40});
    mark->setBackgroundColor(Color::rgb255(235, 46, 20));
    mark->layer().setCornerRadius(6);
    title->addSubview(mark);
    auto list = std::make_shared<ScrollView>(Rect{0, 136, kW, kTall - 136});
    list->setContentSize({kW, 1200});
    list->setClipsToBounds(true);
    screen->addSubview(list);
    for (int i = 0; i < 20; ++i) {
        auto row = std::make_shared<View>(Rect{8, 60.0 * i + 4, kW - 16, 52});
        row->setBackgroundColor(Color::rgb255(200, 240 - 9 * i, 255 - 6 * i));
        row->layer().setCornerRadius(5);
        list->addSubview(row);
    }

    LayerCanvas canvas;
    const std::vector<WebViewRect> none;
    cairo_surface_t* drawn = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, int(kW) * kScale, int(kTall) * kScale);
    cairo_surface_set_device_scale(drawn, kScale, kScale);
    cairo_surface_t* whole = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, int(kW) * kScale, int(kTall) * kScale);
    const auto bytes = [](cairo_surface_t* s) {
        cairo_surface_flush(s);
        const unsigned char* d = cairo_image_surface_get_data(s);
        return std::vector<unsigned char>(
            d, d + static_cast<std::size_t>(cairo_image_surface_get_stride(s)) * cairo_image_surface_get_height(s));
    };
    struct Shown {
        std::vector<GskRenderNode*> nodes;  // held
        std::vector<graphene_rect_t> bounds;
    };
    Shown last;
    const auto frame = [&] {
        GtkSnapshot* snapshot = gtk_snapshot_new();
        canvas.snapshot(snapshot, int(kW), int(kTall), kScale, none);
        GskRenderNode* node = gtk_snapshot_free_to_node(snapshot);
        cairo_t* cr = cairo_create(drawn);  // scaled as GTK's frames are
        cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
        cairo_paint(cr);
        cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
        gsk_render_node_draw(node, cr);
        cairo_destroy(cr);
        Shown now;
        const bool container = gsk_render_node_get_node_type(node) == GSK_CONTAINER_NODE;
        for (guint i = 0; i < (container ? gsk_container_node_get_n_children(node) : 1u); ++i) {
            GskRenderNode* child = container ? gsk_container_node_get_child(node, i) : node;
            now.nodes.push_back(gsk_render_node_ref(child));
            graphene_rect_t b;
            gsk_render_node_get_bounds(child, &b);
            now.bounds.push_back(b);
        }
        gsk_render_node_unref(node);
        cr = cairo_create(whole);
        cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
        cairo_paint(cr);
        cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
        cairo_scale(cr, kScale, kScale);
        paintLayer(cr, none);
        cairo_destroy(cr);
        std::swap(last, now);
        return now;  // the frame before
    };
    double offset = 0;
    const auto scroll = [&] {
        offset += 7;  // not a whole tile: every row moves
        list->setContentOffset({0, offset});
    };
    frame();
    frame();

    const struct {
        const char* name;
        std::function<void()> change;
        double bandTop;  // points; -1: no band, the frame is the kept tiles; 0: the whole window
        bool titleKept;  // the title's two tiles are the last frame's nodes
    } steps[] = {
        {"nothing", [] {}, -1, true},
        {"the list scrolls (painted whole, kept)", scroll, -1, false},
        {"it scrolls on (straight, the rows' band)", scroll, 128, true},
        {"and on", scroll, 128, true},
        {"and on", scroll, 128, true},
        {"the title's mark recoloured as it scrolls",
         [&] {
             scroll();
             mark->setBackgroundColor(Color::rgb255(20, 120, 235));
         },
         0, false},
        {"it scrolls on (the title's tiles stay stale)", scroll, 0, false},
        {"the list stops, the title's mark moves (painted whole, kept)",
         [&] {
             mark->setCenter({120, 60});
         },
         -1, false},
        {"nothing", [] {}, -1, true},
        {"the list scrolls again (painted whole, kept)", scroll, -1, false},
        {"it scrolls on", scroll, 128, true},
        {"and on", scroll, 128, true},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        step.change();
        const Shown before = frame();
        // Kept tiles hold the whole repaint's pixels; a band is painted straight, as GTK drew it before.
        const std::size_t above = static_cast<std::size_t>(step.bandTop < 0 ? kTall : step.bandTop) * kScale *
                                  static_cast<std::size_t>(cairo_image_surface_get_stride(drawn));
        const auto drawnBytes = bytes(drawn), wholeBytes = bytes(whole);
        EXPECT_TRUE(std::equal(drawnBytes.begin(), drawnBytes.begin() + above, wholeBytes.begin()));
        std::size_t tiles = 0, kept = 0;
        std::vector<graphene_rect_t> bands;
        for (std::size_t i = 0; i < last.nodes.size(); ++i) {
            const graphene_rect_t& b = last.bounds[i];
            if (b.size.width > 128 || b.size.height > 128) {
                bands.push_back(b);
                continue;
            }
            ++tiles;
            if (b.origin.y == 0 &&
                std::find(before.nodes.begin(), before.nodes.end(), last.nodes[i]) != before.nodes.end())
                ++kept;
        }
        if (step.bandTop < 0) {
            EXPECT_TRUE(bands.empty());
            EXPECT_EQ(tiles, 8u);
        } else {
            ASSERT_EQ(bands.size(), 1u);
            EXPECT_EQ(bands[0].origin.y, step.bandTop);
            EXPECT_EQ(bands[0].origin.y + bands[0].size.height, kTall);
            EXPECT_EQ(bands[0].size.width, kW);
            EXPECT_EQ(tiles, step.bandTop == 0 ? 0u : 2u);
        }
        EXPECT_EQ(kept, step.titleKept ? 2u : 0u);
        for (GskRenderNode* n : before.nodes)
            gsk_render_node_unref(n);
    }
    for (GskRenderNode* n : last.nodes)
        gsk_render_node_unref(n);
    cairo_surface_destroy(drawn);
    cairo_surface_destroy(whole);
}

// A tile's pixels live in a surface the layer uses again for a later tile: a frame's node held past
// it (as GTK holds its last frame) still draws that frame's pixels, and each new frame shows its own.
TEST_F(PaintedLayerTest, ANodeHeldPastItsFrameKeepsItsPixels) {
    g_type_ensure(GSK_TYPE_CAIRO_NODE);  // no display here
    auto screen = window(window_level::Normal, Color::whiteColor());
    auto box = std::make_shared<View>(Rect{20, 20, 40, 40});
    screen->addSubview(box);
    LayerCanvas canvas;
    const std::vector<WebViewRect> none;
    const auto snap = [&] {
        GtkSnapshot* snapshot = gtk_snapshot_new();
        canvas.snapshot(snapshot, int(kW), int(kH), kScale, none);
        return gtk_snapshot_free_to_node(snapshot);
    };
    const auto drawn = [](GskRenderNode* node) {
        Surface s;
        cairo_surface_set_device_scale(s.surface, kScale, kScale);
        cairo_t* cr = cairo_create(s.surface);
        gsk_render_node_draw(node, cr);
        cairo_destroy(cr);
        cairo_surface_set_device_scale(s.surface, 1, 1);
        return s.pixels();
    };
    std::vector<std::pair<GskRenderNode*, std::vector<unsigned char>>> held;
    for (int i = 0; i < 8; ++i) {
        box->setBackgroundColor(Color::rgb255(30 * i, 200 - 20 * i, 90));
        GskRenderNode* node = snap();
        Surface whole;
        paintWhole(whole, none);
        EXPECT_EQ(drawn(node), whole.pixels()) << "frame " << i;
        held.emplace_back(node, drawn(node));
    }
    for (std::size_t i = 0; i < held.size(); ++i) {
        EXPECT_EQ(drawn(held[i].first), held[i].second) << "frame " << i << " drawn again";
        gsk_render_node_unref(held[i].first);
    }
}

// The pages' blur handed to GTK's cairo renderer as pixels drawn once: a frame (whole, or only its
// damage) drawn with them has the bytes it has with the blur node itself.
TEST(DrawnNodeTest, GivesTheBytesOfTheNodeItDraws) {
    // Node types are registered with GTK's renderers (no display here).
    g_type_ensure(GSK_TYPE_CAIRO_NODE);
    // A page of stripes and a disc, blurred in two pieces, one of them seen at 0.4.
    cairo_surface_t* page = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, int(kW) * kScale, int(kH) * kScale);
    cairo_t* p = cairo_create(page);
    cairo_scale(p, kScale, kScale);
    for (int i = 0; i < 12; ++i) {
        cairo_set_source_rgb(p, (i % 3) / 2.0, (i % 4) / 3.0, 1 - i / 12.0);
        cairo_rectangle(p, 20.0 * i, 0, 20, kH);
        cairo_fill(p);
    }
    cairo_set_source_rgba(p, 1, 1, 1, 0.7);
    cairo_arc(p, 120, 80, 33.3, 0, 6.3);
    cairo_fill(p);
    cairo_destroy(p);
    cairo_surface_flush(page);
    GBytes* bytes = g_bytes_new(cairo_image_surface_get_data(page),
                                static_cast<gsize>(cairo_image_surface_get_stride(page)) * int(kH) * kScale);
    GdkTexture* texture = gdk_memory_texture_new(int(kW) * kScale, int(kH) * kScale, GDK_MEMORY_DEFAULT, bytes,
                                                 static_cast<gsize>(cairo_image_surface_get_stride(page)));
    g_bytes_unref(bytes);
    cairo_surface_destroy(page);

    GtkSnapshot* snapshot = gtk_snapshot_new();
    const struct {
        graphene_rect_t clip;
        double alpha;
    } pieces[] = {{GRAPHENE_RECT_INIT(0, 0, 130.5f, float(kH)), 1}, {GRAPHENE_RECT_INIT(130.5f, 20, 90, 110), 0.4}};
    for (const auto& piece : pieces) {
        gtk_snapshot_push_clip(snapshot, &piece.clip);
        if (piece.alpha < 1) gtk_snapshot_push_opacity(snapshot, piece.alpha);
        gtk_snapshot_push_blur(snapshot, VisualEffectView::kBlurRadius);
        const graphene_rect_t all = GRAPHENE_RECT_INIT(0, 0, float(kW), float(kH));
        gtk_snapshot_append_texture(snapshot, texture, &all);
        gtk_snapshot_pop(snapshot);
        if (piece.alpha < 1) gtk_snapshot_pop(snapshot);
        gtk_snapshot_pop(snapshot);
    }
    GskRenderNode* blurs = gtk_snapshot_free_to_node(snapshot);
    g_object_unref(texture);
    ASSERT_NE(blurs, nullptr);
    GskRenderNode* drawn = drawnNode(blurs, kScale);

    // As GTK's cairo renderer draws a frame: the surface at the device scale, clipped to the damage.
    // `whole`: the node drawn whole, then shown in the damage (what every frame should show there).
    const auto frame = [](GskRenderNode* node, const cairo_rectangle_t* damage, bool whole = false) {
        Surface s;
        cairo_surface_set_device_scale(s.surface, kScale, kScale);
        cairo_t* cr = cairo_create(s.surface);
        cairo_set_source_rgb(cr, 0.2, 0.5, 0.3);
        cairo_paint(cr);
        if (whole) cairo_push_group(cr);
        if (damage && !whole) {
            cairo_rectangle(cr, damage->x, damage->y, damage->width, damage->height);
            cairo_clip(cr);
        }
        if (node) gsk_render_node_draw(node, cr);
        if (whole) {
            cairo_pop_group_to_source(cr);
            cairo_rectangle(cr, damage->x, damage->y, damage->width, damage->height);
            cairo_fill(cr);
        }
        cairo_destroy(cr);
        return s.pixels();
    };
    EXPECT_TRUE(frame(blurs, nullptr) == frame(drawn, nullptr)) << "the whole frame";
    EXPECT_FALSE(frame(blurs, nullptr) == frame(nullptr, nullptr)) << "the blurs draw something";
    // GTK blurring only a frame's damage leaves seams along its edges; the pixels drawn once do not.
    const cairo_rectangle_t damages[] = {{0, 0, kW, kH}, {100, 30, 60, 25}, {128, 0, 5.5, kH}, {200, 120, 40, 40}};
    for (const auto& d : damages)
        EXPECT_TRUE(frame(drawn, &d) == frame(blurs, &d, true)) << "damage at " << d.x << "," << d.y;
    gsk_render_node_unref(drawn);
    gsk_render_node_unref(blurs);
}

}  // namespace painted_layer_test
}  // namespace plat::shell
