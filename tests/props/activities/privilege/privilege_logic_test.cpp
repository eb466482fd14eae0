// The tier rules of activities 3, 4 and 5: tier state to the controls shown and their texts,
// the tier lookup under a remembered index, and the texts and keys.
#include <gtest/gtest.h>

#include "props/activities/privilege/privilege_logic.h"

namespace {

// Builds a tier that differs only in its flags and time. The fixed fields return in the expected
// texts: the price 88 in "¥88购买", the title and id in "Gold9", and the id 9 in the countdown tick
// table.
List tier(std::int64_t open, std::int64_t buy, std::int64_t got, std::int64_t refresh = 0) {
    List t;
    t.ID = "9";
    t.title = "Gold";
    t.total_money = "88";
    t.is_open = open;
    t.is_buy = buy;
    t.is_get = got;
    t.refresh_time = refresh;
    return t;
}

constexpr auto Live = KXJHButtonLook::Live;
constexpr auto Spent = KXJHButtonLook::Spent;
// A default button stands for one that is not shown. The sponsor helper's empty default for buy
// means the same.
const KXJHTierButton none{};
const KXJHTierButton charge{true, Live, "充 值"};

// One line of the rule table: the inputs of KXJHPrivilegeTierControls and the complete set of
// controls expected from them.
struct Row {
    const char* name;
    long activity;
    List tier;
    bool openRecharge;
    KXJHTierControls want;
};

TEST(PrivilegeLogic, TierStatesShowTheirControls) {
    // Activities 3 and 5 show the money and threshold lines in every state, so the helper sets
    // both and a row names only its buttons.
    auto vip = [](KXJHTierButton get, KXJHTierButton chargeBtn) {
        KXJHTierControls c;
        c.get = get;
        c.charge = chargeBtn;
        c.moneyLine = c.thresholdLine = true;
        return c;
    };
    // Activity 4 leaves both text lines at their defaults and may instead have a buy button and a
    // countdown. The last flag asks for a running countdown to be cancelled, which the table
    // expects only for a tier both reached and bought.
    auto sponsor = [](KXJHTierButton get, KXJHTierButton buy = {}, bool countdown = false, bool cancel = false) {
        KXJHTierControls c;
        c.get = get;
        c.buy = buy;
        c.countdown = countdown;
        c.cancelCountdown = cancel;
        return c;
    };
    // The claimed flag counts only once a tier is reached or, in activity 4, bought: the row with
    // neither and is_get 1 still expects a spent 免费领取 and a live buy button. The recharge button
    // needs activity 3, an unclaimed tier and the switch on. An unknown id gives controls with
    // nothing set.
    const Row rows[] = {
        {"3 reached, claimed", 3, tier(1, 0, 1), true, vip({true, Spent, "已领取"}, none)},
        {"3 reached, switch on", 3, tier(1, 0, 0), true, vip({true, Live, "一键领取"}, charge)},
        {"3 reached, switch off", 3, tier(1, 0, 0), false, vip({true, Live, "一键领取"}, none)},
        {"3 not reached", 3, tier(0, 0, 0), true, vip({true, Spent, "一键领取"}, charge)},
        {"5 never recharges", 5, tier(1, 0, 0), true, vip({true, Live, "一键领取"}, none)},
        {"5 not reached", 5, tier(0, 0, 0), true, vip({true, Spent, "一键领取"}, none)},
        {"4 reached, claimed", 4, tier(1, 0, 1), true, sponsor({true, Spent, "已领取"})},
        {"4 reached and bought", 4, tier(1, 1, 0), true, sponsor({true, Live, "免费领取"}, {}, false, true)},
        {"4 reached", 4, tier(1, 0, 0), true, sponsor({true, Live, "免费领取"})},
        {"4 bought, claimed", 4, tier(0, 1, 1), true, sponsor({true, Spent, "已领取"})},
        {"4 bought", 4, tier(0, 1, 0), true, sponsor({true, Live, "立即领取"})},
        {"4 neither, counting", 4, tier(0, 0, 0, 3661), true,
         sponsor({true, Spent, "免费领取"}, {true, Live, "¥88购买"}, true)},
        {"4 neither, no time", 4, tier(0, 0, 0, 0), true, sponsor({true, Spent, "免费领取"}, {true, Live, "¥88购买"})},
        {"4 neither, claimed flag", 4, tier(0, 0, 1, 5), true,
         sponsor({true, Spent, "免费领取"}, {true, Live, "¥88购买"}, true)},
        {"other id", 7, tier(1, 0, 0), true, KXJHTierControls{}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const KXJHTierControls got = KXJHPrivilegeTierControls(row.activity, row.tier, row.openRecharge);
        // The three buttons are compared singly first, so that a failure names the button at
        // fault. The comparison of the whole then covers the line and countdown flags too.
        EXPECT_EQ(got.get, row.want.get);
        EXPECT_EQ(got.buy, row.want.buy);
        EXPECT_EQ(got.charge, row.want.charge);
        EXPECT_EQ(got, row.want);
    }
}

TEST(PrivilegeLogic, ARememberedIndexBeyondAShrunkListSelectsTheFirstTier) {
    std::vector<std::shared_ptr<List>> tiers{std::make_shared<List>(tier(1, 0, 0)),
                                             std::make_shared<List>(tier(0, 0, 0))};
    // The list has two tiers, so only 0 and 1 stand. Index 2 goes to 0, not to the last tier 1,
    // and so does -1.
    const std::pair<long, long> cases[] = {{0, 0}, {1, 1}, {2, 0}, {7, 0}, {-1, 0}};
    for (const auto& [index, want] : cases) {
        EXPECT_EQ(KXJHTierIndex(tiers, index), want) << index;
        // The pointers are compared, so the lookup must return the list's own tier and not a copy.
        EXPECT_EQ(KXJHTierAt(tiers, index), tiers[static_cast<std::size_t>(want)]) << index;
    }
    // With no tiers there is no first one to fall back on, and the result is null.
    EXPECT_EQ(KXJHTierAt(std::vector<std::shared_ptr<List>>{}, 0), nullptr);
}

TEST(PrivilegeLogic, TextsPathsAndCountdownKeys) {
    EXPECT_EQ(KXJHMoneyText(3, "128"), "已经充值：128元");
    EXPECT_EQ(KXJHMoneyText(4, "128"), "累计充值：128元");
    EXPECT_EQ(KXJHMoneyText(5, "0"), "累计充值：0元");
    EXPECT_EQ(KXJHThresholdText("98"), "(累计充值98元领取)");
    // Activity 3 has the bare path, while 4 and 5 add their id to it.
    EXPECT_EQ(KXJHPrivilegeClaimPath(3), "/getprop/privilege");
    EXPECT_EQ(KXJHPrivilegeClaimPath(4), "/getprop/privilege4");
    EXPECT_EQ(KXJHPrivilegeClaimPath(5), "/getprop/privilege5");
    // The name is the title followed by the id, "Gold" and "9", so tiers that share a title still
    // get different names.
    EXPECT_EQ(KXJHTierCountdownName(tier(0, 0, 0, 5)), "Gold9");
    EXPECT_TRUE(KXJHTierCounts(tier(0, 0, 0, 5)));
    // Time left is not enough by itself: with 5 seconds to go, a bought and claimed tier does not
    // count, nor does a reached one. The last line has neither flag but no time.
    EXPECT_FALSE(KXJHTierCounts(tier(0, 1, 1, 5)));
    EXPECT_FALSE(KXJHTierCounts(tier(1, 0, 0, 5)));
    EXPECT_FALSE(KXJHTierCounts(tier(0, 0, 0, 0)));
}

TEST(PrivilegeLogic, ACountdownTickHidesTheCaptionOnlyForABoughtAndReachedTier) {
    using enum KXJHCountdownTick;
    // A tick pairs the tier on the page with the id of the tier whose countdown fired and the
    // seconds left. The helper's tiers have id 9, so "9" is the page's own tick and "7" is another
    // tier's.
    struct Tick {
        const char* name;
        List shown;
        const char* counting;
        double remaining;
        KXJHCountdownTick want;
    };
    // A bought and reached tier hides the caption whichever tier ticks. Otherwise Show needs the
    // tier's own id and time left; another tier's tick, or 0 seconds, leaves the caption as it is.
    const Tick ticks[] = {
        {"bought and reached", tier(1, 1, 0), "9", 30, Hide},
        {"bought and reached, other tier counting", tier(1, 1, 0), "7", 30, Hide},
        {"bought, not reached", tier(0, 1, 0), "9", 30, Show},
        {"bought, not reached, other tier counting", tier(0, 1, 0), "7", 30, Keep},
        {"not bought", tier(0, 0, 0), "9", 3661, Show},
        {"not bought, reached", tier(1, 0, 0), "9", 30, Show},
        {"not bought, time up", tier(0, 0, 0), "9", 0, Keep},
        {"not bought, other tier counting", tier(0, 0, 0), "7", 30, Keep},
    };
    for (const Tick& t : ticks) {
        EXPECT_EQ(KXJHTierCountdownTick(t.shown, t.counting, t.remaining), t.want) << t.name;
    }
}

}  // namespace
