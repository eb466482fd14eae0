// Painting a full mall screen: 667 × 375 points at scale 2 (1334 × 750 pixels), about 100 views
// (art, buttons, tiles, a turned ring, a cover) and 40 labels. Target: under 4 ms per frame.
#include <benchmark/benchmark.h>

#include <cairo.h>

#include <cmath>
#include <cstdlib>
#include <numbers>
#include <string>

#include "platform/render/paint.h"
#include "platform/ui/application.h"
#include "platform/ui/button.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"
#include "platform/ui/screen.h"
#include "platform/ui/visual_effect_view.h"

namespace {

using namespace plat;

// Counts what buildScene adds below the window. The window itself is not counted, and labels is a
// subset of views, since a label raises both.
struct Scene {
    std::shared_ptr<Window> window;
    int views = 0;
    int labels = 0;
};

// Builds the tree both benchmarks paint. It resets the shared Application and replaces the
// interface profile, so a Scene built earlier in the process should not be relied on afterwards.
// The totals come to 99 views, 39 of them labels: 8 menu captions, title and rule, 18 tile names,
// 9 amounts and 2 countdowns.
Scene buildScene() {
    render::install();
    Application::shared().resetForTesting();
    InterfaceProfile p;
    // The size is given upright and the orientation turns it, which yields the 667 × 375 that the
    // frames below assume. The profile must be set before the window is made, because the window
    // takes its frame from Screen::main().
    p.portraitSize = {375, 667};
    p.scale = 2;
    p.orientation = InterfaceOrientation::LandscapeRight;
    setInterfaceProfile(p);
    Scene s;
    s.window = std::make_shared<Window>(Screen::main().bounds());
    s.window->setBackgroundColor(Color::black());
    s.window->makeKeyAndVisible();
    // Views are counted here and nowhere else, so one attached with a plain addSubview, or created
    // by a view for itself, would be missing from the reported counters.
    auto add = [&](const std::shared_ptr<View>& parent, const std::shared_ptr<View>& v) {
        parent->addSubview(v);
        ++s.views;
        if (std::dynamic_pointer_cast<Label>(v)) ++s.labels;
    };
    auto mall = std::make_shared<ImageView>(Image::named("ZIDUDIRE.bundle/mall/bgcon_supermall"));
    mall->setFrame({0, 0, 667, 375});
    add(s.window, mall);
    // Menu: 8 entries, each an image with a caption.
    for (int i = 0; i < 8; ++i) {
        auto entry = std::make_shared<ImageView>(Image::named(i == 0 ? "ZIDUDIRE.bundle/mall/page_menu_selected"
                                                                     : "ZIDUDIRE.bundle/mall/page_menu_unselected"));
        entry->setFrame({10, 40.0 + i * 40, 96, 38});
        add(mall, entry);
        auto caption = std::make_shared<Label>(entry->bounds());
        caption->setFont(Font::named("FZZhengHeiS-B-GB", 13));
        caption->setTextColor(Color::whiteColor());
        caption->setTextAlignment(TextAlignment::Center);
        caption->setText("活动" + std::to_string(i + 1) + "号");
        add(entry, caption);
    }
    // Content: title, rule text, 3 rows of 6 item tiles with name and amount.
    auto content = std::make_shared<View>(Rect{120, 20, 520, 340});
    add(mall, content);
    auto title = std::make_shared<Label>(Rect{10, 0, 300, 36});
    TextAttributes t;
    t.font = Font::named("YouSheBiaoTiHei", 24);
    t.foregroundColor = Color::patternImage(Image::named("ZIDUDIRE.bundle/gifts/fontchange"));
    t.strokeWidth = -2;
    t.strokeColor = Color::rgb255(191, 94, 29);
    t.shadow = Shadow{{0, 2}, 2, Color::rgb255(147, 104, 51)};
    title->setAttributedText(AttributedString("超级转盘", t));
    add(content, title);
    auto rule = std::make_shared<Label>(Rect{10, 40, 500, 40});
    rule->setNumberOfLines(0);
    rule->setFont(Font::named("FZLanTingKanHei-R-GBK", 11));
    rule->setTextColor(Color::rgb255(114, 68, 11));
    rule->setText("活动期间每消耗指定数量的代币即可抽奖一次，奖励实时发放到背包，请注意查收。");
    add(content, rule);
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 6; ++c) {
            // Tiles are 56 × 65 at steps of 70 and 80, leaving gaps of 14 and 15 points. The last
            // one, r = 2 and c = 5, starts at (360, 250) and ends at (416, 315), inside the 520 ×
            // 340 content.
            auto tile = std::make_shared<Button>(Rect{10.0 + c * 70, 90.0 + r * 80, 56, 65});
            tile->setBackgroundImage(Image::named("ZIDUDIRE.bundle/gifts/time_ptopsbg"));
            add(content, tile);
            auto name = std::make_shared<Label>(Rect{0, 40, 56, 12});
            name->setFont(Font::named("FZCuYuan-M03S", 8));
            name->setTextColor(Color::rgb255(101, 80, 46));
            name->setTextAlignment(TextAlignment::Center);
            name->setText("金币礼包" + std::to_string(r * 6 + c));
            add(tile, name);
            // Rows hold 6 tiles, so an even index means an even column: columns 0, 2 and 4 get an
            // amount (100, 300, 500), 9 in all.
            if ((r * 6 + c) % 2 == 0) {
                auto amount = std::make_shared<Label>(Rect{30, 28, 24, 10});
                amount->setFont(Font::named("FZCuYuan-M03S", 8));
                amount->setTextColor(Color::whiteColor());
                amount->setBackgroundColor(Color::whiteColor().withAlpha(0.3));
                amount->layer().setCornerRadius(2);
                // Clipping to the rounded corners is on unless NOCLIP is in the environment, which
                // lets its cost be compared between runs. The value is not read, so NOCLIP=0 turns
                // clipping off too.
                amount->setClipsToBounds(std::getenv("NOCLIP") == nullptr);
                amount->setText(std::to_string(100 * (c + 1)));
                add(tile, amount);
            }
        }
    }
    // A ring of 8 turned tiles around a wheel.
    auto wheel = std::make_shared<ImageView>(Image::named("ZIDUDIRE.bundle/mall/turnable_super"));
    wheel->setFrame({440, 150, 200, 200});
    add(mall, wheel);
    for (int i = 0; i < 8; ++i) {
        auto tile = std::make_shared<ImageView>(Image::named("ZIDUDIRE.bundle/mall/frame_item"));
        tile->setFrame({0, 0, 40, 60});
        // With the anchor at the bottom centre, the position below pins that point near the
        // wheel's middle and the rotation swings the tile about it. Tile 0 stands upright over x
        // 80 to 120 and y 35 to 95; tile 2 is turned by 90 degrees. The frame is set first, while
        // the transform is still the identity.
        tile->layer().setAnchorPoint({0.5, 1.0});
        tile->layer().setPosition({100, 95});
        tile->setTransform(AffineTransform::rotation(i * std::numbers::pi / 4));
        add(wheel, tile);
    }
    // Buttons with attributed titles.
    for (int i = 0; i < 2; ++i) {
        // Added after the wheel, whose lower edge these buttons overlap, so they belong in front
        // of it.
        auto b = std::make_shared<Button>(Rect{470.0 + i * 90, 320, 80, 30});
        b->setBackgroundImage(Image::named("ZIDUDIRE.bundle/mall/btn_lottery_normal"));
        TextAttributes a;
        a.font = Font::named("FZZhengHeiS-B-GB", 11);
        a.foregroundColor = Color::rgb255(143, 62, 13);
        a.shadow = Shadow{{0, 1}, 0, Color::rgb255(252, 232, 109)};
        b->setAttributedTitle(AttributedString(i == 0 ? "点击单抽" : "点击十抽", a));
        add(mall, b);
    }
    // A few plain views with borders and corners, and the close button.
    for (int i = 0; i < 20; ++i) {
        // Two rows of ten by integer division: i = 13 gives column 3, row 1, at (210, 360).
        auto v = std::make_shared<View>(Rect{120.0 + (i % 10) * 30, 350.0 + (i / 10) * 10, 24, 8});
        v->setBackgroundColor(Color::rgb255(200, 120, 40));
        v->layer().setCornerRadius(3);
        v->layer().setBorderWidth(1);
        v->layer().setBorderColor(Color::whiteColor());
        add(mall, v);
    }
    auto close = std::make_shared<Button>(Rect{607, 0, 60, 60});
    close->setBackgroundImage(Image::named("ZIDUDIRE.bundle/mall/main_close"));
    add(mall, close);
    // Countdown captions.
    for (int i = 0; i < 2; ++i) {
        auto l = std::make_shared<Label>(Rect{130.0 + i * 200, 330, 180, 16});
        l->setFont(Font::named("FZLanTingKanHei-R-GBK", 11));
        l->setTextColor(Color::rgb255(242, 66, 66));
        l->setText("剩余时间：1天2时3分4秒");
        add(mall, l);
    }
    // Layout is settled here so that the first timed frame does not pay for it.
    Application::shared().layoutIfNeeded();
    return s;
}

