// The page's log-out while the account pay sheet is open, in the program against the simulator:
// the sheet goes with the player who signed out, and nothing of it can still send an order.
#include "account_road_fixture.h"

namespace {

using account_road::AccountRoadEngineTest;
using program_engine::Step;

// The page's log-out while the pay sheet is open: the sheet goes with the player, and a tap where
// its pay button was sends no order, under anyone's name.
TEST_F(AccountRoadEngineTest, LogOutFromThePageClosesTheOpenPaySheet) {
    plat::Point payPoint;
    std::vector<Step> steps = signInAndSell("cp-road-2");
    steps.push_back({"the pay sheet",
                     [this] {
                         auto pay = ui.findByText("立即支付");
                         return pay && tappable(*pay) && TNNewPayVC::openSheet() &&
                                !TNNewPayVC::openSheet()->remainPtbL()->text().empty();
                     },
                     [&] {
                         payPoint = test::UiDriver::screenPoint(*ui.findByText("立即支付"));
                         post("{action:'logout'}");
                     }});
    steps.push_back(
        {"the sheet gone with the player",
         [this] { return !TNNewPayVC::openSheet() && !ui.findByText("立即支付") && received("clientlogout"); },
         [&] { ui.tap(payPoint); }});
    steps.push_back({"the reloaded page",
                     [this] { return pageLoaded() && pageSays("String(window.roadMarker)") == "undefined"; }, [] {}});
    runProgram(std::move(steps));

    EXPECT_EQ(requestsTo("Ttbpaynew/ttbnew"), 0u) << "no order from a leftover screen";
    EXPECT_TRUE(messages(seen_, "payNotify").empty());
}

}  // namespace
