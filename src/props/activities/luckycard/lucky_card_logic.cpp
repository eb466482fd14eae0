/*
 * Compares the two kinds' streaks to settle selection, taps and the way into the shop, keeping
 * nothing between calls.
 */
#include "props/activities/luckycard/lucky_card_logic.h"

#include <algorithm>

namespace {

std::int64_t streakOf(const KXJHLuckCounts& c, KXJHLuckKind kind) {
    return kind == KXJHLuckKind::Platinum ? c.bjStreak : c.zzStreak;
}

}  // namespace

KXJHLuckKind KXJHLuckKindAfterBind(const KXJHLuckCounts& c, KXJHLuckKind current) {
    // With both streaks at zero, or both running, neither test matches and the caller's selection
    // stands.
    if (c.bjStreak > 0 && c.zzStreak == 0) return KXJHLuckKind::Platinum;
    if (c.bjStreak == 0 && c.zzStreak > 0) return KXJHLuckKind::Supreme;
    return current;
}

KXJHLuckTap KXJHLuckTapRule(const KXJHLuckCounts& c, KXJHLuckKind tapped, KXJHLuckKind current) {
    const KXJHLuckKind other = tapped == KXJHLuckKind::Platinum ? KXJHLuckKind::Supreme : KXJHLuckKind::Platinum;
    // Tested before the selection, so a running rival streak blocks even the selected card.
    if (streakOf(c, other) > 0) return KXJHLuckTap::Locked;
    return tapped == current ? KXJHLuckTap::Start : KXJHLuckTap::Select;
}

bool KXJHLuckStartOpensShop(const KXJHLuckCounts& c, KXJHLuckKind kind) {
    const std::int64_t coin = kind == KXJHLuckKind::Platinum ? c.bjCoin : c.zzCoin;
    return coin == 0 && streakOf(c, kind) == 0;
}

// A streak of 5 gives 3.0, and -1 gives 0.0.
double KXJHLuckBarSteps(std::int64_t streak) { return std::clamp(static_cast<double>(streak), 0.0, kKXJHLuckSteps); }
