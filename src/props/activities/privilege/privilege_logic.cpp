/*
 * Turns a tier's flags, its remaining time and the activity number into the buttons, texts and
 * countdown decisions a page shows. `KXJHPrivilegeTierControls` picks one of two rule sets, and
 * each starts from hidden controls and switches on what applies. Nothing is stored between calls;
 * the recharge switch alone is read from the configuration.
 */
#include "props/activities/privilege/privilege_logic.h"

#include "kit/data_format.h"
#include "platform/foundation/bundle.h"
#include "platform/foundation/json.h"

namespace {

KXJHTierButton live(std::string title) { return {true, KXJHButtonLook::Live, std::move(title)}; }
KXJHTierButton spent(std::string title) { return {true, KXJHButtonLook::Spent, std::move(title)}; }

KXJHTierControls vipLogic(long activity, const List& tier, bool openRecharge) {
    KXJHTierControls c;
    c.moneyLine = true;
    c.thresholdLine = true;
    if (activity == 3 && openRecharge) c.charge = live(kKXJHRechargeTitle);
    // Claimed counts only together with reached, and it also withdraws the recharge button set
    // above. A tier with `is_get` set but `is_open` 0 ends in the last branch.
    if (tier.is_open != 0 && tier.is_get != 0) {
        c.get = spent("已领取");
        c.charge = {};
    } else if (tier.is_open != 0) {
        c.get = live("一键领取");
    } else {
        c.get = spent("一键领取");
    }
    return c;
}

KXJHTierControls sponsorLogic(const List& tier) {
    KXJHTierControls c;
    // Flags count here only when exactly 1, while `vipLogic` takes any non-zero value.
    const bool open = tier.is_open == 1, bought = tier.is_buy == 1, got = tier.is_get == 1;
    if (got && (open || bought)) {
        c.get = spent("已领取");
    } else if (open) {
        c.get = live("免费领取");
        c.cancelCountdown = bought;
    } else if (bought) {
        c.get = live("立即领取");
    } else {
        c.get = spent("免费领取");
        // A tier with `total_money` "30" and `refresh_time` 60 gets "¥30购买" and its countdown;
        // with `refresh_time` 0 the offer stays without one.
        c.buy = live("¥" + tier.total_money + "购买");
        c.countdown = tier.refresh_time >= 1;
    }
    return c;
}

}  // namespace

KXJHTierControls KXJHPrivilegeTierControls(long activity, const List& tier, bool openRecharge) {
    if (activity == 3 || activity == 5) return vipLogic(activity, tier, openRecharge);
    if (activity == 4) return sponsorLogic(tier);
    return {};
}

bool KXJHOpenRechargeSwitch() { return KXJHDataFormat::KXJHConfigText("openRecharge") == "1"; }

bool KXJHTierCounts(const List& tier) { return tier.is_open == 0 && tier.is_get == 0 && tier.refresh_time > 0; }

KXJHCountdownTick KXJHTierCountdownTick(const List& shown, const std::string& countingId, double remaining) {
    if (shown.is_buy == 1 && shown.is_open == 1) return KXJHCountdownTick::Hide;
    // A tick of a tier that is not on display must not write its time into the shared caption,
    // hence the comparison of ids.
    if (remaining > 0 && shown.ID == countingId) return KXJHCountdownTick::Show;
    return KXJHCountdownTick::Keep;
}

std::string KXJHTierCountdownName(const List& tier) { return tier.title + tier.ID; }

std::string KXJHMoneyText(long activity, const std::string& total) {
    return std::string(activity == 3 ? "已经" : "累计") + "充值：" + total + "元";
}

std::string KXJHThresholdText(const std::string& total) { return "(累计充值" + total + "元领取)"; }

std::string KXJHPrivilegeClaimPath(long activity) {
    switch (activity) {
        case 4:
            return "/getprop/privilege4";
        case 5:
            return "/getprop/privilege5";
        default:
            return "/getprop/privilege";
    }
}
