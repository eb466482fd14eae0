/*
 * Maps a slot's state to a bar fill and its status to a tap action.
 */
#include "props/activities/coinmall/coin_mall_logic.h"

std::optional<KXJHCoinFill> KXJHCoinSlotFill(std::int64_t state, std::size_t index, bool luxury) {
    if (luxury) {
        if (state != 0) return KXJHCoinFill{true, 0};
        return std::nullopt;
    }
    // Slot 1 asks for 1 third when claimable and 2 thirds when taken.
    if (state == 1) return KXJHCoinFill{false, static_cast<double>(index)};
    if (state == 2) return KXJHCoinFill{false, static_cast<double>(index + 1)};
    return std::nullopt;
}

KXJHCoinSlotTap KXJHCoinSlotTapRule(std::optional<std::int64_t> status, bool luxury) {
    // An empty optional also differs from 1, so it gives Tip.
    if (status != 1) return KXJHCoinSlotTap::Tip;
    return luxury ? KXJHCoinSlotTap::LoopGift : KXJHCoinSlotTap::SignIn;
}
