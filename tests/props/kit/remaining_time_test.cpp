// The remaining-time caption: seconds to text for each caption format and the hours clock,
// including the edges of each part, fractions, negative, huge and non-numeric values.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "props/kit/remaining_time.h"

namespace {

struct Case {
    double seconds;
    const char* timeLimit;
    const char* privilege;
    const char* activityEnd;
    const char* clock;
};

TEST(RemainingTime, CaptionsAndClockForEachFormat) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const Case cases[] = {
        {0, "倒计时：", "倒计时：0秒", "活动结束：", "00:00:00"},
        {0.5, "倒计时：", "倒计时：0秒", "活动结束：", "00:00:00"},
        {1, "倒计时：1秒", "倒计时：1秒", "活动结束：1秒", "00:00:01"},
        {45, "倒计时：45秒", "倒计时：45秒", "活动结束：45秒", "00:00:45"},
        {59, "倒计时：59秒", "倒计时：59秒", "活动结束：59秒", "00:00:59"},
        {59.9, "倒计时：59秒", "倒计时：59秒", "活动结束：59秒", "00:00:59"},
        {60, "倒计时：1分", "倒计时：1分", "活动结束：1分", "00:01:00"},
        {3600, "倒计时：1时", "倒计时：1时", "活动结束：1时", "01:00:00"},
        {3660, "倒计时：1时1分", "倒计时：1时1分", "活动结束：1时1分", "01:01:00"},
        {3661, "倒计时：1时1分1秒", "倒计时：1时1分", "活动结束：1时1分", "01:01:01"},
        {3725, "倒计时：1时2分5秒", "倒计时：1时2分", "活动结束：1时2分", "01:02:05"},
        {86399, "倒计时：23时59分59秒", "倒计时：23时59分", "活动结束：23时59分", "23:59:59"},
        {86400, "倒计时：1天", "倒计时：1天", "活动结束：1天", "24:00:00"},
        {86400 + 3661, "倒计时：1天1时1分1秒", "倒计时：1天1时1分", "活动结束：1天1时1分", "25:01:01"},
        {100 * 3600, "倒计时：4天4时", "倒计时：4天4时", "活动结束：4天4时", "100:00:00"},
        {100 * 86400, "倒计时：100天", "倒计时：100天", "活动结束：100天", "2400:00:00"},
        // Nothing negative is shown: a time already past reads as none left.
        {-5, "倒计时：", "倒计时：0秒", "活动结束：", "00:00:00"},
        {-1e300, "倒计时：", "倒计时：0秒", "活动结束：", "00:00:00"},
        {nan, "倒计时：", "倒计时：0秒", "活动结束：", "00:00:00"},
        // Beyond the 32-bit range: held at 2^31 - 1 seconds rather than wrapping to a negative count.
        {2147483647.0, "倒计时：24855天3时14分7秒", "倒计时：24855天3时14分", "活动结束：24855天3时14分",
         "596523:14:07"},
        {1e300, "倒计时：24855天3时14分7秒", "倒计时：24855天3时14分", "活动结束：24855天3时14分", "596523:14:07"},
        {std::numeric_limits<double>::infinity(), "倒计时：24855天3时14分7秒", "倒计时：24855天3时14分",
         "活动结束：24855天3时14分", "596523:14:07"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.seconds);
        EXPECT_EQ(KXJHRemainingTimeCaption(KXJHCaptionFormat::TimeLimit, c.seconds), c.timeLimit);
        EXPECT_EQ(KXJHRemainingTimeCaption(KXJHCaptionFormat::Privilege, c.seconds), c.privilege);
        EXPECT_EQ(KXJHRemainingTimeCaption(KXJHCaptionFormat::ActivityEnd, c.seconds), c.activityEnd);
        EXPECT_EQ(KXJHRemainingClock(c.seconds), c.clock);
    }
}

TEST(RemainingTime, PartsSplitWithoutCarryingPastTheirRange) {
    const auto parts = KXJHRemainingTimeParts(2 * 86400 + 23 * 3600 + 59 * 60 + 59);
    EXPECT_EQ(parts.days, 2);
    EXPECT_EQ(parts.hours, 23);
    EXPECT_EQ(parts.minutes, 59);
    EXPECT_EQ(parts.seconds, 59);
    EXPECT_EQ(parts.day + parts.hour + parts.minute + parts.second, "2天23时59分59秒");
}

TEST(RemainingTime, ServerSecondsAreNumericTextWithinRange) {
    const std::pair<const char*, double> cases[] = {
        {"90061", 90061},
        {"1.5", 1.5},
        {" 12abc", 12},
        {"", 0},
        {"abc", 0},
        {"nan", 0},
        {"inf", 0},
        {"-30", 0},
        {"0x10", 0},
        {"1e30", 2147483647.0},
        {"99999999999999999999999", 2147483647.0},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(KXJHServerSeconds(text), expected) << text;
}

}  // namespace
