#pragma once
// Keyed one-second countdowns of the props mall.
//
// - The timer table lives under the concurrent queue "com.KXJHCountdown.queue": arming,
//   cancelling and the removal at a countdown's end are barrier blocks, key listings synchronous
//   reads. Arming and cancelling wait for their barrier, so once they return the table shows them.
// - Each arming of a key has one timer source ticking on the main queue, first tick at once, then
//   every second; the remaining seconds are read and lowered and the blocks called there. With
//   T >= 1 the per-second block sees T, T-1, ..., 1 at 0 s, 1 s, ..., T-1 s and the finish block
//   runs at T s, after the key has left the table. (Ticking on a pool queue and hopping to the
//   main queue costs several times more CPU for the same calls: 1,000 live keys must stay well
//   under 1 % of a core.)
// - A replaced or cancelled arming is dead: a tick of it still waiting on the main queue does
//   nothing, and the end of an old arming never removes a newer arming of the same key.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/dispatch/queue.h"
#include "platform/dispatch/timer.h"

class KXJHCountdown {
public:
    using TimeDownBlock = std::function<void(double remaining)>;
    using FinishBlock = std::function<void(const std::string& key)>;

    // The keys of the scheduler, never cancelled by the mall windows.
    static bool isServiceKey(const std::string& key);

    static KXJHCountdown& shareInstance();
    // Cancels every key and makes a fresh service (tests).
    static void resetForTesting();

    KXJHCountdown();
    ~KXJHCountdown();
    KXJHCountdown(const KXJHCountdown&) = delete;
    KXJHCountdown& operator=(const KXJHCountdown&) = delete;

    // Starts the countdown of `key`, or restarts it: the earlier blocks and time are dropped and
    // its finish block never runs. Either block may be empty.
    void time(double seconds, TimeDownBlock timeDown, FinishBlock finish, const std::string& key);
    void countdown(double seconds, TimeDownBlock progress, FinishBlock finish, const std::string& key) {
        time(seconds, std::move(progress), std::move(finish), key);
    }
    // Stops and forgets the key; a step already queued for the main queue does nothing.
    void cancelTimer(const std::string& key);

    // A snapshot of the running keys (sorted), read synchronously on the service queue.
    std::vector<std::string> timerDictionary() const;
    // Cancels the keys that begin with `prefix`, sparing the service keys; the empty prefix cancels
    // every key but the service keys.
    void cancelTimersWithPrefix(const std::string& prefix);
    // Every key (sign-out).
    void cancelAllTimers();

    // On the service queue: whether the table holds the key.
    void checkExistTimer(const std::string& key, std::function<void(bool)> completion) const;

    // "HH:MM:SS" and "MM:SS" (each part two digits at least; every part "00" when negative).
    static std::string createTimeStingWithTime(double seconds);
    static std::string createMMSS(double seconds);

private:
    struct Arming;
    struct Core;

    // Held by the timers' handlers weakly, so steps of a service that is gone do nothing.
    std::shared_ptr<Core> core_;
};
