// The screen catalogue's user centre (portrait only, as it is shown): the tab bar on each tab, an
// account web page pushed in a tab, and the three forms on their dimming cover. The web pages are
// the simulator's, drawn by the real engine. The pictures are for people; the checks here are on
// the view tree.
#include <gtest/gtest.h>

#include "account/centre/tn_navigation_controller.h"
#include "account/centre/tn_su_bang_view.h"
#include "account/centre/tn_su_forget_view.h"
#include "account/centre/tn_su_jie_view.h"
#include "account/centre/tn_su_web_vc.h"
#include "account/kit/dwo_message.h"
#include "account/kit/view_extension.h"
#include "centre_fixture.h"
#include "loopback_fetcher.h"
#include "support/catalogue_pages.h"
#include "support/screen_catalogue.h"

namespace screens_test {

using test::ScreenCatalogue;
constexpr auto kPortrait = plat::InterfaceOrientation::Portrait;

class CentreScreens : public centre_test::CentreTest {
protected:
    void SetUp() override {
        ScreenCatalogue::useDeviceProfile(kPortrait);
        centre_test::CentreTest::SetUp();
        TNUserCentre::registerScenes();
        // The task page signed with the key the simulator checks, so that it shows the tasks.
        auto settings = AccountSettings::current();
        const auto shipped = AccountSettings::load();
        ASSERT_TRUE(shipped.ok());
        settings.taskPageKey = shipped->taskPageKey;
        AccountSettings::setCurrentForTesting(settings);
        centre_test::useLoopbackPictures();
    }
    void TearDown() override {
        centre_test::resetPictures();
        centre_test::CentreTest::TearDown();
    }
    // Waits for the pictures the shown views name (banners, covers) to arrive over loopback.
    void waitForPictures() {
        ASSERT_TRUE(env.runUntil(
            [&] {
                for (const auto& view : ui.findAllOfClass<plat::ImageView>()) {
                    if (!view->imageURL().empty() && test::UiDriver::isVisible(*view) && !view->image()) return false;
                }
                return true;
            },
            std::chrono::seconds(30), "the shown pictures"));
    }
    void write(const std::string& screenClass, const std::string& state) {
        env.runUntilIdle();
        EXPECT_FALSE(ScreenCatalogue::write(screenClass, state, kPortrait).empty());
    }
    // A form centred on a dimming cover over the centre.
    template <class T>
    std::shared_ptr<T> showForm() {
        auto coverView = std::make_shared<plat::View>(window->bounds());
        coverView->setBackgroundColor(plat::Color(0, 0, 0, 0.45));
        auto form = UIViewExtension::ViewFromXib<T>();
        form->setCenter({window->bounds().width() / 2, window->bounds().height() / 2 - 40});
        coverView->addSubview(form);
        window->addSubview(coverView);
        return form;
    }

    test::CataloguePages enginePages;  // over the fixture's recording web views
};

TEST_F(CentreScreens, TabBarOnEachTab) {
    auto tabs = openCentre();
    const char* states[] = {"mine", "welfare", "task", "guides", "service"};
    for (std::size_t i = 0; i < 5; ++i) {
        tabs->setSelectedIndex(i);
        env.runUntilIdle();
        EXPECT_TRUE(test::UiDriver::isVisible(*tabs->tabBar()));
        EXPECT_EQ(tabs->tabBar()->itemButtons()[i]->currentTitleColor(), plat::Color::rgb255(0x49, 0x88, 0xFD));
        waitForPictures();
        write("TNSuTabBarVC", states[i]);
    }
}

TEST_F(CentreScreens, AccountWebPagePushedInATab) {
    auto tabs = openCentre();
    auto page = pushAccountWebPage(tabs, 0);
    EXPECT_TRUE(tabs->tabBar()->isHidden());
    EXPECT_NE(ui.findByText("用户头衔等级说明"), nullptr);
    write("TNSuWebVC", "pushed");
}

TEST_F(CentreScreens, FormsOnTheirCover) {
    openCentre();
    {
        auto form = showForm<TNSuBangView>();
        EXPECT_NE(ui.findByText("绑定手机", form.get()), nullptr);
        write("TNSuBangView", "empty");
        form->numF()->setText("13900139000");
        form->codeButton()->setEnabled(false);
        form->codeButton()->setTitle(TNSuFormView::tickTitle(30));
        form->codeButton()->startCountDownWithSecond(30);
        env.advance(std::chrono::seconds(3));
        EXPECT_EQ(form->codeButton()->currentTitle(), "剩余27秒");
        write("TNSuBangView", "counting");
        form->doClose();
    }
    {
        auto form = showForm<TNSuJieView>();
        write("TNSuJieView", "empty");
        form->doCommit();
        EXPECT_NE(ui.findByText("请输入验证码", form.get()), nullptr);
        write("TNSuJieView", "check");
        form->doClose();
    }
    {
        auto form = showForm<TNSuForgetView>();
        form->setIsShowCover(true);
        write("TNSuForgetView", "empty");
        form->numF()->setText("13800138000");
        form->pwdF()->setText("newpass99");
        write("TNSuForgetView", "filled");
        form->doClose();
    }
}

}  // namespace screens_test
