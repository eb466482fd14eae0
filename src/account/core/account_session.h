#pragma once
// The signed-in player's session. It ends at a sign-out (the page's or the user centre's) and at a
// sign-in as another player. What a player left pending (a pay outcome still being checked, an open
// pay sheet) belongs to its session: it looks at the session it started in before it asks or tells
// anything, and the end is posted so that screens of the player can close at once. Main thread.
#include <cstdint>
#include <string>

namespace TNAccountSession {

// Posted on the main thread when a session ends, before the next one can begin.
inline constexpr const char* kEndedNotification = "TNAccountSessionEnded";

// Changes every time a session ends; a value taken earlier no longer matching means the player
// who was signed in then has gone.
std::uint64_t current();
bool isCurrent(std::uint64_t session);

// A sign-in of `user`: the same player keeps the session; another player's sign-in ends it.
void signedIn(const std::string& user);
// Ends the session (sign-out).
void end();

void resetForTesting();

}  // namespace TNAccountSession
