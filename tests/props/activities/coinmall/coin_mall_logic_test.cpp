// The coin mall's slot rules: the bar's fill per slot state and what a tap on a slot does.
#include <gtest/gtest.h>

#include <optional>

#include "props/activities/coinmall/coin_mall_logic.h"

namespace coin_mall_logic_test {

// Runs a table of slot states through the two pure rules of the coin mall, with no window or
// simulator: one gives the bar's fill, the other the action of a tap. Each row is checked on its
// own and its name is printed on failure.
struct Row {
    const char* name;
    std::optional<std::int64_t> state;
    std::size_t index;
    bool luxury;
    // Empty means the bar stays as it is. A sign-in slot at index 2 gives 2 steps while ready and
    // 3 once taken; a ready or taken luxury slot gives the full bar instead.
    std::optional<KXJHCoinFill> fill;
    KXJHCoinSlotTap tap;
};

TEST(CoinMallLogic, SlotFillAndTap) {
    const Row rows[] = {
        {"sign-in not yet: bar left, tip", 0, 1, false, std::nullopt, KXJHCoinSlotTap::Tip},
        {"sign-in ready: up to the slot, signs in", 1, 2, false, KXJHCoinFill{false, 2}, KXJHCoinSlotTap::SignIn},
        {"sign-in taken: past the slot, tip", 2, 2, false, KXJHCoinFill{false, 3}, KXJHCoinSlotTap::Tip},
        {"first slot ready fills nothing yet", 1, 0, false, KXJHCoinFill{false, 0}, KXJHCoinSlotTap::SignIn},
        {"luxury not yet: bar left, tip", 0, 3, true, std::nullopt, KXJHCoinSlotTap::Tip},
        {"luxury ready: full bar, loop gift", 1, 3, true, KXJHCoinFill{true, 0}, KXJHCoinSlotTap::LoopGift},
        {"luxury taken: full bar, tip", 2, 3, true, KXJHCoinFill{true, 0}, KXJHCoinSlotTap::Tip},
        {"unknown state: bar left, tip", 7, 1, false, std::nullopt, KXJHCoinSlotTap::Tip},
        {"no answer yet: tip", std::nullopt, 1, false, std::nullopt, KXJHCoinSlotTap::Tip},
    };
    for (const auto& row : rows) {
        // The fill rule takes a plain state, so the row without an answer is checked for its tap
        // only.
        if (row.state) {
            EXPECT_EQ(KXJHCoinSlotFill(*row.state, row.index, row.luxury), row.fill) << row.name;
        }
        EXPECT_EQ(KXJHCoinSlotTapRule(row.state, row.luxury), row.tap) << row.name;
    }
}

}  // namespace coin_mall_logic_test
