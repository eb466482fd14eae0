/*
 * Turns the tier list and an earlier pick into a display state; an empty list returns early with
 * `shown` at 0 and `counting` empty.
 */
#include "props/activities/cumulative/total_charge_logic.h"

bool KXJHTotalChargeCounts(const TCList& tier) { return tier.refresh_time > 0; }

KXJHTotalChargeShow KXJHTotalChargeRule(const std::vector<std::shared_ptr<TCList>>& tiers,
                                        std::optional<std::size_t> picked) {
    KXJHTotalChargeShow show;
    show.ended = tiers.empty();
    if (show.ended) return show;
    show.shown = picked && *picked < tiers.size() ? *picked : 0;
    // A null tier adds false, so `counting` keeps one entry per tier.
    for (const auto& tier : tiers)
        show.counting.push_back(tier && KXJHTotalChargeCounts(*tier));
    return show;
}
