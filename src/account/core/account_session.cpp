/*
 * Keeps a session number that changes when a session ends, so work begun under one session can
 * carry its number along and find out later, through isCurrent(), whether it is stale.
 */
#include "account/core/account_session.h"

#include "platform/dispatch/thread_check.h"
#include "platform/foundation/notification_center.h"

namespace TNAccountSession {
namespace {

struct State {
    std::uint64_t generation = 0;
    std::string user;  // the player of the session; empty after a sign-out
};

State& state() {
    static State s;
    return s;
}

}  // namespace

std::uint64_t current() { return state().generation; }

bool isCurrent(std::uint64_t session) { return session == state().generation; }

void signedIn(const std::string& user) {
    PLAT_REQUIRE_MAIN_THREAD();
    // Signing the same player in again keeps the number; going from "a" to "b" ends a's session
    // first. The new name is stored afterwards because end() clears it.
    if (!state().user.empty() && state().user != user) end();
    state().user = user;
}

void end() {
    PLAT_REQUIRE_MAIN_THREAD();
    // Number and player change before the post, so an observer asking during it finds the old
    // session over.
    ++state().generation;
    state().user.clear();
    plat::NotificationCenter::defaultCenter().post(kEndedNotification);
}

void resetForTesting() { state() = State{}; }

}  // namespace TNAccountSession
