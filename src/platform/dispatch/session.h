#pragma once
// The signed-in player's session, one token for the whole client: the channel core, the account
// service, the props mall and every screen of theirs observe this one.
//
// A session ends at a sign-out (the page's or the user centre's) and at a sign-in as another
// player. Whatever a player started belongs to the session it started in: an answer, a result
// block, a pending check captures the token when it is made and does nothing once the token is no
// longer current. Screens of the player close on `kEndedNotification`.
//
//   transport->post(url, params, plat::inSession(plat::weaklyOnMain(weak, &Core::handleReply)));
//   plat::onMainIfAlive(weak, plat::inSession([](Sheet& sheet) { sheet.reload(); }));
//
// `current()` and `isCurrent()` may be read on any thread; the rest is main-thread only.
#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <type_traits>
#include <utility>

namespace plat {

namespace SignInSession {

using Token = std::uint64_t;

// Posted on the main thread when a session ends, before anything of the next one can begin.
inline constexpr const char* kEndedNotification = "SignInSessionEnded";

// Changes every time a session ends; a token taken earlier no longer matching means the player
// who was signed in then has gone.
Token current();
bool isCurrent(Token token);

// A sign-in of `user`: the same player keeps the session; another player's sign-in ends it.
void signedIn(const std::string& user);
// Ends the session (a sign-out). Each end is a new token, also when nobody had signed in since the
// last one: whatever was sent before it belongs to no one now.
void end();

void resetForTesting();

}  // namespace SignInSession

// `fn` bound to the session that is current now: called in a later session, it does nothing. The
// check runs where and when the call happens, so wrap the block that touches state (the one on the
// main queue), or both the reply block and its hop.
template <class F>
auto inSession(SignInSession::Token token, F fn) {
    return [ token,
             fn = std::move(fn) ](auto&&... args) -> void requires std::is_invocable_v<const F&, decltype(args)...> {
        if (!SignInSession::isCurrent(token)) return;
        std::invoke(fn, std::forward<decltype(args)>(args)...);
    };
}

template <class F>
auto inSession(F fn) {
    return inSession(SignInSession::current(), std::move(fn));
}

}  // namespace plat
