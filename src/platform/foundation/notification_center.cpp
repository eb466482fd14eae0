/*
 * Registers observers as shared entries and calls the matching ones on the posting thread. The
 * centre's list, the observer's token and every delivery in progress share ownership of an entry,
 * so each can let go at its own time. Removal takes the entry off the list and then retires it,
 * which stops deliveries that already hold it. The list's mutex and an entry's mutex are never
 * held together, and neither is held while a block runs.
 */
#include "platform/foundation/notification_center.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace plat {

// The name, sender and block are set before the entry joins the list and do not change afterwards,
// so they are read without the mutex.
struct NotificationObserver::Entry {
    std::string name;
    const void* sender = nullptr;
    NotificationCenter::Block block;

    std::mutex mutex;
    std::condition_variable idle;
    bool removed = false;                  // guarded by mutex
    std::vector<std::thread::id> running;  // threads inside block, one id per call; guarded by mutex

    bool matches(const Notification& n) const {
        return (name.empty() || name == n.name) && (sender == nullptr || sender == n.object);
    }

    // Marks the entry removed and waits for calls on other threads to return.
    void retire() {
        // post tests removed under this same mutex, so once it is set no new call can begin and
        // only calls already in running are left to wait for.
        std::unique_lock lock(mutex);
        removed = true;
        const auto self = std::this_thread::get_id();
        // Ids of the calling thread are passed over, or a block removing its own observer would
        // wait for itself. A caller must not hold a lock that a block on another thread needs.
        idle.wait(lock,
                  [&] { return std::all_of(running.begin(), running.end(), [&](auto id) { return id == self; }); });
    }
};

// Tokens refer to this weakly, so a token may outlive its centre.
struct NotificationObserver::Impl {
    mutable std::mutex mutex;
    std::vector<std::shared_ptr<Entry>> entries;  // in registration order

    void erase(const std::shared_ptr<Entry>& entry) {
        std::lock_guard lock(mutex);
        std::erase(entries, entry);
    }
};

// ---- NotificationObserver ----------------------------------------------------------------------

NotificationObserver::NotificationObserver(std::weak_ptr<Impl> center, std::shared_ptr<Entry> entry)
    : center_(std::move(center)), entry_(std::move(entry)) {}

NotificationObserver::NotificationObserver(NotificationObserver&& other) noexcept
    : center_(std::move(other.center_)), entry_(std::move(other.entry_)) {}

NotificationObserver& NotificationObserver::operator=(NotificationObserver&& other) noexcept {
    if (this != &other) {
        // The old observation ends first, which may wait for its block on another thread.
        remove();
        center_ = std::move(other.center_);
        entry_ = std::move(other.entry_);
    }
    return *this;
}

NotificationObserver::~NotificationObserver() { remove(); }

void NotificationObserver::remove() {
    if (!entry_) return;
    // Erasing keeps the entry out of later snapshots; retiring is still needed for snapshots
    // already taken, and also runs when the centre is gone.
    if (auto center = center_.lock()) center->erase(entry_);
    entry_->retire();
    entry_.reset();
    center_.reset();
}

bool NotificationObserver::active() const {
    if (!entry_) return false;
    std::lock_guard lock(entry_->mutex);
    return !entry_->removed;
}

// ---- NotificationCenter ------------------------------------------------------------------------

NotificationCenter::NotificationCenter() : impl_(std::make_shared<NotificationObserver::Impl>()) {}

NotificationCenter::~NotificationCenter() { resetForTesting(); }

NotificationCenter& NotificationCenter::defaultCenter() {
    static auto* const center = new NotificationCenter();  // never destroyed: see the header
    return *center;
}

NotificationObserver NotificationCenter::addObserver(std::string_view name, const void* sender, Block block) {
    auto entry = std::make_shared<NotificationObserver::Entry>();
    entry->name = std::string(name);
    entry->sender = sender;
    entry->block = std::move(block);
    {
        std::lock_guard lock(impl_->mutex);
        impl_->entries.push_back(entry);
    }
    return NotificationObserver(impl_, std::move(entry));
}

void NotificationCenter::post(const Notification& notification) {
    // Deliver to a snapshot so that blocks may add and remove observers; the snapshot keeps each
    // entry (and its block) alive while it runs, even if its token goes away meanwhile.
    std::vector<std::shared_ptr<NotificationObserver::Entry>> targets;
    {
        std::lock_guard lock(impl_->mutex);
        for (const auto& entry : impl_->entries) {
            if (entry->matches(notification)) targets.push_back(entry);
        }
    }
    const auto self = std::this_thread::get_id();
    for (const auto& entry : targets) {
        {
            std::lock_guard lock(entry->mutex);
            if (entry->removed) continue;
            // Testing removed and adding the id under one lock means that retire either sees this
            // call or prevents it.
            entry->running.push_back(self);
        }
        struct Leave {
            NotificationObserver::Entry& e;
            std::thread::id id;
            // Being a destructor, this also runs when the block throws; otherwise retire could
            // wait for ever. Only one id is erased, because nested posts may have added the same
            // thread several times.
            ~Leave() {
                std::lock_guard lock(e.mutex);
                e.running.erase(std::find(e.running.begin(), e.running.end(), id));
                e.idle.notify_all();
            }
        } leave{*entry, self};
        // An empty std::function would throw when called.
        if (entry->block) entry->block(notification);
    }
}

void NotificationCenter::post(std::string_view name, const void* sender, Json userInfo) {
    post(Notification{std::string(name), sender, std::move(userInfo)});
}

std::size_t NotificationCenter::observerCount() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->entries.size();
}

void NotificationCenter::resetForTesting() {
    std::vector<std::shared_ptr<NotificationObserver::Entry>> dropped;
    {
        std::lock_guard lock(impl_->mutex);
        // The list is emptied by a swap so that retire waits without the centre's mutex, which a
        // running block may need to post or add observers.
        dropped.swap(impl_->entries);
    }
    for (const auto& entry : dropped)
        entry->retire();
}

}  // namespace plat
