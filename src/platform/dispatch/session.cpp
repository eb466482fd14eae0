/*
 * Keeps the signed-in player's name and a counter that serves as the session token. `end()` raises
 * the counter before it posts the notification, so observers already find older tokens stale.
 * `signedIn()` calls it only when a different name was held.
 */
#include "platform/dispatch/session.h"

#include "platform/dispatch/thread_check.h"
#include "platform/foundation/log.h"
#include "platform/foundation/notification_center.h"

namespace plat::SignInSession {
namespace {

std::atomic<Token> gToken{0};

// The player of the session; empty after a sign-out. Main thread only.
std::string& user() {
    static std::string name;
    return name;
}

}  // namespace

Token current() { return gToken.load(std::memory_order_acquire); }

bool isCurrent(Token token) { return token == current(); }

void signedIn(const std::string& name) {
    PLAT_REQUIRE_MAIN_THREAD();
    // Signing in as "a" twice leaves the token alone; "b" after that raises it by one.
    if (!user().empty() && user() != name) end();
    user() = name;
}

void end() {
    PLAT_REQUIRE_MAIN_THREAD();
    gToken.fetch_add(1, std::memory_order_acq_rel);
    user().clear();
    plat::logInfo("session", "signed-in session ended");
    NotificationCenter::defaultCenter().post(kEndedNotification);
}

void resetForTesting() {
    gToken = 0;
    user().clear();
}

}  // namespace plat::SignInSession
