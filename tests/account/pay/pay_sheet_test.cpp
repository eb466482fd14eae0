// The pay sheet against the simulator's account server: opening, the pay-way answer (rows,
// first selection, balances, discount), pricing per way and voucher, the voucher picker and
// closing.
#include <gtest/gtest.h>

#include "account/pay/tn_pay_price.h"
#include "pay_sheet_fixture.h"
#include "platform/ui/progress_hud.h"

namespace pay_sheet_test {

using namespace TNPayPrice;
using pay_test::kAllWays;

// Checks what the sheet shows and sends before any order is made. A test puts ways, discount and
// vouchers into the simulator's state, opens the sheet, waits for the pay-way answer and reads
// labels, row heights and the order's fields. That state has to be set before opening, because the
// answer is what fills the sheet. The second fixture goes on to the voucher picker, which is
// presented above the sheet and hands its choice back to it, changing the price. Tests of refused
// or unreachable answers open the sheet directly and wait for another sign.
class PaySheet : public pay_test::PaySheetTest {};

// The price depends on three inputs taken in a fixed order: the voucher comes off the amount
// first, then the discount applies, then the way decides the unit. For 100 yuan with a 20-yuan
// voucher at 0.85 that is 80 × 0.85 = 68 yuan, where discounting first would give 65.
TEST_F(PaySheet, PricingCases) {
    struct Case {
        const char* amount;
        // Held as JSON so a case can send the discount as text, as a number or as null; 9.9 yuan
        // must price correctly from both "0.85" and 0.85.
        plat::Json discount;
        const char* voucher;  // coupon_money, or null for none
        unsigned way;
        const char *price, *label;
    };
    // Yuan are cut to two places and coins, ten to the yuan, are rounded up: 99999.99 × 0.85 =
    // 84999.9915 gives 84999.99 yuan but 850000 coins. 84999.7 must give exactly 849997 coins, so
    // a tiny floating-point excess may not round up to 849998. A missing or "0" discount means
    // full price, and voucher and star-coin ways show no discount label.
    const Case cases[] = {
        {"100", "0.85", nullptr, kStyleAlipayH5, "85元", "（8.5折）"},
        {"100", "0.85", nullptr, kStylePtb, "850平台币", "（8.5折）"},
        {"100", "0.85", nullptr, kStyleDjq, "100元", ""},
        {"100", "0.85", nullptr, kStyleStars, "100元", ""},
        {"9.9", "0.85", nullptr, kStyleWxH5, "8.41元", "（8.5折）"},
        {"9.9", 0.85, nullptr, kStylePtb, "85平台币", "（8.5折）"},
        {"10", "0.85", "30", kStyleAlipayH5, "0元", "（8.5折）"},
        {"10", "0.85", "30", kStylePtb, "0平台币", "（8.5折）"},
        {"10", "0.85", "30", kStyleStars, "0元", ""},
        {"100", "0.85", "20", kStyleGFAlipay, "68元", "（8.5折）"},
        {"100", "0.85", "20", kStyleDjq, "80元", ""},
        {"100", nullptr, nullptr, kStyleGFWx, "100元", "（10.0折）"},
        {"100", "0", nullptr, kStylePtb, "1000平台币", "（10.0折）"},
        {"99999.99", "0.85", nullptr, kStyleAlipayH5, "84999.99元", "（8.5折）"},
        {"99999.99", "0.85", nullptr, kStylePtb, "850000平台币", "（8.5折）"},
        {"84999.7", "1", nullptr, kStylePtb, "849997平台币", "（10.0折）"},
        {"99999.99", "1.00", "0.01", kStyleDjq, "99999.98元", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.amount) + " " + c.discount.dump() + " way " + std::to_string(c.way) + " voucher " +
                     (c.voucher ? c.voucher : "-"));
        setOffer(kAllWays, c.discount);
        auto sheet = open(c.amount);
        ASSERT_TRUE(sheet);
        EXPECT_EQ(sheet->moneyL()->text(), std::string(c.amount) + "元");
        // The voucher goes on before the way is chosen, so `setPayStyle` has to work out the price
        // from the voucher already held by the sheet.
        if (c.voucher) sheet->applyCoupon(voucher("7", "1", c.voucher));
        sheet->setPayStyle(c.way);
        EXPECT_EQ(price(), c.price);
        EXPECT_EQ(discountText(), c.label);
        close();
    }
}

