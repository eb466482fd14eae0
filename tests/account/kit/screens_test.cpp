// The screen catalogue's account-kit pages: the toast (one line, wrapped, two at once), the dot
// loader with its title and a base page with its title view and back item, at the device
// profile's scale in portrait and landscape. The pictures are for people; the checks here are on
// the view tree.
#include <gtest/gtest.h>

#include "account/kit/dwo_message.h"
#include "account/kit/tn_base_vc.h"
#include "account/kit/tn_color.h"
#include "account/kit/tn_progress_dp.h"
#include "account/kit/view_extension.h"
#include "kit_window.h"
#include "platform/ui/animation.h"
#include "platform/ui/application.h"
#include "platform/ui/label.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/screen.h"
#include "platform/ui/window.h"
#include "support/screen_catalogue.h"
#include "support/test_env.h"
#include "support/ui_driver.h"

namespace {

using test::ScreenCatalogue;

// A plain account page under its bar: what the toast and loader show over.
class CataloguePage : public TNBaseVC {
public:
    PLAT_CLASS_NAME("TNBaseVC")
    void viewDidLoad() override {
        TNBaseVC::viewDidLoad();
        view()->setBackgroundColor(plat::Color::rgb255(245, 246, 250));
    }
};

class AccountKitScreens : public test::EnvTest, public ::testing::WithParamInterface<plat::InterfaceOrientation> {
protected:
    void SetUp() override {
        window = kit_test::freshStage([] { ScreenCatalogue::useDeviceProfile(GetParam()); });
    }
    void TearDown() override { kit_test::resetStage(); }
    // A navigation controller in the window with a titled page, the bar white as the account
    // screens set it.
    std::shared_ptr<CataloguePage> page(const std::string& title) {
        auto root = std::make_shared<CataloguePage>();
        nav = std::make_shared<plat::NavigationController>(root);
        nav->navigationBar()->setBarTintColor(plat::Color::whiteColor());
        nav->navigationBar()->setShadowColor(plat::Color::rgb255(0xf0, 0xf0, 0xf0));
        window->setRootViewController(nav);
        env.runUntilIdle();
        root->setTitle(title);
        env.runUntilIdle();
        return root;
    }
    void write(const std::string& screenClass, const std::string& state) {
        EXPECT_FALSE(ScreenCatalogue::write(screenClass, state, GetParam()).empty());
    }
    test::UiDriver ui;
    std::shared_ptr<plat::Window> window;
    std::shared_ptr<plat::NavigationController> nav;
};

TEST_P(AccountKitScreens, Toast) {
    page("账号登录");
    const double width = window->bounds().size.width;
    auto one = DWOMessage::showMessage("验证码已发送");
    ASSERT_TRUE(one);
    EXPECT_EQ(one->superview(), window);
    EXPECT_TRUE(window->bounds().contains(one->frame()));
    env.advance(plat::seconds(0.2));  // before the fade
    write("DWOMessage", "one-line");
    one->removeFromSuperview();

    const std::string longText =
        "当前网络不可用，请检查网络设置后重试；如多次失败，请联系客服并提供您的账号、区服、角色名与充值订单号，我们会尽"
        "快为您处理";
    auto wrapped = DWOMessage::showMessage(longText);
    ASSERT_TRUE(wrapped);
    EXPECT_LE(wrapped->frame().size.width, width - 20);  // the label at most the width - 40
    EXPECT_GT(wrapped->frame().size.width, width - 120);
    EXPECT_GT(wrapped->frame().size.height, 20 + 1.5 * plat::Font::boldSystemFont(16).lineHeight());
    env.advance(plat::seconds(0.2));
    write("DWOMessage", "wrapped");
    wrapped->removeFromSuperview();

    auto first = DWOMessage::showMessage("请输入正确的手机号");
    env.advance(plat::seconds(1.3));  // the first one half faded
    auto second = DWOMessage::showMessage("密码错误");
    env.advance(plat::seconds(0.1));
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->superview(), window);
    EXPECT_LT(first->alpha(), 0.6);
    EXPECT_DOUBLE_EQ(second->alpha(), 1);
    EXPECT_TRUE(first->frame().intersects(second->frame()));
    write("DWOMessage", "two-at-once");
}

TEST_P(AccountKitScreens, DotLoader) {
    auto root = page("充值中心");
    auto loader = UIViewExtension::ViewFromXib<TNProgressDP>();
    ASSERT_TRUE(loader);
    loader->setCenter(root->view()->bounds().center());
    root->view()->addSubview(loader);
    loader->showWithTitle("加载中");
    env.advance(plat::seconds(1.0));  // every copy pulsing around the ring
    ui.layout();
    EXPECT_EQ(loader->instances().size(), 9u);
    ASSERT_TRUE(loader->label());
    EXPECT_TRUE(test::UiDriver::isVisible(*loader->label()));
    EXPECT_TRUE(window->bounds().contains(test::UiDriver::screenFrame(*loader->label())));
    write("TNProgressDP", "title");
    loader->dismiss();
}

TEST_P(AccountKitScreens, BasePage) {
    auto root = page("账号登录");
    auto deeper = std::make_shared<CataloguePage>();
    nav->pushViewController(deeper, false);
    env.runUntilIdle();
    deeper->SetBarTitleViewWithTitle("充值中心", UIImageTNColor::sdkImageNamed("dor_pay_titleIcon"));
    ui.layout();
    auto titleView = nav->navigationBar()->viewWithTag(TNBaseVC::kTitleViewTag);
    ASSERT_TRUE(titleView);
    EXPECT_NEAR(test::UiDriver::screenFrame(*titleView).midX(), window->bounds().size.width / 2, 0.5);
    EXPECT_TRUE(ui.findByText("充值中心"));
    auto back = ui.findByAccessibilityId("TNBaseVC.back");
    ASSERT_TRUE(back);
    EXPECT_TRUE(test::UiDriver::isVisible(*back));
    write("TNBaseVC", "title-view");
    root.reset();
}

INSTANTIATE_TEST_SUITE_P(Orientations, AccountKitScreens, ::testing::ValuesIn(ScreenCatalogue::orientations()),
                         [](const auto& testInfo) { return ScreenCatalogue::orientationName(testInfo.param); });

}  // namespace
