// Balance orders (platform coins, vouchers, star coins) charge on the server at once and carry no
// order number, so a lost answer must never lead to a second charge, and the order is told paid
// only from evidence about this order: the route's balance read again. The pay-result poll answers
// for the player's last order, which may be another one, so it is never asked here. Each case goes
// through the real transport against the simulator's faults. The web checkouts' poll, which does
// ask it, is told "not paid" only by an answer.
#include <gtest/gtest.h>

#include <cctype>
#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "account/core/account_session.h"
#include "account/pay/tn_pay_notice_view.h"
#include "account/pay/tn_pay_outcome_check.h"
#include "account/pay/tn_web_pay_vc.h"
#include "account/sdk/dvl_sdk.h"
#include "pay_sheet_fixture.h"
#include "platform/dispatch/clock.h"
#include "platform/net/url_session.h"
#include "support/recording_web_view.h"

namespace lost_answer_test {

constexpr const char* kPollRoute = "/sdkapicoupon2/Pay/getUserSuccess";
constexpr const char* kPayWaysRoute = "/sdkapicoupon2/pay/getPayWayios";
// Faults match the whole request path, the account part's prefix included.
constexpr const char* kFaultBase = "/account/sdkapicoupon2/";

struct Route {
    const char* name;
    int way;  // the pay-way code the sheet is offered
    const char* path;
    const char* stateKey;  // the balance in the simulator's account record
    std::shared_ptr<plat::Label> (TNNewPayVC::*balance)() const;
    const char* unknownText;  // what the player reads when the outcome is not known
    // The balance after one priced order (`openPriced`): the price after the discount (coins) or
    // the voucher (the others), never the order's own amount.
    const char* paidBalance;
};

const Route kRoutes[] = {
    {"coins", 1, "Ttbpaynew/ttbnew", "ptb", &TNNewPayVC::remainPtbL,
     "支付结果暂未确认，请稍后在个人中心的平台币明细查看", "（余额:492平台币）"},
    {"vouchers", 4, "Ttbpaynew/djqpay", "djq", &TNNewPayVC::remainDjqL,
     "支付结果暂未确认，请稍后在个人中心的代金券明细查看", "（余额:19.40元）"},
    {"star coins", 10, "Ttbpaynew/starcoinpay", "xingbi", &TNNewPayVC::remainXinL,
     "支付结果暂未确认，请稍后在个人中心的星币明细查看", "（余额:4.40元）"},
};

struct Loss {
    const char* name;
    opsim::Fault (*fault)(std::string path);
    bool endpointRuns;  // "status" and "malformed-status" answer in place of the endpoint
    bool stalls;        // ends only at the transport's time-out
    bool refused;       // the balance is short: the endpoint runs and refuses
    bool statusLine;    // a status line came: the server is done with the order
};

opsim::Fault status500(std::string path) { return opsim::Fault::httpStatus(std::move(path), 500); }

const Loss kLosses[] = {
    {"dropped", &opsim::Fault::dropConnection, true, false, false, false},
    {"cut mid-body", &opsim::Fault::closeMidBody, true, false, false, true},
    {"stalled past the time-out", &opsim::Fault::stallMidBody, true, true, false, true},
    {"not JSON", &opsim::Fault::malformedBody, true, false, false, true},
    {"500 page, nothing run", &status500, false, false, false, true},
    {"malformed status, nothing run", &opsim::Fault::malformedStatus, false, false, false, true},
    {"refusal with its answer lost", &opsim::Fault::dropConnection, true, false, true, false},
};

// How long a real answer may take on a crowded machine before a wait is given up (virtual time the
// waits may step through: the balance reads run every 2 s for 30 s).
constexpr auto kWatchdog = std::chrono::seconds(120);

class LostAnswerBase : public pay_test::PaySheetTest {
protected:
    void TearDown() override {
        NetWorkManager::setTimeoutForTesting(std::nullopt);
        plat::net_testing::setUncountedTransfers("");
        pay_test::PaySheetTest::TearDown();
    }
    std::size_t charges(const Route& route) { return requestsTo(std::string("/sdkapicoupon2/") + route.path).size(); }

