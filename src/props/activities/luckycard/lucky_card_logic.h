#pragma once
// The lucky card's rules over a reply's token counts and streaks, for both orientations: which
// kind is selected after a bind, what a tap on a card does, whether start opens the token shop,
// and how far the streak bar fills. Pure; any thread.
#include <cstdint>

enum class KXJHLuckKind { Platinum, Supreme };

// Tokens and running streak (0 to 3 steps) of each kind.
struct KXJHLuckCounts {
    std::int64_t bjCoin = 0, zzCoin = 0;
    std::int64_t bjStreak = 0, zzStreak = 0;
};

enum class KXJHLuckTap {
    Locked,  // the other kind has a streak running: it cannot be left
    Start,   // the selected kind's card again: start
    Select,  // the other kind becomes the selected one
};

inline constexpr double kKXJHLuckSteps = 3;

// After a bind: the kind whose streak runs when only one runs; otherwise `current` stays.
KXJHLuckKind KXJHLuckKindAfterBind(const KXJHLuckCounts& counts, KXJHLuckKind current);
// A tap on the card of `tapped` while `current` is selected.
KXJHLuckTap KXJHLuckTapRule(const KXJHLuckCounts& counts, KXJHLuckKind tapped, KXJHLuckKind current);
// Start opens the token shop when `kind` has neither tokens nor a streak; a streak goes on without
// a token.
bool KXJHLuckStartOpensShop(const KXJHLuckCounts& counts, KXJHLuckKind kind);
// The filled steps of the streak bar: a streak outside 0..3 would draw past the bar's ends.
double KXJHLuckBarSteps(std::int64_t streak);
