#include "props/frame/once_gate.h"

#include "platform/dispatch/queue.h"
#include "platform/dispatch/thread_check.h"

KXJHOnceTicket::KXJHOnceTicket(std::weak_ptr<KXJHOnceGate> gate, std::string key)
    : gate_(std::move(gate)), key_(std::move(key)) {}

KXJHOnceTicket::~KXJHOnceTicket() { end(); }

void KXJHOnceTicket::end() {
    if (ended_.exchange(true)) return;
    // Always by a block of its own, even on the main queue: a reply handled off it can drop its copy
    // while the tapping block still holds the last one, with its toast queued behind that block;
    // opening at once would let the next tap send again before the player is told of the answer.
    plat::DispatchQueue::main().async([gate = gate_, key = key_] {
        if (auto self = gate.lock()) self->open(key);
    });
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
