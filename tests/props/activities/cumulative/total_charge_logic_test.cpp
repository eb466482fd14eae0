// The cumulative recharge reply rule: the notice, the tier on display and the counting tiers.
#include <gtest/gtest.h>

#include <optional>

#include "props/activities/cumulative/total_charge_logic.h"

namespace {

// Feeds `KXJHTotalChargeRule` short tier lists with a picked index and compares its whole answer.
std::shared_ptr<TCList> tier(std::int64_t refresh) {
    auto t = std::make_shared<TCList>();
    t->refresh_time = refresh;
    return t;
}

struct Row {
    const char* name;
    std::vector<std::shared_ptr<TCList>> tiers;
    // Empty when nothing has been picked yet, which is not the same as picking index 0.
    std::optional<std::size_t> picked;
    KXJHTotalChargeShow expected;
};

TEST(TotalChargeLogic, NoticePickAndCountdowns) {
    // Expected values read as notice, index shown and one flag per tier. A pick must be below the
    // list's size: 2 of three tiers is kept, while 1 of a single tier falls back to 0.
    const Row rows[] = {
        {"empty list ends", {}, 2, {true, 0, {}}},
        {"nothing picked yet shows the first", {tier(0), tier(60)}, std::nullopt, {false, 0, {false, true}}},
        {"pick kept", {tier(10), tier(0), tier(5)}, 2, {false, 2, {true, false, true}}},
        {"list shrank below the pick", {tier(10), tier(10)}, 3, {false, 0, {true, true}}},
        {"pick at the new end is gone", {tier(1)}, 1, {false, 0, {true}}},
        {"time run out or missing tier does not count",
         {tier(-5), nullptr, tier(0)},
         1,
         {false, 1, {false, false, false}}},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(KXJHTotalChargeRule(row.tiers, row.picked), row.expected) << row.name;
    }
}

}  // namespace
