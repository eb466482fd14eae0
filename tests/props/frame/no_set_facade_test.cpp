// The not-set-up notice through the props façade against the simulator's props server: a window
// whose menu list the boot leaves empty opens nothing and shows the notice instead, and asking
// again leaves exactly one notice on screen; its close button removes cover and panel.
#include <gtest/gtest.h>

#include "platform/dispatch/queue.h"
#include "props/frame/no_set_pop_view.h"
#include "props/sdk/props_sdk.h"
#include "support/frame_fixture.h"
#include "support/operator_sim_fixture.h"
#include "support/props_world.h"

namespace frame_test {
namespace {

void expectRect(const plat::Rect& actual, const plat::Rect& expected) {
    EXPECT_NEAR(actual.origin.x, expected.origin.x, 1e-9);
    EXPECT_NEAR(actual.origin.y, expected.origin.y, 1e-9);
    EXPECT_NEAR(actual.size.width, expected.size.width, 1e-9);
    EXPECT_NEAR(actual.size.height, expected.size.height, 1e-9);
}

class NoSetThroughFacade : public FrameTest {
protected:
    void SetUp() override {
        stage(kWidePhone, plat::InterfaceOrientation::LandscapeRight);
        test::PropsWorld::useServer(sim_.url("/props"), "props-no-set-test");
        KXPropsSDK::resetForTesting();
        KXJHFrameViewFactory::install();
        // Props mall menus only: the gift and discount windows have nothing to list.
        sim_->withState([](opsim::Json& state) {
            state["props"]["boot"] =
                plat::Json::parse(R"({"menu_list":[{"menu_id":"11"},{"menu_id":"15"}],"level_list":[]})");
            state["props"]["online"] = plat::Json::array();
        });
        KXPropsSDK::sharedInstance()->props_initDatasWithDevicesInfo("0A1B2C3D-0000-4000-8000-00000000000F", "p1");
        plat::DispatchQueue::global().async(
            [] { KXPropsSDK::sharedInstance()->props_roleUpdateWithRoleModel(role()); });
        ASSERT_TRUE(env.runUntilIdle());
    }
    void TearDown() override {
        KXPropsSDK::resetForTesting();
        FrameTest::TearDown();
    }
    std::vector<std::shared_ptr<plat::View>> notices() const { return KXJHViewsOfClasses({kxjh_views::kNoSetPop}); }
    std::size_t bootsAsked() {
        std::size_t n = 0;
        for (const auto& r : sim_->requests())
            n += r.route == "/report/boot" ? 1 : 0;
        return n;
    }

    test::OperatorSimServer sim_;
    test::PropsWorld world_;
};

TEST_F(NoSetThroughFacade, AnEmptyWindowShowsTheNoticeOnceHoweverOftenAsked) {
    auto sdk = KXPropsSDK::sharedInstance();
    const std::size_t before = bootsAsked();
    sdk->props_openPropsShop();  // the gift window
    ASSERT_TRUE(env.advance(plat::seconds(3)));
    EXPECT_GT(bootsAsked(), before) << "the opener boots again first";
    auto first = notices();
    ASSERT_EQ(first.size(), 1u);
    EXPECT_FALSE(sdk->isOpenGiftProps());
    expectRect(first[0]->frame(), KXJHNoSetPopView::panelFrame());

    sdk->props_openPropsShop();
    ASSERT_TRUE(env.advance(plat::seconds(3)));
    sdk->props_openSuperDiscount();
    ASSERT_TRUE(env.advance(plat::seconds(3)));
    auto now = notices();
    ASSERT_EQ(now.size(), 1u) << "the older notice makes way";
    EXPECT_NE(now[0], first[0]);
    std::size_t covers = 0;
    for (const auto& view : window()->subviews())
        covers += view->className() == "UIButton" ? 1 : 0;
    EXPECT_EQ(covers, 1u);

    auto notice = std::dynamic_pointer_cast<KXJHNoSetPopView>(now[0]);
    ASSERT_TRUE(notice);
    ui.tap(*notice->closeBtn());
    env.runUntilIdle();
    EXPECT_TRUE(window()->subviews().empty());
}

}  // namespace
}  // namespace frame_test
