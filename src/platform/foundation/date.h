#pragma once
// Dates: points in calendar time with microsecond resolution, the current time through one
// replaceable wall clock, Gregorian calendar arithmetic and text forms in the local time zone
// (the process's TZ).
#include <chrono>
#include <compare>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace plat {

// Where "now" comes from. The dispatch layer installs its clock here so that dates follow a
// virtual clock in tests; an empty function restores the system clock.
using WallClockFunction = std::function<std::chrono::system_clock::time_point()>;
void setWallClockForTesting(WallClockFunction clock);
std::chrono::system_clock::time_point wallClockNow();

// Current Unix time, whole seconds and whole milliseconds (rounded down).
std::int64_t unixSecondsNow();
std::int64_t unixMillisecondsNow();

// Offsets for calendar arithmetic. Years and months move the calendar date and keep the day
// where it exists, else the last day of the month (31 March minus one month is 28 or 29
// February); days move the date keeping the local time of day; hours, minutes and seconds are
// elapsed time.
struct DateOffset {
    int years = 0;
    int months = 0;
    int days = 0;
    std::int64_t hours = 0;
    std::int64_t minutes = 0;
    std::int64_t seconds = 0;
};

// Gregorian calendar fields in the local time zone; month 1 to 12, day 1 to 31.
struct DateComponents {
    int year = 1970;
    int month = 1;
    int day = 1;
    int hour = 0;
    int minute = 0;
    int second = 0;
    friend bool operator==(const DateComponents&, const DateComponents&) = default;
};

class Date {
public:
    Date() = default;  // 1970-01-01 00:00:00 UTC
    static Date now();
    static Date fromUnixSeconds(double seconds);
    static Date fromUnixMilliseconds(std::int64_t milliseconds);
    static Date fromUnixMicroseconds(std::int64_t microseconds) { return Date(microseconds); }
    static Date fromTimePoint(std::chrono::system_clock::time_point t);
    // The local date and time given by the components; nothing when a field is out of range
    // (month 13, 30 February) or the date cannot be represented.
    static std::optional<Date> fromLocalComponents(const DateComponents& c);

    double timeIntervalSince1970() const { return static_cast<double>(micros_) / 1e6; }
    std::int64_t unixSeconds() const;       // rounded down
    std::int64_t unixMilliseconds() const;  // rounded down
    std::int64_t unixMicroseconds() const { return micros_; }

    Date addingSeconds(double seconds) const;
    // Nothing when the result cannot be represented.
    std::optional<Date> adding(const DateOffset& offset) const;
    // Local midnight of this date's day (or the first existing moment of that day).
    Date startOfDay() const;
    DateComponents localComponents() const;

    friend auto operator<=>(const Date&, const Date&) = default;

private:
    explicit Date(std::int64_t micros) : micros_(micros) {}
    std::int64_t micros_ = 0;
};

// Formats in local time. Tokens: "yyyy" four-digit year, "MM" month, "dd" day, "HH" hour (00-23),
// "mm" minute, "ss" second, "SSS" milliseconds, all zero-padded; every other character is copied
// (there is no quoting: literal text must not contain these letter runs).
// The year is the calendar year of the date, also in the last days of December.
std::string formatDate(const Date& date, std::string_view pattern);
inline constexpr std::string_view kDayPattern = "yyyy-MM-dd";
inline constexpr std::string_view kDateTimePattern = "yyyy-MM-dd HH:mm:ss";

// The platform's default text form of a date: UTC, "yyyy-MM-dd HH:mm:ss +0000".
std::string describeDate(const Date& date);

}  // namespace plat
