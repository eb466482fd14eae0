#pragma once
// One purchase, from the tap (or the page's "pay") to its end. Whatever may still end it holds
// it: the channel order's request, the pay sheet's result blocks, the channel pay sheet. It is
// pending while any of them holds it. Its end is told once, on the main queue: by `end()`, or as
// an ordinary end when the last holder lets it go (a sheet closed without a result).
#include <atomic>
#include <functional>
#include <memory>

class KXJHPurchase {
public:
    // `lost`: the channel order was sent and came back unreadable or not at all, so what the
    // server holds is not on the screen.
    using Ended = std::function<void(bool lost)>;

    static std::shared_ptr<KXJHPurchase> make(Ended ended);
    ~KXJHPurchase();
    KXJHPurchase(const KXJHPurchase&) = delete;
    KXJHPurchase& operator=(const KXJHPurchase&) = delete;

    // Only the first call counts.
    void end(bool lost = false);
    bool isEnded() const { return done_.load(); }

private:
    explicit KXJHPurchase(Ended ended) : ended_(std::move(ended)) {}
    Ended ended_;
    std::atomic<bool> done_{false};
};
