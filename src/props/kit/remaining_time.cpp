/*
 * Turns a remaining time in seconds into the captions and the clock text. The parts and the clock
 * both pass their input through KXJHWholeSeconds first, so the divisions work on a non-negative
 * 32-bit count. The caption function then joins the parts, leaving out those that are zero.
 */
#include "props/kit/remaining_time.h"

#include <cmath>
#include <limits>

#include "platform/foundation/json.h"

namespace {

std::string part(std::int32_t n, const char* unit) { return n == 0 ? std::string() : std::to_string(n) + unit; }

std::string twoDigits(std::int32_t n) { return n < 10 ? "0" + std::to_string(n) : std::to_string(n); }

constexpr double kMaxSeconds = std::numeric_limits<std::int32_t>::max();

}  // namespace

std::int32_t KXJHWholeSeconds(double remaining) {
    // Both bounds are tested before the cast, since converting NaN or an out-of-range double to an
    // integer is undefined.
    if (std::isnan(remaining) || remaining <= 0) return 0;
    if (remaining >= kMaxSeconds) return std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(remaining);
}

double KXJHServerSeconds(std::string_view text) {
    const double value = plat::leadingDouble(text).value_or(0);
    if (std::isnan(value) || value <= 0) return 0;
    return value >= kMaxSeconds ? kMaxSeconds : value;
}

// 93784 seconds gives 1 day, 26 - 24 = 2 hours, 1563 - 1560 = 3 minutes and 93784 - 93780 = 4
// seconds.
KXJHTimeParts KXJHRemainingTimeParts(double remaining) {
    const std::int32_t s = KXJHWholeSeconds(remaining);
    KXJHTimeParts parts;
    parts.days = s / 86400;
    parts.hours = s / 3600 - 24 * parts.days;
    parts.minutes = s / 60 - 60 * (s / 3600);
    parts.seconds = s - 60 * (s / 60);
    parts.day = part(parts.days, "天");
    parts.hour = part(parts.hours, "时");
    parts.minute = part(parts.minutes, "分");
    parts.second = part(parts.seconds, "秒");
    return parts;
}

std::string KXJHRemainingTimeCaption(KXJHCaptionFormat format, double remaining) {
    const KXJHTimeParts p = KXJHRemainingTimeParts(remaining);
    // From one minute up, the last two formats drop the seconds: 65 gives "1分".
    const bool overMinute = p.days != 0 || p.hours != 0 || p.minutes != 0;
    switch (format) {
        case KXJHCaptionFormat::TimeLimit:
            return "倒计时：" + p.day + p.hour + p.minute + p.second;
        case KXJHCaptionFormat::Privilege:
            // The unit once: the bare number before "秒".
            return overMinute ? "倒计时：" + p.day + p.hour + p.minute : "倒计时：" + std::to_string(p.seconds) + "秒";
        case KXJHCaptionFormat::ActivityEnd:
            return overMinute ? "活动结束：" + p.day + p.hour + p.minute : "活动结束：" + p.second;
    }
    return {};
}

// 90061 seconds gives "25:01:01"; hours may outgrow two digits.
std::string KXJHRemainingClock(double remaining) {
    const std::int32_t s = KXJHWholeSeconds(remaining);
    return twoDigits(s / 3600) + ":" + twoDigits((s / 60) % 60) + ":" + twoDigits(s % 60);
}
