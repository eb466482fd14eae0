#pragma once
// The events the welfare pages' rows and tiles send their page; they never reach a window.
namespace kxjh_welfare_event {
inline constexpr long kOnlineClaim = 3;   // a grid row: {"good_id": tid}
inline constexpr long kHolidayClaim = 5;  // a tier tile: "1"
}  // namespace kxjh_welfare_event
