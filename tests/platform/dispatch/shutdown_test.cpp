// Program exit: shutdownDispatch() destroys pending work unrun and stops the threads. It ends the
// dispatch layer for the process, so it has a test binary of its own.
#include <atomic>
#include <functional>
#include <memory>

#include <gtest/gtest.h>

#include "platform/dispatch/dispatch.h"

namespace shutdown_test {

using namespace std::chrono_literals;
using plat::DispatchQueue;

TEST(ShutdownDispatch, DestroysPendingWorkAndDropsWorkPostedAfterwards) {
    plat::MainRunLoop::bindToCurrentThread();
    auto token = std::make_shared<int>(0);
    std::weak_ptr<int> watch = token;
    std::atomic<int> ran{0};
    std::function<void()> work = [&ran, token] { ++ran; };

    // Real clock: make sure the pool and the timer thread are up before shutting them down.
    std::atomic<bool> warm{false};
    DispatchQueue::global().async([&] { DispatchQueue::main().async([&] { warm = true; }); });
    while (!warm)
        plat::MainRunLoop::runDueWork();

    DispatchQueue::main().async(work);
    DispatchQueue::main().asyncAfter(1h, work);
    DispatchQueue::global().asyncAfter(1h, work);
    DispatchQueue::serial("s").asyncAfter(1h, work);
    plat::performAfterDelay(&ran, "work", 1h, work);
    auto source = plat::DispatchTimer::create(DispatchQueue::global());
    source->setEventHandler(work);
    source->setTimer(1h, 1h);
    source->resume();
    token.reset();
    work = nullptr;

    plat::shutdownDispatch();
    EXPECT_EQ(ran, 0);
    EXPECT_TRUE(watch.expired()) << "pending work must be destroyed at shutdown";
    EXPECT_TRUE(source->isCancelled());

    // After shutdown: posts are destroyed at once, sync runs inline.
    auto late = std::make_shared<int>(0);
    std::weak_ptr<int> lateWatch = late;
    DispatchQueue::global().async([&ran, late] { ++ran; });
    DispatchQueue::main().async([&ran, late] { ++ran; });
    late.reset();
    EXPECT_TRUE(lateWatch.expired());
    EXPECT_EQ(plat::MainRunLoop::runDueWork(), 0);
    EXPECT_EQ(DispatchQueue::serial("t").sync([] { return 9; }), 9);
    EXPECT_EQ(ran, 0);
}

}  // namespace shutdown_test
