// Balance orders (platform coins, vouchers, star coins) charge on the server at once and carry no
// order number, so a lost answer must never lead to a second charge: the sheet waits on the
// pay-result poll instead of offering the pay button again, and the order hears exactly one
// result. Each case goes through the real transport against one of the simulator's faults.
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "account/pay/tn_pay_notice_view.h"
#include "pay_sheet_fixture.h"

namespace lost_answer_test {

constexpr const char* kPollRoute = "/sdkapicoupon2/Pay/getUserSuccess";
// Faults match the whole request path, the account part's prefix included.
constexpr const char* kFaultBase = "/account/sdkapicoupon2/";

struct Route {
    const char* name;
    int way;  // the pay-way code the sheet is offered
    const char* path;
    std::shared_ptr<plat::Label> (TNNewPayVC::*balance)() const;
    const char* before;
    const char* after;  // once one order of 1 yuan is paid
};

const Route kRoutes[] = {
    {"coins", 1, "Ttbpaynew/ttbnew", &TNNewPayVC::remainPtbL, "（余额:500平台币）", "（余额:490平台币）"},
    {"vouchers", 4, "Ttbpaynew/djqpay", &TNNewPayVC::remainDjqL, "（余额:20.00元）", "（余额:19.00元）"},
    {"star coins", 10, "Ttbpaynew/starcoinpay", &TNNewPayVC::remainXinL, "（余额:5.00元）", "（余额:4.00元）"},
};

struct Loss {
    const char* name;
    opsim::Fault (*fault)(std::string path);
    bool charged;  // "status" answers in place of the endpoint: nothing is charged
    bool stalls;   // ends only at the transport's time-out
};

const Loss kLosses[] = {
    {"dropped", &opsim::Fault::dropConnection, true, false},
    {"cut mid-body", &opsim::Fault::closeMidBody, true, false},
    {"stalled past the time-out", &opsim::Fault::stallMidBody, true, true},
    {"not JSON", &opsim::Fault::malformedBody, true, false},
    {"500", [](std::string path) { return opsim::Fault::httpStatus(std::move(path), 500); }, false, false},
};

// How long a real answer may take on a crowded machine before a wait is given up.
constexpr auto kWatchdog = std::chrono::seconds(120);

class LostAnswer : public pay_test::PaySheetTest {
protected:
    void TearDown() override {
        NetWorkManager::setTimeoutForTesting(std::nullopt);
        pay_test::PaySheetTest::TearDown();
    }
    std::size_t charges(const Route& route) { return requestsTo(std::string("/sdkapicoupon2/") + route.path).size(); }
};

TEST_F(LostAnswer, IsPolledNeverSentAgainAndReportedOnce) {
    for (const auto& route : kRoutes) {
        for (const auto& loss : kLosses) {
            SCOPED_TRACE(std::string(route.name) + ", " + loss.name);
            NetWorkManager::setTimeoutForTesting(loss.stalls ? std::optional<plat::Duration>(test::kLostAnswerTimeout)
                                                             : std::nullopt);
            outcomes.clear();
            sim_->clearRequests();
            sim_->withState([](plat::Json& state) {
                auto& player = state["account"]["accounts"]["player01"];
                player["ptb"] = 500;
                player["djq"] = "20.00";
                player["xingbi"] = "5.00";
                state["account"]["orders"] = plat::Json::array();
            });
            auto sheet = openRecording("1", plat::Json::array({plat::Json{{"z", route.way}}}), "1.00");
            ASSERT_TRUE(sheet);
            EXPECT_EQ(((*sheet).*route.balance)()->text(), route.before);
            opsim::Fault fault = loss.fault(std::string(kFaultBase) + route.path);
            fault.times = 1;
            sim_->addFault(fault);

            ui.tap(*sheet->payBtn());
            ASSERT_TRUE(env.runUntil([&] { return shownNotice() != nullptr; }, kWatchdog, "the waiting notice"));
            EXPECT_EQ(shownNotice()->statusL()->text(), "支付中...");
            EXPECT_FALSE(sheet->payBtn()->isEnabled()) << "never offered again for this order";
            ui.tap(*sheet->payBtn());
            sheet->doPay();  // even a press that reached the button sends nothing new while it waits
            EXPECT_EQ(charges(route), 1u);

            if (loss.charged) {
                env.runUntil([&] { return !outcomes.empty(); }, kWatchdog, "the confirmation");
                EXPECT_EQ(outcomes, std::vector<std::string>{"success|支付成功|1"});
                EXPECT_EQ(shownNotice()->statusL()->text(), "支付成功");
            } else {
                env.advance(plat::seconds(59));
                EXPECT_TRUE(outcomes.empty()) << "no failure while the poll may still confirm";
                env.advance(plat::seconds(4));
                EXPECT_EQ(outcomes, std::vector<std::string>{"failure|支付失败|1|1"});
                EXPECT_EQ(requestsTo(kPollRoute).size(), 31u);
                EXPECT_EQ(shownNotice()->statusL()->text(), "支付失败");
            }
            env.runUntil(
                [&] { return ((*sheet).*route.balance)()->text() == (loss.charged ? route.after : route.before); },
                kWatchdog, "the balance read again");
            env.advance(plat::seconds(70));
            EXPECT_EQ(charges(route), 1u) << "the server was asked to charge once";

            // The notice's button closes the sheet and reports nothing more.
            ui.tap(*ui.findByAccessibilityId(TNPayNoticeView::kCancelAccessibilityId));
            env.runUntilIdle();
            EXPECT_FALSE(openSheet());
            EXPECT_EQ(outcomes.size(), 1u);
        }
    }
}

// A result is reported once even when the player leaves the notice before the server confirms:
// the order's own check goes on after the sheet has closed.
TEST_F(LostAnswer, LeavingBeforeTheConfirmationStillReportsItOnce) {
    sim_->withState([](plat::Json& state) { state["account"]["payConfirmAfterPolls"] = 3; });
    auto sheet = openRecording("1", plat::Json::array({plat::Json{{"z", 1}}}), "1.00");
    ASSERT_TRUE(sheet);
    opsim::Fault fault = opsim::Fault::dropConnection(std::string(kFaultBase) + "Ttbpaynew/ttbnew");
    fault.times = 1;
    sim_->addFault(fault);
    ui.tap(*sheet->payBtn());
    env.runUntil([&] { return shownNotice() != nullptr; }, kWatchdog, "the waiting notice");
    // The charged order is on the server as paid; this simulator confirms on the third ask.
    sim_->withState([](plat::Json& state) {
        for (auto& order : state["account"]["orders"])
            order["status"] = "0";
    });
    ui.tap(*ui.findByAccessibilityId(TNPayNoticeView::kCancelAccessibilityId));
    env.runUntilIdle();
    EXPECT_FALSE(openSheet());
    EXPECT_TRUE(outcomes.empty()) << "leaving is not a failure";
    env.runUntil([&] { return !outcomes.empty(); }, kWatchdog, "the confirmation");
    EXPECT_EQ(outcomes, std::vector<std::string>{"success|支付成功|1"});
    env.advance(plat::seconds(70));
    EXPECT_EQ(outcomes.size(), 1u);
}

// A refusal the server wrote without a message is still told, in the generic words, and the
// player may choose again.
TEST_F(LostAnswer, ARefusalWithoutAMessageIsStillTold) {
    auto sheet = openRecording("1", plat::Json::array({plat::Json{{"z", 4}}}), "1.00");
    ASSERT_TRUE(sheet);
    sim_->withState([](plat::Json& state) { state["account"]["balanceOrderRefusal"] = {{"z", -3}}; });
    ui.tap(*sheet->payBtn());
    env.runUntil([&] { return !outcomes.empty(); }, kWatchdog, "the refusal");
    EXPECT_EQ(outcomes, std::vector<std::string>{"failure||-3|1"});
    EXPECT_TRUE(ui.findByText(TNNewPayVC::kFailureText, sheet->view().get()));
    EXPECT_TRUE(sheet->payBtn()->isEnabled());
    EXPECT_FALSE(shownNotice());
}

}  // namespace lost_answer_test
