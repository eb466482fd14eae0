/*
 * Checks plat::Decimal, an exact base-ten number of at most 37 digits, from parsing through
 * arithmetic and rounding to printing and conversion. Values mostly go in as text through d() and
 * come out as text, which keeps binary fractions out of the exact checks. Arithmetic returns a
 * result that carries either a value or an error, while parse and toInt64 return an optional. The
 * pricing test joins the steps: multiply, round down to cents, multiply by ten, raise to a whole
 * number. The static_asserts at the end guard which number types may become a Decimal.
 */
#include "platform/foundation/decimal.h"

#include <gtest/gtest.h>

#include <string>
#include <type_traits>

namespace decimal_test {

using plat::Decimal;
using plat::RoundingMode;

// A bad literal fails the test and yields zero, so a table loop can carry on.
Decimal d(const char* text) {
    auto v = Decimal::parse(text);
    EXPECT_TRUE(v.has_value()) << text;
    return v.value_or(Decimal{});
}

TEST(Decimal, ParsesAndPrintsTheShortestText) {
    // Printed text has one form per value: no plus sign, no exponent, no needless zeros and no
    // minus on zero. The long entries at the end sit at the edge of 37 digits.
    const std::pair<const char*, const char*> cases[] = {
        {"12.5", "12.5"},
        {"0.01", "0.01"},
        {"-3", "-3"},
        {"+7", "7"},
        {"85.00", "85"},
        {"8.410", "8.41"},
        {"0.50", "0.5"},
        {".5", "0.5"},
        {"5.", "5"},
        {"-0", "0"},
        {"-0.000", "0"},
        {"007.5", "7.5"},
        {"1e3", "1000"},
        {"1.5E-2", "0.015"},
        {"-2.5e+1", "-25"},
        {"0.850000", "0.85"},
        {"99999999999999999999.99", "99999999999999999999.99"},
        {"1234567890123456789012345678901234567", "1234567890123456789012345678901234567"},
        {"0.0000000000000000000000000000000000001", "0.0000000000000000000000000000000000001"},
    };
    for (const auto& [text, printed] : cases) {
        auto v = Decimal::parse(text);
        ASSERT_TRUE(v.has_value()) << text;
        EXPECT_EQ(v->toString(), printed) << text;
    }
}

TEST(Decimal, InvalidTextIsRejectedNotZero) {
    // The whole text must be a number, so spaces, commas, hex and full-width digits are refused.
    // The last three are well formed but do not fit: 1e40 alone would take 41 digits.
    const char* invalid[] = {"",
                             "-",
                             "+",
                             ".",
                             "-.",
                             "12a",
                             "a12",
                             "1.2.3",
                             " 1",
                             "1 ",
                             "1,5",
                             "0x10",
                             "nan",
                             "inf",
                             "1e",
                             "1e+",
                             "--1",
                             "1-",
                             "１２",
                             "12345678901234567890123456789012345678",  // 38 digits
                             "1e-40",
                             "1e40"};
    for (const char* text : invalid) {
        EXPECT_FALSE(Decimal::parse(text).has_value()) << '"' << text << '"';
    }
}

TEST(Decimal, ArithmeticIsExact) {
    struct Case {
        const char* a;
        char op;
        const char* b;
        const char* expected;
    };
    // 20 nines times 17 nines just fits 37 digits, and one more nine overflows. Quotients that do
    // not end are rounded at 18 places, so 2/3 ends in 7, but a dividend with 21 places divided by
    // 1 keeps them all.
    const Case cases[] = {
        {"0.1", '+', "0.2", "0.3"},
        {"9.99", '*', "0.8", "7.992"},
        {"9.9", '*', "0.850000", "8.415"},
        {"100", '*', "0.850000", "85"},
        {"100", '-', "120", "-20"},
        {"0.3", '-', "0.1", "0.2"},
        {"1.005", '*', "1000", "1005"},
        {"12345678901234567.89", '+', "0.01", "12345678901234567.9"},
        {"99999999999999999999", '*', "99999999999999999", "9999999999999999899900000000000000001"},
        {"99999999999999999999", '*', "999999999999999999", nullptr},  // 38 digits: overflow
        {"1", '/', "3", "0.333333333333333333"},
        {"2", '/', "3", "0.666666666666666667"},
        {"10", '/', "4", "2.5"},
        {"-7", '/', "2", "-3.5"},
        {"1", '/', "0.001", "1000"},
        {"100000000000000000000", '/', "1", "100000000000000000000"},
        {"0.000000000000000000001", '/', "1", "0.000000000000000000001"},
    };
    for (const auto& c : cases) {
        const Decimal a = d(c.a);
        const Decimal b = d(c.b);
        auto r = c.op == '+' ? a.plus(b) : c.op == '-' ? a.minus(b) : c.op == '*' ? a.times(b) : a.dividedBy(b);
        // A null expectation stands for overflow; the result then holds no value to print.
        if (c.expected == nullptr) {
            EXPECT_FALSE(r.ok()) << c.a << c.op << c.b << " should overflow";
            continue;
        }
        ASSERT_TRUE(r.ok()) << c.a << c.op << c.b << ": " << r.error().message;
        EXPECT_EQ(r->toString(), c.expected) << c.a << c.op << c.b;
    }
}

TEST(Decimal, ErrorsInsteadOfWrongResults) {
    EXPECT_FALSE(d("1").dividedBy(Decimal{}).ok());
    const Decimal big = d("9999999999999999999999999999999999999");  // 37 nines
    // 37 nines is the largest whole value: adding 1 gives a 38-digit number. The limit is
    // symmetric, so the negated value survives minus 0 but not minus 1.
    EXPECT_FALSE(big.plus(Decimal(1)).ok());
    EXPECT_FALSE(big.times(Decimal(10)).ok());
    EXPECT_TRUE(big.minus(Decimal(1)).ok());
    EXPECT_TRUE(big.negated().minus(Decimal(0)).ok());
    EXPECT_FALSE(big.negated().minus(Decimal(1)).ok());
    // Different scales that cannot be aligned within 37 digits.
    EXPECT_FALSE(d("1000000000000000000000000000000").plus(d("0.0000001")).ok());
}

TEST(Decimal, RoundingModes) {
    struct Case {
        const char* value;
        int places;
        RoundingMode mode;
        const char* expected;
    };
    // Up goes toward positive infinity, so -84.1 becomes -84, and any remainder counts, so
    // 85.0000001 becomes 86. HalfUp sends ties away from zero, -2.5 to -3, while HalfEven picks
    // the even neighbour, 2.5 to 2 and 3.5 to 4.
    const Case cases[] = {
        {"8.415", 2, RoundingMode::Down, "8.41"},
        {"8.419999", 2, RoundingMode::Down, "8.41"},
        {"85", 2, RoundingMode::Down, "85"},
        {"-8.411", 2, RoundingMode::Down, "-8.42"},  // down is toward negative infinity
        {"-8.411", 2, RoundingMode::TowardZero, "-8.41"},
        {"84.1", 0, RoundingMode::Up, "85"},
        {"85", 0, RoundingMode::Up, "85"},
        {"85.0000001", 0, RoundingMode::Up, "86"},
        {"-84.1", 0, RoundingMode::Up, "-84"},
        {"2.5", 0, RoundingMode::HalfEven, "2"},
        {"3.5", 0, RoundingMode::HalfEven, "4"},
        {"2.5", 0, RoundingMode::HalfUp, "3"},
        {"-2.5", 0, RoundingMode::HalfUp, "-3"},
        {"0.001", 2, RoundingMode::TowardZero, "0"},
        {"-0.001", 2, RoundingMode::TowardZero, "0"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(d(c.value).rounded(c.places, c.mode).toString(), c.expected)
            << c.value << " to " << c.places << " places, mode " << static_cast<int>(c.mode);
    }
}

TEST(Decimal, PricingSteps) {
    // Amount times discount, rounded down to cents; the coin price is ten coins per yuan, raised to
    // the next whole coin.
    struct Case {
        const char* amount;
        const char* discount;
        const char* payable;
        std::int64_t coins;
    };
    const Case cases[] = {
        {"100", "0.850000", "85", 850},
        {"9.9", "0.850000", "8.41", 85},
        {"9.99", "0.800000", "7.99", 80},
        {"0.01", "0.850000", "0", 0},
        {"0.07", "1.000000", "0.07", 1},
        {"648", "0.880000", "570.24", 5703},
        {"99999.99", "1.000000", "99999.99", 1000000},
    };
    for (const auto& c : cases) {
        // For 9.9 at 0.85 the product 8.415 is cut to 8.41; ten times that is 84.1, raised to 85
        // coins. The coins must come from the rounded amount: 0.01 at 0.85 is 0.0085, cut to 0 and
        // so 0 coins, while the raw product would give 1.
        const Decimal payable = d(c.amount).times(d(c.discount)).value().roundedDownToCents();
        EXPECT_EQ(payable.toString(), c.payable) << c.amount << " x " << c.discount;
        const auto coins = payable.times(Decimal(10)).value().ceiling().toInt64();
        ASSERT_TRUE(coins.has_value());
        EXPECT_EQ(*coins, c.coins) << c.amount << " x " << c.discount;
    }
}

TEST(Decimal, ComparesByValue) {
    EXPECT_EQ(d("1.50"), d("1.5"));
    EXPECT_EQ(d("0"), d("-0.00"));
    EXPECT_LT(d("0.1"), d("0.10000000000000000000000000000000001"));
    EXPECT_LT(d("-2"), d("-1.99"));
    // Aligning two such values to a common scale would take more than 37 digits; comparing them
    // still has to give the right order, with either sign and in either position.
    EXPECT_GT(d("1000000000000000000000000000000"), d("0.0000000000000000000000000000000000001"));
    EXPECT_LT(d("-1000000000000000000000000000000"), d("0.0000000000000000000000000000000000001"));
    EXPECT_LT(d("0.0000000000000000000000000000000000001"), d("1000000000000000000000000000000"));
    EXPECT_EQ(Decimal(85), d("85.000"));
}

TEST(Decimal, FixedTextAndConversions) {
    EXPECT_EQ(d("8.415").toFixedString(2, RoundingMode::Down), "8.41");
    EXPECT_EQ(d("100").toFixedString(2), "100.00");
    // Rounding to zero drops the sign, while a value that stays below zero keeps it in the padded
    // text.
    EXPECT_EQ(d("-0.5").toFixedString(0, RoundingMode::HalfEven), "0");
    EXPECT_EQ(d("-0.05").toFixedString(3), "-0.050");
    EXPECT_DOUBLE_EQ(d("8.41").toDouble(), 8.41);
    EXPECT_EQ(d("850.00").toInt64(), 850);
    EXPECT_FALSE(d("850.5").toInt64().has_value());
    // This is 2^63, one more than int64 can hold; its negative is the smallest int64 and must
    // pass, so it cannot be built by negating a positive int64.
    EXPECT_FALSE(d("9223372036854775808").toInt64().has_value());
    EXPECT_EQ(d("-9223372036854775808").toInt64(), INT64_MIN);
    EXPECT_EQ(Decimal::fromScaled(841, 2)->toString(), "8.41");
}

}  // namespace decimal_test

static_assert(std::is_convertible_v<int, plat::Decimal>);
static_assert(std::is_convertible_v<std::uint64_t, plat::Decimal>);
static_assert(!std::is_convertible_v<double, plat::Decimal>, "binary fractions must not become money silently");
// Stricter than the check for double: it rules out explicit construction too, not just silent
// conversion.
static_assert(!std::is_constructible_v<plat::Decimal, float>);
