// What one game wins: the end answer's "msg" read as a 32-bit integer, times the tier.
#include <gtest/gtest.h>

#include <limits>

#include "props/activities/tapgame/tap_game_pages.h"

namespace {

// Reading skips leading spaces and stops at the first character that is no digit, so " 12倍" gives
// 12 and "倍" gives 0, as does a missing msg. A fraction is cut, 2.9 to 2, and values beyond 32
// bits stop at the nearer limit instead of wrapping.
TEST(TapGameAmount, TheMultiplierIsTheMessageReadAsAnInteger) {
    struct Case {
        plat::Json reply;
        std::int32_t multiplier;
    };
    const Case cases[] = {
        {{{"code", 200}, {"msg", "3"}}, 3},
        {{{"code", 200}, {"msg", 3}}, 3},
        {{{"code", 200}, {"msg", " 12倍"}}, 12},
        {{{"code", 200}, {"msg", "-2"}}, -2},
        {{{"code", 200}, {"msg", "倍"}}, 0},
        {{{"code", 200}, {"msg", 2.9}}, 2},
        {{{"code", 200}}, 0},
        {{{"code", 200}, {"msg", "99999999999999999999"}}, std::numeric_limits<std::int32_t>::max()},
        {{{"code", 200}, {"msg", "-99999999999"}}, std::numeric_limits<std::int32_t>::min()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(KXJHTapGameMultiplier(c.reply), c.multiplier) << c.reply.dump();
}

TEST(TapGameAmount, TheAmountIsTheTierTimesTheMultiplierWithoutOverflow) {
    constexpr auto kMax = std::numeric_limits<std::int64_t>::max();
    EXPECT_EQ(KXJHTapGameAmount(100, 3), 300);
    EXPECT_EQ(KXJHTapGameAmount(30, 0), 0);
    // Three times half the maximum leaves the 64-bit range, so the product is held at the maximum,
    // or at the minimum when the multiplier is negative.
    EXPECT_EQ(KXJHTapGameAmount(kMax / 2, 3), kMax);
    EXPECT_EQ(KXJHTapGameAmount(kMax / 2, -3), std::numeric_limits<std::int64_t>::min());
}

}  // namespace