// Rows for codes that are not offered shrink to height 0, and the first code in the answer's order
// is selected, whatever its number. Codes 31 and 32 have no rows of their own: they use the
// official Alipay and WeChat rows and set a flag that sends the order down the other path.
TEST_F(PaySheet, OfferedCodesCollapseRowsAndSelectTheFirst) {
    const unsigned styles[] = {kStylePtb,      kStyleAlipayH5, kStyleWxH5, kStyleDjq,
                               kStyleGFAlipay, kStyleGFWx,     kStyleStars};
    struct Case {
        plat::Json codes;
        std::set<unsigned> rows;
        unsigned selected;
        bool alipayTwo, wxpayTwo;
    };
    const Case cases[] = {
        {{1, 2, 3}, {kStylePtb, kStyleAlipayH5, kStyleWxH5}, kStylePtb, false, false},
        {{3, 2}, {kStyleWxH5, kStyleAlipayH5}, kStyleWxH5, false, false},
        {{31, 2}, {kStyleGFAlipay, kStyleAlipayH5}, kStyleGFAlipay, true, false},
        {{32, 1}, {kStyleGFWx, kStylePtb}, kStyleGFWx, false, true},
        {{2, 10}, {kStyleAlipayH5, kStyleStars}, kStyleAlipayH5, false, false},
        {plat::Json::array(), {}, kStyleNone, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.codes.dump());
        plat::Json ways = plat::Json::array();
        for (const auto& code : c.codes)
            ways.push_back({{"z", code}, {"b", "way"}});
        setOffer(ways);
        auto sheet = open("6");
        ASSERT_TRUE(sheet);
        // Visibility depends on the frames, so layout has to run before the icons are checked.
        ui.layout();
        for (unsigned style : styles) {
            EXPECT_EQ(sheet->rowHeightForStyle(style) > 0, c.rows.count(style) == 1) << "style " << style;
            EXPECT_EQ(test::UiDriver::isVisible(*sheet->iconBtnForStyle(style)), c.rows.count(style) == 1)
                << "style " << style;
        }
        EXPECT_EQ(sheet->payStyle(), c.selected);
        auto selected = sheet->selectedIconBtn();
        // With an empty offer the style is `kStyleNone`, which is zero, so the expected button is
        // null.
        EXPECT_EQ(selected, c.selected ? sheet->iconBtnForStyle(c.selected) : nullptr);
        if (selected) {
            EXPECT_TRUE(selected->isSelected());
        }
        EXPECT_EQ(sheet->isAlipayTwo(), c.alipayTwo);
        EXPECT_EQ(sheet->isWxpayTwo(), c.wxpayTwo);
        close();
    }
}

TEST_F(PaySheet, TheAnswerFillsBalancesAndTheRequestNamesThePlayer) {
    setOffer(kAllWays, "0.9");
    auto sheet = open("100");
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->remainPtbL()->text(), "（余额:500平台币）");
    EXPECT_EQ(sheet->remainDjqL()->text(), "（余额:20.00元）");
    EXPECT_EQ(sheet->remainXinL()->text(), "（余额:5.00元）");
    EXPECT_EQ(sheet->productNameL()->text(), "60元宝");
    // Either no progress view is left on the sheet or it is no longer visible; both count as
    // finished loading.
    EXPECT_FALSE(plat::ProgressHUD::HUDForView(*sheet->view()) &&
                 test::UiDriver::isVisible(*plat::ProgressHUD::HUDForView(*sheet->view())));
    EXPECT_EQ(lastRoute(), "/sdkapicoupon2/pay/getPayWayios");
    const auto params = lastParams();
    EXPECT_EQ(params["zz"], "player01");
    EXPECT_EQ(params["os"], "ios");
    // Compares the whole key list, so an added, missing or reordered key fails here even when the
    // values checked above are right.
    EXPECT_EQ(keysOf(params), (std::vector<std::string>{"zz", "z", "b", "bb", "os"}));
    // The first offered way (code 1) is selected; picking a row by touch moves the mark and the price.
    EXPECT_EQ(sheet->payStyle(), kStylePtb);
    // 100 yuan are 1000 coins, and 0.9 of that is 900. The same order by WeChat below is 90 yuan.
    EXPECT_EQ(price(), "900平台币");
    ui.layout();
    ui.tap(*sheet->iconBtnForStyle(kStyleWxH5));
    env.runUntilIdle();
    EXPECT_EQ(sheet->payStyle(), kStyleWxH5);
    EXPECT_TRUE(sheet->iconBtnForStyle(kStyleWxH5)->isSelected());
    EXPECT_FALSE(sheet->iconBtnForStyle(kStylePtb)->isSelected());
    EXPECT_EQ(price(), "90元");
    EXPECT_EQ(discountText(), "（9.0折）");
}

