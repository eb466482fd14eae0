#pragma once
// What the cumulative recharge pages show for a reply: the ended notice or the tiers, which tier is
// on display and which tiers' end-of-activity countdowns run. Both orientations. Pure; any thread.
#include <cstddef>
#include <memory>
#include <optional>
#include <vector>

#include "props/models/activity_payloads.h"

struct KXJHTotalChargeShow {
    bool ended = true;
    // The tier on display.
    std::size_t shown = 0;
    // Per tier: its countdown runs.
    std::vector<bool> counting;
    friend bool operator==(const KXJHTotalChargeShow&, const KXJHTotalChargeShow&) = default;
};

// A tier's countdown runs only with time left.
bool KXJHTotalChargeCounts(const TCList& tier);

// `picked`: the tier picked before (a tab, or the window's tier index); a pick the list no longer
// reaches gives way to the first tier, so nothing stays with a tier that is gone.
KXJHTotalChargeShow KXJHTotalChargeRule(const std::vector<std::shared_ptr<TCList>>& tiers,
                                        std::optional<std::size_t> picked);
