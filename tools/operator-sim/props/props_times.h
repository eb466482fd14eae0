#pragma once
// Times of the props data kept as moments, answered as what is left of them when asked. A member
// written in the state as {"at": N} (N seconds after the props part first answered, on the
// simulator's clock, which the virtual clock of the tests moves) goes out as the seconds left until
// that moment (0 once it passed); optional members:
//   "every": P   the moment comes back every P seconds (a daily refresh), so what is left runs
//                from P down again once it passed;
//   "as": "text" the seconds as text (the time-limited gifts' "refresh_time");
//   "as": "date" the operator's day of the moment (China time) with the time of day of "time"
//                ("12月18日 23:59"; "00:00" without it), for an activity's start and end.
// Any other value goes out unchanged, so states with plain numbers keep them.
#include <cstdint>

#include "operator_sim.h"

namespace opsim {

// The simulator's calendar time in whole milliseconds.
std::int64_t propsClockMilliseconds();

// The moment the props part's times count from: "props.clockStart" (milliseconds since 1970), set
// to the simulator's time the first time it is asked for.
std::int64_t propsClockStart(Json& state);

// `data` with every {"at": ...} replaced as above, at the simulator's time `nowMs`.
void answerTimes(Json& data, std::int64_t startMs, std::int64_t nowMs);

}  // namespace opsim
