/*
 * Checks the wall clock hook, rounding to whole units, formatting and calendar arithmetic of
 * plat::Date. Local results depend on the process's TZ variable, so tests that use local time
 * first create an InTimeZone, which must outlive their date calls. The arithmetic tests write
 * dates as local components, turn them into a Date, apply an offset and read the components back.
 * Building from components and adding an offset return an empty optional when there is no valid
 * result.
 */
#include "platform/foundation/date.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

namespace date_test {

using plat::Date;
using plat::DateComponents;
using plat::DateOffset;

// Runs a test in a given time zone (POSIX rules, so no time-zone database is needed) and puts
// the process's zone back afterwards.
class InTimeZone {
public:
    // The old value is copied before setenv, which may invalidate getenv's pointer. tzset makes
    // the C library take up the new zone.
    explicit InTimeZone(const char* tz) {
        if (const char* old = std::getenv("TZ")) saved_ = old;
        setenv("TZ", tz, 1);
        tzset();
    }
    ~InTimeZone() {
        if (saved_) {
            setenv("TZ", saved_->c_str(), 1);
        } else {
            unsetenv("TZ");
        }
        tzset();
    }

private:
    std::optional<std::string> saved_;
};

// POSIX counts offsets west of Greenwich, so the sign is reversed and -8 means eight hours ahead
// of UTC.
constexpr const char* kChina = "CST-8";                       // UTC+8, no daylight saving time
// M3.2.0 is the second Sunday of March and M11.1.0 the first Sunday of November, which is 3
// November in 2024.
constexpr const char* kUsEastern = "EST5EDT,M3.2.0,M11.1.0";  // daylight saving from 10 March 2024

// An invalid date fails the test but still returns a default Date, so the caller never
// dereferences an empty optional.
Date local(int y, int mo, int d, int h = 0, int mi = 0, int s = 0) {
    auto date = Date::fromLocalComponents({y, mo, d, h, mi, s});
    EXPECT_TRUE(date.has_value()) << y << "-" << mo << "-" << d;
    return date.value_or(Date{});
}

TEST(Date, NowComesFromTheInstalledWallClock) {
    const auto fixed = std::chrono::system_clock::time_point(std::chrono::milliseconds(1717243200123));
    plat::setWallClockForTesting([fixed] { return fixed; });
    EXPECT_EQ(plat::unixSecondsNow(), 1717243200);
    EXPECT_EQ(plat::unixMillisecondsNow(), 1717243200123);
    EXPECT_EQ(Date::now().unixMilliseconds(), 1717243200123);

    // Null brings back the system clock; a fixed one left installed would affect later tests in
    // the process.
    plat::setWallClockForTesting(nullptr);
    const auto before =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
    const auto now = plat::unixSecondsNow();
    EXPECT_GE(now, before);
    EXPECT_LE(now, before + 5);
}

TEST(Date, WholeSecondsAndMillisecondsRoundDown) {
    EXPECT_EQ(Date::fromUnixSeconds(1.9).unixSeconds(), 1);
    EXPECT_EQ(Date::fromUnixMilliseconds(1999).unixSeconds(), 1);
    // Rounding goes toward negative infinity: -1 ms is in second -1, where plain integer division
    // would give 0. Likewise -0.0005 s is -0.5 ms and becomes -1.
    EXPECT_EQ(Date::fromUnixMilliseconds(-1).unixSeconds(), -1);
    EXPECT_EQ(Date::fromUnixSeconds(-0.0005).unixMilliseconds(), -1);
    EXPECT_DOUBLE_EQ(Date::fromUnixMilliseconds(1500).timeIntervalSince1970(), 1.5);
}

TEST(Date, FormatsInLocalTime) {
    InTimeZone tz(kChina);
    const Date epoch = Date::fromUnixSeconds(0);
    EXPECT_EQ(plat::formatDate(epoch, plat::kDayPattern), "1970-01-01");
    EXPECT_EQ(plat::formatDate(epoch, plat::kDateTimePattern), "1970-01-01 08:00:00");
    // 1717243200 is 12:00 UTC on 1 June 2024, so 20:00 in this zone; the 45 ms are padded to three
    // digits.
    EXPECT_EQ(plat::formatDate(Date::fromUnixMilliseconds(1717243200045), "yyyy/MM/dd HH:mm:ss.SSS"),
              "2024/06/01 20:00:00.045");
    // The default description is UTC whatever the zone.
    EXPECT_EQ(plat::describeDate(epoch), "1970-01-01 00:00:00 +0000");
    EXPECT_EQ(plat::describeDate(Date::fromUnixSeconds(1700000000.9)), "2023-11-14 22:13:20 +0000");
}

TEST(Date, LastDaysOfDecemberKeepTheirCalendarYear) {
    InTimeZone tz(kChina);
    // 29 to 31 December 2025 fall in the first week of 2026: a week-based year would be wrong.
    for (int day : {29, 30, 31}) {
        EXPECT_EQ(plat::formatDate(local(2025, 12, day, 23, 59, 59), plat::kDayPattern),
                  "2025-12-" + std::to_string(day));
    }
    EXPECT_EQ(plat::formatDate(local(2027, 1, 1), plat::kDayPattern), "2027-01-01");
}

TEST(Date, CalendarArithmetic) {
    InTimeZone tz(kChina);
    struct Case {
        DateComponents from;
        DateOffset offset;
        DateComponents expected;
    };
    const Case cases[] = {
        // Months keep the day where it exists, else the month's last day.
        {{2024, 3, 31, 10, 20, 30}, {.months = -1}, {2024, 2, 29, 10, 20, 30}},
        {{2023, 3, 31, 10, 20, 30}, {.months = -1}, {2023, 2, 28, 10, 20, 30}},
        {{2024, 1, 31}, {.months = 1}, {2024, 2, 29}},
        {{2024, 2, 29}, {.years = 1}, {2025, 2, 28}},
        {{2024, 11, 15}, {.months = 3}, {2025, 2, 15}},
        // Days are applied after years and months.
        {{2024, 3, 31}, {.months = -1, .days = 1}, {2024, 3, 1}},
        {{2024, 1, 1}, {.days = -1}, {2023, 12, 31}},
        // The birthday offsets: 19 years, 2 months and a day back.
        {{2024, 2, 29, 12}, {.years = -19, .months = -2, .days = -1}, {2004, 12, 28, 12}},
        {{2025, 3, 1}, {.years = -19, .months = -2, .days = -1}, {2005, 12, 31}},
        // Hours, minutes and seconds are elapsed time.
        {{2024, 12, 31, 23, 30}, {.hours = 1, .minutes = 15, .seconds = 5}, {2025, 1, 1, 0, 45, 5}},
    };
    // Years and months move as one step with a single cut to the month's length. From 29 February
    // 2024, 19 years and 2 months back is 29 December 2004, and the day less gives the 28th;
    // cutting after the years alone would pass through 28 February 2005 and end on the 27th.
    for (const auto& c : cases) {
        const auto result = Date::fromLocalComponents(c.from)->adding(c.offset);
        ASSERT_TRUE(result.has_value());
        EXPECT_EQ(result->localComponents(), c.expected)
            << "from " << plat::formatDate(*Date::fromLocalComponents(c.from), plat::kDateTimePattern) << " got "
            << plat::formatDate(*result, plat::kDateTimePattern);
    }
    // Fractions of a second survive calendar steps.
    const Date withFraction = local(2024, 6, 1).addingSeconds(0.25);
    EXPECT_EQ(withFraction.adding({.days = 1})->unixMilliseconds() % 1000, 250);
}

TEST(Date, DaysKeepTheLocalTimeAcrossDaylightSavingChanges) {
    InTimeZone tz(kUsEastern);
    const Date before = local(2024, 3, 9, 12);
    const Date nextDay = *before.adding({.days = 1});
    EXPECT_EQ(nextDay.localComponents(), (DateComponents{2024, 3, 10, 12, 0, 0}));
    // Clocks skip from 2:00 to 3:00 that night, so noon to noon is 23 hours, and 24 elapsed hours
    // end at 13:00.
    EXPECT_EQ(nextDay.unixSeconds() - before.unixSeconds(), 23 * 3600);
    EXPECT_EQ(before.adding({.hours = 24})->localComponents(), (DateComponents{2024, 3, 10, 13, 0, 0}));

    // Midnight cannot be found by subtracting the clock time as elapsed time: 15:30 on this day is
    // 14.5 hours after midnight, so going back 15.5 hours would land on the day before.
    EXPECT_EQ(local(2024, 3, 10, 15, 30).startOfDay().localComponents(), (DateComponents{2024, 3, 10, 0, 0, 0}));
    EXPECT_EQ(local(2024, 11, 3, 23, 59, 59).startOfDay().localComponents(), (DateComponents{2024, 11, 3, 0, 0, 0}));
}

TEST(Date, ComponentsOutOfRangeGiveNothing) {
    InTimeZone tz(kChina);
    // mktime would normalise such values, turning 30 February 2024 into 1 March; here they must be
    // refused.
    const DateComponents invalid[] = {
        {2024, 13, 1}, {2024, 0, 1},     {2024, 2, 30},       {2023, 2, 29},
        {2024, 4, 31}, {2024, 1, 1, 24}, {2024, 1, 1, 0, 60}, {2024, 1, 0},
    };
    for (const auto& c : invalid) {
        EXPECT_FALSE(Date::fromLocalComponents(c).has_value()) << c.year << "-" << c.month << "-" << c.day;
    }
    EXPECT_TRUE(Date::fromLocalComponents({2024, 2, 29}).has_value());
    EXPECT_FALSE(local(2024, 1, 1).adding({.years = 2000000000}).has_value());
}

}  // namespace date_test
