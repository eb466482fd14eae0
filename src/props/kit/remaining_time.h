#pragma once
// The remaining-time caption of the purchase pages: the split of a remaining time into day, hour,
// minute and second parts, the captions the pages fill with them, and the hours clock of the
// level-limited rows. Pure; any thread.
#include <cstdint>
#include <string>
#include <string_view>

struct KXJHTimeParts {
    std::int32_t days = 0;
    std::int32_t hours = 0;    // 0..23
    std::int32_t minutes = 0;  // 0..59
    std::int32_t seconds = 0;  // 0..59
    // "%d天", "%d时", "%d分", "%d秒"; empty when the number is zero.
    std::string day, hour, minute, second;
};

// Whole seconds of a remaining time: the fraction dropped, kept within [0, 2^31 - 1] (a time
// that is not a number is 0), so a hostile value can neither overflow nor show a negative count.
std::int32_t KXJHWholeSeconds(double remaining);

// Seconds sent by the server as text ("refresh_time"): read as numeric text; a text that is not
// a number counts as 0; clamped to [0, 2^31 - 1].
double KXJHServerSeconds(std::string_view text);

KXJHTimeParts KXJHRemainingTimeParts(double remaining);

enum class KXJHCaptionFormat {
    TimeLimit,    // "倒计时：" + day, hour, minute, second parts
    Privilege,    // "倒计时：" + day, hour, minute parts; under a minute "倒计时：N秒"
    ActivityEnd,  // "活动结束：" + day, hour, minute parts; under a minute the second part
};
std::string KXJHRemainingTimeCaption(KXJHCaptionFormat format, double remaining);

// "hh:mm:ss" with the total hours (not reduced by days), each part two digits at least.
std::string KXJHRemainingClock(double remaining);
