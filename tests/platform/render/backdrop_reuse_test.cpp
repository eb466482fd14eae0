// Blurred backdrops kept from frame to frame: a frame whose backdrop did not change paints the kept
// blurred copy (no new blur) and comes out exactly as a frame painted afresh; any change behind a
// blur view, in its window or a window under it, is blurred anew in the next frame.
#include <gtest/gtest.h>

#include <cairo.h>

#include <chrono>
#include <functional>
#include <optional>
#include <vector>

#include "platform/render/paint.h"
#include "platform/ui/activity_indicator.h"
#include "platform/ui/application.h"
#include "platform/ui/label.h"
#include "platform/ui/visual_effect_view.h"
#include "platform/ui/window.h"
#include "support/blurred_cover.h"
#include "support/test_env.h"
#include "support/ui_driver.h"

namespace backdrop_reuse_test {

using namespace plat;

constexpr double kW = 200, kH = 120;

// With text on the blur's content view it is painted through a group; bare, as the mall windows'
// covers have it, it is one of the see-through stacks of fills.
class BackdropReuse : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        Application::shared().resetForTesting();
        test::UiDriver::setScreen({kW, kH}, 2, InterfaceOrientation::LandscapeRight);
        // The game under the pop-up: stripes, text and a spinner in a window of its own.
        game = std::make_shared<Window>(Rect{0, 0, kW, kH});
        game->setBackgroundColor(Color::whiteColor());
        game->makeKeyAndVisible();
        for (int i = 0; i < 5; ++i) {
            auto s = std::make_shared<View>(Rect{40.0 * i, 0, 20, kH});
            s->setBackgroundColor(Color::rgb255(230, 60 + 40 * i, 60));
            game->addSubview(s);
            stripes.push_back(s);
        }
        text = std::make_shared<Label>(Rect{10, 50, 180, 30});
        text->setFont(Font::boldSystemFont(22));
        text->setText("背后 Behind");
        game->addSubview(text);
        spinner = std::make_shared<ActivityIndicatorView>(ActivityIndicatorStyle::Gray);
        spinner->setCenter({30, 30});
        game->addSubview(spinner);
        // The pop-up's window: a dimmed cover holding the blur, then the box over it.
        popup = std::make_shared<Window>(Rect{0, 0, kW, kH});
        popup->setWindowLevel(window_level::Normal + 1);
        popup->setBackgroundColor(Color::clear());
        popup->makeKeyAndVisible();
        auto made = test::blurredCover({0, 0, kW, kH});
        cover = made.cover;
        blur = made.blur;
        popup->addSubview(cover);
        inside = std::make_shared<Label>(Rect{0, 0, 80, 20});
        inside->setText("inside");
        inside->setTextColor(Color::whiteColor());
        if (GetParam()) blur->contentView()->addSubview(inside);
        box = std::make_shared<View>(Rect{50, 30, 100, 60});
        box->setBackgroundColor(Color::rgb255(250, 220, 120));
        title = std::make_shared<Label>(Rect{5, 5, 90, 20});
        title->setText("Gift 1");
        box->addSubview(title);
        popup->addSubview(box);
        frame(false);  // the first paint of the texts settles their layouts
    }
    void TearDown() override { Application::shared().resetForTesting(); }

    // One frame as the painted layer paints it (cleared surface, windows back to front), kept
    // backdrops used when `keep`; the pixels.
    std::vector<unsigned char> frame(bool keep, double scale = 2) {
        Application::shared().layoutIfNeeded();
        const int w = static_cast<int>(kW * scale), h = static_cast<int>(kH * scale);
        cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
        cairo_t* cr = cairo_create(surface);
        cairo_scale(cr, scale, scale);
        {
            std::optional<render::Frame> kept;
            if (keep) kept.emplace(cr);
            for (const auto& window : Application::shared().windows()) {
                if (!window->isHidden()) render::paintWindow(cr, *window);
            }
        }
        cairo_destroy(cr);
        cairo_surface_flush(surface);
        const unsigned char* data = cairo_image_surface_get_data(surface);
        std::vector<unsigned char> pixels(
            data,
            data + static_cast<std::size_t>(cairo_image_surface_get_stride(surface)) * static_cast<std::size_t>(h));
        cairo_surface_destroy(surface);
        return pixels;
    }

    // A kept frame after `change`: how many blurs it made; it must look as a fresh frame does.
    std::uint64_t blursAfter(const std::function<void()>& change, bool& looksChanged) {
        const auto before = frame(true);
        change();
        frame(false);  // a changed text's first paint settles its layout
        const std::uint64_t blurred = render::backdropsBlurred();
        const auto after = frame(true);
        const std::uint64_t made = render::backdropsBlurred() - blurred;
        const auto fresh = frame(false);
        EXPECT_TRUE(after == fresh) << "a kept frame differs from a fresh one";
        looksChanged = after != before;
        return made;
    }

    test::TestEnv env;
    std::shared_ptr<Window> game, popup;
    std::vector<std::shared_ptr<View>> stripes;
    std::shared_ptr<Label> text, inside, title;
    std::shared_ptr<ActivityIndicatorView> spinner;
    std::shared_ptr<View> cover, box;
    std::shared_ptr<VisualEffectView> blur;
};

