// The pay sheet's arithmetic and its pay-way table, without a sheet: decimal prices rounded down
// to cents, the coin price as a ceiling, the discount's three written forms, and which rows the
// offered codes keep and which style comes first.
#include <gtest/gtest.h>

#include "account/pay/tn_pay_outcome_check.h"
#include "account/pay/tn_pay_price.h"

namespace {

using TNPayPrice::calculateMoney;

TEST(PayPrice, CalculateMoneyRoundsDownToCentsInDecimal) {
    struct Case {
        const char *a, *b, *way, *expected;
    };
    const Case cases[] = {
        {"9.9", "0.850000", "*", "8.41"},  // 8.415
        {"100", "0.850000", "*", "85"},
        {"100", "1.000000", "*", "100"},
        {"0.99", "0.500000", "*", "0.49"},          // 0.495
        {"99999.99", "0.850000", "*", "84999.99"},  // 84999.9915
        {"99999.99", "0.990000", "*", "98999.99"},  // 98999.9901
        {"100", "30", "-", "70"},
        {"10", "30", "-", "-20"},  // the sheet holds a negative at 0
        {"0.3", "0.1", "-", "0.2"},
        {"-0.001", "1", "*", "-0.01"},  // down is toward negative infinity
    };
    for (const auto& c : cases) {
        EXPECT_EQ(calculateMoney(c.a, c.b, c.way).value_or("none"), c.expected) << c.a << ' ' << c.way << ' ' << c.b;
    }
    EXPECT_FALSE(calculateMoney("12a", "1", "*"));
    EXPECT_FALSE(calculateMoney("1", "1", "/"));
}

TEST(PayPrice, CoinPriceIsTheCeilingOfTenTimesTheAmount) {
    struct Case {
        const char* amount;
        std::int64_t coins;
    };
    const Case cases[] = {
        {"8.41", 85},
        {"85", 850},
        {"0", 0},
        {"0.01", 1},
        {"0.1", 1},
        {"6.48", 65},
        // Single-precision arithmetic reads 84999.7 as 84999.703125 and gives 849998.
        {"84999.7", 849997},
        {"99999.99", 1000000},
        {"84999.99", 850000},
        {"16777216.1", 167772161},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TNPayPrice::coinPrice(c.amount), c.coins) << c.amount;
    EXPECT_EQ(TNPayPrice::coinLabel("8.41"), "85平台币");
    EXPECT_EQ(TNPayPrice::coinLabel("abc"), "0平台币");
}

TEST(PayPrice, DiscountFormsAndMissingOrZeroDiscount) {
    struct Case {
        plat::Json value;
        const char *arithmetic, *wire, *label;
    };
    const Case cases[] = {
        {"0.85", "0.850000", "0.85", "（8.5折）"},  {0.85, "0.850000", "0.85", "（8.5折）"},
        {"0.9", "0.900000", "0.90", "（9.0折）"},   {"1", "1.000000", "1.00", "（10.0折）"},
        {"0", "1.000000", "1.00", "（10.0折）"},    {0, "1.000000", "1.00", "（10.0折）"},
        {"", "1.000000", "1.00", "（10.0折）"},     {"abc", "1.000000", "1.00", "（10.0折）"},
        {"-0.5", "1.000000", "1.00", "（10.0折）"},  // never a negative price
        {"1.5", "1.000000", "1.00", "（10.0折）"},   // never above the item's price
        {1.01, "1.000000", "1.00", "（10.0折）"},   {nullptr, "1.000000", "1.00", "（10.0折）"},
    };
    for (const auto& c : cases) {
        const auto d = TNPayPrice::discountFrom(c.value.is_null() ? nullptr : &c.value);
        EXPECT_EQ(TNPayPrice::discountArithmeticText(d), c.arithmetic) << c.value.dump();
        EXPECT_EQ(TNPayPrice::discountWireText(d), c.wire) << c.value.dump();
        EXPECT_EQ(TNPayPrice::discountLabel(d), c.label) << c.value.dump();
    }
}

TEST(PayPrice, AmountCheckAndBalances) {
    for (const char* good : {"100", "9.9", "0.01", "99999.99"})
        EXPECT_TRUE(TNPayPrice::isPayableAmount(good)) << good;
    for (const char* bad : {"", "12a", "1.2.3", ".", "-5", "1e3", " 1"})
        EXPECT_FALSE(TNPayPrice::isPayableAmount(bad)) << bad;
    const plat::Json ttb = "500", djq = "20", star = 5.5;
    EXPECT_EQ(TNPayPrice::balanceText(&ttb, 0), "500");
    EXPECT_EQ(TNPayPrice::balanceText(&djq, 2), "20.00");
    EXPECT_EQ(TNPayPrice::balanceText(&star, 2), "5.50");
    EXPECT_EQ(TNPayPrice::balanceText(nullptr, 2), "0.00");
}

TEST(PayPrice, OfferedCodesKeepTheirRowsAndChooseTheFirstStyle) {
    using namespace TNPayPrice;
    struct Case {
        plat::Json codes;
        std::set<unsigned> rows;
        unsigned first;
        bool alipayTwo, wxpayTwo;
    };
    const Case cases[] = {
        {{1, 2, 3}, {kStylePtb, kStyleAlipayH5, kStyleWxH5}, kStylePtb, false, false},
        {{3, 1}, {kStyleWxH5, kStylePtb}, kStyleWxH5, false, false},
        {{2, 10}, {kStyleAlipayH5, kStyleStars}, kStyleAlipayH5, false, false},
        {{31, 2}, {kStyleGFAlipay, kStyleAlipayH5}, kStyleGFAlipay, true, false},
        {{5}, {kStyleGFAlipay}, kStyleGFAlipay, false, false},
        {{32}, {kStyleGFWx}, kStyleGFWx, false, true},
        {{6, 32}, {kStyleGFWx}, kStyleGFWx, false, true},  // the later form decides
        {{32, 6}, {kStyleGFWx}, kStyleGFWx, false, false},
        {{5, 31, 5}, {kStyleGFAlipay}, kStyleGFAlipay, false, false},
        {{4, "10"}, {kStyleDjq, kStyleStars}, kStyleDjq, false, false},  // a code as text
        {{99, 2}, {kStyleAlipayH5}, kStyleNone, false, false},           // an unknown first code selects nothing
        {plat::Json::array(), {}, kStyleNone, false, false},
    };
    for (const auto& c : cases) {
        plat::Json data = plat::Json::array();
        for (const auto& code : c.codes)
            data.push_back({{"z", code}, {"b", "way"}});
        const auto offer = readPayWays(data);
        EXPECT_EQ(offer.offered, c.rows) << c.codes.dump();
        EXPECT_EQ(offer.firstSelected, c.first) << c.codes.dump();
        EXPECT_EQ(offer.isAlipayTwo, c.alipayTwo) << c.codes.dump();
        EXPECT_EQ(offer.isWxpayTwo, c.wxpayTwo) << c.codes.dump();
    }
}

// A balance read again after a lost answer tells the order's story only when it fell by exactly
// this order's charge (paid) or did not move (not paid).
TEST(PayPrice, ABalanceReadAgainDecidesOnlyOnExactEvidence) {
    struct Case {
        const char *before, *charge, *now;  // nullptr: not known
        TNPayOutcome expected;
    };
    using O = TNPayOutcome;
    const Case cases[] = {
        {"500", "10", "490", O::Paid},       {"20.00", "1", "19", O::Paid},  // written apart, the same amount
        {"5.00", "0.85", "4.15", O::Paid},   {"500", "10", "500", O::NotPaid},
        {"0.50", "1", "0.5", O::NotPaid},  // a refusal: short of the price
        {"500", "10", "480", O::Unknown},  // moved by another amount (another order too)
        {"500", "10", "510", O::Unknown},  // a top-up meanwhile
        {"500", "10", "-10", O::Unknown},    {nullptr, "10", "490", O::Unknown},  // never shown before the tap
        {"500", nullptr, "490", O::Unknown}, {"500", "0", "500", O::Unknown},     // a charge of nothing proves nothing
    };
    auto decimal = [](const char* text) { return text ? plat::Decimal::parse(text) : std::optional<plat::Decimal>(); };
    for (const auto& c : cases) {
        EXPECT_EQ(judgeBalance(decimal(c.before), decimal(c.charge), *plat::Decimal::parse(c.now)), c.expected)
            << (c.before ? c.before : "?") << " - " << (c.charge ? c.charge : "?") << " -> " << c.now;
    }
    EXPECT_FALSE(TNPayPrice::balanceValue(nullptr));
    const plat::Json unreadable = "12a";
    EXPECT_FALSE(TNPayPrice::balanceValue(&unreadable));
}

}  // namespace