    // Balances of 500 coins, 20.00 yuan of vouchers and 5.00 of star coins (or short of a 1 yuan
    // price), and an earlier paid order of the player when `earlierPaid`.
    void setAccount(bool shortOfMoney, bool earlierPaid) {
        sim_->withState([&](plat::Json& state) {
            auto& player = state["account"]["accounts"]["player01"];
            player["ptb"] = shortOfMoney ? 5 : 500;
            player["djq"] = shortOfMoney ? "0.50" : "20.00";
            player["xingbi"] = shortOfMoney ? "0.50" : "5.00";
            state["account"]["orders"] = plat::Json::array();
            if (earlierPaid) {
                state["account"]["orders"].push_back(
                    {{"id", "SIM-EARLIER"}, {"user", "player01"}, {"way", "h5"}, {"status", "1"}});
            }
        });
    }
    // The balance label as the server's record reads it now.
    std::string serverBalance(const Route& route) {
        return sim_->withState([&](plat::Json& state) {
            const auto& value = state["account"]["accounts"]["player01"][route.stateKey];
            const std::string text = value.is_string() ? value.get<std::string>() : plat::describe(value);
            return std::string("（余额:") + text + (route.way == 1 ? "平台币）" : "元）");
        });
    }
    // Opens the sheet for one way with blocks that record what they hear and hold the only reference
    // to a purchase, as the channel's purchase is held by the blocks it hands over: `held` expires
    // once the sheet lets its blocks go.
    std::shared_ptr<TNNewPayVC> openHolding(int way, std::weak_ptr<int>& held) {
        auto purchase = std::make_shared<int>(0);
        held = purchase;
        setOffer(plat::Json::array({plat::Json{{"z", way}}}), "1.00");
        TNNewPayVC::loadToPayVCWithroleid(
            "r1", "s1", "1", "CP-1", "60元宝", "六十元宝",
            [this, purchase](const std::string& message, const std::string& money) {
                outcomes.push_back("success|" + message + "|" + money);
            },
            [this, purchase](const std::string& message, const std::string& code, const std::string& money) {
                outcomes.push_back("failure|" + message + "|" + code + "|" + money);
            });
        env.runUntil([&] { return openSheet() && !openSheet()->remainPtbL()->text().empty(); },
                     std::chrono::seconds(30), "pay-way answer");
        return openSheet();
    }
    // A sheet for a 1.00 order whose price is not its amount: 8 coins at a discount of 0.80 on the
    // coin route, 0.60 after a 0.40 voucher on the others (which take no discount).
    std::shared_ptr<TNNewPayVC> openPriced(const Route& route) {
        auto sheet = openRecording("1", plat::Json::array({plat::Json{{"z", route.way}}}), "0.80");
        if (sheet && std::string(route.stateKey) != "ptb") sheet->applyCoupon(voucher("C1", "1", "0.40"));
        return sheet;
    }
    void loseNext(const Route& route, opsim::Fault (*make)(std::string)) {
        opsim::Fault fault = make(std::string(kFaultBase) + route.path);
        fault.times = 1;
        sim_->addFault(fault);
    }
    // The next balance read's answer waits until the test lets it go, while the clock moves on.
    void holdNextBalanceRead() {
        opsim::Fault held = opsim::Fault::heldAnswer(std::string(kFaultBase) + "pay/getPayWayios");
        held.times = 1;
        sim_->addFault(held);
        plat::net_testing::setUncountedTransfers("pay/getPayWayios");
    }
    // The check's first read went out (its tick runs on the main queue) and waits at the simulator.
    bool balanceReadHeld() { return env.runUntilIdle() && sim_->waitForHeldAnswers(1, test::kAnswerPatience); }
    // Lets the held answers go and waits for them to arrive.
    void releaseHeldReads() {
        sim_->releaseHeldAnswers();
        plat::net_testing::countUncountedTransfers();
        ASSERT_TRUE(env.runUntilIdle());
    }
    // The notice's "返回游戏", which closes the sheet.
    void leaveNotice() {
        auto button = ui.findByAccessibilityId(TNPayNoticeView::kCancelAccessibilityId);
        ASSERT_TRUE(button) << "no notice";
        ui.tap(*button);
        ASSERT_TRUE(env.runUntilIdle());
    }
    // Taps the pay button and waits for the waiting notice; a second press sends nothing.
    void payAndLose(TNNewPayVC& sheet, const Route& route) {
        ui.tap(*sheet.payBtn());
        ASSERT_TRUE(env.runUntil([&] { return shownNotice() != nullptr; }, kWatchdog, "the waiting notice"));
        EXPECT_EQ(shownNotice()->statusL()->text(), "支付中...");
        EXPECT_FALSE(sheet.payBtn()->isEnabled()) << "never offered again for this order";
        ui.tap(*sheet.payBtn());
        sheet.doPay();  // even a press that reached the button sends nothing new while it waits
        EXPECT_EQ(charges(route), 1u);
    }
};

using Row = std::tuple<int, int, bool>;  // route, loss, an earlier paid order on the account

class LostAnswer : public LostAnswerBase, public ::testing::WithParamInterface<Row> {};

// Told paid if and only if the server charged this order, once, with the server's balance shown.
TEST_P(LostAnswer, IsToldPaidExactlyWhenCharged) {
    const Route& route = kRoutes[std::get<0>(GetParam())];
    const Loss& loss = kLosses[std::get<1>(GetParam())];
    const bool earlierPaid = std::get<2>(GetParam());
    NetWorkManager::setTimeoutForTesting(loss.stalls ? std::optional<plat::Duration>(test::kLostAnswerTimeout)
                                                     : std::nullopt);
    setAccount(loss.refused, earlierPaid);
    auto sheet = openPriced(route);
    ASSERT_TRUE(sheet);
    const std::string before = ((*sheet).*route.balance)()->text();
    ASSERT_EQ(before, serverBalance(route));
    loseNext(route, loss.fault);
    sim_->clearRequests();
    const plat::TimePoint tapped = env.now();

    ASSERT_NO_FATAL_FAILURE(payAndLose(*sheet, route));
    ASSERT_TRUE(env.runUntil([&] { return !outcomes.empty(); }, kWatchdog, "the order's result"));
    const bool charged = loss.endpointRuns && !loss.refused;
    if (!charged) {
        // An unchanged balance decides at once only when the server is known to be done.
        if (loss.statusLine) {
            EXPECT_LT(env.now() - tapped, TNPayOutcomeCheck::kReadEvery);
        } else {
            EXPECT_GE(env.now() - tapped, TNPayOutcomeCheck::kReadFor);
        }
    }
    EXPECT_EQ(serverBalance(route), charged ? route.paidBalance : before) << "the simulator's own record";
    if (charged) {
        EXPECT_EQ(outcomes, std::vector<std::string>{"success|支付成功|1"});
        ASSERT_TRUE(shownNotice());
        EXPECT_EQ(shownNotice()->statusL()->text(), "支付成功");
    } else {
        EXPECT_EQ(outcomes, std::vector<std::string>{"failure|支付失败|1|1"});
        EXPECT_FALSE(shownNotice()) << "nothing was charged: the player may choose again";
        EXPECT_TRUE(sheet->payBtn()->isEnabled());
    }
    EXPECT_EQ(((*sheet).*route.balance)()->text(), serverBalance(route));

    env.advance(std::chrono::seconds(70));
    EXPECT_EQ(outcomes.size(), 1u) << "one result per order";
    EXPECT_EQ(charges(route), 1u) << "the server was asked to charge once";
    EXPECT_TRUE(requestsTo(kPollRoute).empty()) << "the last-order poll answers for another order";
    if (charged) {
        // The notice's button closes the sheet and reports nothing more.
        ASSERT_NO_FATAL_FAILURE(leaveNotice());
        EXPECT_FALSE(openSheet());
        EXPECT_EQ(outcomes.size(), 1u);
    }
}

std::string rowName(const ::testing::TestParamInfo<Row>& info) {
    std::string name = std::string(kRoutes[std::get<0>(info.param)].name) + "_" +
                       kLosses[std::get<1>(info.param)].name + (std::get<2>(info.param) ? "_earlier_paid" : "");
    for (char& c : name) {
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    }
    return name;
}

INSTANTIATE_TEST_SUITE_P(RoutesAndLosses, LostAnswer,
                         ::testing::Combine(::testing::Range(0, int(std::size(kRoutes))),
                                            ::testing::Range(0, int(std::size(kLosses))), ::testing::Bool()),
                         rowName);

// How the server deals with an order whose answer the program stops waiting for at its time-out.
struct Lateness {
    const char* name;
    bool charges;  // the server runs the order 12 s after the request, else never
};

const Lateness kLateness[] = {{"charged after the time-out", true}, {"never charged", false}};

class LateOrder : public LostAnswerBase, public ::testing::WithParamInterface<std::tuple<int, int>> {};

// After a time-out the server may still be running the order, so a balance read then and found
// unchanged proves nothing: the order is told paid at the first reading that shows its charge, and
// not paid only when the balance is still unchanged as the check's window ends. Meanwhile the
// stored user name changes while the session lives (as the quick-login hand-over does): the
// balance is still read as the player who paid.
TEST_P(LateOrder, IsToldOnlyOnceTheServerIsDone) {
    const Route& route = kRoutes[std::get<0>(GetParam())];
    const Lateness& lateness = kLateness[std::get<1>(GetParam())];
    NetWorkManager::setTimeoutForTesting(test::kLostAnswerTimeout);
    setAccount(false, false);
    sim_->withState([](plat::Json& state) {
        auto& accounts = state["account"]["accounts"];
        accounts["player02"] = accounts["player01"];
    });
    auto sheet = openPriced(route);
    ASSERT_TRUE(sheet);
    const std::string before = ((*sheet).*route.balance)()->text();
    opsim::Fault late = lateness.charges
                            ? opsim::Fault::runLate(std::string(kFaultBase) + route.path, std::chrono::seconds(12))
                            : opsim::Fault::noAnswer(std::string(kFaultBase) + route.path);
    late.times = 1;
    sim_->addFault(late);
    sim_->clearRequests();
    const plat::TimePoint tapped = env.now();

    ASSERT_NO_FATAL_FAILURE(payAndLose(*sheet, route));
    ShareVale::sharedInstance()->setUserName(std::string("player02"));
    env.advanceTo(tapped + std::chrono::seconds(11));
    EXPECT_TRUE(outcomes.empty()) << "nothing is told while the server may still run the order";
    EXPECT_EQ(serverBalance(route), before);
    ui.tap(*sheet->payBtn());
    sheet->doPay();
    EXPECT_EQ(charges(route), 1u) << "a second tap sends nothing while the check runs";

    ASSERT_TRUE(env.runUntil([&] { return !outcomes.empty(); }, kWatchdog, "the order's result"));
    if (lateness.charges) {
        EXPECT_EQ(outcomes, std::vector<std::string>{"success|支付成功|1"});
        EXPECT_LE(env.now() - tapped, std::chrono::seconds(12) + TNPayOutcomeCheck::kReadEvery);
        EXPECT_EQ(serverBalance(route), route.paidBalance);
        ASSERT_TRUE(shownNotice());
        EXPECT_EQ(shownNotice()->statusL()->text(), "支付成功");
    } else {
        EXPECT_EQ(outcomes, std::vector<std::string>{"failure|支付失败|1|1"});
        EXPECT_GE(env.now() - tapped, TNPayOutcomeCheck::kReadFor) << "not before the check's window ended";
        EXPECT_EQ(serverBalance(route), before);
        EXPECT_FALSE(shownNotice());
        EXPECT_TRUE(sheet->payBtn()->isEnabled());
    }
    EXPECT_EQ(((*sheet).*route.balance)()->text(), serverBalance(route));
    const auto reads = requestsTo(kPayWaysRoute);
    EXPECT_FALSE(reads.empty());
    for (const auto& read : reads)
        EXPECT_EQ(opsim::readAccountRequest(read).params["zz"], "player01") << "read as the player who paid";

    env.advance(std::chrono::seconds(70));
    EXPECT_EQ(outcomes.size(), 1u) << "one result per order";
    EXPECT_EQ(charges(route), 1u);
    EXPECT_EQ(serverBalance(route), lateness.charges ? route.paidBalance : before) << "one charge in all";
    EXPECT_TRUE(requestsTo(kPollRoute).empty());
}

std::string lateRowName(const ::testing::TestParamInfo<std::tuple<int, int>>& info) {
    std::string name =
        std::string(kRoutes[std::get<0>(info.param)].name) + "_" + kLateness[std::get<1>(info.param)].name;
    for (char& c : name) {
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    }
    return name;
}

INSTANTIATE_TEST_SUITE_P(RoutesAndLateness, LateOrder,
                         ::testing::Combine(::testing::Range(0, int(std::size(kRoutes))),
                                            ::testing::Range(0, int(std::size(kLateness)))),
                         lateRowName);

class LostAnswerEdges : public LostAnswerBase {};

// A not-known outcome is told also after the player left the notice: a toast over the game.
TEST_F(LostAnswerEdges, ANotKnownOutcomeAfterTheNoticeWasLeftIsToastedOverTheGame) {
    setAccount(false, false);
    const Route& route = kRoutes[1];
    std::weak_ptr<int> held;
    auto sheet = openHolding(route.way, held);
    ASSERT_TRUE(sheet);
    loseNext(route, &status500);  // nothing runs
    sim_->withState([](plat::Json& state) { state["account"]["accounts"]["player01"]["djq"] = "7.00"; });
    holdNextBalanceRead();
    ASSERT_NO_FATAL_FAILURE(payAndLose(*sheet, route));
    ASSERT_TRUE(balanceReadHeld());
    ASSERT_NO_FATAL_FAILURE(leaveNotice());
    EXPECT_FALSE(openSheet());
    sheet.reset();  // nothing holds a closed sheet
    EXPECT_FALSE(ui.findByText(route.unknownText));

    // The reading shows a balance moved by another amount: not known. The toast fades, so it is
    // looked for as it comes.
    sim_->releaseHeldAnswers();
    plat::net_testing::countUncountedTransfers();
    ASSERT_TRUE(env.runUntil([&] { return ui.findByText(route.unknownText) != nullptr; }, kWatchdog, "the toast"));
    EXPECT_TRUE(ui.findByText(route.unknownText)->window()) << "told over the game";
    ASSERT_TRUE(env.runUntilIdle());
    EXPECT_TRUE(outcomes.empty());
    EXPECT_TRUE(held.expired()) << "the purchase ends";
}

// Without a decisive reading the result is not known: the player is told where to look, the order
// hears nothing and its purchase ends. A balance that moved by another amount decides nothing
// either, and neither does one that cannot be read.
TEST_F(LostAnswerEdges, AnUndecidedReadingIsToldAsNotKnownAndReportsNothing) {
    struct Case {
        const char* name;
        bool balanceUnreadable;
    };
    for (const Case& c : {Case{"moved by another amount", false}, Case{"not readable", true}}) {
        SCOPED_TRACE(c.name);
        outcomes.clear();
        setAccount(false, true);
        const Route& route = kRoutes[0];
        std::weak_ptr<int> held;
        auto sheet = openHolding(route.way, held);
        ASSERT_TRUE(sheet);
        loseNext(route, &status500);  // nothing runs
        if (c.balanceUnreadable) {
            sim_->addFault(opsim::Fault::httpStatus(std::string(kFaultBase) + "pay/getPayWayios", 500));
        } else {
            sim_->withState([](plat::Json& state) { state["account"]["accounts"]["player01"]["ptb"] = 300; });
        }
        sim_->clearRequests();
        ASSERT_NO_FATAL_FAILURE(payAndLose(*sheet, route));
        ASSERT_TRUE(env.runUntil([&] { return shownNotice() && shownNotice()->statusL()->text() == route.unknownText; },
                                 kWatchdog, "the not-known text"));
        EXPECT_TRUE(outcomes.empty()) << "nothing is told without evidence about this order";
        EXPECT_TRUE(held.expired()) << "the purchase ends";
        if (c.balanceUnreadable) {
            EXPECT_EQ(requestsTo(kPayWaysRoute).size(), 15u) << "one read every 2 s for 30 s";
        }
        env.advance(std::chrono::seconds(70));
        EXPECT_TRUE(outcomes.empty());
        ASSERT_NO_FATAL_FAILURE(leaveNotice());
        EXPECT_FALSE(openSheet());
        EXPECT_TRUE(outcomes.empty()) << "closing reports nothing either";
        sim_->clearFaults();
    }
}

// A reading that comes after the outcome has settled (held past the last tick) tells nothing more.
TEST_F(LostAnswerEdges, AReadingAfterTheOutcomeSettledTellsNothing) {
    setAccount(false, false);
    const Route& route = kRoutes[2];
    auto sheet = openRecording("1", plat::Json::array({plat::Json{{"z", route.way}}}), "1.00");
    ASSERT_TRUE(sheet);
    loseNext(route, &opsim::Fault::dropConnection);  // charged, the answer lost
    holdNextBalanceRead();
    const std::size_t readsBefore = requestsTo(kPayWaysRoute).size();
    ASSERT_NO_FATAL_FAILURE(payAndLose(*sheet, route));
    ASSERT_TRUE(balanceReadHeld());
    env.advance(TNPayOutcomeCheck::kReadFor + std::chrono::seconds(1));
    ASSERT_TRUE(shownNotice());
    EXPECT_EQ(shownNotice()->statusL()->text(), route.unknownText);
    EXPECT_EQ(requestsTo(kPayWaysRoute).size(), readsBefore + 1) << "one read at a time";

    // The held reading shows the charge, too late.
    ASSERT_NO_FATAL_FAILURE(releaseHeldReads());
    env.advance(std::chrono::seconds(10));
    EXPECT_TRUE(outcomes.empty());
    ASSERT_TRUE(shownNotice());
    EXPECT_EQ(shownNotice()->statusL()->text(), route.unknownText);
}

// The result is told once even when the player leaves the notice before the balance is read: the
// order's own check goes on after the sheet has closed.
TEST_F(LostAnswerEdges, LeavingBeforeTheReadingStillReportsItOnce) {
    setAccount(false, true);
    const Route& route = kRoutes[1];
    auto sheet = openRecording("1", plat::Json::array({plat::Json{{"z", route.way}}}), "1.00");
    ASSERT_TRUE(sheet);
    loseNext(route, &opsim::Fault::closeMidBody);  // charged, the answer cut
    holdNextBalanceRead();
    ASSERT_NO_FATAL_FAILURE(payAndLose(*sheet, route));
    ASSERT_TRUE(balanceReadHeld());
    ASSERT_NO_FATAL_FAILURE(leaveNotice());
    EXPECT_FALSE(openSheet());
    EXPECT_TRUE(outcomes.empty()) << "leaving is not a failure";

    ASSERT_NO_FATAL_FAILURE(releaseHeldReads());
    ASSERT_TRUE(env.runUntil([&] { return !outcomes.empty(); }, kWatchdog, "the reading"));
    EXPECT_EQ(outcomes, std::vector<std::string>{"success|支付成功|1"});
    env.advance(std::chrono::seconds(70));
    EXPECT_EQ(outcomes.size(), 1u);
}

// A pending outcome belongs to the player who paid: after the sign-out (or another player's
// sign-in) nothing is asked under any name and nothing is told, also not to the next player, who
// paid earlier.
TEST_F(LostAnswerEdges, APendingOutcomeEndsWithItsPlayer) {
    for (const bool pageLogOut : {true, false}) {
        SCOPED_TRACE(pageLogOut ? "the page's log-out" : "another player's sign-in");
        outcomes.clear();
        sim_->clearFaults();
        setAccount(false, false);
        sim_->withState([](plat::Json& state) {
            state["account"]["accounts"]["player02"] = state["account"]["accounts"]["player01"];
            state["account"]["orders"].push_back(
                {{"id", "SIM-P2"}, {"user", "player02"}, {"way", "h5"}, {"status", "1"}});
        });
        ShareVale::sharedInstance()->setUserName(std::string("player01"));
        TNAccountSession::signedIn("player01");
        const Route& route = kRoutes[2];
        auto sheet = openRecording("1", plat::Json::array({plat::Json{{"z", route.way}}}), "1.00");
        ASSERT_TRUE(sheet);
        loseNext(route, &opsim::Fault::dropConnection);  // player one is charged, the answer lost
        holdNextBalanceRead();
        ASSERT_NO_FATAL_FAILURE(payAndLose(*sheet, route));
        ASSERT_TRUE(balanceReadHeld());

        if (pageLogOut) DvlSDK::LoginOut();
        TNAccountSession::signedIn("player02");
        ShareVale::sharedInstance()->setUserName(std::string("player02"));
        ASSERT_TRUE(env.runUntilIdle());
        EXPECT_FALSE(openSheet()) << "the sheet goes with its player";
        EXPECT_FALSE(shownNotice());
        sheet.reset();
        sim_->clearRequests();
        ASSERT_NO_FATAL_FAILURE(releaseHeldReads());  // player one's reading shows the charge
        env.advance(std::chrono::seconds(70));

        EXPECT_TRUE(outcomes.empty()) << "player one's order is told to nobody";
        for (const auto& request : sim_->requests()) {
            EXPECT_NE(request.route, kPayWaysRoute) << "no balance read after the sign-out";
            EXPECT_NE(request.route, kPollRoute);
        }
    }
}

// A sign-out while the sheet is open leaves nothing of it: a tap where its pay button was sends
// no order (and none without a signed-in player).
TEST_F(LostAnswerEdges, SignOutClosesTheOpenSheet) {
    setAccount(false, false);
    const Route& route = kRoutes[0];
    auto sheet = openRecording("1", plat::Json::array({plat::Json{{"z", route.way}}}), "1.00");
    ASSERT_TRUE(sheet);
    const plat::Point payPoint = test::UiDriver::screenPoint(*sheet->payBtn());
    DvlSDK::LoginOut();
    ASSERT_TRUE(env.runUntilIdle());
    EXPECT_FALSE(openSheet());
    sheet.reset();
    ui.tap(payPoint);
    ASSERT_TRUE(env.runUntilIdle());
    EXPECT_EQ(charges(route), 0u);
    EXPECT_TRUE(outcomes.empty());
}

// A refusal the server wrote without a message is still told, in the generic words, and the
// player may choose again.
TEST_F(LostAnswerEdges, ARefusalWithoutAMessageIsStillTold) {
    auto sheet = openRecording("1", plat::Json::array({plat::Json{{"z", 4}}}), "1.00");
    ASSERT_TRUE(sheet);
    sim_->withState([](plat::Json& state) { state["account"]["balanceOrderRefusal"] = {{"z", -3}}; });
    ui.tap(*sheet->payBtn());
    ASSERT_TRUE(env.runUntil([&] { return !outcomes.empty(); }, kWatchdog, "the refusal"));
    EXPECT_EQ(outcomes, std::vector<std::string>{"failure||-3|1"});
    EXPECT_TRUE(ui.findByText(TNNewPayVC::kFailureText, sheet->view().get()));
    EXPECT_TRUE(sheet->payBtn()->isEnabled());
    EXPECT_FALSE(shownNotice());
}

// ---- the web checkouts' poll ----

class CheckoutPoll : public LostAnswerBase {
protected:
    std::shared_ptr<TNWebPayVC> webPage() const {
        auto nav = std::dynamic_pointer_cast<TNBaseNav>(root ? root->presentedViewController() : nullptr);
        return nav ? std::dynamic_pointer_cast<TNWebPayVC>(nav->topViewController()) : nullptr;
    }
    test::RecordingWebViewFactory webViews;
};

// "Pay/getUserSuccess" tells "not paid" only by answering. When none of the polls was answered the
// outcome is not known: the notice says where to look, the page hears nothing and the purchase
// ends; leaving the notice before any answer is told the same way, by a toast.
TEST_F(CheckoutPoll, OnlyAnAnsweredPollTellsNotPaid) {
    struct Case {
        const char* name;
        bool pollsLost;
        bool paid;
        std::chrono::seconds leaveAt;  // when the player leaves the notice, after the page returned
        const char* notice;            // what the notice says as the player leaves it
        std::vector<std::string> outcomes;
    };
    const char* unknown = "支付结果暂未确认，请稍后在支付宝账单查看";
    const Case cases[] = {
        {"paid, every poll lost", true, true, std::chrono::seconds(66), unknown, {}},
        {"paid, left while every poll is lost", true, true, std::chrono::seconds(9), "支付中...", {}},
        {"not paid, polls answered", false, false, std::chrono::seconds(66), "支付中...", {"failure|支付失败|1|1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        outcomes.clear();
        sim_->clearFaults();
        sim_->withState([&](plat::Json& state) {
            state["account"]["orders"] = plat::Json::array();
            state["account"]["payConfirmAfterPolls"] = c.paid ? 1 : 0;
        });
        if (c.pollsLost) sim_->addFault(opsim::Fault::dropConnection(std::string(kFaultBase) + "Pay/getUserSuccess"));
        std::weak_ptr<int> held;
        auto sheet = openHolding(2, held);  // the Alipay checkout
        ASSERT_TRUE(sheet);
        sheet->doPay();
        ASSERT_TRUE(env.runUntil([&] { return webPage() != nullptr; }, kWatchdog, "checkout page"));
        sim_->clearRequests();
        const plat::TimePoint returned = env.now();
        webPage()->popAction();
        env.advanceTo(returned + c.leaveAt);
        ASSERT_TRUE(shownNotice());
        EXPECT_EQ(shownNotice()->statusL()->text(), c.notice);
        auto cancel = ui.findByAccessibilityId(TNPayNoticeView::kCancelAccessibilityId);
        ASSERT_TRUE(cancel);
        ui.tap(*cancel);
        // Left before the poll heard anything: told by a toast (looked for before it fades).
        EXPECT_EQ(ui.findByText(unknown) != nullptr, c.leaveAt < std::chrono::seconds(62) && c.outcomes.empty());
        ASSERT_TRUE(env.runUntilIdle());
        EXPECT_FALSE(openSheet());
        EXPECT_EQ(outcomes, c.outcomes);
        if (c.outcomes.empty()) {
            EXPECT_TRUE(held.expired()) << "the purchase ends";
        }
        EXPECT_EQ(accountState()["orders"][0]["status"], c.paid ? "1" : "0") << "the server's own record";
        EXPECT_FALSE(requestsTo(kPollRoute).empty());
    }
}

}  // namespace lost_answer_test