TEST_P(BackdropReuse, ChangesAboveTheBlurKeepItsBackdrop) {
    const std::uint64_t first = render::backdropsBlurred();
    const auto once = frame(true);
    EXPECT_EQ(render::backdropsBlurred(), first + 1);
    EXPECT_TRUE(frame(true) == once);
    EXPECT_EQ(render::backdropsBlurred(), first + 1) << "an unchanged frame blurred again";
    EXPECT_TRUE(once == frame(false));

    const struct {
        const char* name;
        std::function<void()> change;
    } cases[] = {
        {"text in the box", [&] { title->setText("Gift 2"); }},
        {"box moved",
         [&] {
             box->setCenter({110, 70});
         }},
        {"box faded", [&] { box->setAlpha(0.5); }},
        {"view added to the box",
         [&] {
             auto dot = std::make_shared<View>(Rect{60, 30, 10, 10});
             dot->setBackgroundColor(Color::rgb255(0, 0, 255));
             box->addSubview(dot);
         }},
        // Its window's list of subviews changes, not what lies behind the cover.
        {"view added to the window over the cover",
         [&] {
             auto prize = std::make_shared<View>(Rect{20, 20, 60, 40});
             prize->setBackgroundColor(Color::rgb255(0, 160, 0));
             popup->addSubview(prize);
         }},
        {"view over the cover removed", [&] { popup->subviews().back()->removeFromSuperview(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        bool changed = false;
        EXPECT_EQ(blursAfter(c.change, changed), 0u) << c.name;
        EXPECT_TRUE(changed) << c.name;
    }
    if (GetParam()) {
        bool changed = false;
        EXPECT_EQ(blursAfter([&] { inside->setText("changed"); }, changed), 0u);
        EXPECT_TRUE(changed);
        EXPECT_EQ(blursAfter([&] { blur->contentView()->setAlpha(0.5); }, changed), 0u);
        EXPECT_TRUE(changed);
    }
}

TEST_P(BackdropReuse, ChangesBehindTheBlurShowInTheNextFrame) {
    frame(true);
    const struct {
        const char* name;
        std::function<void()> change;
    } cases[] = {
        {"colour of a view behind", [&] { stripes[1]->setBackgroundColor(Color::rgb255(0, 0, 200)); }},
        {"view behind moved",
         [&] {
             stripes[2]->setCenter({95, 70});
         }},
        {"view behind hidden", [&] { stripes[3]->setHidden(true); }},
        {"view behind faded", [&] { stripes[0]->setAlpha(0.3); }},
        {"text behind", [&] { text->setText("变了 Changed"); }},
        {"view added behind",
         [&] {
             auto v = std::make_shared<View>(Rect{100, 10, 50, 50});
             v->setBackgroundColor(Color::rgb255(0, 200, 0));
             game->addSubview(v);
         }},
        {"view behind removed", [&] { stripes[4]->removeFromSuperview(); }},
        {"views behind reordered", [&] { game->sendSubviewToBack(text.get()); }},
        {"window behind moved",
         [&] {
             game->setFrame({-20, 0, kW, kH});
         }},
        {"cover under the blur recoloured", [&] { cover->setBackgroundColor(Color::rgb255(80, 0, 0).withAlpha(0.5)); }},
        {"blur moved",
         [&] {
             blur->setFrame({10, 10, kW - 20, kH - 20});
         }},
        {"view slipped under the cover",
         [&] {
             auto v = std::make_shared<View>(Rect{20, 20, 40, 40});
             v->setBackgroundColor(Color::rgb255(255, 0, 255));
             popup->insertSubview(v, 0);
         }},
        {"window behind recoloured", [&] { game->setBackgroundColor(Color::rgb255(0, 0, 90)); }},
        {"windows reordered", [&] { game->setWindowLevel(window_level::Normal + 2); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        bool changed = false;
        EXPECT_EQ(blursAfter(c.change, changed), 1u) << c.name;
        EXPECT_TRUE(changed) << c.name;
    }
}

// What changes by the clock without a change of its view (a spinner) and a change of scale are
// blurred anew too.
TEST_P(BackdropReuse, ClockDrawnViewsAndScaleAreNeverTakenForUnchanged) {
    spinner->startAnimating();
    frame(true);
    bool changed = false;
    EXPECT_EQ(blursAfter([&] { env.advance(std::chrono::milliseconds(100)); }, changed), 1u);
    spinner->stopAnimating();
    frame(true);
    const std::uint64_t blurred = render::backdropsBlurred();
    const auto atOne = frame(true, 1);
    EXPECT_EQ(render::backdropsBlurred(), blurred + 1);
    EXPECT_TRUE(atOne == frame(false, 1));
}

INSTANTIATE_TEST_SUITE_P(Blur, BackdropReuse, ::testing::Bool(),
                         [](const auto& instance) { return instance.param ? "WithContent" : "Bare"; });

}  // namespace backdrop_reuse_test
