/*
 * Holds a moment as signed microseconds since the Unix epoch and goes through the C library for
 * calendar fields. The current time comes from wallClockNow, whose replaceable clock is the shared
 * state here, guarded by a mutex. Calendar arithmetic splits a date into local fields, changes
 * them and lets mktime normalise the result. Moments that do not fit are clamped, refused,
 * returned unchanged or given as empty text, depending on the method.
 */
#include "platform/foundation/date.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <ctime>
#include <limits>
#include <memory>
#include <mutex>
#include <utility>

namespace plat {
namespace {

constexpr std::int64_t kMicrosPerSecond = 1'000'000;

std::mutex g_clockMutex;
// Shared ownership keeps a clock alive while one thread is calling it and another replaces it.
std::shared_ptr<const WallClockFunction> g_clock;  // null: the system clock

// Integer division truncates toward zero, which would put moments before 1970 in the wrong second.
// For -1 microsecond, -1 / 1000000 is 0 with a remainder of -1, so q is lowered to -1.
std::int64_t floorDiv(std::int64_t a, std::int64_t b) {
    std::int64_t q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
    return q;
}

bool isLeapYear(std::int64_t year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

// The month indexes the table, so it must be 1 to 12; callers check or derive it first.
int daysInMonth(std::int64_t year, int month) {
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && isLeapYear(year) ? 29 : kDays[month - 1];
}

bool toLocal(std::int64_t seconds, std::tm& out) {
    // Matters where time_t is narrower than 64 bits: the cast would change the value.
    if (seconds < std::numeric_limits<std::time_t>::min() || seconds > std::numeric_limits<std::time_t>::max())
        return false;
    const std::time_t t = static_cast<std::time_t>(seconds);
    return localtime_r(&t, &out) != nullptr;
}

// mktime with the time zone deciding daylight saving time; nothing when out of range.
std::optional<std::int64_t> fromLocal(std::tm t) {
    // The fields often come from localtime_r with the flag of another season; keeping it could
    // shift the result by an hour.
    t.tm_isdst = -1;
    errno = 0;
    const std::time_t r = std::mktime(&t);
    // -1 is also the valid moment one second before the epoch, so errno, cleared above, tells a
    // failure from a result.
    if (r == static_cast<std::time_t>(-1) && errno != 0) return std::nullopt;
    return static_cast<std::int64_t>(r);
}

// The sign does not count toward the width: -5 at width 4 gives "-0005".
void appendPadded(std::string& out, std::int64_t value, int width) {
    std::string digits = std::to_string(value < 0 ? -value : value);
    if (value < 0) out.push_back('-');
    if (static_cast<int>(digits.size()) < width) out.append(static_cast<std::size_t>(width) - digits.size(), '0');
    out += digits;
}

}  // namespace

void setWallClockForTesting(WallClockFunction clock) {
    auto next = clock ? std::make_shared<const WallClockFunction>(std::move(clock)) : nullptr;
    std::lock_guard lock(g_clockMutex);
    g_clock = std::move(next);
}

std::chrono::system_clock::time_point wallClockNow() {
    std::shared_ptr<const WallClockFunction> clock;
    {
        std::lock_guard lock(g_clockMutex);
        // Copied under the lock but called outside it, so a clock function may itself replace the
        // clock without a deadlock.
        clock = g_clock;
    }
    return clock ? (*clock)() : std::chrono::system_clock::now();
}

std::int64_t unixSecondsNow() { return Date::now().unixSeconds(); }
std::int64_t unixMillisecondsNow() { return Date::now().unixMilliseconds(); }

Date Date::now() { return fromTimePoint(wallClockNow()); }

Date Date::fromUnixSeconds(double seconds) {
    const double micros = std::round(seconds * 1e6);
    // The limits lie just inside the 64-bit range, which keeps the cast below defined. The negated
    // comparison also catches NaN, which becomes the earliest date.
    if (!(micros > -9.2e18)) return Date(std::numeric_limits<std::int64_t>::min());
    if (!(micros < 9.2e18)) return Date(std::numeric_limits<std::int64_t>::max());
    return Date(static_cast<std::int64_t>(micros));
}

Date Date::fromUnixMilliseconds(std::int64_t milliseconds) {
    constexpr std::int64_t kLimit = std::numeric_limits<std::int64_t>::max() / 1000;
    if (milliseconds > kLimit) return Date(std::numeric_limits<std::int64_t>::max());
    if (milliseconds < -kLimit) return Date(std::numeric_limits<std::int64_t>::min());
    return Date(milliseconds * 1000);
}

Date Date::fromTimePoint(std::chrono::system_clock::time_point t) {
    return Date(std::chrono::floor<std::chrono::microseconds>(t.time_since_epoch()).count());
}

std::optional<Date> Date::fromLocalComponents(const DateComponents& c) {
    // The month is tested before daysInMonth uses it as an index. Second 60 is accepted, and
    // mktime carries it into the next minute.
    if (c.month < 1 || c.month > 12 || c.day < 1 || c.day > daysInMonth(c.year, c.month) || c.hour < 0 || c.hour > 23 ||
        c.minute < 0 || c.minute > 59 || c.second < 0 || c.second > 60) {
        return std::nullopt;
    }
    std::tm t{};
    t.tm_year = c.year - 1900;
    t.tm_mon = c.month - 1;
    t.tm_mday = c.day;
    t.tm_hour = c.hour;
    t.tm_min = c.minute;
    t.tm_sec = c.second;
    const auto seconds = fromLocal(t);
    if (!seconds || *seconds > std::numeric_limits<std::int64_t>::max() / kMicrosPerSecond ||
        *seconds < std::numeric_limits<std::int64_t>::min() / kMicrosPerSecond) {
        return std::nullopt;
    }
    return Date(*seconds * kMicrosPerSecond);
}

std::int64_t Date::unixSeconds() const { return floorDiv(micros_, kMicrosPerSecond); }
std::int64_t Date::unixMilliseconds() const { return floorDiv(micros_, 1000); }

// A sum beyond the range is clamped by fromUnixSeconds, whereas adding returns nothing.
Date Date::addingSeconds(double seconds) const { return fromUnixSeconds(timeIntervalSince1970() + seconds); }

std::optional<Date> Date::adding(const DateOffset& o) const {
    const std::int64_t whole = unixSeconds();
    // std::tm has whole seconds only, so the fraction, 0 to 999999 even before 1970, is set aside
    // and added back at the end.
    const std::int64_t fraction = micros_ - whole * kMicrosPerSecond;
    std::tm t{};
    if (!toLocal(whole, t)) return std::nullopt;

    // Years and months become one count of months. For 31 March 2024 minus one month it is 2024 *
    // 12 + 2 - 1 = 24289, which splits into year 2024 and month 2; the day then becomes 29.
    const std::int64_t months = (static_cast<std::int64_t>(t.tm_year) + 1900) * 12 + t.tm_mon +
                                static_cast<std::int64_t>(o.years) * 12 + o.months;
    const std::int64_t year = floorDiv(months, 12);
    const int month = static_cast<int>(months - year * 12) + 1;
    if (year - 1900 < std::numeric_limits<int>::min() || year - 1900 > std::numeric_limits<int>::max())
        return std::nullopt;
    t.tm_year = static_cast<int>(year - 1900);
    t.tm_mon = month - 1;
    // Keep the day where the target month has it, else its last day; then move by days in local time.
    const std::int64_t day = std::min<std::int64_t>(t.tm_mday, daysInMonth(year, month)) + o.days;
    if (day < std::numeric_limits<int>::min() || day > std::numeric_limits<int>::max()) return std::nullopt;
    // The day may lie outside the month here; mktime carries it, so 35 January becomes 4 February.
    t.tm_mday = static_cast<int>(day);

    const auto local = fromLocal(t);
    if (!local) return std::nullopt;
    std::int64_t seconds = *local;
    // Added after mktime because these are elapsed time: 24 hours across a daylight saving change
    // end at another local hour, while one day keeps the hour.
    for (auto [count, unit] : {std::pair{o.hours, std::int64_t{3600}}, {o.minutes, 60}, {o.seconds, 1}}) {
        std::int64_t step = 0;
        if (__builtin_mul_overflow(count, unit, &step) || __builtin_add_overflow(seconds, step, &seconds))
            return std::nullopt;
    }
    std::int64_t micros = 0;
    if (__builtin_mul_overflow(seconds, kMicrosPerSecond, &micros) ||
        __builtin_add_overflow(micros, fraction, &micros)) {
        return std::nullopt;
    }
    return Date(micros);
}

Date Date::startOfDay() const {
    std::tm t{};
    if (!toLocal(unixSeconds(), t)) return *this;
    t.tm_hour = 0;
    t.tm_min = 0;
    t.tm_sec = 0;
    const auto seconds = fromLocal(t);
    return seconds ? Date(*seconds * kMicrosPerSecond) : *this;
}

DateComponents Date::localComponents() const {
    std::tm t{};
    // A failed conversion gives the default fields, 1970-01-01 00:00:00, which look like a real
    // date.
    if (!toLocal(unixSeconds(), t)) return {};
    return {t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec};
}

std::string formatDate(const Date& date, std::string_view pattern) {
    std::tm t{};
    if (!toLocal(date.unixSeconds(), t)) return {};
    const std::int64_t millis = (date.unixMicroseconds() - date.unixSeconds() * kMicrosPerSecond) / 1000;
    std::string out;
    out.reserve(pattern.size() + 8);
    for (std::size_t i = 0; i < pattern.size();) {
        const std::string_view rest = pattern.substr(i);
        // On a match, appends the value and moves i past the token. The || chain below therefore
        // stops at the first match, and the next pass starts after it.
        auto token = [&](std::string_view name, std::int64_t value, int width) {
            if (!rest.starts_with(name)) return false;
            appendPadded(out, value, width);
            i += name.size();
            return true;
        };
        if (token("yyyy", static_cast<std::int64_t>(t.tm_year) + 1900, 4) || token("MM", t.tm_mon + 1, 2) ||
            token("dd", t.tm_mday, 2) || token("HH", t.tm_hour, 2) || token("mm", t.tm_min, 2) ||
            token("ss", t.tm_sec, 2) || token("SSS", millis, 3)) {
            continue;
        }
        // A run too short for a token is copied letter by letter, so a single "M" stays "M".
        out.push_back(pattern[i++]);
    }
    return out;
}

std::string describeDate(const Date& date) {
    const std::int64_t seconds = date.unixSeconds();
    if (seconds < std::numeric_limits<std::time_t>::min() || seconds > std::numeric_limits<std::time_t>::max())
        return {};
    const std::time_t t = static_cast<std::time_t>(seconds);
    std::tm utc{};
    if (!gmtime_r(&t, &utc)) return {};
    std::string out;
    appendPadded(out, static_cast<std::int64_t>(utc.tm_year) + 1900, 4);
    // Each separator is written before its value, since the year is already in place.
    for (auto [sep, value] : {std::pair{'-', utc.tm_mon + 1},
                              {'-', utc.tm_mday},
                              {' ', utc.tm_hour},
                              {':', utc.tm_min},
                              {':', utc.tm_sec}}) {
        out.push_back(sep);
        appendPadded(out, value, 2);
    }
    out += " +0000";
    return out;
}

}  // namespace plat
