#pragma once
// Checks of what the code promises itself (never of input a peer or the player can send): in
// builds without NDEBUG (the sanitizer presets) a broken promise logs file:line and the condition,
// then aborts; with NDEBUG (the optimised build) the check is compiled away and its condition is
// not evaluated, so a condition must not do work the code relies on.
//
//   GAME_DCHECK(view != this);
//   GAME_DCHECK_MSG(it != subviews_.end(), "the superview does not hold the view");

#ifdef NDEBUG
#define GAME_DCHECK_IS_ON 0
#else
#define GAME_DCHECK_IS_ON 1
#endif

namespace plat::detail {
// Logs "file:line: check failed: condition (message)" and aborts.
[[noreturn]] void dcheckFailed(const char* file, int line, const char* condition, const char* message);
}  // namespace plat::detail

#if GAME_DCHECK_IS_ON
#define GAME_DCHECK_MSG(condition, message) \
    ((condition) ? static_cast<void>(0) : ::plat::detail::dcheckFailed(__FILE__, __LINE__, #condition, message))
#else
// Still compiled (a check that no longer builds is noticed), never run.
#define GAME_DCHECK_MSG(condition, message) static_cast<void>(sizeof(!(condition)))
#endif

#define GAME_DCHECK(condition) GAME_DCHECK_MSG(condition, nullptr)
