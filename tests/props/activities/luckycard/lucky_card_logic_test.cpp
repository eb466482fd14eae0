// The lucky card's rules: the kind selected after a bind, a card tap, start and the streak bar.
#include <gtest/gtest.h>

#include "props/activities/luckycard/lucky_card_logic.h"

namespace {

// Checks the lucky card's rules as plain functions, with no window or server: a table of token and
// streak counts goes through the bind, tap and start rules, and a second table through the streak
// bar. Each row gives the selection before the bind and what every rule must answer for it.
constexpr auto P = KXJHLuckKind::Platinum;
constexpr auto Z = KXJHLuckKind::Supreme;

struct Row {
    const char* name;
    KXJHLuckCounts counts;  // bj coin, zz coin, bj streak, zz streak
    KXJHLuckKind current;
    KXJHLuckKind afterBind;
    KXJHLuckTap tapPlatinum, tapSupreme;
    bool shopPlatinum, shopSupreme;
};

TEST(LuckyCardLogic, KindTapAndStart) {
    const Row rows[] = {
        {"nothing at all: selection stays, start opens the shop",
         {0, 0, 0, 0},
         Z,
         Z,
         KXJHLuckTap::Select,
         KXJHLuckTap::Start,
         true,
         true},
        {"tokens only: start plays", {2, 1, 0, 0}, P, P, KXJHLuckTap::Start, KXJHLuckTap::Select, false, false},
        {"platinum streak: platinum selected, supreme locked",
         {0, 3, 2, 0},
         Z,
         P,
         KXJHLuckTap::Select,
         KXJHLuckTap::Locked,
         false,
         false},
        {"supreme streak without tokens still plays",
         {0, 0, 0, 1},
         P,
         Z,
         KXJHLuckTap::Locked,
         KXJHLuckTap::Select,
         true,
         false},
        {"both streaks: selection stays, both locked",
         {0, 0, 1, 1},
         Z,
         Z,
         KXJHLuckTap::Locked,
         KXJHLuckTap::Locked,
         false,
         false},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(KXJHLuckKindAfterBind(row.counts, row.current), row.afterBind) << row.name;
        // Taps are judged against the selection before the bind, not afterBind. In the supreme
        // streak row platinum is still current, yet tapping it is Locked and tapping supreme is
        // Select.
        EXPECT_EQ(KXJHLuckTapRule(row.counts, P, row.current), row.tapPlatinum) << row.name;
        EXPECT_EQ(KXJHLuckTapRule(row.counts, Z, row.current), row.tapSupreme) << row.name;
        // The shop opens only for a kind with neither tokens nor a streak: {0, 3, 2, 0} has no
        // platinum token, but its streak of 2 keeps platinum out of the shop.
        EXPECT_EQ(KXJHLuckStartOpensShop(row.counts, P), row.shopPlatinum) << row.name;
        EXPECT_EQ(KXJHLuckStartOpensShop(row.counts, Z), row.shopSupreme) << row.name;
    }
}

TEST(LuckyCardLogic, BarStaysWithinItsSteps) {
    // The streak is clamped to 0 through 3: -2 gives 0 and 9 gives 3.
    const std::pair<std::int64_t, double> rows[] = {{-2, 0}, {0, 0}, {2, 2}, {3, 3}, {9, 3}};
    for (const auto& [streak, steps] : rows)
        EXPECT_EQ(KXJHLuckBarSteps(streak), steps) << streak;
}

}  // namespace
