// Vouchers, bookings, messages and ledgers against the simulator: claims one by one and all at
// once in either order of answers; tab and filter changes while a page is in flight (a table of
// sequences and the rows they leave); a message read twice lowers the personal page's count once;
// the ledgers' paths, filters and signs; the booking row; absent values show as empty text.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>

#include "account/centre/tn_ping_vc.h"
#include "account/centre/tn_su_strategy_vc.h"
#include "platform/ui/application.h"
#include "wallet_fixture.h"

namespace wallet_test {

using centre_test::WalletTest;
using plat::Json;
using plat::RefreshState;

bool anyNull(const std::vector<std::string>& all) {
    for (const auto& t : all) {
        if (t.find("(null)") != std::string::npos) return true;
    }
    return false;
}

std::string couponShow(TNSuCouponCell& c) { return c.showL()->text(); }
std::string billRow(TNSuBillCell& c) { return c.numL()->text() + " " + c.extL()->text(); }
std::string myCouponRow(TNSuMyCouponCell& c) { return c.nameL()->text() + "|" + c.status(); }

// ---- Voucher claims ----

// A hostile reply: 100,000 vouchers, the first named with 40,000 characters. The list keeps the
// first 500 and says so once (the longest main-queue turn is printed, a benchmark figure).
TEST_F(WalletTest, AHostileVoucherListIsCutWithoutHoldingTheMainQueue) {
    Json rows = Json::array();
    rows.push_back({{"cid", 0}, {"gamename", std::string(40000, 'x')}, {"coupon_money", "10"}, {"pay_money", "100"}});
    for (int i = 1; i < 100000; ++i)
        rows.push_back({{"cid", i}});
    answerPlain("Sdkdetail/couponlists", {{"a", 1}, {"b", ""}, {"c", {{"data", rows}}}});
    // A hundred thousand rows through the simulator took over five minutes under the thread
    // sanitizer on a loaded machine (six seconds quiet): the watchdog only stops a hang.
    env.setWatchdogBudget(std::chrono::minutes(15));
    openUserPage();
    env.resetLongestMainTurn();
    ::testing::internal::CaptureStderr();
    auto page = pushScene<TNSuCouponVC>("TNSuCouponVC");
    const std::string log = ::testing::internal::GetCapturedStderr();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->dataSource().size(), plat::kModelListLimit);
    EXPECT_EQ(page->tableView()->numberOfRowsInSection(0), static_cast<long>(plat::kModelListLimit));
    const std::string cut = "a list of 100000 entries is cut to 500";
    EXPECT_NE(log.find(cut), std::string::npos) << log;
    EXPECT_EQ(log.find(cut), log.rfind(cut)) << "one line per reply";
    std::printf("longest main-queue turn: %.1f ms\n",
                std::chrono::duration<double, std::milli>(env.longestMainTurn()).count());
}

TEST_F(WalletTest, ClaimListShowsUnclaimedVouchersAndClaimsOne) {
    answerPlain("Sdkdetail/couponlists", {{"a", 1},
                                          {"b", ""},
                                          {"c",
                                           {{"data", Json::array({{{"cid", 1},
                                                                   {"gamename", "甲"},
                                                                   {"coupon_money", "10"},
                                                                   {"pay_money", "100"},
                                                                   {"time", "T1"},
                                                                   {"is_get", "0"}},
                                                                  {{"cid", 2},
                                                                   {"gamename", "乙"},
                                                                   {"coupon_money", "5"},
                                                                   {"pay_money", "30"},
                                                                   {"time", "T2"},
                                                                   {"is_get", "1"}},
                                                                  {{"cid", 3}, {"gamename", "丙"}}})}}}});
    answerScrambled("Sdkdetail/getcoupon", {{"a", 1}, {"b", ""}});
    auto page = pushScene<TNSuCouponVC>("TNSuCouponVC");
    ASSERT_NE(page, nullptr);
    const auto asked = requestsTo("Sdkdetail/couponlists");
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(keys(asked[0]), (std::vector<std::string>{"username", "type", "cpsId", "gid"}));
    auto table = page->tableView();
    EXPECT_EQ(*page->heightForRowAtIndexPath(*table, {0, 0}), 110);
    EXPECT_EQ(*page->heightForRowAtIndexPath(*table, {0, 1}), 0);
    EXPECT_EQ((shown<TNSuCouponCell>(*table, couponShow)), (std::vector<std::string>{"适用于《甲》", "适用于《丙》"}));
    EXPECT_EQ(footerState(*table), RefreshState::NoMoreData);
    EXPECT_FALSE(anyNull(ui.visibleTexts(page->view().get())));
    auto first = std::dynamic_pointer_cast<TNSuCouponCell>(table->cellForRowAtIndexPath({0, 0}));
    EXPECT_EQ(first->manL()->text(), "满100元可用");
    EXPECT_EQ(first->timeL()->text(), "T1");

    ui.tap(*table->cellForRowAtIndexPath({0, 2}));
    settle();
    EXPECT_EQ(field(requestsTo("Sdkdetail/getcoupon").at(0), "cid"), "<none>") << "the claim travels scrambled";
    EXPECT_EQ(toasts(), std::vector<std::string>{TNSuCouponVC::kClaimed});
    EXPECT_EQ((shown<TNSuCouponCell>(*table, couponShow)), std::vector<std::string>{"适用于《甲》"});
    EXPECT_EQ(page->dataSource().size(), 3u) << "a claimed voucher keeps its record";
}

