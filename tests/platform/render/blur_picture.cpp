// A picture of blur views over content for people working on the painter: stripes, text and art
// behind a dark, a light and an extra-light blur, each with a caption on its content view, in both
// orientations. It is a test pattern, not a screen, so it goes beside the screen catalogue
// (<build dir>/platform-pictures/), not into it.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/render/render.h"

#include "platform/ui/application.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"
#include "platform/ui/screen.h"
#include "platform/ui/visual_effect_view.h"
#include "platform/ui/window.h"
#include "support/screen_catalogue.h"
#include "support/test_env.h"
#include "support/test_paths.h"

namespace {

using namespace plat;

// Builds one window in layers and saves it as a PNG for each orientation. Coloured stripes go in
// first, then rows of text over them, then three blur panels in front, so each panel has both hard
// edges and glyphs behind it. The sizes come from the bounds of the screen, which the device
// profile has to set first. The only expectation is that the picture could be written; how the
// blur looks is left to the person who opens it.
class BlurPicture : public ::testing::TestWithParam<InterfaceOrientation> {
protected:
    void SetUp() override { Application::shared().resetForTesting(); }
    void TearDown() override { Application::shared().resetForTesting(); }
    test::TestEnv env;
};

TEST_P(BlurPicture, BlurViewsOverContent) {
    // The profile must be set before the bounds are read, because the window, stripes, text and
    // panels all take their sizes from them.
    test::ScreenCatalogue::useDeviceProfile(GetParam());
    const Rect screen = Screen::main().bounds();
    auto window = std::make_shared<Window>(screen);
    window->setBackgroundColor(Color::whiteColor());
    window->makeKeyAndVisible();
    const Color stripes[] = {Color::rgb255(230, 60, 60), Color::rgb255(250, 200, 40), Color::rgb255(60, 170, 90),
                             Color::rgb255(50, 110, 230), Color::rgb255(150, 70, 200)};
    const double band = 24;
    // Each stripe fills the left half of its 24-point band, so 12 points of white window show
    // between stripes. On a width of 375 the last one starts at 360.
    for (int i = 0; band * i < screen.width(); ++i) {
        auto stripe = std::make_shared<View>(Rect{band * i, 0, band / 2, screen.height()});
        stripe->setBackgroundColor(stripes[i % 5]);
        window->addSubview(stripe);
    }
    for (int row = 0; 40.0 * row + 20 < screen.height(); ++row) {
        auto text = std::make_shared<Label>(Rect{10, 40.0 * row + 10, screen.width() - 20, 30});
        text->setFont(Font::boldSystemFont(22));
        text->setText("模糊视图 Blur 背后的内容 " + std::to_string(row + 1));
        window->addSubview(text);
    }
    struct Panel {
        BlurEffectStyle style;
        const char* caption;
        Color captionColour;
    } panels[] = {{BlurEffectStyle::Dark, "Dark", Color::whiteColor()},
                  {BlurEffectStyle::Light, "Light", Color::black()},
                  {BlurEffectStyle::ExtraLight, "ExtraLight", Color::black()}};
    // Panels stand side by side on a wide screen and are stacked otherwise, with 60 extra points
    // kept free above them. For 375 by 667, w is 343 and h is (667 - 64 - 60) / 3 = 181, so the
    // tops are 76, 273 and 470 and the last panel ends 16 above the bottom edge.
    const bool wide = screen.width() > screen.height();
    const double gap = 16;
    const double w = wide ? (screen.width() - 4 * gap) / 3 : screen.width() - 2 * gap;
    const double h = wide ? screen.height() - 2 * gap - 60 : (screen.height() - 4 * gap - 60) / 3;
    for (int i = 0; i < 3; ++i) {
        auto blur = std::make_shared<VisualEffectView>(panels[i].style);
        blur->setFrame(wide ? Rect{gap + (w + gap) * i, gap + 60, w, h} : Rect{gap, gap + 60 + (h + gap) * i, w, h});
        blur->layer().setCornerRadius(12);
        blur->setClipsToBounds(true);
        auto caption = std::make_shared<Label>(Rect{0, 0, w, 40});
        caption->setText(panels[i].caption);
        caption->setTextColor(panels[i].captionColour);
        caption->setTextAlignment(TextAlignment::Center);
        caption->setFont(Font::boldSystemFont(18));
        blur->contentView()->addSubview(caption);
        window->addSubview(blur);
    }
    const auto dir = std::filesystem::path(test::screensDir()).parent_path() / "platform-pictures";
    // With an error_code the call does not throw, so the expectation on the write is what decides
    // the test.
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    Application::shared().layoutIfNeeded();
    const auto path =
        dir / ("UIVisualEffectView-over-content-" + test::ScreenCatalogue::orientationName(GetParam()) + ".png");
    const auto status = render::writeScreenPng(path.string());
    EXPECT_TRUE(status) << path << ": " << (status ? "" : status.error().message);
}

// The orientation name also goes into the file name, so the two pictures do not overwrite each
// other.
INSTANTIATE_TEST_SUITE_P(Orientations, BlurPicture, ::testing::ValuesIn(test::ScreenCatalogue::orientations()),
                         [](const auto& instance) { return test::ScreenCatalogue::orientationName(instance.param); });

}  // namespace