TEST_F(PaySheet, ARefusedAnswerShowsItsMessageAndSelectsNothing) {
    sim_->withState([](plat::Json& state) {
        state["account"]["payWayRefusal"] = {{"code", "0"}, {"msg", "暂无可用支付方式"}};
    });
    TNNewPayVC::loadToPayVCWithroleid("r1", "s1", "100", "CP-1", "60元宝", "六十元宝", {}, {});
    // Waits for the toast instead of using `open`, which waits for a balance text that belongs to
    // an accepted answer.
    ASSERT_TRUE(env.runUntil([&] { return ui.findByText("暂无可用支付方式") != nullptr; }, std::chrono::seconds(30),
                             "refusal toast"));
    auto sheet = openSheet();
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->payStyle(), kStyleNone);
    EXPECT_EQ(sheet->selectedIconBtn(), nullptr);
    // A refusal leaves the rows at full height, unlike an accepted answer with an empty list,
    // which collapses them all. The price stays at the undiscounted amount.
    EXPECT_EQ(sheet->rowHeightForStyle(kStyleStars), TNNewPayVC::kRowHeight);
    EXPECT_EQ(price(), "100元");
}

// With no answer at all the sheet falls back to one usable way at full price, while a refusal
// selects nothing. The two must stay apart: a refusal is the server's decision, a lost connection
// is not.
TEST_F(PaySheet, ATransportFailureSelectsAlipayH5WithoutAToast) {
    // Has to come before the sheet opens, because opening it sends the pay-way request.
    pointAtRefusedPort();
    TNNewPayVC::loadToPayVCWithroleid("r1", "s1", "100", "CP-1", "60元宝", "六十元宝", {}, {});
    ASSERT_TRUE(env.runUntil([&] { return openSheet() && openSheet()->payStyle() != kStyleNone; },
                             std::chrono::seconds(30), "failure"));
    auto sheet = openSheet();
    EXPECT_EQ(sheet->payStyle(), kStyleAlipayH5);
    EXPECT_EQ(price(), "100元");
    EXPECT_EQ(discountText(), "（10.0折）");
    EXPECT_EQ(ui.findByAccessibilityId(DWOMessage::kAccessibilityId), nullptr);
}

TEST_F(PaySheet, AnAmountThatIsNoNumberOpensNothing) {
    // The helper is shown first so that the check below means something: a rejected amount must
    // return before the step that hides the helper.
    DWOHelperBtn::show();
    // Letters, an empty text, two decimal points and a negative sum are all turned away with the
    // same message.
    for (const char* amount : {"12a", "", "1.2.3", "-1"}) {
        SCOPED_TRACE(amount);
        TNNewPayVC::loadToPayVCWithroleid("r1", "s1", amount, "CP-1", "60元宝", "六十元宝", {}, {});
        EXPECT_NE(ui.findByText("金额格式异常"), nullptr);
        env.runUntilIdle();
        EXPECT_EQ(root->presentedViewController(), nullptr);
        EXPECT_FALSE(DWOHelperBtn::isHidden());
    }
    // Checked once after the loop, so it holds for all four amounts: the format check comes before
    // any network call.
    EXPECT_TRUE(sim_->requests().empty());
}

