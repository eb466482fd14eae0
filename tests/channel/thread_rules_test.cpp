// Main-queue-only entry points fail loudly when called from another thread.
#include <gtest/gtest.h>

#include <memory>
#include <thread>

#include "channel/core_entity.h"
#include "platform/ui/view.h"

namespace thread_rules_test {

template <class F>
void onAnotherThread(F f) {
    std::thread(f).join();
}

TEST(ThreadRulesDeathTest, MainQueueOnlyEntryPointsAbortElsewhere) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(onAnotherThread([] { std::make_shared<plat::View>()->addSubview(std::make_shared<plat::View>()); }),
                 "off the main thread");
    EXPECT_DEATH(onAnotherThread([] { ZIRCoreEntity::sharedInstance()->kxjh_openGmShop(); }),
                 "kxjh_openGmShop called off the main thread");
    // On the main thread the same calls go through.
    std::make_shared<plat::View>()->addSubview(std::make_shared<plat::View>());
}

}  // namespace thread_rules_test
