#pragma once
// The tier rules of the privilege activities (3, 4, 5), shared by both orientations: which of
// the claim, buy and recharge controls a tier shows and how, the money and threshold lines, the
// countdown keys. Pure; any thread.
#include <memory>
#include <string>
#include <vector>

#include "props/kit/tier_state.h"
#include "props/models/activity_payloads.h"

// What a tier shows. Every bind starts from all hidden, so nothing lingers from another activity.
struct KXJHTierControls {
    KXJHTierButton get, buy, charge;
    bool moneyLine = false;        // ids 3 and 5
    bool thresholdLine = false;    // ids 3 and 5
    bool countdown = false;        // id 4: the tier's countdown caption may show
    bool cancelCountdown = false;  // id 4: bought tier, its countdown stops
    friend bool operator==(const KXJHTierControls&, const KXJHTierControls&) = default;
};

inline constexpr const char* kKXJHRechargeTitle = "充 值";

// The VIP gift logic (3, 5) or the sponsor logic (4) for `tier`; `openRecharge` is the
// application's recharge switch. Other ids show nothing.
KXJHTierControls KXJHPrivilegeTierControls(long activity, const List& tier, bool openRecharge);

// The application's recharge switch: "openRecharge" of "KXJHPLIST" formats as "1".
bool KXJHOpenRechargeSwitch();

// The tiers whose countdowns run: not reached, not claimed, with time left.
bool KXJHTierCounts(const List& tier);
// What a tier countdown's tick does to the caption: a tier on display that is bought and reached
// hides it; a bought tier not yet reached keeps counting. Otherwise the counting tier on display
// shows it while time is left, and any other tick leaves it as it is.
enum class KXJHCountdownTick { Hide, Show, Keep };
KXJHCountdownTick KXJHTierCountdownTick(const List& shown, const std::string& countingId, double remaining);
// A tier's countdown name under its activity: title then id ("Gold9" for "4-Gold9").
std::string KXJHTierCountdownName(const List& tier);

// "已经充值：%@元" (3) or "累计充值：%@元"; "(累计充值%@元领取)".
std::string KXJHMoneyText(long activity, const std::string& total);
std::string KXJHThresholdText(const std::string& total);
// The claim path by activity.
std::string KXJHPrivilegeClaimPath(long activity);
