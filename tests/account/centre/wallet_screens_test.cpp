// The screen catalogue's vouchers, bookings, messages and ledgers (portrait, as the centre is
// shown), each against the simulator's data for the signed-in player. Pictures are for people;
// the checks are on the view tree.
#include <gtest/gtest.h>

#include "loopback_fetcher.h"
#include "support/screen_catalogue.h"
#include "wallet_fixture.h"

namespace wallet_screens_test {

using test::ScreenCatalogue;
constexpr auto kPortrait = plat::InterfaceOrientation::Portrait;

class WalletScreens : public centre_test::WalletTest {
protected:
    void SetUp() override {
        ScreenCatalogue::useDeviceProfile(kPortrait);
        centre_test::WalletTest::SetUp();
        centre_test::useLoopbackPictures();
    }
    void TearDown() override {
        centre_test::resetPictures();
        centre_test::WalletTest::TearDown();
    }
    void write(const std::string& name, const std::string& state) {
        settle();
        env.runUntilIdle();
        EXPECT_FALSE(ScreenCatalogue::write(name, state, kPortrait).empty());
    }
};

TEST_F(WalletScreens, Vouchers) {
    auto page = pushScene<TNSuCouponVC>("TNSuCouponVC");
    EXPECT_NE(ui.findByText("适用于《澄屿传说》"), nullptr);
    write("TNSuCouponVC", "list");
    ui.tap(*page->tableView()->cellForRowAtIndexPath({0, 1}));
    // The claim's toast as the player first sees it, before it starts to fade.
    ASSERT_TRUE(
        env.runUntil([&] { return ui.findByText("领取成功") != nullptr; }, std::chrono::seconds(10), "claim toast"));
    env.runUntilIdle();
    EXPECT_FALSE(ScreenCatalogue::write("TNSuCouponVC", "claimed-one", kPortrait).empty());
    settle();
    ui.tap(*page->navBtn());
    settle();
    auto mine = std::dynamic_pointer_cast<TNSuMyCouponVC>(topPage());
    ASSERT_NE(mine, nullptr);
    EXPECT_NE(ui.findByText("澄屿传说可用"), nullptr);
    write("TNSuMyCouponVC", "usable");
    ui.tap(*mine->topView()->viewWithTag(11));
    settle();
    write("TNSuMyCouponVC", "unusable");
}

TEST_F(WalletScreens, Bookings) {
    auto page = pushScene<TNSuOrderVC>("TNSuOrderVC");
    EXPECT_NE(ui.findByText("星河战纪"), nullptr);
    auto cell = std::dynamic_pointer_cast<TNSuOrderCell>(page->tableView()->cellForRowAtIndexPath({0, 0}));
    ASSERT_NE(cell, nullptr);
    EXPECT_NE(cell->iconView()->image(), nullptr);
    write("TNSuOrderVC", "list");
    ui.tap(*page->navBtn());
    settle();
    write("TNSuMyOrderVC", "list");
}

TEST_F(WalletScreens, Messages) {
    auto page = push(std::make_shared<TNUserMsgVC>());
    EXPECT_NE(ui.findByText("充值到账通知"), nullptr);
    write("TNUserMsgVC", "list");
}

TEST_F(WalletScreens, Ledgers) {
    for (const char* scene : {"TNSuBillVC.ptb", "TNSuBillVC", "TNSuBillVC.stars"}) {
        auto page = pushScene<TNSuBillVC>(scene);
        const std::string kind = scene == std::string("TNSuBillVC")       ? "vouchers"
                                 : scene == std::string("TNSuBillVC.ptb") ? "coins"
                                                                          : "stars";
        write("TNSuBillVC", kind + "-income");
        page->doTypeBtnClick(*page->twoBtn());
        settle();
        write("TNSuBillVC", kind + "-spending");
        if (kind == "vouchers") {
            page->menu()->showDropDown();
            settle();
            write("TNSuBillVC", kind + "-filter-open");
        }
        nav->popViewControllerAnimated(false);
        settle();
    }
}

}  // namespace wallet_screens_test
