// The screen catalogue's pay sheet, in both orientations: the sheet with each pay way selected
// (balances, discount and a voucher shown), and the voucher picker over it. The pictures are for
// people; the checks here are on the view tree.
#include <gtest/gtest.h>

#include "account/pay/tn_pay_price.h"
#include "pay_sheet_fixture.h"
#include "screen_checks.h"
#include "support/screen_catalogue.h"

namespace screens_test {

using test::ScreenCatalogue;
using namespace TNPayPrice;

class PayScreens : public pay_test::PaySheetTest, public ::testing::WithParamInterface<plat::InterfaceOrientation> {
protected:
    void SetUp() override {
        // The profile comes before the base SetUp, so whatever that builds already sees the
        // orientation under test.
        ScreenCatalogue::useDeviceProfile(GetParam());
        pay_test::PaySheetTest::SetUp();
        setOffer(pay_test::kAllWays, "0.85");
        // The vouchers differ in gid (0 or the current game's id) and in the form of coupon_money
        // (a number or the text "5.5"), so the picker meets both.
        setVouchers({{{"cid", 11},
                      {"coupon_name", "新手专享券"},
                      {"pay_money", 50},
                      {"coupon_money", 20},
                      {"av_time", "2026-12-31"},
                      {"gid", 0},
                      {"gamename", "仙途"}},
                     {{"cid", 12},
                      {"coupon_name", "大额满减券"},
                      {"pay_money", 500},
                      {"coupon_money", 100},
                      {"av_time", "2027-01-31"},
                      {"gid", ShareVale::sharedInstance()->gameID().value_or("")},
                      {"gamename", "仙途"}},
                     {{"cid", 14},
                      {"coupon_name", "周末狂欢券"},
                      {"pay_money", 30},
                      {"coupon_money", "5.5"},
                      {"av_time", "2026-12-20"},
                      {"gid", 0},
                      {"gamename", "仙途"}}});
    }
    // Pending work is drained first so that the picture shows the settled state; an empty result
    // from the catalogue fails the test.
    void write(const std::string& screenClass, const std::string& state) {
        env.runUntilIdle();
        EXPECT_FALSE(ScreenCatalogue::write(screenClass, state, GetParam()).empty());
    }
    // The view lies inside the screen (nothing cut off at an edge).
    static void expectOnScreen(const plat::View& view) { pay_test::expectOnScreen(view); }
};

TEST_P(PayScreens, SheetWithEachWay) {
    auto sheet = open("98", "980元宝礼包");
    ASSERT_TRUE(sheet);
    struct Way {
        unsigned style;
        const char *state, *price;
    };
    // A 98 yuan item at 0.85 costs 98 × 0.85 = 83.3 yuan, or ten times that in coins, 833. The
    // voucher and star-coin ways expect the full 98, so the discount must not reach them.
    const Way ways[] = {{kStylePtb, "coin", "833平台币"},         {kStyleAlipayH5, "alipay-h5", "83.3元"},
                        {kStyleWxH5, "wechat-h5", "83.3元"},      {kStyleDjq, "voucher", "98元"},
                        {kStyleGFAlipay, "alipay-app", "83.3元"}, {kStyleGFWx, "wechat-official", "83.3元"},
                        {kStyleStars, "star-coin", "98元"}};
    for (const auto& way : ways) {
        sheet->setPayStyle(way.style);
        ui.layout();
        EXPECT_EQ(price(), way.price);
        EXPECT_TRUE(sheet->iconBtnForStyle(way.style)->isSelected());
        expectOnScreen(*sheet->payBtn());
        expectOnScreen(*sheet->realMoneyL());
        expectOnScreen(*sheet->iconBtnForStyle(way.style));  // the mark of the chosen way shows
        write("TNNewPayVC", way.state);
    }
    // The voucher comes off before the discount: (98 - 20) × 0.85 = 66.3. The other order would
    // give 83.3 - 20 = 63.3.
    sheet->applyCoupon(voucher("11", "50", "20"));
    sheet->setPayStyle(kStyleAlipayH5);
    EXPECT_EQ(price(), "66.3元");
    write("TNNewPayVC", "with-voucher");
}

TEST_P(PayScreens, SecondOrderRefused) {
    auto sheet = open("98", "980元宝礼包");
    ASSERT_TRUE(sheet);
    plat::Animator::setCompletesImmediately(false);  // the toast stays for the picture
    std::string refusal;
    // The refusal is compared straight after this call with no wait, so the callback has to run
    // before the call returns.
    TNNewPayVC::loadToPayVCWithroleid(
        "r2", "s1", "6", "CP-2", "60元宝", "六十元宝", {},
        [&](const std::string& message, const std::string&, const std::string&) { refusal = message; });
    EXPECT_EQ(refusal, TNNewPayVC::kBusyText);
    auto toast = ui.findByText(TNNewPayVC::kBusyText);
    ASSERT_NE(toast, nullptr);
    ui.layout();
    expectOnScreen(*toast);
    EXPECT_EQ(sheet->productNameL()->text(), "980元宝礼包") << "the open sheet keeps its own order";
    write("TNNewPayVC", "second-order-refused");
}

TEST_P(PayScreens, VoucherPicker) {
    auto sheet = open("98", "980元宝礼包");
    ASSERT_TRUE(sheet);
    sheet->goToCoupons();
    // The picker sits two presentations above root and the cast gives null until it is there, so
    // one wait covers both its appearance and its rows. The voucher with pay_money 500 counts
    // towards the three although the order is only 98.
    ASSERT_TRUE(env.runUntil(
        [&] {
            auto p = std::dynamic_pointer_cast<TNCouponsVC>(root->presentedViewController()->presentedViewController());
            return p && p->dataSource().size() == 3;
        },
        std::chrono::seconds(30), "vouchers"));
    ui.layout();
    auto picker = std::dynamic_pointer_cast<TNCouponsVC>(root->presentedViewController()->presentedViewController());
    expectOnScreen(*picker->couponsView());
    EXPECT_EQ(ui.findAllOfClass<TNCouponsCell>(picker->view().get()).size(), 3u);
    write("TNCouponsVC", "list");
}

// The generator puts the orientation's name in the test name, so a failure tells which layout
// broke.
INSTANTIATE_TEST_SUITE_P(Orientations, PayScreens, ::testing::ValuesIn(ScreenCatalogue::orientations()),
                         [](const auto& param) { return ScreenCatalogue::orientationName(param.param); });

}  // namespace screens_test
