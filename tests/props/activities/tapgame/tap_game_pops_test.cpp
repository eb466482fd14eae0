// The tap game's pop-ups: the chances pop-up over the page against the simulator (its two rule
// lists, the tabs, claims of each kind that refresh the rows and the page, a claim answered
// after the pop-up closed, a refused claim), and the result pop-up's buttons and cover.
#include "tap_game_fixture.h"

namespace tap_game_test {
namespace {

class TapGamePops : public TapGameTest {
protected:
    // One table row as the tests see it: its text, and the number of the status picture it shows,
    // or -1 for none of the three. Equality and the stream operator let EXPECT_EQ compare whole
    // lists and print them on a mismatch.
    struct Row {
        std::string text;
        int status;
        friend bool operator==(const Row&, const Row&) = default;
        friend std::ostream& operator<<(std::ostream& o, const Row& r) {
            return o << "{" << r.text << "|" << r.status << "}";
        }
    };
    // Reads the pop-up's rows from top to bottom. Layout runs first because the order comes from
    // the cells' frames on screen, and stale frames would give a stale order.
    std::vector<Row> rows() {
        ui.layout();
        std::vector<Row> out;
        auto all = ui.findAllOfClass<KXJHKXJHInfiniteSubCell>();
        // A cell that is detached or hidden is not a row on show; counting it would add rows the
        // pop-up does not list.
        std::erase_if(all, [](const auto& r) { return !r->superview() || r->isHidden(); });
        std::sort(all.begin(), all.end(), [](const auto& a, const auto& b) {
            return test::UiDriver::screenFrame(*a).minY() < test::UiDriver::screenFrame(*b).minY();
        });
        for (const auto& r : all) {
            int status = -1;
            for (int k = 0; k <= 2; ++k) {
                // The status is recovered by comparing pictures: a row showing statusArt(2) yields
                // 2, and a picture that matches none leaves -1, which no expected list contains.
                if (r->statusImage->image() == plat::Image::named(KXJHKXJHInfiniteSubCell::statusArt(k))) status = k;
            }
            out.push_back({r->contentLabel->text(), status});
        }
        return out;
    }
    std::shared_ptr<KXJHInfiniteRechargePopView> openChances() {
        ui.tap(*page().buyButton());
        // EXPECT, not ASSERT: gtest's ASSERT macros need a function that returns void. The caller
        // checks the returned pointer instead, which is null when no pop-up came up.
        EXPECT_TRUE(env.runUntilIdle());
        return chancesPop();
    }
    // Claims through the button and waits for the answer to settle.
    void claimAndSettle(const std::shared_ptr<KXJHInfiniteRechargePopView>& pop) {
        // Counted before the tap, so the wait below ends on this claim's request and not on an
        // earlier one. A failed ASSERT here leaves only the helper; the calling test goes on.
        const std::size_t claims = count("/infinitebrush/getall");
        ui.tap(*pop->getBtn);
        ASSERT_TRUE(
            env.runUntil([&] { return count("/infinitebrush/getall") > claims; }, std::chrono::seconds(30), "claim"));
        ASSERT_TRUE(env.runUntilIdle());
    }
};

const std::vector<std::string> kOnline{"在线30分钟，可获得2次刷充机会。", "在线60分钟，可获得1次刷充机会。",
                                       "在线120分钟，可获得3次刷充机会。"};
const std::vector<std::string> kRecharge{"累充100元，可获得1次刷充机会。", "累充500元，可获得2次刷充机会。"};

TEST_F(TapGamePops, TheChancesPopUpListsBothKindsAndClaimsTheKindShown) {
    for (const Form form : {Form::Gifts, Form::PorGifts}) {
        SCOPED_TRACE(windows_test::formName(form));
        freshWorld();
        openGame(form);
        events_.clear();
        recordEvents();
        auto pop = openChances();
        ASSERT_TRUE(pop);
        EXPECT_TRUE(pop->onlineTabShown());
        EXPECT_FALSE(pop->timeline->isHidden());
        EXPECT_TRUE(pop->payline->isHidden());
        // Status 1 can be claimed and turns to 2 by the claim; rows at 0 keep their status
        // throughout.
        EXPECT_EQ(rows(), (std::vector<Row>{{kOnline[0], 1}, {kOnline[1], 2}, {kOnline[2], 0}}));
        ui.tap(*pop->payGetBtn);
        ASSERT_TRUE(env.runUntilIdle());
        EXPECT_TRUE(pop->payGetBtn->isSelected());
        EXPECT_FALSE(pop->timeGetBtn->isSelected());
        EXPECT_TRUE(pop->timeline->isHidden());
        EXPECT_FALSE(pop->payline->isHidden());
        EXPECT_EQ(rows(), (std::vector<Row>{{kRecharge[0], 1}, {kRecharge[1], 0}}))
            << "is_get 3 shows the plain status";
        ui.tap(*pop->payGetBtn);  // the selected tab again: the same state
        ASSERT_TRUE(env.runUntilIdle());
        EXPECT_TRUE(pop->payGetBtn->isSelected());

        // The recharge claim: its rows refresh, the page shows the new count, the pop-up stays.
        claimAndSettle(pop);
        // The tab on show decides the remark: 2 claims the recharge rules, 1 the online ones.
        EXPECT_EQ(lastRequest("/infinitebrush/getall")->param("remarks"), "2");
        EXPECT_EQ(lastRequest("/infinitebrush/getall")->param("menu_id"), "20");
        EXPECT_EQ(rows(), (std::vector<Row>{{kRecharge[0], 2}, {kRecharge[1], 0}}));
        EXPECT_EQ(events_, std::vector<std::string>{"1:20"});
        // The first recharge rule is worth 1 chance and the first online rule 2, so the page goes
        // to 3 here and to 5 after the online claim.
        ASSERT_TRUE(env.runUntil([&] { return chances() == "3"; }, std::chrono::seconds(30), "page reloaded"));
        EXPECT_EQ(chancesPop(), pop);
        EXPECT_TRUE(overlay_->toasts().empty());

        // The online claim, with the tab switched before the answer: the remark sent stays "1",
        // both lists refill and the table shows the tab chosen last.
        ui.tap(*pop->timeGetBtn);
        ASSERT_TRUE(env.runUntilIdle());
        // claimAndSettle would wait for the answer before returning; here the tab tap has to fall
        // between the claim and its answer, so the steps are spelled out.
        const std::size_t claims = count("/infinitebrush/getall");
        ui.tap(*pop->getBtn);
        ui.tap(*pop->payGetBtn);
        ASSERT_TRUE(
            env.runUntil([&] { return count("/infinitebrush/getall") > claims; }, std::chrono::seconds(30), "claim"));
        ASSERT_TRUE(env.runUntilIdle());
        EXPECT_EQ(lastRequest("/infinitebrush/getall")->param("remarks"), "1");
        EXPECT_EQ(rows(), (std::vector<Row>{{kRecharge[0], 2}, {kRecharge[1], 0}}));
        ui.tap(*pop->timeGetBtn);
        ASSERT_TRUE(env.runUntilIdle());
        EXPECT_EQ(rows(), (std::vector<Row>{{kOnline[0], 2}, {kOnline[1], 2}, {kOnline[2], 0}}));
        ASSERT_TRUE(env.runUntil([&] { return chances() == "5"; }, std::chrono::seconds(30), "page reloaded"));

        // Nothing left to claim: the server refuses, nothing changes.
        events_.clear();
        // The button still sends a request when no row is at status 1; the helper's wait would
        // time out otherwise.
        claimAndSettle(pop);
        EXPECT_TRUE(events_.empty());
        EXPECT_EQ(rows(), (std::vector<Row>{{kOnline[0], 2}, {kOnline[1], 2}, {kOnline[2], 0}}));
        EXPECT_EQ(chancesPop(), pop);
        ui.tap(*pop->closeBtn);
        ASSERT_TRUE(env.runUntilIdle());
        EXPECT_EQ(chancesPop(), nullptr);
    }
}

TEST_F(TapGamePops, AClaimAnsweredAfterThePopUpClosedStillRefreshesThePage) {
    openGame(Form::Gifts);
    recordEvents();
    auto pop = openChances();
    ASSERT_TRUE(pop);
    ui.tap(*pop->getBtn);
    ui.tap(*pop->closeBtn);
    // Drops the test's own reference, which would otherwise keep the pop-up alive; the refresh of
    // the page must not depend on it.
    pop.reset();
    ASSERT_TRUE(env.runUntil([&] { return chances() == "4"; }, std::chrono::seconds(30), "page reloaded"));
    EXPECT_EQ(events_, std::vector<std::string>{"1:20"});
    EXPECT_EQ(chancesPop(), nullptr);
}

TEST_F(TapGamePops, OnlyTheResultsButtonsCloseItAndRunItsBlockOnce) {
    for (const char* button : {"close", "sure"}) {
        SCOPED_TRACE(button);
        stage(frame_test::kWidePhone, plat::InterfaceOrientation::Portrait);
        auto pop = KXJHInfiniteSuccessView::create();
        pop->bindModel("0");
        int closed = 0;
        pop->setCloseBlock([&] { ++closed; });
        pop->show();
        ui.layout();
        EXPECT_EQ(pop->moneyLabel->text(), "￥0");
        ui.tap(*pop->coverView());
        ASSERT_TRUE(env.runUntilIdle());
        EXPECT_EQ(closed, 0);
        ASSERT_TRUE(pop->superview());
        const auto& target = std::string(button) == "close" ? pop->closeBtn : pop->sureBtn;
        // Two taps without running the environment between them: the second must not run the block
        // again.
        ui.tap(*target);
        ui.tap(*target);
        ASSERT_TRUE(env.runUntilIdle());
        EXPECT_EQ(closed, 1);
        EXPECT_EQ(pop->superview(), nullptr);
        EXPECT_EQ(pop->coverView()->superview(), nullptr);
    }
}

}  // namespace
}  // namespace tap_game_test
