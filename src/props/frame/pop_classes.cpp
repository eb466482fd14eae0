/*
 * Holds one maker per pop-up kind in file-wide slots, filled by registration and run anew on each
 * make call.
 */
#include "props/frame/pop_classes.h"

#include "platform/dispatch/thread_check.h"
#include "platform/foundation/service_slot.h"

namespace {

plat::ServiceSlot<KXJHPopClasses::LimitBuyMaker> limitBuySlot{"limit-buy pop-up"};
plat::ServiceSlot<KXJHPopClasses::LimitTimeMaker> limitTimeSlot{"time-limited gift pop-up"};

}  // namespace

void KXJHPopClasses::registerLimitBuyPop(LimitBuyMaker maker) { limitBuySlot.install(std::move(maker)); }

void KXJHPopClasses::registerLimitTimePop(LimitTimeMaker maker) { limitTimeSlot.install(std::move(maker)); }

std::shared_ptr<KXJHLimitBuyPop> KXJHPopClasses::makeLimitBuyPop() {
    PLAT_REQUIRE_MAIN_THREAD();
    // A local value, so the maker stays alive while it runs even if it registers a replacement.
    const auto make = limitBuySlot.get();
    return make ? make() : nullptr;
}

std::shared_ptr<KXJHLimitTimePop> KXJHPopClasses::makeLimitTimePop() {
    PLAT_REQUIRE_MAIN_THREAD();
    const auto make = limitTimeSlot.get();
    // Calling an empty `std::function` would throw, hence the test first.
    return make ? make() : nullptr;
}

// The slots outlive a single test, so both are cleared together.
void KXJHPopClasses::resetForTesting() {
    limitBuySlot.reset();
    limitTimeSlot.reset();
}
