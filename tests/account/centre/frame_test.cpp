// The user centre's frame: the tab bar with its five tabs, the task and customer-service
// addresses, dismiss requests, log-out, leaving from the tab roots, pushed pages, and the account
// web page on the recording web view.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "account/centre/tn_navigation_controller.h"
#include "account/centre/tn_su_user_vc.h"
#include "account/centre/tn_su_web_vc.h"
#include "account/centre/tn_su_welfare_vc.h"
#include "account/kit/rq_extention.h"
#include "account/kit/tn_color.h"
#include "centre_fixture.h"
#include "platform/crypto/md5.h"
#include "platform/net/form_encoding.h"

namespace centre_frame_test {

using centre_test::CentreTest;

// Gives the first page of a tab's navigation stack. An index past the last tab throws from at(); a
// tab that is not a TNNavigationController gives null.
std::shared_ptr<plat::ViewController> rootOf(const TNSuTabBarVC& centre, std::size_t tab) {
    auto nav = std::dynamic_pointer_cast<TNNavigationController>(centre.viewControllers().at(tab));
    return nav ? nav->viewControllers().front() : nullptr;
}

// Null also when the page is of another class, so a caller that dereferences the result relies on
// the tab order checked in the first test.
template <class T>
std::shared_ptr<T> rootAs(const TNSuTabBarVC& centre, std::size_t tab) {
    return std::dynamic_pointer_cast<T>(rootOf(centre, tab));
}

// The query of an address as decoded pairs.
std::map<std::string, std::string> queryOf(const std::string& address) {
    // If a key occurs twice the later value wins, so the map's size counts distinct keys. An
    // address without a question mark is parsed from its start, since npos + 1 is 0.
    std::map<std::string, std::string> out;
    for (auto& [k, v] : plat::parseFormText(address.substr(address.find('?') + 1)))
        out[k] = v;
    return out;
}

// Checks the frame as first shown, then selects the task tab and looks at the single request its
// web view was given.
TEST_F(CentreTest, OpensOnMyTabWithFiveTabsInOrder) {
    auto tabs = openCentre();
    ASSERT_EQ(tabs->viewControllers().size(), 5u);
    EXPECT_EQ(tabs->selectedIndex(), 0u);
    const std::vector<std::string> titles = {"我的", "福利", "任务", "攻略", "客服"};
    const std::vector<std::string> classes = {"TNSuUserVC", "TNSuWelfareVC", "TNSuWebVC", "TNSuStrategyVC",
                                              "TNSuWebVC"};
    const std::vector<std::string> images = {"one", "two", "three", "four", "five"};
    const plat::Color tint = UIColorRQExtention::colorWithHexString("#4988FD");
    const auto& buttons = tabs->tabBar()->itemButtons();
    ASSERT_EQ(buttons.size(), 5u);
    // The size checks above are assertions, so this loop cannot index past the end of either list.
    for (std::size_t i = 0; i < 5; ++i) {
        SCOPED_TRACE(titles[i]);
        EXPECT_EQ(tabs->viewControllers()[i]->className(), "TNNavigationController");
        auto page = rootOf(*tabs, i);
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(page->className(), classes[i]);
        EXPECT_EQ(buttons[i]->currentTitle(), titles[i]);
        const auto& item = page->tabBarItem();
        // The image names end in 0 for the normal state and 1 for the selected one, as in
        // tn_tabbar_one0 and tn_tabbar_one1.
        EXPECT_EQ(item.image, UIImageTNColor::sdkImageNamed("tn_tabbar_" + images[i] + "0"));
        EXPECT_EQ(item.selectedImage, UIImageTNColor::sdkImageNamed("tn_tabbar_" + images[i] + "1"));
        // Two missing images would compare equal above, so one of them has to be shown to exist.
        ASSERT_NE(item.image, nullptr);
        EXPECT_EQ(buttons[i]->currentImage(), i == 0 ? item.selectedImage : item.image);
        // Compares two truth values: the tint must be present on the first button and absent from
        // the other four.
        EXPECT_EQ(buttons[i]->currentTitleColor() == tint, i == 0);
    }
    EXPECT_EQ(tabs->tabBar()->barTintColor(), plat::Color::whiteColor());
    EXPECT_FALSE(tabs->shouldAutorotate());

    // The web tabs: names, addresses, back closes the centre, no more button.
    auto task = rootAs<TNSuWebVC>(*tabs, 2);
    auto service = rootAs<TNSuWebVC>(*tabs, 4);
    EXPECT_EQ(task->name(), "任务");
    EXPECT_EQ(task->url(), tabs->taskAddress());
    EXPECT_EQ(service->name(), "客服");
    EXPECT_EQ(service->url(), tabs->customerServiceAddress());
    for (const auto& page : {task, service}) {
        EXPECT_FALSE(page->isShowSuperVc());
        EXPECT_FALSE(page->isShowMore());
    }

    // Choosing a tab moves the colour and loads its page once: a plain GET, the platform's 60 s,
    // no "Referer".
    ui.tap(*buttons[2]);
    env.runUntilIdle();
    EXPECT_EQ(tabs->selectedIndex(), 2u);
    EXPECT_EQ(buttons[2]->currentTitleColor(), tint);
    EXPECT_FALSE(buttons[0]->currentTitleColor() == tint);
    // The fixture's factory hands out recording views, which keep each load request for inspection
    // instead of a real page.
    auto web = std::dynamic_pointer_cast<test::RecordingWebView>(task->webView());
    ASSERT_NE(web, nullptr);
    ASSERT_EQ(web->loads().size(), 1u);
    const auto& request = web->loads()[0].request;
    EXPECT_EQ(request.url, tabs->taskAddress());
    EXPECT_EQ(request.method, "GET");
    EXPECT_EQ(request.timeoutInterval, 60.0);
    EXPECT_FALSE(request.header("Referer").has_value());
    EXPECT_EQ(task->navigationItem().title, "任务");
}

// Needs no fixture, because the address builders are static and take every value as an argument.
TEST(TaskAddress, ValuesAreEncodedAndTheSignatureIsOverTheRawValues) {
    const std::string base = "https://acc.example.test/sdkapicoupon2/";
    struct Case {
        const char* what;
        std::optional<std::string> name;
        std::string encodedName;
    };
    // The middle name holds the characters that would break a query if sent raw. The last case has
    // no name, which must give an empty username pair and not drop the pair.
    const Case cases[] = {
        {"plain name", std::string("player01"), "player01"},
        {"name with & # + space and CJK", std::string("a&b #c+d 玩家"), "a%26b%20%23c%2Bd%20%E7%8E%A9%E5%AE%B6"},
        {"no signed-in user", std::nullopt, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string address = TNSuTabBarVC::taskAddressWith(base, c.name, "6D92078A-8246-4BA4-AE5B-76104861E7DC",
                                                                  "2002", "1717243200", "K12345678901");
        // Signed over the name as typed: for the second case the hash covers "a&b #c+d 玩家", while
        // the address carries its percent-encoded form. Encoding before signing would give another
        // hash.
        const std::string sign =
            plat::md5Hex("username=" + c.name.value_or("") + "&appkey=K12345678901&logintime=1717243200");
        EXPECT_EQ(
            address,
            base + "Agreement/rw?username=" + c.encodedName +
                "&device=ios&imel=6D92078A-8246-4BA4-AE5B-76104861E7DC&gameid=2002&logintime=1717243200&sign=" + sign);
        const auto query = queryOf(address);
        // The six are username, device, imel, gameid, logintime and sign. A raw & in the name
        // would split it and add a seventh.
        EXPECT_EQ(query.size(), 6u) << "the name added no pair";
        EXPECT_EQ(query.at("username"), c.name.value_or(""));
        // A raw # would start the fragment and cut off all the parameters after the name, the
        // signature included.
        EXPECT_EQ(address.find('#'), std::string::npos);

        const std::string service =
            TNSuTabBarVC::customerServiceAddressWith(base, c.name, std::string("AGENT 9"), std::string("101"));
        // The space in "AGENT 9" becomes %20, not a plus sign, and this address has no signature
        // or time.
        EXPECT_EQ(service, base + "sdkservicesdk/sdk_kefu_index?username=" + c.encodedName +
                               "&type=ios&cpsId=AGENT%209&appid=101");
        EXPECT_EQ(queryOf(service).at("username"), c.name.value_or(""));
    }
}

// The address holds a login time, so it is built once for each centre. The test pins the wall
// clock first to know that time exactly.
TEST_F(CentreTest, TaskAddressIsFixedAtOpeningAndRenewedByTheNextOpening) {
    env.setWallClockUnixSeconds(1717243200);
    ShareVale::sharedInstance()->setUserName(std::string("a&b 玩家"));
    auto first = openCentre();
    // Kept as a copy, to be compared with what the same centre returns a minute later.
    const std::string address = first->taskAddress();
    auto query = queryOf(address);
    EXPECT_EQ(query.at("logintime"), "1717243200");
    EXPECT_EQ(query.at("username"), "a&b 玩家");
    EXPECT_EQ(query.at("gameid"), "2002");
    EXPECT_EQ(query.at("imel"), "6D92078A-8246-4BA4-AE5B-76104861E7DC")
        << "upper case, as every account request sends it";
    // Rebuilds the signature from the name with its raw & and the task key the fixture put into
    // the settings.
    EXPECT_EQ(query.at("sign"),
              plat::md5Hex(std::string("username=a&b 玩家&appkey=") + centre_test::kTaskKey + "&logintime=1717243200"));
    EXPECT_EQ(address.rfind(AccountSettings::current().baseAddress + "Agreement/rw?", 0), 0u);
    EXPECT_EQ(queryOf(first->customerServiceAddress()),
              (std::map<std::string, std::string>{
                  {"username", "a&b 玩家"}, {"type", "ios"}, {"cpsId", "AGENT9"}, {"appid", "101"}}));

    env.advance(std::chrono::seconds(60));
    EXPECT_EQ(first->taskAddress(), address) << "not renewed while open";
    // The centre is left through a tab's back action, because a dismiss request made on the centre
    // itself is dropped.
    rootAs<TNSuWebVC>(*first, 2)->goBack();
    env.runUntilIdle();
    ASSERT_FALSE(centreShown());
    auto second = openCentre();
    // 1717243200 plus the 60 seconds advanced gives 1717243260; as the time is part of the signed
    // text, the signature changes with it.
    EXPECT_EQ(queryOf(second->taskAddress()).at("logintime"), "1717243260");
    EXPECT_NE(queryOf(second->taskAddress()).at("sign"), query.at("sign"));
}

// The centre treats a dismiss request in two ways, depending on whether something is presented
// over it.
TEST_F(CentreTest, DismissRequestsAddressedToTheCentreAreDropped) {
    auto tabs = openCentre();
    bool completed = false;
    tabs->dismissViewControllerAnimated(true, [&] { completed = true; });
    // A full second leaves room for a delayed dismissal to show itself; neither the dismissal nor
    // the completion may happen.
    env.advance(std::chrono::seconds(1));
    EXPECT_TRUE(centreShown());
    EXPECT_FALSE(completed);

    // With something presented over it, the request dismisses that and the centre stays.
    auto over = std::make_shared<plat::ViewController>();
    tabs->presentViewController(over, false);
    env.runUntilIdle();
    tabs->dismissViewControllerAnimated(false, [&] { completed = true; });
    env.runUntilIdle();
    // The flag was still false after the dropped request, so this completion belongs to the second
    // one.
    EXPECT_TRUE(completed);
    EXPECT_EQ(tabs->presentedViewController(), nullptr);
    EXPECT_TRUE(centreShown());
    EXPECT_EQ(helperShows, 0);
}

// Log-out closes the centre by a different path from the back buttons: the caller's block runs,
// and the helper is not shown again.
TEST_F(CentreTest, LogOutEndsTheSignInWithCancelCodeAndLeavesTheHelperHidden) {
    // The floating helper's block: the sign-in's failure block, then the heartbeat stops.
    std::vector<std::pair<std::string, std::string>> failures;
    bool heartbeat = true;
    auto signInFailed = [&](const std::string& message, const std::string& code) {
        failures.emplace_back(message, code);
    };
    std::vector<int> stopsAtReport;
    // The stop counts are collected inside the block, which fixes the moment they describe. Read
    // after the log-out, they could not show that the web tabs were stopped first.
    auto tabs = openCentre([&] {
        // The web tabs carry the player's name: they are stopped before the log-out goes out.
        for (std::size_t i = 0; i < webViews.createdCount(); ++i)
            stopsAtReport.push_back(webViews.view(i) ? webViews.view(i)->stopCount() : -1);
        signInFailed("注销", "-9");
        heartbeat = false;
    });
    auto user = rootAs<TNSuUserVC>(*tabs, 0);
    ASSERT_NE(user, nullptr);
    auto task = rootAs<TNSuWebVC>(*tabs, 2);
    user->doLogout();
    env.runUntilIdle();
    // Two web views were created, for the task and service tabs, and each was stopped exactly once
    // by then.
    EXPECT_EQ(stopsAtReport, (std::vector<int>{1, 1}));
    // A stopped page takes no navigation of its own any more.
    auto decided = webViews.view(0)->decide(tabs->taskAddress(), plat::NavigationType::Other);
    ASSERT_TRUE(decided.has_value());
    EXPECT_EQ(decided->kind(), plat::NavigationDecision::Kind::Cancel);
    EXPECT_TRUE(task->isStopped());
    EXPECT_FALSE(centreShown());
    // The centre drops dismiss requests in normal use; after log-out this flag is set and it has
    // indeed gone.
    EXPECT_TRUE(tabs->isShouldDismiss());
    EXPECT_EQ(failures, (std::vector<std::pair<std::string, std::string>>{{"注销", "-9"}}));
    EXPECT_FALSE(heartbeat);
    EXPECT_EQ(helperShows, 0);
}

// Each case opens a new centre, goes to one tab and taps that page's own back control. The switch
// alternates between the cases, so both helper outcomes are seen.
TEST_F(CentreTest, BackFromATabRootClosesTheCentreAndShowsTheHelperUnlessSwitchedOff) {
    struct Case {
        std::size_t tab;
        const char* back;
        bool switchedOff;
    };
    const Case cases[] = {{0, TNSuUserVC::kCloseAccessibilityId, false},
                          {1, TNSuWelfareVC::kBackAccessibilityId, true},
                          {2, TNSuWebVC::kBackAccessibilityId, false},
                          {4, TNSuWebVC::kBackAccessibilityId, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tab);
        // Set before the centre opens and in each round, since the store is shared and would keep
        // the previous case's value.
        ShareVale::sharedInstance()->setIsHideSuspend(c.switchedOff);
        // Reset so that each round counts only its own closing: 1 with the switch off, 0 with it
        // on.
        helperShows = 0;
        auto tabs = openCentre();
        tabs->setSelectedIndex(c.tab);
        env.runUntilIdle();
        auto back = ui.findByAccessibilityId(c.back);
        ASSERT_NE(back, nullptr);
        ui.tap(*back);
        env.runUntilIdle();
        EXPECT_FALSE(centreShown());
        EXPECT_EQ(helperShows, c.switchedOff ? 0 : 1);
        // Holds for both web tabs whichever tab was left, even one that was not selected in this
        // round.
        EXPECT_TRUE(rootAs<TNSuWebVC>(*tabs, 2)->isStopped() && rootAs<TNSuWebVC>(*tabs, 4)->isStopped())
            << "a closed centre's web tabs load no further";
    }
}

TEST_F(CentreTest, PushedPagesHideTheTabBarAndGetABackButtonThatPopsOneLevel) {
    auto tabs = openCentre();
    auto nav = std::dynamic_pointer_cast<TNNavigationController>(tabs->viewControllers()[0]);
    EXPECT_EQ(nav->navigationBar()->barTintColor(), plat::Color::whiteColor());
    EXPECT_EQ(nav->navigationBar()->shadowColor(), UIColorRQExtention::colorWithHexString("#f0f0f0"));
    // Searched before anything is pushed, so a match could only come from a tab's first page.
    EXPECT_EQ(ui.findByAccessibilityId(TNNavigationController::kBackAccessibilityId), nullptr) << "tab roots get none";

    auto page = std::make_shared<plat::ViewController>();
    nav->pushViewController(page, false);
    env.runUntilIdle();
    // The test never sets this flag on the plain page; the navigation controller does so as part
    // of the push.
    EXPECT_TRUE(page->hidesBottomBarWhenPushed());
    EXPECT_TRUE(tabs->tabBar()->isHidden());
    ASSERT_EQ(page->navigationItem().leftBarButtonItems.size(), 1u);
    auto back = page->navigationItem().leftBarButtonItems[0].customView;
    EXPECT_EQ(back->frame().size, (plat::Size{25, 25}));
    ui.tap(*back);
    env.runUntilIdle();
    // One page left means the button popped a single level and the tab's root stayed, which also
    // brings the tab bar back.
    EXPECT_EQ(nav->viewControllers().size(), 1u);
    EXPECT_FALSE(tabs->tabBar()->isHidden());
}

// Takes one pushed page through its whole life: own history, intercepted links, the more button
// and finally the pop.
TEST_F(CentreTest, AccountWebPageWalksItsHistoryBeforeLeavingAndInterceptsTheBoxLink) {
    auto tabs = openCentre();
    tabs->setSelectedIndex(1);
    auto page = pushAccountWebPage(tabs, 1);
    auto nav = std::dynamic_pointer_cast<TNNavigationController>(tabs->viewControllers()[1]);
    auto web = std::dynamic_pointer_cast<test::RecordingWebView>(page->webView());
    ASSERT_NE(web, nullptr);
    // The recording view finishes a load only when told to, so each navigation below is completed
    // by hand before the next step.
    web->completeLoad();
    EXPECT_EQ(page->navigationItem().title, "用户头衔等级说明");
    // The page's own back replaced the navigation controller's.
    EXPECT_EQ(page->navigationItem().leftBarButtonItems.at(0).customView, page->backBtn());

    // Two links followed: back walks back twice, then pops.
    for (const char* link : {"https://acc.example.test/a", "https://acc.example.test/b"}) {
        ASSERT_EQ(web->decide(link)->kind(), plat::NavigationDecision::Kind::Allow);
        web->completeLoad();
    }
    page->goBack();
    page->goBack();
    EXPECT_EQ(nav->viewControllers().size(), 2u);
    EXPECT_EQ(web->url(), page->url());

    // "dorvel://rw" anywhere in the address opens the box address with the system, and the page stays.
    auto& app = plat::Application::shared();
    // Without a box address the link is still cancelled, so the web view does not try to follow it
    // either.
    ShareVale::sharedInstance()->setIosWapBoxUrl(std::nullopt);
    EXPECT_EQ(web->decide("https://x.test/go?to=dorvel://rw&x=1")->kind(), plat::NavigationDecision::Kind::Cancel);
    EXPECT_TRUE(app.openedURLs().empty()) << "no box address known: nothing opens";
    struct Box {
        std::string address;
        bool opens;
    };
    // The link is cancelled in all three cases, but only the https box address reaches the system;
    // the javascript and file ones are ignored.
    for (const auto& box : {Box{"https://box.example.test/download", true}, Box{"javascript:alert(1)", false},
                            Box{"file:///etc/passwd", false}}) {
        SCOPED_TRACE(box.address);
        // Copied, not referenced, so that the list cannot grow along with the application's own.
        const auto before = app.openedURLs();
        ShareVale::sharedInstance()->setIosWapBoxUrl(box.address);
        EXPECT_EQ(web->decide("dorvel://rw")->kind(), plat::NavigationDecision::Kind::Cancel);
        auto expected = before;
        if (box.opens) expected.push_back(box.address);
        EXPECT_EQ(app.openedURLs(), expected);
    }
    EXPECT_EQ(web->url(), page->url());

    // More opens the address first given, not the page now shown.
    const std::size_t opened = app.openedURLs().size();
    // Moving on to c makes the page shown differ from the address first set; otherwise the check
    // could not tell which of the two is opened.
    ASSERT_EQ(web->decide("https://acc.example.test/c")->kind(), plat::NavigationDecision::Kind::Allow);
    web->completeLoad();
    ui.tap(*page->moreBtn());
    env.runUntilIdle();
    ASSERT_EQ(app.openedURLs().size(), opened + 1);
    EXPECT_EQ(app.openedURLs().back(), page->url());
    // Changes only the stored address, then calls the action directly. An unchanged count shows
    // that the scheme is checked when opening.
    page->setUrl("ftp://acc.example.test/x");
    page->goToSafari();
    EXPECT_EQ(app.openedURLs().size(), opened + 1) << "only http or https goes to the system";

    page->goBack();  // back to the first page
    page->goBack();  // pops
    env.runUntilIdle();
    EXPECT_EQ(nav->viewControllers().size(), 1u);
    // The last step back popped the page from its tab; unlike back on a tab's root page, it did
    // not close the centre.
    EXPECT_TRUE(centreShown());
}

// Text that is no address must not reach the web view as a request, though the page itself still
// opens.
TEST_F(CentreTest, AWebPageWithoutAnAddressLoadsNothing) {
    auto tabs = openCentre();
    tabs->setSelectedIndex(1);
    auto nav = std::dynamic_pointer_cast<TNNavigationController>(tabs->viewControllers()[1]);
    auto page = TNSuWebVC::fromScene();
    page->setUrl("not an address");
    nav->pushViewController(page, true);
    env.runUntilIdle();
    auto web = std::dynamic_pointer_cast<test::RecordingWebView>(page->webView());
    // The view has to exist for the next check to mean anything: it was created but given nothing
    // to load.
    ASSERT_NE(web, nullptr);
    EXPECT_TRUE(web->loads().empty());
    // No name was set on this page, so its title stays empty.
    EXPECT_EQ(page->navigationItem().title, "");
}

}  // namespace centre_frame_test
