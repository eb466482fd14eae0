#pragma once
// The coin mall's sign-in slots: how far a slot's state fills the bar and what a tap on a slot
// does. Pure; any thread.
#include <cstddef>
#include <cstdint>
#include <optional>

// The fill a slot asks of the bar: all of it, or so many thirds.
struct KXJHCoinFill {
    bool full = false;
    double steps = 0;
    friend bool operator==(const KXJHCoinFill&, const KXJHCoinFill&) = default;
};

enum class KXJHCoinSlotTap {
    SignIn,    // a ready sign-in slot
    LoopGift,  // the ready luxury slot
    Tip,       // anything else shows the slot's tip
};

// `state` 0 not yet, 1 claimable, 2 taken, of slot `index`; `luxury` the luxury pack's slot. The
// luxury slot fills the bar once it is not "not yet"; a claimable sign-in slot fills up to it, a
// taken one past it; otherwise the bar is left as it is.
std::optional<KXJHCoinFill> KXJHCoinSlotFill(std::int64_t state, std::size_t index, bool luxury);
// A tap on a slot with `status` (none before the first answer).
KXJHCoinSlotTap KXJHCoinSlotTapRule(std::optional<std::int64_t> status, bool luxury);
