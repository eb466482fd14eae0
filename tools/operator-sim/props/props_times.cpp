/*
 * Turns moments stored in the props data into the values a client expects at the time of asking.
 * propsClockStart fixes the origin in the state, and answerTimes walks the data with that origin
 * and the current time, replacing each moment in place. Run it on a copy if the stored moments
 * must stay usable for later answers.
 */
#include "props_times.h"

#include <cstdio>
#include <ctime>
#include <string>

#include "platform/dispatch/clock.h"

namespace opsim {
namespace {

// The operator's day is China time.
constexpr std::int64_t kOperatorZoneSeconds = 8 * 3600;

bool isMoment(const Json& value) {
    // A member outside the four known names makes the object ordinary data, which is walked
    // instead of replaced.
    if (!value.is_object() || !value.contains("at") || !value["at"].is_number()) return false;
    for (const auto& [key, member] : value.items()) {
        if (key != "at" && key != "every" && key != "as" && key != "time") return false;
    }
    return true;
}

// Whole seconds, rounded down, of a span in milliseconds (also below zero).
std::int64_t floorSeconds(std::int64_t ms) { return ms >= 0 ? ms / 1000 : -((-ms + 999) / 1000); }

// The operator's day of the moment, at the time of day given ("23:59"; "00:00" when none).
std::string operatorDate(std::int64_t unixSeconds, const std::string& timeOfDay) {
    // Shifting first lets gmtime_r give the China day whatever the host's time zone: 17:00 UTC
    // falls on the next day.
    const std::time_t local = static_cast<std::time_t>(unixSeconds + kOperatorZoneSeconds);
    std::tm parts{};
    gmtime_r(&local, &parts);
    char text[64];
    std::snprintf(text, sizeof text, "%d月%d日 %s", parts.tm_mon + 1, parts.tm_mday,
                  timeOfDay.empty() ? "00:00" : timeOfDay.c_str());
    return text;
}

Json answered(const Json& moment, std::int64_t startMs, std::int64_t nowMs) {
    const std::int64_t at = plat::asInt64(plat::findKey(moment, "at")).value_or(0);
    const std::string as = plat::asString(plat::findKey(moment, "as")).value_or("");
    if (as == "date")
        return operatorDate(floorSeconds(startMs) + at, plat::asString(plat::findKey(moment, "time")).value_or(""));
    // Elapsed time is rounded down, so with "at" 10 and 9999 ms gone, 1 second is left.
    std::int64_t left = at - floorSeconds(nowMs - startMs);
    const std::int64_t every = plat::asInt64(plat::findKey(moment, "every")).value_or(0);
    // With "at" 100, "every" 60 and 130 seconds gone, left is -30 and becomes 60 - 30 = 30.
    // Exactly on the moment it gives the full period, not 0.
    if (left <= 0 && every > 0) left = every - (-left % every);
    if (left < 0) left = 0;
    if (as == "text") return std::to_string(left);
    return left;
}

}  // namespace

std::int64_t propsClockMilliseconds() { return plat::Clock::unixMilliseconds(); }

std::int64_t propsClockStart(Json& state) {
    if (!state.is_object()) state = Json::object();
    Json& props = state["props"];
    if (!props.is_object()) props = Json::object();
    // A stored start is kept, as resetting it would shift each moment counted from it.
    if (auto start = plat::asInt64(plat::findKey(props, "clockStart"))) return *start;
    const std::int64_t now = propsClockMilliseconds();
    props["clockStart"] = now;
    return now;
}

void answerTimes(Json& data, std::int64_t startMs, std::int64_t nowMs) {
    // Tested before the walk because a moment is itself an object.
    if (isMoment(data)) {
        data = answered(data, startMs, nowMs);
        return;
    }
    if (data.is_object() || data.is_array()) {
        for (Json& member : data)
            answerTimes(member, startMs, nowMs);
    }
}

}  // namespace opsim