// The helper is hidden while the sheet is up and returns on closing, unless the setting keeps it
// hidden. Closing also clears the order's amounts and voucher id, so a voucher cannot carry over
// into a later order.
TEST_F(PaySheet, ClosingBringsTheHelperBackUnlessSwitchedOffAndClearsTheAmounts) {
    for (bool switchedOff : {false, true}) {
        SCOPED_TRACE(switchedOff);
        ShareVale::sharedInstance()->setIsHideSuspend(switchedOff);
        setOffer(kAllWays, "0.85");
        auto sheet = open("100");
        ASSERT_TRUE(sheet);
        EXPECT_TRUE(DWOHelperBtn::isHidden());
        sheet->applyCoupon(voucher("9", "50", "10"));
        EXPECT_EQ(sheet->order().cid, "9");
        sheet->popAction();
        env.runUntilIdle();
        EXPECT_EQ(root->presentedViewController(), nullptr);
        EXPECT_EQ(DWOHelperBtn::isHidden(), switchedOff);
        // The local pointer keeps the sheet alive after it is dismissed, so its cleared order can
        // still be read.
        EXPECT_EQ(sheet->order().discountedMoney, "");
        EXPECT_EQ(sheet->order().afterVoucherMoney, "");
        EXPECT_FALSE(sheet->order().cid);
    }
}

TEST_F(PaySheet, AbsentValuesAreLeftOutOfTheWayAndVoucherRequests) {
    // With no channel id the key has to be missing from the request, not sent empty. It is `bb` in
    // the pay-way request and `f` in the voucher request; other tests here see both keys when a
    // channel is set.
    ShareVale::sharedInstance()->setChanelid(std::nullopt);
    setOffer(kAllWays);
    auto sheet = open("100");
    ASSERT_TRUE(sheet);
    const plat::Json ways = lastParams();
    EXPECT_EQ(ways.value("zz", ""), "player01");
    EXPECT_FALSE(ways.contains("bb")) << ways.dump();
    sheet->goToCoupons();
    ASSERT_TRUE(env.runUntil([&] { return lastRoute() == "/sdkapicoupon2/pay/getcoupons"; }, std::chrono::seconds(30),
                             "vouchers"));
    const plat::Json vouchers = lastParams();
    EXPECT_EQ(vouchers.value("mm", ""), "100");
    EXPECT_FALSE(vouchers.contains("f")) << vouchers.dump();
}

TEST_F(PaySheet, PayWithNothingSelectedDoesNothing) {
    setOffer(plat::Json::array());
    auto sheet = open("100");
    // `open` has already waited for the pay-way answer, so that request is in the count and only
    // an order could raise it.
    const auto before = sim_->requests().size();
    sheet->doPay();
    env.runUntilIdle();
    EXPECT_EQ(sim_->requests().size(), before);
    EXPECT_TRUE(sheet->payBtn()->isEnabled());
}

// ---- the voucher picker ----