TEST_F(WalletTest, ClaimOneAndClaimAllInEitherOrderOfAnswers) {
    struct Case {
        const char* name;
        const char* late;                 // the claim answered last
        std::vector<std::string> toasts;  // in order of arrival
    };
    const std::vector<Case> cases = {
        {"claim one answered first", "Sdkdetail/getcouponall", {"领取成功", "领取成功"}},
        {"claim one answered after claim all emptied the list", "Sdkdetail/getcoupon", {"领取成功", "领取成功"}},
    };
    answerScrambled("Sdkdetail/getcoupon", {{"a", 1}, {"b", ""}});
    answerScrambled("Sdkdetail/getcouponall", {{"a", 1}, {"b", ""}});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto page = push(TNSuCouponVC::fromScene());
        auto table = page->tableView();
        ASSERT_EQ(page->dataSource().size(), 5u);
        sim_->clearRequests();
        answerLate(c.late);
        ui.tap(*table->cellForRowAtIndexPath({0, 1}));
        ASSERT_TRUE(sim_->waitForRequests(1, std::chrono::seconds(10)));
        page->getAllCoupons();
        settle();
        ASSERT_TRUE(
            env.runUntil([&] { return requestsTo(c.late).size() == 1; }, std::chrono::seconds(10), "late claim"));
        settle();
        EXPECT_EQ(toasts(), c.toasts);
        EXPECT_TRUE(page->dataSource().empty());
        EXPECT_TRUE((shown<TNSuCouponCell>(*table, couponShow)).empty());
        nav->popViewControllerAnimated(false);
        settle();
    }
}

TEST_F(WalletTest, EachClaimUpdatesTheVoucherItWasSentFor) {
    auto page = push(TNSuCouponVC::fromScene());
    auto table = page->tableView();
    // The first tap's answer comes last; both vouchers go, the others stay.
    answerLate("Sdkdetail/getcoupon");
    ui.tap(*table->cellForRowAtIndexPath({0, 0}));
    ASSERT_TRUE(sim_->waitForRequests(sim_->requests().size(), std::chrono::seconds(10)));
    ui.tap(*table->cellForRowAtIndexPath({0, 3}));
    settle();
    ASSERT_TRUE(env.runUntil([&] { return requestsTo("Sdkdetail/getcoupon").size() == 2; }, std::chrono::seconds(10),
                             "claims"));
    settle();
    EXPECT_EQ(toasts(), (std::vector<std::string>{"领取成功", "领取成功"}));
    EXPECT_EQ((shown<TNSuCouponCell>(*table, couponShow)).size(), 3u);
    EXPECT_FALSE(TNListCells::flag(page->dataSource()[1], "is_get"));
    EXPECT_TRUE(TNListCells::flag(page->dataSource()[0], "is_get"));
    EXPECT_TRUE(TNListCells::flag(page->dataSource()[3], "is_get"));

    // Claimed here, claimed on the server: a new visit lists them as claimed; a repeat is refused.
    auto again = push(TNSuCouponVC::fromScene());
    EXPECT_EQ((shown<TNSuCouponCell>(*again->tableView(), couponShow)).size(), 3u);
    again->getAllCoupons();
    settle();
    again->getAllCoupons();
    settle();
    EXPECT_EQ(toasts(), (std::vector<std::string>{"领取成功", "暂无可领取的抵扣券"}));
    failOnce("Sdkdetail/getcouponall");
    again->getAllCoupons();
    settle();
    EXPECT_EQ(toasts(), std::vector<std::string>{TNSuCouponVC::kServerError});
}

