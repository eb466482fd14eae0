/*
 * Runs one-second countdowns looked up by key. A call to time builds an Arming from the blocks and
 * the seconds, gives it a timer of its own and puts both in Core's table; ticks then pass through
 * Core::step on the main queue until the count runs out and the entry is taken out. Writers of the
 * table use a barrier on the service queue, readers a plain block there. Cancelling clears the
 * arming's live flag, which step checks before it acts.
 */
#include "props/core/countdown.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <mutex>
#include <unordered_map>

#include "platform/foundation/service_slot.h"

struct KXJHCountdown::Arming {
    std::string key;
    // Atomic because a cancel clears it under the barrier while the main queue reads it without
    // one.
    std::atomic<bool> live{true};
    // Read and changed on the main queue only.
    double remaining = 0;
    TimeDownBlock timeDown;
    FinishBlock finish;
};

namespace {

plat::ServiceSlot<std::shared_ptr<KXJHCountdown>> instanceSlot{
    "props countdown", [] { return std::make_shared<KXJHCountdown>(); }, plat::StandIn::RealDefault};

std::string twoDigits(long long v) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%02lld", v);
    return buffer;
}

}  // namespace

bool KXJHCountdown::isServiceKey(const std::string& key) {
    return key == "luck_time" || key == "bug_time" || key == "shop_time" || key == "online_time_report";
}

// The slot keeps the instance, so the reference stays good until a reset.
KXJHCountdown& KXJHCountdown::shareInstance() { return *instanceSlot.get(); }

void KXJHCountdown::resetForTesting() {
    instanceSlot.get()->cancelAllTimers();
    instanceSlot.reset();
}

struct KXJHCountdown::Core {
    // Keeps the timer and its arming alive; the timer's handler refers to both weakly, so a late
    // tick after the erase finds nothing to lock.
    struct Entry {
        std::shared_ptr<plat::DispatchTimer> timer;
        std::shared_ptr<Arming> arming;
    };

    plat::DispatchQueue queue = plat::DispatchQueue::concurrent("com.KXJHCountdown.queue", plat::QoS::UserInitiated);
    std::unordered_map<std::string, Entry> table;  // touched only on `queue`

    // Removes the key under a barrier when `arming` is still its current, live arming.
    bool removeIfCurrent(const std::shared_ptr<Arming>& arming) {
        return queue.barrierSync([&] {
            const auto it = table.find(arming->key);
            if (it == table.end() || it->second.arming != arming || !arming->live) return false;
            arming->live = false;
            it->second.timer->cancel();
            table.erase(it);
            return true;
        });
    }

    // One tick's work, on the main queue.
    static void step(const std::weak_ptr<Core>& weakCore, const std::shared_ptr<Arming>& arming) {
        if (!arming->live) return;
        if (arming->remaining > 0) {
            // Lowered before the block runs, as the block may cancel or restart its own key. A
            // start at 2.5 reports 2.5, 1.5 and 0.5, and the fourth tick, at -0.5, finishes.
            const double remaining = arming->remaining;
            arming->remaining -= 1;
            if (arming->timeDown) arming->timeDown(remaining);
            return;
        }
        const auto core = weakCore.lock();
        // Finish runs after the barrier has returned, so it can start the same key again; inside
        // the barrier that call would wait for itself. False means a cancel or restart came first,
        // and finish is skipped.
        if (!core || !core->removeIfCurrent(arming)) return;
        if (arming->finish) arming->finish(arming->key);
    }
};

KXJHCountdown::KXJHCountdown() : core_(std::make_shared<Core>()) {}

KXJHCountdown::~KXJHCountdown() { cancelAllTimers(); }

