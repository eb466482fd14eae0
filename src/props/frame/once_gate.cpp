#include "props/frame/once_gate.h"

#include "platform/dispatch/queue.h"
#include "platform/dispatch/thread_check.h"

KXJHOnceTicket::KXJHOnceTicket(std::weak_ptr<KXJHOnceGate> gate, std::string key)
    : gate_(std::move(gate)), key_(std::move(key)) {}

// The last copy going means the request dropped its blocks (a refusal the transport told, a lost
// answer): the tapping block may hold that copy while the answer's toast waits on the main queue,
// so the key opens behind what is queued there, never before the player is told.
KXJHOnceTicket::~KXJHOnceTicket() { finish(true); }

void KXJHOnceTicket::end() { finish(false); }

void KXJHOnceTicket::finish(bool behindQueued) {
    if (ended_.exchange(true)) return;
    auto open = [gate = gate_, key = key_] {
        if (auto self = gate.lock()) self->open(key);
    };
    if (behindQueued) {
        plat::DispatchQueue::main().async(std::move(open));
    } else {
        plat::DispatchQueue::main().asyncUnlessCurrent(std::move(open));
    }
}

std::shared_ptr<KXJHOnceGate> KXJHOnceGate::create() { return std::shared_ptr<KXJHOnceGate>(new KXJHOnceGate()); }

std::shared_ptr<KXJHOnceTicket> KXJHOnceGate::begin(const std::string& key) {
    PLAT_REQUIRE_MAIN_THREAD();
    if (!pending_.insert(key).second) return nullptr;
    return std::make_shared<KXJHOnceTicket>(weak_from_this(), key);
}

bool KXJHOnceGate::isPending(const std::string& key) const { return pending_.count(key) != 0; }

void KXJHOnceGate::open(const std::string& key) {
    if (pending_.erase(key) == 0) return;
    if (opened_) opened_(key);
}