// Texts stay the same between iterations, so this measures repainting an unchanged tree.
void BM_PaintMallScreen(benchmark::State& state) {
    Scene scene = buildScene();
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1334, 750);
    for (auto _ : state) {
        // A fresh context per frame starts from the identity matrix. Reusing one would compound
        // the scale to 4, then 8.
        cairo_t* cr = cairo_create(surface);
        cairo_scale(cr, 2, 2);
        render::paintScreen(cr);
        cairo_destroy(cr);
        // Completes any pending drawing inside the timed region.
        cairo_surface_flush(surface);
    }
    state.counters["views"] = scene.views;
    state.counters["labels"] = scene.labels;
    cairo_surface_destroy(surface);
}
BENCHMARK(BM_PaintMallScreen)->Unit(benchmark::kMillisecond);

// The same screen with a new text for every label each frame (no layout is reused).
void BM_PaintMallScreenFreshText(benchmark::State& state) {
    Scene scene = buildScene();
    // Gathered before the loop to keep the tree walk out of the timing. Labels with no text are
    // left out, so they stay empty.
    std::vector<std::shared_ptr<Label>> labels;
    forEachView(scene.window, [&](const std::shared_ptr<View>& v) {
        if (auto l = std::dynamic_pointer_cast<Label>(v); l && !l->text().empty()) labels.push_back(l);
    });
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1334, 750);
    int frame = 0;
    for (auto _ : state) {
        ++frame;
        // The frame number makes the string new every frame, while all labels share it within a
        // frame: frame 15 gives 15 and then 105 % 100 = 5. Setting the text is part of the
        // measured time.
        for (auto& l : labels)
            l->setText("第" + std::to_string(frame) + "帧" + std::to_string(frame * 7 % 100));
        cairo_t* cr = cairo_create(surface);
        cairo_scale(cr, 2, 2);
        render::paintScreen(cr);
        cairo_destroy(cr);
    }
    // Counts the labels rewritten per frame, found by walking the tree, which need not equal
    // scene.labels.
    state.counters["labels"] = static_cast<double>(labels.size());
    cairo_surface_destroy(surface);
}
BENCHMARK(BM_PaintMallScreenFreshText)->Unit(benchmark::kMillisecond);

}  // namespace
