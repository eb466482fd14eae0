#include "kit/purchase.h"

#include "platform/dispatch/queue.h"

std::shared_ptr<KXJHPurchase> KXJHPurchase::make(Ended ended) {
    return std::shared_ptr<KXJHPurchase>(new KXJHPurchase(std::move(ended)));
}

// The last holder may be a block dropped on a transport queue; the end is told on the main queue.
KXJHPurchase::~KXJHPurchase() { end(false); }

void KXJHPurchase::end(bool lost) {
    if (done_.exchange(true) || !ended_) return;
    plat::DispatchQueue::main().asyncUnlessCurrent([ended = std::move(ended_), lost] { ended(lost); });
}
