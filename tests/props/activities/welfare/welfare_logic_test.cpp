// The text and state rules of the welfare rows and tiles: the online minutes, the vertical tier
// title, the claim button of a grid row and of a tier tile.
#include <gtest/gtest.h>

#include "platform/ui/font.h"
#include "platform/ui/text_engine.h"
#include "props/activities/welfare/holiday_tile.h"
#include "props/activities/welfare/online_welfare_pages.h"
#include "props/activities/welfare/online_welfare_rows.h"

namespace {

// The seconds arrive as text. Part minutes are dropped (119 gives 1, 125.9 gives 2), empty or
// non-numeric text counts as 0, and a negative value keeps its sign, so -120 gives -2.
TEST(WelfareLogic, OnlineSecondsBecomeWholeMinutes) {
    const std::vector<std::pair<std::string, std::string>> cases{{"59", "0"},    {"60", "1"},   {"119", "1"},
                                                                 {"3600", "60"}, {"", "0"},     {"abc", "0"},
                                                                 {"125.9", "2"}, {"-120", "-2"}};
    for (const auto& [seconds, minutes] : cases)
        EXPECT_EQ(KXJHOnlineMinutes(seconds), minutes) << seconds;
}

// The break goes between characters and not after the last one, so a single character comes back
// unchanged and an empty title stays empty.
TEST(WelfareLogic, VerticalTextBreaksBetweenWholeCharacters) {
    const std::vector<std::pair<std::string, std::string>> cases{
        {"", ""},
        {"春", "春"},
        {"新春", "新\n春"},
        {"吉祥如意", "吉\n祥\n如\n意"},
        {"V8", "V\n8"},
        // A character outside the basic plane is not split into halves.
        {"福\U0001F9E7", "福\n\U0001F9E7"}};
    for (const auto& [text, vertical] : cases)
        EXPECT_EQ(KXHolidayChildCell::setVerticalText(text), vertical) << text;
}

TEST(WelfareLogic, ATitleShrinksOnlyAsFarAsItsLabelNeeds) {
    const char* face = "YouSheBiaoTiHei";
    const std::string text = "累充(元)";
    // The natural size is measured here and the boxes below are built from it, so the test holds
    // whatever metrics the font has on the machine.
    const plat::Size natural = plat::boundingSize(text, plat::Font::named(face, 10), {0, 0}, true);
    EXPECT_EQ(KXJHFittingFontSize(text, face, 10, {natural.width + 1, natural.height + 1}, false), 10) << "it fits";
    // Full height but only 70% of the width, so width alone forces the shrinking.
    const plat::Size box{natural.width * 0.7, natural.height};
    const double points = KXJHFittingFontSize(text, face, 10, box, false);
    EXPECT_LT(points, 10);
    EXPECT_LE(plat::boundingSize(text, plat::Font::named(face, points), {0, 0}, true).width, box.width);
    // One step of 0.95 back up must overflow the box again, which bounds how far below the best
    // fit the answer may lie.
    EXPECT_GT(plat::boundingSize(text, plat::Font::named(face, points / 0.95), {0, 0}, true).width, box.width)
        << "no smaller than it must be";
    // A 1 by 1 box cannot hold the text at a readable size, so the answer stops at the floor: half
    // of 10 is 5.
    EXPECT_EQ(KXJHFittingFontSize(text, face, 10, {1, 1}, false), 5) << "never under half";
    // Wrapping text fits by height: two lines in a box two lines high keep their size.
    const std::string period = "活动时间 2月1日 00:00-2月7日 23:59";
    const plat::Size wide = plat::boundingSize(period, plat::Font::named(face, 11), {0, 0}, true);
    // At 60% of its one-line width the text needs a second line, and 2.5 line heights leave room
    // for it. The last argument turns wrapping on; without it the width would force a smaller
    // size.
    EXPECT_EQ(KXJHFittingFontSize(period, face, 11, {wide.width * 0.6, wide.height * 2.5}, true), 11);
}

// Builds a row from {is_open, is_get} pairs, one per recharge column. The items object is present
// but empty, since only the two flags matter to the claim state.
OTMenu_InfoList row(const std::vector<std::pair<int, int>>& rules) {
    OTMenu_InfoList r;
    for (const auto& [open, get] : rules) {
        auto rule = std::make_shared<OTPay_Rules>();
        rule->is_open = open;
        rule->is_get = get;
        rule->items = std::make_shared<OTItems>();
        r.pay_rules.push_back(rule);
    }
    return r;
}

// One rule with is_open 1 and is_get 0 is enough to make the row live. In {1,1}, {1,0}, {0,0} the
// second does it; {0,1} neither helps nor blocks, and a row without rules is not claimable.
TEST(WelfareLogic, AGridRowClaimsWhileAReachedRewardIsNotTaken) {
    struct Case {
        const char* what;
        std::vector<std::pair<int, int>> rules;
        bool live;
    };
    const std::vector<Case> cases{
        {"all reached, none taken", {{1, 0}, {1, 0}, {1, 0}, {1, 0}, {1, 0}}, true},
        {"two taken, three out of reach", {{1, 1}, {1, 1}, {0, 0}, {0, 0}, {0, 0}}, false},
        {"all taken", {{1, 1}, {1, 1}, {1, 1}, {1, 1}, {1, 1}}, false},
        {"one reached left among taken", {{1, 1}, {1, 0}, {0, 0}}, true},
        {"nothing reached", {{0, 0}, {0, 0}}, false},
        {"taken but not reached counts for nothing", {{0, 1}, {1, 0}}, true},
        {"no rules", {}, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(KXJHOnlineRowStateOf(row(c.rules)).claimable(), c.live) << c.what;
}

// Only is_open 1 counts as reached, so 2 gives a spent button just as 0 does. The taken caption
// needs both flags at 1: the pair 0/1 keeps the claim caption although is_get is set.
TEST(WelfareLogic, ATierButtonIsLiveOnlyWhenReachedAndNotClaimed) {
    struct Case {
        std::int64_t open, get;
        KXJHTierButton button;
    };
    const std::vector<Case> cases{
        {1, 0, {true, KXJHButtonLook::Live, "领 取"}},  {1, 1, {true, KXJHButtonLook::Spent, "已领取"}},
        {0, 0, {true, KXJHButtonLook::Spent, "领 取"}}, {0, 1, {true, KXJHButtonLook::Spent, "领 取"}},
        {2, 0, {true, KXJHButtonLook::Spent, "领 取"}},
    };
    for (const auto& c : cases) {
        HGProp_List tier;
        tier.is_open = c.open;
        tier.is_get = c.get;
        EXPECT_EQ(KXJHHolidayClaimButton(tier), c.button) << c.open << "/" << c.get;
    }
}

}  // namespace