class VoucherPicker : public pay_test::PaySheetTest {
protected:
    // Three vouchers cover the cases: 11 is for any game (gid 0) and needs 50 yuan, 12 is for this
    // game but needs 200, and 13 belongs to another game. Values are partly numbers and partly
    // text, so the model has to accept both.
    void SetUp() override {
        pay_test::PaySheetTest::SetUp();
        const std::string game = ShareVale::sharedInstance()->gameID().value_or("");
        setVouchers({{{"cid", 11},
                      {"coupon_name", "新手券"},
                      {"pay_money", 50},
                      {"coupon_money", 20},
                      {"av_time", "2026-12-31"},
                      {"gid", 0},
                      {"gamename", "仙途"}},
                     {{"cid", "12"},
                      {"coupon_name", "大额券"},
                      {"pay_money", "200"},
                      {"coupon_money", "50.5"},
                      {"av_time", "2026-12-31"},
                      {"gid", game},
                      {"gamename", "仙途"}},
                     {{"cid", 13},
                      {"coupon_name", "别的游戏"},
                      {"pay_money", 1},
                      {"coupon_money", 1},
                      {"av_time", "-"},
                      {"gid", "999999"},
                      {"gamename", "别处"}}});
        // Code 2 comes first, so Alipay H5 is selected and the sheet starts at 100 × 0.85 = 85
        // yuan. The vouchers are in place before the picker asks for them.
        setOffer(plat::Json::array({{{"z", 2}}, {{"z", 1}}}), "0.85");
        sheet = open("100");
    }
    // Waits for rows, not just for the picker, so it returns null when the list stays empty. A
    // test that expects an empty list has to wait in another way.
    std::shared_ptr<TNCouponsVC> openPicker() {
        sheet->goToCoupons();
        if (!env.runUntil([&] { return picker() && !picker()->dataSource().empty(); }, std::chrono::seconds(30),
                          "vouchers"))
            return nullptr;
        ui.layout();
        return picker();
    }
    // The picker is presented by the navigation controller that holds the sheet, so it is found
    // one level further up than the sheet.
    std::shared_ptr<TNCouponsVC> picker() const {
        auto nav = root->presentedViewController();
        return nav ? std::dynamic_pointer_cast<TNCouponsVC>(nav->presentedViewController()) : nullptr;
    }
    // Sorted from top to bottom, so an index here matches the row the player sees and the order of
    // `dataSource`, whatever order the view search returns.
    std::vector<std::shared_ptr<TNCouponsCell>> cells() const {
        auto found = ui.findAllOfClass<TNCouponsCell>(picker()->view().get());
        std::sort(found.begin(), found.end(),
                  [](const auto& a, const auto& b) { return a->frame().minY() < b->frame().minY(); });
        return found;
    }
    std::shared_ptr<TNNewPayVC> sheet;
};

TEST_F(VoucherPicker, ListsThePlayersVouchersForTheAmount) {
    auto list = openPicker();
    ASSERT_TRUE(list);
    EXPECT_EQ(list->modalPresentationStyle(), plat::ModalPresentationStyle::Custom);
    EXPECT_EQ(list->modalTransitionStyle(), plat::ModalTransitionStyle::CrossDissolve);
    EXPECT_TRUE(test::UiDriver::isVisible(*sheet->view()));  // the sheet stays beneath
    const auto params = lastParams();
    EXPECT_EQ(params["mm"], "100");
    EXPECT_EQ(params["z"], "player01");
    EXPECT_EQ(keysOf(params), (std::vector<std::string>{"z", "b", "e", "f", "mm"}));

    // Voucher 13 is for another game and must not appear, which leaves two of the three.
    ASSERT_EQ(list->dataSource().size(), 2u);
    EXPECT_EQ(list->dataSource()[0]->cid, "11");  // a number becomes its text
    EXPECT_EQ(list->dataSource()[0]->pay_money, "50");
    const auto rows = cells();
    ASSERT_EQ(rows.size(), 2u);
    struct Row {
        const char *name, *money, *least, *time, *kind;
        bool usable;
    };
    // The kind comes from the game id: 0 reads as a general voucher, this game's id as a dedicated
    // one. The 100-yuan order reaches the first minimum of 50 but not the second of 200, so only
    // the first button is enabled.
    const Row expected[] = {{"新手券", "20元", "满50元可用", "有效期:2026-12-31", "通用券", true},
                            {"大额券", "50.5元", "满200元可用", "有效期:2026-12-31", "专用券", false}};
    for (std::size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(rows[i]->nameL()->text(), expected[i].name);
        EXPECT_EQ(rows[i]->couponsL()->text(), expected[i].money);
        EXPECT_EQ(rows[i]->moneyL()->text(), expected[i].least);
        EXPECT_EQ(rows[i]->timeL()->text(), expected[i].time);
        EXPECT_EQ(rows[i]->showL()->text(), expected[i].kind);
        EXPECT_EQ(rows[i]->btn()->isEnabled(), expected[i].usable);
    }
}