void KXJHCountdown::time(double seconds, TimeDownBlock timeDown, FinishBlock finish, const std::string& key) {
    auto arming = std::make_shared<Arming>();
    arming->key = key;
    arming->remaining = seconds;
    arming->timeDown = std::move(timeDown);
    arming->finish = std::move(finish);

    // Each arming gets its own source, delivering on the main queue: a tick of an earlier
    // arming still waiting there is dropped with that arming's source, and a tick costs one
    // main-queue step without a hop through a pool thread.
    auto timer = plat::DispatchTimer::create(plat::DispatchQueue::main());
    std::weak_ptr<Core> weakCore = core_;
    std::weak_ptr<Arming> weakArming = arming;
    // Weak because the timer owns this handler: a strong reference would be a cycle.
    std::weak_ptr<plat::DispatchTimer> weakTimer = timer;
    timer->setEventHandler([weakCore, weakArming, weakTimer] {
        const auto current = weakArming.lock();
        const auto source = weakTimer.lock();
        if (!current || !source) return;
        // Ticks folded while the main queue was busy are each worked off, as queued steps would be.
        for (std::uint64_t n = source->data(); n > 0 && current->live; --n)
            Core::step(weakCore, current);
    });
    timer->setTimer(plat::Duration::zero(), plat::seconds(1.0));

    core_->queue.barrierSync([&] {
        // A new key gets an empty entry here, hence the null checks; a known key has its old timer
        // and arming stopped before they are overwritten.
        auto& entry = core_->table[key];
        if (entry.timer) entry.timer->cancel();
        if (entry.arming) entry.arming->live = false;
        entry.timer = timer;
        entry.arming = arming;
    });
    // Started once the table holds the entry: with zero seconds the first tick already asks
    // removeIfCurrent for it, and without it finish would not run.
    timer->resume();
}

void KXJHCountdown::cancelTimer(const std::string& key) {
    core_->queue.barrierSync([&] {
        const auto it = core_->table.find(key);
        if (it == core_->table.end()) return;
        it->second.arming->live = false;
        it->second.timer->cancel();
        core_->table.erase(it);
    });
}

std::vector<std::string> KXJHCountdown::timerDictionary() const {
    std::vector<std::string> keys = core_->queue.sync([this] {
        std::vector<std::string> out;
        out.reserve(core_->table.size());
        for (const auto& [key, entry] : core_->table)
            out.push_back(key);
        return out;
    });
    std::sort(keys.begin(), keys.end());
    return keys;
}

void KXJHCountdown::cancelTimersWithPrefix(const std::string& prefix) {
    // Works on a snapshot, since each cancelTimer takes its own barrier; a key started after the
    // snapshot keeps running.
    for (const auto& key : timerDictionary()) {
        if (isServiceKey(key)) continue;
        if (key.starts_with(prefix)) cancelTimer(key);
    }
}

void KXJHCountdown::cancelAllTimers() {
    core_->queue.barrierSync([this] {
        for (auto& [key, entry] : core_->table) {
            entry.arming->live = false;
            entry.timer->cancel();
        }
        core_->table.clear();
    });
}

// The completion runs on the service queue, so it must not call time or a cancel directly: their
// barrier would wait for this very block to end.
void KXJHCountdown::checkExistTimer(const std::string& key, std::function<void(bool)> completion) const {
    std::weak_ptr<Core> weakCore = core_;
    core_->queue.async([weakCore, key, completion = std::move(completion)] {
        const auto core = weakCore.lock();
        if (completion) completion(core && core->table.count(key) != 0);
    });
}

std::string KXJHCountdown::createTimeStingWithTime(double seconds) {
    if (seconds < 0) return "00:00:00";
    // The fraction is dropped: 3661.9 counts as 3661 and gives 01:01:01. Hours do not wrap, so
    // 360000 gives 100:00:00.
    const auto total = static_cast<long long>(seconds);
    return twoDigits(total / 3600) + ":" + twoDigits(total % 3600 / 60) + ":" + twoDigits(total % 60);
}

std::string KXJHCountdown::createMMSS(double seconds) {
    if (seconds < 0) return "00:00";
    // Minutes run past 59, as there is no hour part: 3725 gives 62:05.
    const auto total = static_cast<long long>(seconds);
    return twoDigits(total / 60) + ":" + twoDigits(total % 60);
}
