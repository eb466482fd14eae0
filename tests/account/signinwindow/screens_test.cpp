// The screen catalogue's sign-in window: each of its three pages under the tabs on the panel over
// the dimmed game, and the real-name details page (the simulator's, drawn by the real engine), in
// both orientations.
#include <gtest/gtest.h>

#include "support/catalogue_pages.h"
#include "support/screen_catalogue.h"
#include "window_fixture.h"

namespace {

using test::ScreenCatalogue;

class WindowScreens : public window_test::WindowTest, public ::testing::WithParamInterface<plat::InterfaceOrientation> {
protected:
    // The pages alone sign nobody in, so the secure store stays untouched.
    bool usesKeyring() const override { return false; }
    void SetUp() override {
        ScreenCatalogue::useDeviceProfile(GetParam());
        WindowTest::SetUp();
    }

    test::CataloguePages enginePages;  // over the fixture's recording web views
};

TEST_P(WindowScreens, EachPage) {
    const auto before = requestCount();
    open();
    waitForRequest(before);  // the register page's proposed name
    env.advance(std::chrono::seconds(1));
    const struct {
        long tag;
        const char* state;
    } pages[] = {{10, "phone"}, {11, "password"}, {12, "register"}};
    for (const auto& p : pages) {
        ui.tap(*vc->btnsView()->viewWithTag(p.tag));
        env.runUntilIdle();
        const auto frame = test::UiDriver::screenFrame(*vc->loginView());
        const auto screen = plat::Screen::main().bounds();
        EXPECT_TRUE(screen.contains(frame)) << p.state << ": the panel is on the screen";
        EXPECT_EQ(vc->nowBtn()->tag(), p.tag);
        EXPECT_FALSE(ScreenCatalogue::write("TNLoginVC", p.state, GetParam()).empty());
    }
}

// The real-name form's details link opens the details web panel over the form.
TEST_P(WindowScreens, RealNameDetailsPanel) {
    open();
    env.advance(std::chrono::seconds(1));
    auto form = vc->rzView();
    auto data = std::make_shared<LoginResult>();
    data->isMustRZ = true;
    form->setLoginData(data);
    vc->loginView()->addSubview(form);
    vc->goToDetailWebVc();
    env.runUntilIdle();
    ASSERT_TRUE(ui.findByText("防沉迷系统详情"));
    EXPECT_EQ(vc->webView()->superview(), form);
    EXPECT_FALSE(ScreenCatalogue::write("TNLoginWebView", "real-name-details", GetParam()).empty());
}

INSTANTIATE_TEST_SUITE_P(Orientations, WindowScreens, ::testing::ValuesIn(ScreenCatalogue::orientations()),
                         [](const auto& testInfo) { return ScreenCatalogue::orientationName(testInfo.param); });

}  // namespace