TEST_F(VoucherPicker, ChoosingAppliesTheVoucherOnceAndClosesThePicker) {
    openPicker();
    auto rows = cells();
    ASSERT_EQ(rows.size(), 2u);
    ui.tap(*rows[1]->btn());  // disabled: nothing
    env.runUntilIdle();
    EXPECT_TRUE(picker());
    EXPECT_FALSE(sheet->order().cid);

    ui.tap(*rows[0]->btn());
    // Calls the handler directly, since a tap might no longer reach a picker that is closing. The
    // voucher may still be applied only once.
    rows[0]->btnClick();  // a second press while the picker leaves
    env.runUntilIdle();
    EXPECT_FALSE(picker());
    EXPECT_EQ(sheet->order().cid, "11");
    EXPECT_EQ(sheet->couponsBtn()->currentTitle(), "满50减20");
    EXPECT_EQ(price(), "68元");  // (100 - 20) × 0.85
    EXPECT_EQ(sheet->order().afterVoucherMoney, "80");
    sheet->setPayStyle(kStylePtb);
    // 80 yuan after the voucher are 800 coins, and 0.85 of that is 680. Changing the way keeps the
    // voucher.
    EXPECT_EQ(price(), "680平台币");

    // Choosing again starts from the order amount: vouchers never add up.
    openPicker();
    // If the voucher came off the already reduced 80, the order would stand at 60 yuan and the
    // price at 510 coins.
    cells()[0]->btnClick();
    env.runUntilIdle();
    EXPECT_EQ(sheet->order().afterVoucherMoney, "80");
    EXPECT_EQ(price(), "680平台币");
}

// Cancelling hands nothing back: the order has no voucher id, the price is still 85 yuan and the
// button keeps its invitation to choose.
TEST_F(VoucherPicker, ClosingWithoutChoosingLeavesThePrice) {
    openPicker()->doCancel();
    env.runUntilIdle();
    EXPECT_FALSE(picker());
    EXPECT_FALSE(sheet->order().cid);
    EXPECT_EQ(price(), "85元");
    EXPECT_EQ(sheet->couponsBtn()->currentTitle(), "选择代金券 >");
}

TEST_F(VoucherPicker, ARefusedListIsEmpty) {
    // The refusal carries a voucher in its data on purpose. The code decides, so that entry must
    // not be listed.
    answerWith("pay/getcoupons", {{"code", 0}, {"msg", "失败"}, {"data", plat::Json::array({{{"cid", 1}}})}});
    // Opens the picker by hand, because `openPicker` waits for rows that never come here.
    sheet->goToCoupons();
    ASSERT_TRUE(
        env.runUntil([&] { return lastRoute() == "/sdkapicoupon2/pay/getcoupons"; }, std::chrono::seconds(30), "list"));
    env.runUntilIdle();
    ASSERT_TRUE(picker());
    EXPECT_TRUE(picker()->dataSource().empty());
    EXPECT_EQ(ui.findByAccessibilityId(DWOMessage::kAccessibilityId), nullptr);
}

TEST_F(VoucherPicker, TheBoxLinkOpensTheBoxAddressAndCloses) {
    ShareVale::sharedInstance()->setIosWapBoxUrl(std::string("https://box.example.invalid/download"));
    // Stands in for the system browser: returning true marks the address as opened.
    plat::Application::shared().registerURLHandler("https", {[](const std::string&) { return true; }});
    openPicker()->goToGameBox();
    env.runUntilIdle();
    EXPECT_FALSE(picker());
    ASSERT_FALSE(plat::Application::shared().openedURLs().empty());
    EXPECT_EQ(plat::Application::shared().openedURLs().back(), "https://box.example.invalid/download");
    // An address of another scheme never reaches the system.
    ShareVale::sharedInstance()->setIosWapBoxUrl(std::string("javascript:alert(1)"));
    // `openedURLs` still holds the first address, so the second part compares the count before and
    // after. The picker closes either way, even when the address is turned away.
    const auto opened = plat::Application::shared().openedURLs().size();
    openPicker()->goToGameBox();
    env.runUntilIdle();
    EXPECT_FALSE(picker());
    EXPECT_EQ(plat::Application::shared().openedURLs().size(), opened);
    // This fixture's teardown does not remove URL handlers, so the test takes its own one out
    // again.
    plat::Application::shared().unregisterURLHandler("https");
}

}  // namespace pay_sheet_test
