// The product's scaling rule on the screens it is laid out for: both factors, the current one and
// the centred design boxes, at two pixel scales.
#include <gtest/gtest.h>

#include <string>

#include "kit/scaling.h"
#include "platform/ui/application.h"
#include "platform/ui/screen.h"
#include "support/test_env.h"
#include "support/ui_driver.h"

namespace scaling_test {

using namespace plat;

class Scaling : public ::testing::Test {
protected:
    void SetUp() override { Application::shared().resetForTesting(); }
    void TearDown() override { Application::shared().resetForTesting(); }

    test::TestEnv env;
};

TEST_F(Scaling, RuleOnTheProductsScreens) {
    constexpr double r = 667.0 / 375.0;
    struct Case {
        const char* what;
        Size upright;
        InterfaceOrientation o;
        double portrait;
        double landscape;
        Rect box;  // the design box of the current orientation
    };
    // Both factors read the screen as it stands, so the factor of the other orientation is the
    // rule applied to the turned screen (a portrait screen gives width / 667 as its landscape one).
    const Case cases[] = {
        {"tall phone upright",
         {375, 812},
         InterfaceOrientation::Portrait,
         1.0,
         375.0 / 667,
         {0, (812 - 375 * r) / 2, 375, 375 * r}},
        {"tablet upright",
         {768, 1024},
         InterfaceOrientation::Portrait,
         1024.0 / 667,
         768.0 / 667,
         {(768 - 1024 / r) / 2, 0, 1024 / r, 1024}},
        {"tall phone turned",
         {375, 812},
         InterfaceOrientation::LandscapeRight,
         375.0 / 667,
         1.0,
         {(812 - 375 * r) / 2, 0, 375 * r, 375}},
        {"tall phone turned the other way",
         {375, 812},
         InterfaceOrientation::LandscapeLeft,
         375.0 / 667,
         1.0,
         {(812 - 375 * r) / 2, 0, 375 * r, 375}},
        {"design phone turned", {375, 667}, InterfaceOrientation::LandscapeRight, 375.0 / 667, 1.0, {0, 0, 667, 375}},
        {"tablet turned",
         {768, 1024},
         InterfaceOrientation::LandscapeLeft,
         768.0 / 667,
         1024.0 / 667,
         {0, (768 - 1024 / r) / 2, 1024, 1024 / r}},
    };
    for (double pixelScale : {2.0, 3.0}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + " @" + std::to_string(pixelScale));
            test::UiDriver::setScreen(c.upright, pixelScale, c.o);
            EXPECT_DOUBLE_EQ(scaling::portraitScale(), c.portrait);
            EXPECT_DOUBLE_EQ(scaling::landscapeScale(), c.landscape);
            const bool land = isLandscape(c.o);
            EXPECT_DOUBLE_EQ(scaling::currentScale(), land ? c.landscape : c.portrait);
            const Size s = Screen::main().bounds().size;
            EXPECT_EQ(s.width > s.height, land);
            const Rect box = land ? scaling::landscapeBox(s) : scaling::portraitBox(s);
            EXPECT_TRUE(nearlyEqual(box, c.box, 1e-12)) << toString(box);
            EXPECT_DOUBLE_EQ(Screen::main().scale(), pixelScale);
        }
    }
    // The rounded figures of the product's own examples.
    EXPECT_NEAR(scaling::portraitBox({375, 812}).origin.y, 72.5, 1e-9);
    EXPECT_NEAR(scaling::portraitBox({768, 1024}).size.width, 575.7, 0.05);
    EXPECT_NEAR(scaling::portraitBox({768, 1024}).origin.x, 96.1, 0.05);
    EXPECT_NEAR(scaling::landscapeBox({812, 375}).origin.x, 72.5, 1e-9);
}

}  // namespace scaling_test
