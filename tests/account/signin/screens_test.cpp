// The screen catalogue's sign-in screens: the three pages, the forgotten-password form, the
// real-name forms, the notice and the sub-account picker on the sign-in panel over the dimmed
// game, in both orientations; the personal page and the management page (portrait, as the user
// centre shows them). The pictures are for people; the checks here are on the view tree.
#include <gtest/gtest.h>

#include "account/centre/tn_navigation_controller.h"
#include "account/centre/tn_su_forget_view.h"
#include "account/centre/tn_su_jie_view.h"
#include "account/centre/tn_su_sub_name_vc.h"
#include "account/centre/tn_su_user_vc.h"
#include "account/kit/rq_extention.h"
#include "account/kit/view_extension.h"
#include "account/signin/tn_login_pages.h"
#include "account/signin/tn_login_rz_view.h"
#include "account/signin/tn_notice_vc.h"
#include "account/signin/tn_sub_view.h"
#include "signin_fixture.h"
#include "support/screen_catalogue.h"

namespace {

using test::ScreenCatalogue;

// Builds each sign-in screen in a known state, checks a few facts on its view tree and hands it to
// the catalogue as a picture. SetUp lays out the window, a test puts a view on the panel and
// brings it to a state through the simulator or its own methods, and write settles pending work
// before the picture is taken. Views are removed between screens because all share one panel.
// CentrePages follows the same path for the user centre, in portrait only and with animations
// finishing at once.
class SignInScreens : public signin_test::SignInTest, public ::testing::WithParamInterface<plat::InterfaceOrientation> {
protected:
    void SetUp() override {
        // Comes before the base SetUp, which already centres the panel by the window's bounds.
        ScreenCatalogue::useDeviceProfile(GetParam());
        SignInTest::SetUp();
        // The sign-in window: the game dimmed behind the rounded panel, tabs above the pages.
        dim = std::make_shared<plat::View>(window->bounds());
        dim->setBackgroundColor(plat::Color(0, 0, 0, 0.5));
        window->addSubview(dim);
        // The base fixture put the panel straight on the window. It moves onto the dimmed view so
        // that it is drawn undimmed above it.
        panel->removeFromSuperview();
        panel->layer().setCornerRadius(8);
        // Without the mask, the square corners of the tabs and pages would show outside the
        // rounded ones.
        panel->layer().setMasksToBounds(true);
        panel->setFrame({0, 0, 300, 310});
        // The dimmed view covers the window's bounds exactly, so the window's middle is also the
        // middle in its coordinates.
        panel->setCenter({window->bounds().width() / 2, window->bounds().height() / 2});
        dim->addSubview(panel);
    }
    void TearDown() override {
        // Lets toasts still on the virtual clock run out before the fixture is taken down.
        env.advance(std::chrono::seconds(3));
        SignInTest::TearDown();
    }
    // A page as the window holds it: under a row of three tabs.
    template <class T>
    std::shared_ptr<T> onPanel(int tab) {
        const char* titles[] = {"验证码登录", "密码登录", "一键注册"};
        for (int i = 0; i < 3; ++i) {
            auto b = std::make_shared<plat::Button>(plat::Rect{100.0 * i, 0, 100, 40});
            b->setTitle(titles[i]);
            b->setTitleColor(i == tab ? UIColorRQExtention::colorWithHexString("#6137E7")
                                      : UIColorRQExtention::colorWithHexString("#666666"));
            b->titleLabel().setFont(i == tab ? plat::Font::boldSystemFont(15) : plat::Font::systemFont(15));
            panel->addSubview(b);
        }
        // The bar is 40 wide in a tab of 100, so 30 is left on each side: for tab 1 it runs from
        // 130 to 170. It ends at 40, where the page begins.
        auto bar = std::make_shared<plat::View>(plat::Rect{100.0 * tab + 30, 38, 40, 2});
        bar->setBackgroundColor(UIColorRQExtention::colorWithHexString("#6137E7"));
        panel->addSubview(bar);
        auto view = UIViewExtension::ViewFromXib<T>();
        // The 40 of the tabs and the 270 of the page fill the panel's height of 310.
        view->setFrame({0, 40, 300, 270});
        panel->addSubview(view);
        return view;
    }
    // Runs waiting work first so the picture shows a settled screen. An empty result from the
    // catalogue counts as a failure.
    void write(const std::string& screenClass, const std::string& state) {
        env.runUntilIdle();
        EXPECT_FALSE(ScreenCatalogue::write(screenClass, state, GetParam()).empty());
    }
    std::shared_ptr<plat::View> dim;
};

TEST_P(SignInScreens, Pages) {
    {
        auto page = onPanel<TNPhoneLoginView>(0);
        write("TNPhoneLoginView", "empty");
        page->phoneF()->setText("13800138000");
        ui.tap(*page->codeButton());
        // The button is disabled once the code is sent and the count starts from 30.
        ASSERT_TRUE(env.runUntil([&] { return !page->codeButton()->isEnabled(); }, std::chrono::seconds(30), "code"));
        // Past the "sent" toast's fade: the picture shows the count, not a toast half gone.
        env.advance(std::chrono::seconds(3));
        // Three of the thirty seconds have passed.
        EXPECT_EQ(page->codeButton()->currentTitle(), "剩余27秒");
        EXPECT_EQ(ui.findByText("验证码已发送"), nullptr);
        write("TNPhoneLoginView", "counting");
        // The code field is still empty, but the missing tick is reported first, so this one toast
        // is enough for the picture.
        page->protocolBtn()->setSelected(false);
        page->login();
        EXPECT_NE(ui.findByText("请确认用户协议", page.get()), nullptr);
        write("TNPhoneLoginView", "agreement-toast");
    }
    // Walks over a copy, because removing a view changes the panel's own list during the loop.
    // This clears the tabs as well as the page, since onPanel adds a new row each time.
    for (auto v : std::vector<std::shared_ptr<plat::View>>(panel->subviews()))
        v->removeFromSuperview();
    {
        // Must be stored before the page is made, which is when the name is filled in.
        ShareVale::sharedInstance()->setUserName(std::string("player01"));
        auto page = onPanel<TNPwdLoginView>(1);
        page->pwdF()->setText("pass1234");
        EXPECT_EQ(page->nameF()->text(), "player01");
        write("TNPwdLoginView", "stored-name");
        // Gives forgetPwd the view on which to place its form.
        page->setLoginView(panel);
        page->forgetPwd();
        write("TNSuForgetView", "on-sign-in-panel");
        std::static_pointer_cast<TNSuForgetView>(page->forgetView())->doClose();
    }
    for (auto v : std::vector<std::shared_ptr<plat::View>>(panel->subviews()))
        v->removeFromSuperview();
    {
        // Making the page already asks for a name, so the count is taken first.
        const auto before = requestCount();
        auto page = onPanel<TNRandomLoginView>(2);
        waitForRequest(before);
        EXPECT_FALSE(page->nameF()->text().empty());
        write("TNRandomLoginView", "proposed-name");
    }
}

TEST_P(SignInScreens, RealNameNoticeAndPicker) {
    // A player who must give a real name gets no close button; when it is optional, the button is
    // visible. Each round uses a new form and a new result, so nothing carries over.
    for (bool mandatory : {true, false}) {
        auto form = UIViewExtension::ViewFromXib<TNLoginRzView>();
        auto data = std::make_shared<LoginResult>();
        data->isMustRZ = mandatory;
        form->setLoginData(data);
        panel->addSubview(form);
        EXPECT_EQ(test::UiDriver::isVisible(*form->closeBtn()), !mandatory);
        write("TNLoginRzView", mandatory ? "mandatory" : "optional");
        form->removeFromSuperview();
    }
    {
        auto form = UIViewExtension::ViewFromXib<TNSuRzView>();
        panel->addSubview(form);
        form->nameF()->setText("张三");
        // Sends the button's event directly with only the name filled in, which brings up the
        // state for a missing ID number.
        form->commitBtn()->sendActionsForControlEvents(plat::control_event::TouchUpInside);
        write("TNSuRzView", "id-missing");
        form->removeFromSuperview();
    }
    {
        auto notice = std::dynamic_pointer_cast<TNNoticeVC>(
            DERIRScenes::sharedInstance().instantiate("TNUserShow", "TNNoticeVC"));
        panel->setHidden(true);  // the window hides its panel under the notice
        // The notice covers the whole window and not just the panel's area.
        notice->view()->setFrame(window->bounds());
        dim->addSubview(notice->view());
        notice->textView()->setText(
            "亲爱的玩家：\n为了给您带来更好的游戏体验，我们将于每周二 6:00-8:00 进行停服维护，"
            "维护期间将无法登录游戏。维护结束后将发放补偿，请注意查收邮件。\n感谢您的支持！");
        write("TNNoticeVC", "shown");
        notice->view()->removeFromSuperview();
        // The picker below is shown on this same panel, so it has to be visible again.
        panel->setHidden(false);
    }
    {
        // Two entries join the one the player already has, which makes the three expected below.
        // The edit must come before loadData asks the server for the list.
        editAccount([](plat::Json& account) {
            auto& subs = account["accounts"]["player01"]["subAccounts"];
            subs.push_back({{"nickname", "剑客小号"}, {"username", "player01_2"}, {"lasttime", "0"}});
            subs.push_back({{"nickname", "法师"}, {"username", "player01_3"}, {"lasttime", "0"}});
        });
        auto picker = UIViewExtension::ViewFromXib<TNSubView>();
        picker->setMyVC(root);
        panel->addSubview(picker);
        const auto before = requestCount();
        picker->loadData();
        waitForRequest(before);
        EXPECT_EQ(picker->dataSource().size(), 3u);
        write("TNSubView", "three");
        picker->addSub();
        // Animations follow the virtual clock in this fixture, so a second passes to let the
        // dialog finish appearing.
        env.advance(std::chrono::seconds(1));
        write("TNSubView", "add-dialog");
    }
}

// Runs every test of the suite once for each orientation the catalogue lists and puts the
// orientation's name into the test's name.
INSTANTIATE_TEST_SUITE_P(Orientations, SignInScreens, ::testing::ValuesIn(ScreenCatalogue::orientations()),
                         [](const auto& param) { return ScreenCatalogue::orientationName(param.param); });

// Uses the sign-in fixture for its simulator helpers but shows the user centre instead of the
// panel.
class CentrePages : public signin_test::SignInTest {
protected:
    void SetUp() override {
        ScreenCatalogue::useDeviceProfile(plat::InterfaceOrientation::Portrait);
        SignInTest::SetUp();
        // The panel would otherwise remain on the window among the centre's pages.
        panel->removeFromSuperview();
        // Has to follow the base SetUp, which switches this off to keep toasts readable. With it
        // on, pushed pages and forms are in place at once for the pictures.
        plat::Animator::setCompletesImmediately(true);
    }
    void write(const std::string& screenClass, const std::string& state) {
        env.runUntilIdle();
        EXPECT_FALSE(ScreenCatalogue::write(screenClass, state, plat::InterfaceOrientation::Portrait).empty());
    }
};

TEST_F(CentrePages, PersonalAndManagementPages) {
    // The state is changed before the centre opens, because the page shows what its first requests
    // bring back.
    editAccount([](plat::Json& account) {
        auto& user = account["accounts"]["player01"];
        user["nickname"] = "逍遥子";
        user["unread"] = 3;
        user["coupons"] = plat::Json::array({{{"money", "10"}}, {{"money", "5"}}});
        user["djq"] = "15.00";  // the balance the two vouchers make
        auto& subs = user["subAccounts"];
        subs[0]["rolename"] = "剑仙";
        subs[0]["rolelevel"] = "52";
        subs[0]["zonename"] = "双线1区";
        subs.push_back({{"nickname", "小号2"}, {"username", "player01_2"}, {"lasttime", "0"}});
    });
    auto tabs = openCentre();
    ASSERT_TRUE(env.runUntil([&] { return requestCount() > 0; }, std::chrono::seconds(30), "index"));
    env.runUntilIdle();
    // The first tab holds a navigation controller, and the personal page is the first on its
    // stack.
    auto nav = std::dynamic_pointer_cast<TNNavigationController>(tabs->viewControllers()[0]);
    auto page = std::dynamic_pointer_cast<TNSuUserVC>(nav->viewControllers().front());
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->nickL()->text(), "逍遥子");
    write("TNSuUserVC", "loaded");
    // Content height less visible height is the furthest the page can scroll: 1000 of content in a
    // view of 600 would give 400.
    page->scrollView()->setContentOffset(
        {0, page->scrollView()->contentSize().height - page->scrollView()->bounds().height()});
    write("TNSuUserVC", "scrolled-to-settings");
    page->scrollView()->setContentOffset({0, 0});
    page->showBangView();
    write("TNSuUserVC", "phone-form-on-cover");
    // The form is closed before moving on, so that it does not cover the next page.
    page->jieView()->doClose();

    const auto before = requestCount();
    page->goToSubNameVC();
    waitForRequest(before);
    // The management page is pushed onto the same stack, so it is now the top controller.
    auto sub = std::dynamic_pointer_cast<TNSuSubNameVC>(nav->topViewController());
    ASSERT_NE(sub, nullptr);
    write("TNSuSubNameVC", "collapsed");
    // Cells are made during layout, so the table is laid out before its first cell is asked for.
    sub->tableView()->layoutIfNeeded();
    auto cell = std::dynamic_pointer_cast<TNSuSuNameCell>(sub->tableView()->cellForRowAtIndexPath({0, 0}));
    ASSERT_NE(cell, nullptr);
    // Calls the cell's handler with its own button, as a tap would, to open the row for the last
    // picture.
    cell->doBtnClick(*cell->btn());
    write("TNSuSubNameVC", "expanded");
}

}  // namespace
