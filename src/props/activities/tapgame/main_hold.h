#pragma once
// A strong hold on a view for blocks that may be dropped off the main queue (request answers on
// the transport's queue, countdown entries cancelled on the countdown's queue): whichever copy
// goes last, wherever, hands its reference to the main queue, so the view is never destroyed on
// another thread.
#include <memory>
#include <utility>

#include "platform/dispatch/queue.h"

template <class T>
class KXJHMainHold {
public:
    explicit KXJHMainHold(std::shared_ptr<T> held) : held_(std::move(held)) {}
    KXJHMainHold(const KXJHMainHold&) = default;
    KXJHMainHold(KXJHMainHold&&) noexcept = default;
    KXJHMainHold& operator=(const KXJHMainHold&) = delete;
    KXJHMainHold& operator=(KXJHMainHold&&) = delete;
    ~KXJHMainHold() {
        if (held_) plat::DispatchQueue::main().async([held = std::move(held_)] {});
    }
    const std::shared_ptr<T>& get() const { return held_; }

private:
    std::shared_ptr<T> held_;
};
