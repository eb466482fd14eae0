#pragma once
// The account side's names for the client's one signed-in session (platform/dispatch/session.h):
// the same token the channel core and the props mall observe. Main thread, except current() and
// isCurrent().
#include <cstdint>
#include <string>

#include "platform/dispatch/session.h"

namespace TNAccountSession {

inline constexpr const char* kEndedNotification = plat::SignInSession::kEndedNotification;

inline std::uint64_t current() { return plat::SignInSession::current(); }
inline bool isCurrent(std::uint64_t session) { return plat::SignInSession::isCurrent(session); }
inline void signedIn(const std::string& user) { plat::SignInSession::signedIn(user); }
inline void end() { plat::SignInSession::end(); }
inline void resetForTesting() { plat::SignInSession::resetForTesting(); }

}  // namespace TNAccountSession
