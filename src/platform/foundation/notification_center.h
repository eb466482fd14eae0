#pragma once
// The notification centre: named notifications with an optional sender and a user-info value,
// delivered synchronously on the posting thread to the observers of that name, in the order they
// were added.
//
// - An observer lives as long as the NotificationObserver token that adding it returned: keep the
//   token in the object whose block it is, and the observation ends with that object.
// - Removing an observer (token destroyed or remove()) during a delivery is safe, from the
//   observer's own block or from another one: a removed observer is not called again, also not by
//   the delivery in progress. Removal from another thread waits until a delivery to that observer
//   running on other threads has returned, so once the token is gone the block is neither running
//   nor called; the block's own thread never waits for itself.
// - Thread-safe: post, add and remove may run on any thread.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/foundation/json.h"

namespace plat {

struct Notification {
    std::string name;
    const void* object = nullptr;  // the sender, compared by identity only; may be null
    Json userInfo;                 // null when the poster gives none
};

class NotificationCenter;

// Owns one observation; destroying it removes the observer. Move-only.
class [[nodiscard]] NotificationObserver {
public:
    NotificationObserver() = default;
    NotificationObserver(NotificationObserver&& other) noexcept;
    NotificationObserver& operator=(NotificationObserver&& other) noexcept;
    NotificationObserver(const NotificationObserver&) = delete;
    NotificationObserver& operator=(const NotificationObserver&) = delete;
    ~NotificationObserver();

    void remove();
    bool active() const;

private:
    friend class NotificationCenter;
    struct Impl;
    struct Entry;
    NotificationObserver(std::weak_ptr<Impl> center, std::shared_ptr<Entry> entry);

    std::weak_ptr<Impl> center_;
    std::shared_ptr<Entry> entry_;
};

class NotificationCenter {
public:
    using Block = std::function<void(const Notification&)>;

    NotificationCenter();
    ~NotificationCenter();
    NotificationCenter(const NotificationCenter&) = delete;
    NotificationCenter& operator=(const NotificationCenter&) = delete;

    // The process-wide centre; it is never destroyed, so tokens may outlive main().
    static NotificationCenter& defaultCenter();

    // Observes notifications called `name` (every name when empty) from `sender` (any sender when
    // null).
    NotificationObserver addObserver(std::string_view name, const void* sender, Block block);
    NotificationObserver addObserver(std::string_view name, Block block) {
        return addObserver(name, nullptr, std::move(block));
    }

    void post(const Notification& notification);
    void post(std::string_view name, const void* sender = nullptr, Json userInfo = nullptr);

    // Observers currently registered (for tests and diagnostics).
    std::size_t observerCount() const;
    // Drops every observer of the default centre; tokens of dropped observers become inactive.
    void resetForTesting();

private:
    std::shared_ptr<NotificationObserver::Impl> impl_;
};

}  // namespace plat