// ---- Stale answers ----

TEST_F(WalletTest, ChangesWhileAPageIsInFlightShowOnlyTheLatestState) {
    // Each ledger answers one row naming its path and filter, 100 each.
    auto answerNamed = [this](const char* path) {
        sim_->route(
            "account", "POST", std::string(opsim::kAccountBasePath) + path, [path](const opsim::SimRequest& r, Json&) {
                Json row = {{"time", "t"}, {"money", "100"}, {"remark", std::string(path) + "/" + field(r, "screen")}};
                return opsim::SimReply::json(
                    {{"a", 1}, {"b", ""}, {"c", {{"lists", Json::array({row})}, {"now_page", 1}, {"total_page", 1}}}});
            });
    };
    for (const char* p : {"Sdkhome/getdjqlog", "Sdkhome/paydjqlog"})
        answerNamed(p);
    struct Case {
        const char* name;
        std::function<void(TNSuBillVC&)> act;  // an older state's page answered last, or failed
        std::vector<std::string> rows;
        bool incomeTab;
    };
    const std::vector<Case> cases = {
        {"filter chosen while the first filter's page is in flight",
         [this](TNSuBillVC& page) {
             answerLate("Sdkhome/getdjqlog");
             page.menu()->selectOption(0);
             ASSERT_TRUE(sim_->waitForRequests(1, std::chrono::seconds(10)));
             page.menu()->selectOption(2);
         },
         {"+100 Sdkhome/getdjqlog/3"},
         true},
        {"spending tab while an income page is in flight",
         [this](TNSuBillVC& page) {
             answerLate("Sdkhome/getdjqlog");
             page.menu()->selectOption(1);
             ASSERT_TRUE(sim_->waitForRequests(1, std::chrono::seconds(10)));
             page.doTypeBtnClick(*page.twoBtn());
         },
         {"-100 Sdkhome/paydjqlog/1"},
         false},
        {"spending tab whose page fails: the income rows keep their sign",
         [this](TNSuBillVC& page) {
             failOnce("Sdkhome/paydjqlog");
             page.doTypeBtnClick(*page.twoBtn());
         },
         {"+100 Sdkhome/getdjqlog/1"},
         false},
        {"there and back with the spending page answered last",
         [this](TNSuBillVC& page) {
             answerLate("Sdkhome/paydjqlog");
             page.doTypeBtnClick(*page.twoBtn());
             ASSERT_TRUE(sim_->waitForRequests(1, std::chrono::seconds(10)));
             page.doTypeBtnClick(*page.oneBtn());
         },
         {"+100 Sdkhome/getdjqlog/1"},
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto page = push(TNSuBillVC::fromScene());
        sim_->clearRequests();
        c.act(*page);
        for (int i = 0; i < 3; ++i)
            settle();
        EXPECT_EQ((shown<TNSuBillCell>(*page->tableView(), billRow)), c.rows);
        EXPECT_EQ(page->nowBtn() == page->oneBtn(), c.incomeTab);
        nav->popViewControllerAnimated(false);
        settle();
    }

    // My vouchers: the unusable tab chosen while the usable page is in flight.
    sim_->route(
        "account", "POST", std::string(opsim::kAccountBasePath) + "Sdkhome/mycoupon",
        [](const opsim::SimRequest& r, Json&) {
            Json row = {{"gamename", "status" + field(r, "status")}, {"coupon_money", "5"}, {"pay_money", "30"}};
            return opsim::SimReply::json({{"lists", Json::array({row})}, {"now_page", 1}, {"total_page", 1}});
        });
    auto mine = push(std::make_shared<TNSuMyCouponVC>());
    answerLate("Sdkhome/mycoupon", 400);
    sim_->clearRequests();
    mine->tableViewDidTriggerHeaderRefresh();  // the usable page asked again, answered late
    ASSERT_TRUE(sim_->waitForRequests(1, std::chrono::seconds(10)));
    ui.tap(*mine->topView()->viewWithTag(11));
    for (int i = 0; i < 3; ++i)
        settle();
    ASSERT_EQ(requestsTo("Sdkhome/mycoupon").size(), 2u);
    EXPECT_EQ((shown<TNSuMyCouponCell>(*mine->tableView(), myCouponRow)), std::vector<std::string>{"status0可用|0"});
}

TEST_F(WalletTest, ALoadMoreDroppedByAChangeGivesItsPageBack) {
    struct Case {
        const char* name;
        const char* path;
        bool wrapped;                      // rows and counters inside "c"
        const char *field, *refusedValue;  // the new state's first page is refused
        std::function<std::shared_ptr<TNStampedListVC>()> open;
        std::function<void(TNStampedListVC&)> change;
    };
    const std::vector<Case> cases = {
        {"my vouchers, other tab", "Sdkhome/mycoupon", false, "status", "0",
         [this] { return push(std::make_shared<TNSuMyCouponVC>()); },
         [this](TNStampedListVC& page) { ui.tap(*static_cast<TNSuMyCouponVC&>(page).topView()->viewWithTag(11)); }},
        {"ledger, other filter", "Sdkhome/getdjqlog", true, "screen", "3",
         [this] { return push(TNSuBillVC::fromScene()); },
         [](TNStampedListVC& page) { static_cast<TNSuBillVC&>(page).menu()->selectOption(2); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        sim_->route("account", "POST", std::string(opsim::kAccountBasePath) + c.path,
                    [c](const opsim::SimRequest& r, Json&) {
                        if (field(r, c.field) == c.refusedValue)
                            return opsim::SimReply::json({{"a", 0}, {"b", "失败"}});
                        Json list = {{"lists", Json::array({{{"time", "t"}, {"money", "1"}, {"gamename", "g"}}})},
                                     {"now_page", std::stoi(field(r, "pagecode"))},
                                     {"total_page", 5}};
                        return opsim::SimReply::json(c.wrapped ? Json{{"a", 1}, {"b", ""}, {"c", list}} : list);
                    });
        auto page = c.open();
        ASSERT_EQ(page->page(), 1);
        answerLate(c.path, 300);
        sim_->clearRequests();
        page->tableViewDidTriggerFooterRefresh();  // page 2, answered late
        ASSERT_TRUE(sim_->waitForRequests(1, std::chrono::seconds(10)));
        c.change(*page);
        for (int i = 0; i < 3; ++i)
            settle();
        ASSERT_EQ(requestsTo(c.path).size(), 2u);
        EXPECT_EQ(page->page(), 1) << "the dropped page 2 was never shown";
        page->tableViewDidTriggerFooterRefresh();
        settle();
        EXPECT_EQ(field(requestsTo(c.path).back(), "pagecode"), "2");
        nav->popViewControllerAnimated(false);
        settle();
    }
}

TEST_F(WalletTest, EachListPostsItsKeysInItsOwnOrder) {
    openUserPage();
    auto* tabs = nav->tabBarController();
    ASSERT_NE(tabs, nullptr);
    tabs->setSelectedIndex(1);
    settle();
    hub = std::dynamic_pointer_cast<TNSuWelfareVC>(
        std::dynamic_pointer_cast<plat::NavigationController>(tabs->viewControllers()[1])->viewControllers().front());
    for (long i : {1, 2, 3})
        showPage(i);
    tabs->setSelectedIndex(0);
    settle();
    push(std::make_shared<TNStrategyVC>());
    push(std::make_shared<TNPingVC>());
    push(TNSuCouponVC::fromScene());
    push(std::make_shared<TNSuMyCouponVC>());
    pushScene<TNSuOrderVC>("TNSuOrderVC");
    push(std::make_shared<TNUserMsgVC>());
    push(TNSuBillVC::fromScene());
    struct Case {
        const char* path;
        std::vector<std::string> keys;
    };
    const Case cases[] = {
        {"Sdkdetail/gameActivity", {"username", "gid", "cpsId", "appid", "type", "pagecode"}},
        {"Sdkdetail/card", {"appid", "gid", "username", "lx"}},
        {"Server/lists2", {"gid", "pagecode"}},
        {"Sdkdetail/gonglue", {"username", "gid", "cpsId", "type", "appid", "pagecode"}},
        {"Sdkcomments/get", {"appid", "gid", "username", "cpsId", "px", "pagecode"}},
        {"Sdkdetail/couponlists", {"username", "type", "cpsId", "gid"}},
        {"Sdkhome/mycoupon", {"username", "gid", "cpsId", "appid", "status", "pagecode"}},
        {"Sdkhome/bookinglist", {"username", "type", "cpsId", "pagecode"}},
        {"Mynews/listnews", {"username", "channel", "pagecode"}},
        {"Sdkhome/getdjqlog", {"username", "appid", "type", "screen", "pagecode"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        const auto sent = requestsTo(c.path);
        ASSERT_FALSE(sent.empty());
        EXPECT_EQ(keys(sent.front()), c.keys);
    }
}

// ---- My vouchers ----

TEST_F(WalletTest, MyVouchersTabsAndRow) {
    answerPlain(
        "Sdkhome/mycoupon",
        {{"lists", Json::array({{{"coupon_money", "10"}, {"pay_money", "100"}, {"gamename", "G"}, {"end_time", "D"}},
                                Json::object()})},
         {"now_page", 1},
         {"total_page", 2}});
    auto page = push(std::make_shared<TNSuMyCouponVC>());
    auto asked = requestsTo("Sdkhome/mycoupon");
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(keys(asked[0]), (std::vector<std::string>{"username", "gid", "cpsId", "appid", "status", "pagecode"}));
    EXPECT_EQ(field(asked[0], "status"), "1");
    EXPECT_FALSE(page->nowBtn()->isEnabled());
    EXPECT_EQ(page->nowBtn()->tag(), 10);
    EXPECT_DOUBLE_EQ(page->indicator()->center().x, page->nowBtn()->center().x);
    auto cell = std::dynamic_pointer_cast<TNSuMyCouponCell>(page->tableView()->cellForRowAtIndexPath({0, 0}));
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->moneyL()->attributedText().string(), "¥10");
    EXPECT_EQ(cell->manL()->text(), "满100可用");
    EXPECT_EQ(cell->showL()->text(), "满100减10");
    EXPECT_EQ(cell->nameL()->text(), "G可用");
    EXPECT_EQ(cell->timeL()->text(), "D到期");
    EXPECT_EQ(cell->bgPic()->image(), cell->image1());
    EXPECT_FALSE(anyNull(ui.visibleTexts(page->view().get())));

    wheelToEnd(*page->tableView());
    asked = requestsTo("Sdkhome/mycoupon");
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(field(asked[1], "pagecode"), "2");
    EXPECT_EQ(field(asked[1], "status"), "1");

    auto unusable = std::static_pointer_cast<plat::Button>(page->topView()->viewWithTag(11)->shared_from_this());
    ui.tap(*unusable);
    settle();
    EXPECT_EQ(field(requestsTo("Sdkhome/mycoupon").back(), "status"), "0");
    EXPECT_DOUBLE_EQ(page->indicator()->center().x, unusable->center().x);
    cell = std::dynamic_pointer_cast<TNSuMyCouponCell>(page->tableView()->cellForRowAtIndexPath({0, 0}));
    EXPECT_EQ(cell->bgPic()->image(), cell->image0());
    const auto before = requestsTo("Sdkhome/mycoupon").size();
    ui.tap(*unusable);
    settle();
    EXPECT_EQ(requestsTo("Sdkhome/mycoupon").size(), before) << "the selected tab asks nothing";
}

// ---- Messages ----

TEST_F(WalletTest, AMessageReadTwiceLowersTheCountOnce) {
    editAccount([](Json& account) { account["accounts"]["player01"]["unread"] = 3; });
    auto user = openUserPage();
    ASSERT_EQ(user->msgNumL()->text(), "3");
    auto messages = std::make_shared<plat::Button>();
    messages->setTag(11);
    user->goToOtherVC(*messages);
    settle();
    auto page = std::dynamic_pointer_cast<TNUserMsgVC>(topPage());
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(page->refreshBlock());
    const auto list = requestsTo("Mynews/listnews");
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(keys(list[0]), (std::vector<std::string>{"username", "channel", "pagecode"}));
    auto table = page->tableView();
    auto cell = std::dynamic_pointer_cast<TNUserMsgCell>(table->cellForRowAtIndexPath({0, 0}));
    ASSERT_FALSE(cell->pointView()->isHidden());

    // Two marks of the first message before either answer; both accepted, one step down.
    page->readNewsWithModel(page->dataSource()[0]);
    page->readNewsWithModel(page->dataSource()[0]);
    settle();
    EXPECT_EQ(requestsTo("Mynews/news").size(), 2u);
    EXPECT_EQ(user->msgNumL()->text(), "2");
    cell = std::dynamic_pointer_cast<TNUserMsgCell>(table->cellForRowAtIndexPath({0, 0}));
    EXPECT_TRUE(cell->pointView()->isHidden());

    // A tap on a read message opens it and marks nothing.
    ui.tap(*table->cellForRowAtIndexPath({0, 0}));
    settle();
    auto web = std::dynamic_pointer_cast<TNSuWebVC>(topPage());
    ASSERT_NE(web, nullptr);
    EXPECT_EQ(web->name(), TNListCells::text(page->dataSource()[0], "title"));
    EXPECT_EQ(web->url(), TNListCells::text(page->dataSource()[0], "url"));
    EXPECT_EQ(requestsTo("Mynews/news").size(), 2u);
    nav->popViewControllerAnimated(false);
    settle();

    // A tap on an unread one opens it and marks it; a refused mark changes nothing.
    ui.tap(*table->cellForRowAtIndexPath({0, 1}));
    settle();
    EXPECT_EQ(user->msgNumL()->text(), "1");
    nav->popViewControllerAnimated(false);
    settle();
    answerPlain("Mynews/news", {{"a", 0}, {"b", "系统繁忙"}});
    ui.tap(*table->cellForRowAtIndexPath({0, 2}));
    settle();
    nav->popViewControllerAnimated(false);
    settle();
    EXPECT_EQ(user->msgNumL()->text(), "1");
    cell = std::dynamic_pointer_cast<TNUserMsgCell>(table->cellForRowAtIndexPath({0, 2}));
    EXPECT_FALSE(cell->pointView()->isHidden());
    EXPECT_TRUE(toasts().empty());

    // The server kept the accepted marks: a new visit shows them read.
    auto again = push(std::make_shared<TNUserMsgVC>());
    EXPECT_TRUE(TNListCells::flag(again->dataSource()[0], "status"));
    EXPECT_TRUE(TNListCells::flag(again->dataSource()[1], "status"));
    EXPECT_FALSE(TNListCells::flag(again->dataSource()[2], "status"));
    EXPECT_EQ(footerState(*again->tableView()), RefreshState::Idle);
    wheelToEnd(*again->tableView());
    EXPECT_EQ(field(requestsTo("Mynews/listnews").back(), "pagecode"), "2");
    EXPECT_EQ(footerState(*again->tableView()), RefreshState::NoMoreData);
    EXPECT_FALSE(anyNull(ui.visibleTexts(again->view().get())));
}

// ---- Ledgers ----

TEST_F(WalletTest, LedgersPathsFiltersAndSigns) {
    struct Kind {
        const char* scene;
        const char* title;
        const char* currency;
        const char* income;
        const char* spending;
        std::vector<std::string> incomeOptions;  // empty: no drop-down
        std::vector<std::string> spendingOptions;
    };
    const std::vector<Kind> kinds = {
        {"TNSuBillVC.ptb", "平台币明细", "平台币", "Userexpand/getptblog", "Userexpand/payptblog", {}, {}},
        {"TNSuBillVC",
         "代金券明细",
         "代金券",
         "Sdkhome/getdjqlog",
         "Sdkhome/paydjqlog",
         {"后台代充", "金币兑换", "渠道代充"},
         {"游戏充值", "代理撤回"}},
        {"TNSuBillVC.stars",
         "星币明细",
         "星币",
         "Sdkhome/getstarcoinlog",
         "Sdkhome/paystarcoinlog",
         {"后台发放", "金币兑换"},
         {}},
    };
    auto menuShown = [](TNSuBillVC& page) {
        return page.menu()->superviewPtr() != nullptr && !page.menu()->isHidden();
    };
    for (const auto& k : kinds) {
        SCOPED_TRACE(k.scene);
        sim_->clearRequests();
        auto page = pushScene<TNSuBillVC>(k.scene);
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(page->navTitleL()->text(), k.title);
        EXPECT_EQ(page->showL()->text(), k.currency);
        auto asked = requestsTo(k.income);
        ASSERT_EQ(asked.size(), 1u);
        EXPECT_EQ(keys(asked[0]), (std::vector<std::string>{"username", "appid", "type", "screen", "pagecode"}));
        EXPECT_EQ(field(asked[0], "screen"), "1");
        EXPECT_EQ(menuShown(*page), !k.incomeOptions.empty());
        if (!k.incomeOptions.empty()) {
            EXPECT_EQ(page->menu()->title(), k.incomeOptions[0]);
            EXPECT_EQ(page->menuArr(), k.incomeOptions);
            page->menu()->showDropDown();
            page->menu()->selectOption(static_cast<long>(k.incomeOptions.size()) - 1);
            settle();
            ASSERT_FALSE(requestsTo(k.income).empty());
            EXPECT_EQ(field(requestsTo(k.income).back(), "screen"), std::to_string(k.incomeOptions.size()));
        }
        auto rows = shown<TNSuBillCell>(*page->tableView(), billRow);
        ASSERT_FALSE(rows.empty());
        for (const auto& r : rows)
            EXPECT_EQ(r[0], '+');

        page->doTypeBtnClick(*page->twoBtn());
        settle();
        EXPECT_DOUBLE_EQ(page->indicator()->center().x, page->twoBtn()->center().x);
        ASSERT_EQ(requestsTo(k.spending).size(), 1u);
        EXPECT_EQ(field(requestsTo(k.spending)[0], "screen"), "1");
        EXPECT_EQ(menuShown(*page), !k.spendingOptions.empty());
        if (!k.spendingOptions.empty()) {
            EXPECT_EQ(page->menu()->title(), k.spendingOptions[0]);
        }
        rows = shown<TNSuBillCell>(*page->tableView(), billRow);
        ASSERT_FALSE(rows.empty());
        for (const auto& r : rows)
            EXPECT_EQ(r[0], '-');
        const auto sent = sim_->requests().size();
        page->doTypeBtnClick(*page->twoBtn());
        settle();
        EXPECT_EQ(sim_->requests().size(), sent) << "the selected tab asks nothing";

        page->doTypeBtnClick(*page->oneBtn());
        settle();
        ASSERT_FALSE(requestsTo(k.income).empty());
        EXPECT_EQ(field(requestsTo(k.income).back(), "screen"), "1");
        EXPECT_EQ(menuShown(*page), !k.incomeOptions.empty());
        if (!k.incomeOptions.empty()) {
            EXPECT_EQ(page->menu()->title(), k.incomeOptions[0]);
        }
        nav->popViewControllerAnimated(false);
        settle();
    }
}

TEST_F(WalletTest, LedgerRowShowsItsValuesAndARefusalKeepsTheRows) {
    answerPlain("Sdkhome/getdjqlog",
                {{"a", 1},
                 {"b", ""},
                 {"c",
                  {{"lists", Json::array({{{"time", "2026-12-01 10:00"}, {"money", 100}, {"remark", "后台代充"}},
                                          Json::object()})},
                   {"now_page", 1},
                   {"total_page", 1}}}});
    auto page = push(TNSuBillVC::fromScene());
    EXPECT_EQ((shown<TNSuBillCell>(*page->tableView(), billRow)), (std::vector<std::string>{"+100 后台代充", "+ "}));
    auto cell = std::dynamic_pointer_cast<TNSuBillCell>(page->tableView()->cellForRowAtIndexPath({0, 0}));
    EXPECT_EQ(cell->timeL()->text(), "2026-12-01 10:00");
    EXPECT_FALSE(anyNull(ui.visibleTexts(page->view().get())));
    answerPlain("Sdkhome/paydjqlog", {{"a", 0}, {"b", "查询过于频繁"}});
    page->doTypeBtnClick(*page->twoBtn());
    settle();
    EXPECT_EQ(toasts(), std::vector<std::string>{"查询过于频繁"});
    EXPECT_EQ(page->nowBtn(), page->twoBtn());
    EXPECT_DOUBLE_EQ(page->indicator()->center().x, page->twoBtn()->center().x);
    EXPECT_EQ((shown<TNSuBillCell>(*page->tableView(), billRow)), (std::vector<std::string>{"+100 后台代充", "+ "}));
}

// ---- Bookings ----

TEST_F(WalletTest, BookingRowsAndTaps) {
    answerPlain(
        "Sdkhome/bookinglist",
        {{"lists", Json::array({{{"id", 1},
                                 {"gamename", "星河"},
                                 {"welfare", "W"},
                                 {"gamesize", "S"},
                                 {"downloadnum", 1200},
                                 {"fuli", Json::array({"一", "二"})},
                                 {"box_discount", "0.1折"},
                                 {"pic1", "nope"}},
                                {{"id", 2}, {"fuli", Json::array({"a", "b", "c", "d", "e"})}, {"box_discount", ""}}})},
         {"now_page", 1},
         {"total_page", 1}});
    auto page = pushScene<TNSuOrderVC>("TNSuOrderVC");
    ASSERT_NE(page, nullptr);
    auto asked = requestsTo("Sdkhome/bookinglist");
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(keys(asked[0]), (std::vector<std::string>{"username", "type", "cpsId", "pagecode"}));
    auto table = page->tableView();
    auto cell = std::dynamic_pointer_cast<TNSuOrderCell>(table->cellForRowAtIndexPath({0, 0}));
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->showL()->text(), "W S 1200人在玩");
    EXPECT_EQ(cell->welfareTag(0)->text(), " 一 ");
    EXPECT_EQ(cell->welfareTag(1)->text(), " 二 ");
    EXPECT_TRUE(cell->welfareTag(2)->isHidden());
    EXPECT_EQ(cell->welfareTag(2)->text(), "");
    EXPECT_FALSE(cell->tagL()->isHidden());
    EXPECT_EQ(cell->tagL()->text(), "  0.1折  ");
    EXPECT_NE(cell->iconView()->image(), nullptr) << "the placeholder";
    // The same cell bound to the second record: all three tags again, no badge.
    cell->setModel(page->dataSource()[1]);
    EXPECT_FALSE(cell->welfareTag(2)->isHidden());
    EXPECT_EQ(cell->welfareTag(2)->text(), " c ");
    EXPECT_TRUE(cell->tagL()->isHidden());
    EXPECT_EQ(cell->showL()->text(), "  人在玩");
    EXPECT_FALSE(anyNull(ui.visibleTexts(page->view().get())));

    auto& app = plat::Application::shared();
    ShareVale::sharedInstance()->setIosWapBoxUrl(std::nullopt);
    ui.tap(*table->cellForRowAtIndexPath({0, 0}));
    EXPECT_TRUE(app.openedURLs().empty());
    ShareVale::sharedInstance()->setIosWapBoxUrl(std::string("https://box.example.test/app"));
    ui.tap(*table->cellForRowAtIndexPath({0, 1}));
    EXPECT_EQ(app.openedURLs(), std::vector<std::string>{"https://box.example.test/app"});

    ui.tap(*page->navBtn());
    settle();
    auto mine = std::dynamic_pointer_cast<TNSuMyOrderVC>(topPage());
    ASSERT_NE(mine, nullptr);
    EXPECT_EQ(mine->navTitleL()->text(), "我的预约");
    ASSERT_EQ(requestsTo("Sdkhome/mybookinglist").size(), 1u);
    EXPECT_EQ(field(requestsTo("Sdkhome/mybookinglist")[0], "pagecode"), "1");
}

}  // namespace wallet_test
