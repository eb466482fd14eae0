// One pay sheet, one order: an order that arrives while a sheet is open is refused before anything
// is stored or sent, and the open sheet still pays its own order at its own price.
#include <gtest/gtest.h>

#include <vector>

#include "account/pay/tn_pay_price.h"
#include "pay_sheet_fixture.h"

namespace {

// Places orders through the static entry that opens a pay sheet and writes each callback down as
// one line of text, so that a test can compare outcomes by content, order and number. The tag
// given to an order becomes its role, product and outcome prefix, which shows whose answer or
// request arrived. One test lets two orders overlap and then reads what the simulator received.
// The other prices one item under odd discounts and vouchers, closing each sheet before it opens
// the next.
class OneOrder : public pay_test::PaySheetTest {
protected:
    // Success lines carry the tag, message and money; failure lines have the code between message
    // and money, as in "second failure|message|code|30".
    std::vector<std::string> outcomes;

    void order(const std::string& tag, const std::string& amount) {
        TNNewPayVC::loadToPayVCWithroleid(
            "r-" + tag, "s1", amount, "CP-" + tag, tag, tag,
            [this, tag](const std::string& message, const std::string& money) {
                outcomes.push_back(tag + " success|" + message + "|" + money);
            },
            [this, tag](const std::string& message, const std::string& code, const std::string& money) {
                outcomes.push_back(tag + " failure|" + message + "|" + code + "|" + money);
            });
    }
    std::vector<opsim::SimRequest> coinOrders() {
        std::vector<opsim::SimRequest> out;
        for (auto& request : sim_->requests()) {
            if (request.route == "/sdkapicoupon2/Ttbpaynew/ttbnew") out.push_back(std::move(request));
        }
        return out;
    }
};

// The first order costs 10 yuan at a discount of 0.85, so the sheet shows 85 coins and the request
// carries p = 100 and b = 85. Had the second order's 30 leaked in, these numbers would change.
TEST_F(OneOrder, ASecondOrderWhileASheetIsOpenIsRefusedAndTheFirstPaysItsOwn) {
    const std::string busy =
        std::string("second failure|") + TNNewPayVC::kBusyText + "|" + TNNewPayVC::kBusyCode + "|30";
    struct Case {
        const char* name;
        bool secondWhilePending;  // the second order comes while the first's coin order is on the wire
    };
    for (const Case& c : {Case{"before paying", false}, Case{"while the order is pending", true}}) {
        SCOPED_TRACE(c.name);
        outcomes.clear();
        setOffer(plat::Json::array({{{"z", 1}}}), "0.85");
        order("first", "10");
        ASSERT_TRUE(env.runUntil([&] { return openSheet() && !openSheet()->remainPtbL()->text().empty(); },
                                 std::chrono::seconds(30), "pay-way answer"));
        auto sheet = openSheet();
        ASSERT_TRUE(sheet);
        // Drops the requests made while the sheet opened and in the previous round, so the count
        // of one below covers this payment alone.
        sim_->clearRequests();
        if (c.secondWhilePending) sheet->doPay();
        order("second", "30");
        // The loop has not run since the second order was placed, so the refusal has to come from
        // inside that call.
        EXPECT_EQ(outcomes, std::vector<std::string>{busy}) << "refused at once";
        EXPECT_NE(ui.findByText(TNNewPayVC::kBusyText), nullptr);
        EXPECT_EQ(openSheet(), sheet);
        EXPECT_EQ(sheet->order().productName, "first");
        EXPECT_EQ(sheet->order().aliPayMoney, "10");
        EXPECT_EQ(sheet->realMoneyL()->text(), "85平台币");
        if (!c.secondWhilePending) sheet->doPay();
        ASSERT_TRUE(
            env.runUntil([&] { return outcomes.size() == 2; }, std::chrono::seconds(30), "first order's answer"));
        EXPECT_EQ(outcomes.back(), "first success|支付成功|10");
        const auto orders = coinOrders();
        ASSERT_EQ(orders.size(), 1u) << "the refused order sent nothing";
        const plat::Json params = opsim::readAccountRequest(orders[0]).params;
        EXPECT_EQ(params["p"], "100");
        EXPECT_EQ(params["b"], "85");
        EXPECT_EQ(params["x"], "r-first");
        // Lets the paid sheet go away; if it stayed open, the next order would be refused as busy.
        env.runUntilIdle();
        EXPECT_EQ(openSheet(), nullptr);
    }
    // Once the sheet has gone the next order opens its own.
    order("third", "6");
    ASSERT_TRUE(env.runUntil([&] { return openSheet() != nullptr; }, std::chrono::seconds(30), "third sheet"));
    EXPECT_EQ(openSheet()->order().productName, "third");
}

// Discounts of 1.5, 12 and -0.2 all price as 1, and a voucher of -5 adds nothing to the price.
TEST_F(OneOrder, HostileDiscountsAndVouchersNeverShowMoreThanTheItemsPrice) {
    struct Case {
        plat::Json discount;
        const char* voucherMoney;  // null: none chosen
        const char *yuan, *coins, *label;
    };
    // In the last row the voucher comes off before the discount: (10 - 2) * 0.8 = 6.4 yuan, or 64
    // coins. The other order would give 6. The label still shows the discount alone.
    const Case cases[] = {
        {"1.5", nullptr, "10元", "100平台币", "（10.0折）"},
        {"12", nullptr, "10元", "100平台币", "（10.0折）"},
        {"-0.2", nullptr, "10元", "100平台币", "（10.0折）"},
        {"1", "-5", "10元", "100平台币", "（10.0折）"},
        {"0.8", "-5", "8元", "80平台币", "（8.0折）"},
        {"0.8", "2", "6.4元", "64平台币", "（8.0折）"},  // a sound voucher still counts
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.discount.dump() + " " + (c.voucherMoney ? c.voucherMoney : "-"));
        // With these two ways the sheet opens with its price in yuan, so both units can be checked
        // on one sheet; the offer in the test above opens in coins.
        setOffer(plat::Json::array({{{"z", 2}}, {{"z", 1}}}), c.discount);
        order("item", "10");
        ASSERT_TRUE(env.runUntil([&] { return openSheet() && !openSheet()->remainPtbL()->text().empty(); },
                                 std::chrono::seconds(30), "pay-way answer"));
        auto sheet = openSheet();
        ASSERT_TRUE(sheet);
        if (c.voucherMoney) sheet->applyCoupon(voucher("5", "1", c.voucherMoney));
        EXPECT_EQ(sheet->realMoneyL()->text(), c.yuan);
        EXPECT_EQ(sheet->discountL()->text(), c.label);
        sheet->setPayStyle(TNPayPrice::kStylePtb);
        EXPECT_EQ(sheet->realMoneyL()->text(), c.coins);
        close();
    }
}

}  // namespace
