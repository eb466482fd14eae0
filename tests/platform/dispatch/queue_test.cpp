// The ordering contract of the queues: FIFO, delays, barriers, sync, what runs where, shutdown.
#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <memory>
#include <ostream>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/dispatch/dispatch.h"
#include "platform/dispatch/driver.h"
#include "recorder.h"
#include "support/test_env.h"

namespace queue_test {

using namespace std::chrono_literals;
using dispatch_test::Recorder;
using plat::DispatchQueue;
using plat::seconds;

// A gate that background tasks wait on; opening it lets them go. Waits are bounded so that a broken
// queue fails the test instead of hanging it.
class Gate {
public:
    void open() {
        std::lock_guard lock(mutex_);
        open_ = true;
        cv_.notify_all();
    }
    bool wait() {
        std::unique_lock lock(mutex_);
        return cv_.wait_for(lock, 10s, [this] { return open_; });
    }

private:
    std::mutex mutex_;
    std::condition_variable cv_;
    bool open_ = false;
};

// Waits until `count` parties have arrived; false when they did not all come (they could not run
// side by side).
class Rendezvous {
public:
    explicit Rendezvous(int count) : remaining_(count) {}
    bool arriveAndWait() {
        std::unique_lock lock(mutex_);
        if (--remaining_ <= 0) cv_.notify_all();
        return cv_.wait_for(lock, 10s, [this] { return remaining_ <= 0; });
    }

private:
    std::mutex mutex_;
    std::condition_variable cv_;
    int remaining_;
};

using QueueTest = test::EnvTest;

// ---- Order of delayed and immediate work --------------------------------------------------------

struct Post {
    double delay;  // < 0: plain async; otherwise asyncAfter(delay)
    const char* name;
    double advanceAfter = 0;  // virtual seconds to let pass after this post
};

struct OrderCase {
    const char* title;
    std::vector<Post> posts;
    const char* expected;
};

const std::vector<OrderCase> kOrderCases = {
    {"plain async is FIFO", {{-1, "A"}, {-1, "B"}, {-1, "C"}}, "A B C"},
    {"equal delays keep the order of the calls", {{1, "A"}, {1, "B"}, {1, "C"}}, "A B C"},
    {"non-decreasing delays keep the order of the calls", {{1, "A"}, {2, "B"}, {2, "C"}, {3, "D"}}, "A B C D"},
    {"a shorter delay overtakes", {{2, "A"}, {1, "B"}, {0.5, "C"}}, "C B A"},
    {"a delay of zero is a plain async", {{-1, "A"}, {0, "B"}, {-1, "C"}}, "A B C"},
    {"equal deadlines from different moments keep the order of the calls", {{2, "A", 1}, {1, "B"}}, "A B"},
    {"immediate work runs before delayed work", {{1, "A"}, {-1, "B"}}, "B A"},
};

std::ostream& operator<<(std::ostream& out, const OrderCase& c) { return out << c.title; }

class OrderTest : public test::EnvTest,
                  public ::testing::WithParamInterface<std::pair<OrderCase, DispatchQueue::Kind>> {};

DispatchQueue queueOfKind(DispatchQueue::Kind kind) {
    switch (kind) {
        case DispatchQueue::Kind::Main:
            return DispatchQueue::main();
        case DispatchQueue::Kind::Serial:
            return DispatchQueue::serial("test.serial");
        case DispatchQueue::Kind::Concurrent:
            return DispatchQueue::concurrent("test.concurrent");
        case DispatchQueue::Kind::Global:
            return DispatchQueue::global();
    }
    return {};
}

TEST_P(OrderTest, RunsInContractOrder) {
    const auto& [c, kind] = GetParam();
    SCOPED_TRACE(c.title);
    const DispatchQueue queue = queueOfKind(kind);
    Recorder rec;
    for (const auto& p : c.posts) {
        auto task = [&rec, name = std::string(p.name)] { rec.add(name); };
        if (p.delay < 0) {
            queue.async(task);
        } else {
            queue.asyncAfter(seconds(p.delay), task);
        }
        if (p.advanceAfter > 0) env.advance(seconds(p.advanceAfter));
    }
    env.advance(seconds(10));
    EXPECT_EQ(rec.order(), c.expected);
}

std::vector<std::pair<OrderCase, DispatchQueue::Kind>> orderCases() {
    std::vector<std::pair<OrderCase, DispatchQueue::Kind>> all;
    for (auto kind : {DispatchQueue::Kind::Main, DispatchQueue::Kind::Serial}) {
        for (const auto& c : kOrderCases)
            all.emplace_back(c, kind);
    }
    return all;
}

INSTANTIATE_TEST_SUITE_P(MainAndSerial, OrderTest, ::testing::ValuesIn(orderCases()), [](const auto& testInfo) {
    return std::string(testInfo.param.second == DispatchQueue::Kind::Main ? "main_" : "serial_") +
           std::to_string(testInfo.index % kOrderCases.size());
});

TEST_F(QueueTest, DelayedTasksRunAtTheirDeadlineOnTheVirtualClock) {
    Recorder rec;
    DispatchQueue::main().asyncAfter(seconds(3), [&] { rec.add("main 3 s"); });
    DispatchQueue::global().asyncAfter(seconds(1), [&] { rec.add("global 1 s"); });
    DispatchQueue::serial("s").asyncAfter(seconds(2), [&] { rec.add("serial 2 s"); });
    env.advance(seconds(2.5));
    EXPECT_EQ(rec.order(), "global 1 s serial 2 s");
    env.advance(seconds(0.5));
    EXPECT_EQ(rec.order(), "global 1 s serial 2 s main 3 s");
    EXPECT_EQ(rec.times(), (std::vector<double>{1, 2, 3}));
}

TEST_F(QueueTest, SerialQueueRunsOneTaskAtATimeInOrder) {
    const auto queue = DispatchQueue::serial("test.serial");
    std::atomic<int> inside{0};
    std::atomic<bool> overlapped{false};
    std::vector<int> seen;  // touched only by the serial queue's tasks
    for (int i = 0; i < 200; ++i) {
        queue.async([&, i] {
            if (inside.fetch_add(1) != 0) overlapped = true;
            seen.push_back(i);
            inside.fetch_sub(1);
        });
    }
    ASSERT_TRUE(env.runUntilIdle());
    EXPECT_FALSE(overlapped);
    ASSERT_EQ(seen.size(), 200u);
    for (int i = 0; i < 200; ++i)
        ASSERT_EQ(seen[i], i);
}

// A serial queue's backlog is run by the pool thread that holds the queue, one task after the
// other, and handed back to the pool after a bounded run: order, exclusion and a sync's turn stay.
TEST_F(QueueTest, SerialBacklogRunsInOrderPastTheDrainBoundWithSyncTakingItsTurn) {
    const auto queue = DispatchQueue::serial("test.backlog");
    const auto other = DispatchQueue::serial("test.other");
    std::atomic<int> inside{0};
    std::atomic<bool> overlapped{false};
    std::vector<int> seen;  // touched only by the serial queue's tasks
    auto task = [&](int i) {
        return [&, i] {
            if (inside.fetch_add(1) != 0) overlapped = true;
            seen.push_back(i);
            inside.fetch_sub(1);
        };
    };
    Gate started, release;
    queue.async([&] {
        started.open();
        ASSERT_TRUE(release.wait());
    });
    ASSERT_TRUE(started.wait());
    constexpr int kBacklog = 105;  // several of the pool thread's bounded runs
    for (int i = 0; i < kBacklog; ++i) {
        // Some tasks queue more behind the backlog from inside it.
        if (i % 10 == 0) {
            queue.async([&, i] {
                task(i)();
                queue.async(task(1000 + i));
            });
        } else {
            queue.async(task(i));
        }
    }
    // Another queue's task waits on this one while it drains: it gets its turn after the backlog.
    std::atomic<int> seenBySync{-1};
    other.async([&] { seenBySync = queue.sync([&] { return static_cast<int>(seen.size()); }); });
    release.open();
    ASSERT_TRUE(env.runUntilIdle());
    EXPECT_FALSE(overlapped);
    EXPECT_GE(seenBySync.load(), kBacklog);
    std::vector<int> expected;
    for (int i = 0; i < kBacklog; ++i)
        expected.push_back(i);
    for (int i = 0; i < kBacklog; i += 10)
        expected.push_back(1000 + i);
    ASSERT_EQ(seen.size(), expected.size());
    // The backlog in its order, then what it queued, in that order.
    EXPECT_TRUE(std::equal(expected.begin(), expected.begin() + kBacklog, seen.begin()));
    EXPECT_TRUE(std::equal(expected.begin() + kBacklog, expected.end(), seen.begin() + kBacklog));
}

// ---- What runs where ----------------------------------------------------------------------------

TEST_F(QueueTest, WorkPostedFromBackgroundQueuesReachesTheMainQueue) {
    const auto mainThread = std::this_thread::get_id();
    const auto serial = DispatchQueue::serial("test.delegate");
    Recorder rec;
    std::atomic<bool> backgroundOnMainThread{true};
    // The road of a POST completion: delegate queue -> global queue -> main queue.
    serial.async([&] {
        backgroundOnMainThread = std::this_thread::get_id() == mainThread;
        rec.add("delegate");
        DispatchQueue::global().async([&] {
            rec.add("global");
            DispatchQueue::main().async([&] {
                EXPECT_EQ(std::this_thread::get_id(), mainThread);
                EXPECT_TRUE(DispatchQueue::main().isCurrent());
                EXPECT_TRUE(plat::MainRunLoop::isMainThread());
                rec.add("main");
            });
        });
    });
    ASSERT_TRUE(env.runUntilIdle());
    EXPECT_FALSE(backgroundOnMainThread);
    EXPECT_EQ(rec.order(), "delegate global main");
}

TEST_F(QueueTest, MainTaskFromBackgroundRunsAfterMainTasksAlreadyQueued) {
    Recorder rec;
    Gate posted;
    DispatchQueue::main().async([&] {
        rec.add("first");
        DispatchQueue::global().async([&] {
            DispatchQueue::main().async([&] { rec.add("from background"); });
            posted.open();
        });
        ASSERT_TRUE(posted.wait());  // the background post now waits behind "second"
    });
    DispatchQueue::main().async([&] { rec.add("second"); });
    ASSERT_TRUE(env.runUntilIdle());
    EXPECT_EQ(rec.order(), "first second from background");
}

TEST_F(QueueTest, IsCurrentTellsWhichQueueRunsTheTask) {
    const auto a = DispatchQueue::serial("a");
    const auto b = DispatchQueue::concurrent("b");
    const auto global = DispatchQueue::global();
    const auto main = DispatchQueue::main();
    struct Seen {
        std::atomic<bool> a{false}, b{false}, global{false}, main{false};
    };
    Seen inA, inB, inGlobal, inSyncB;
    auto look = [&](Seen& s) {
        s.a = a.isCurrent();
        s.b = b.isCurrent();
        s.global = global.isCurrent();
        s.main = main.isCurrent();
    };
    a.async([&] {
        look(inA);
        b.sync([&] { look(inSyncB); });
    });
    b.async([&] { look(inB); });
    global.async([&] { look(inGlobal); });
    ASSERT_TRUE(env.runUntilIdle());

    // rows: where it ran; columns: a, b, global, main
    EXPECT_TRUE(inA.a);
    EXPECT_FALSE(inA.b);
    EXPECT_FALSE(inA.global);
    EXPECT_FALSE(inA.main);
    EXPECT_FALSE(inB.a);
    EXPECT_TRUE(inB.b);
    EXPECT_FALSE(inB.main);
    EXPECT_TRUE(inGlobal.global);
    EXPECT_FALSE(inGlobal.a);
    EXPECT_FALSE(inGlobal.main);
    // A sync block runs on the caller's thread, with both queues current.
    EXPECT_TRUE(inSyncB.a);
    EXPECT_TRUE(inSyncB.b);
    // The test body runs on the main thread, outside any background queue.
    EXPECT_TRUE(main.isCurrent());
    EXPECT_FALSE(a.isCurrent());
    EXPECT_FALSE(DispatchQueue().isCurrent());
}

TEST_F(QueueTest, RunHereIfIdleRunsOnlyAnIdleSerialQueuesTaskAndKeepsItsOrder) {
    const auto queue = DispatchQueue::serial("test.handed");
    Recorder rec;
    std::atomic<int> inside{0};
    std::atomic<bool> overlapped{false};
    auto task = [&](std::string name) {
        return [&, name] {
            if (inside.fetch_add(1) != 0) overlapped = true;
            rec.add(name);
            inside.fetch_sub(1);
        };
    };

    // Busy with a pool task, or with work waiting behind it: nothing runs here.
    Gate started, release;
    queue.async([&] {
        started.open();
        ASSERT_TRUE(release.wait());
        task("pool")();
    });
    ASSERT_TRUE(started.wait());
    std::atomic<int> ranWhileBusy{0};
    EXPECT_FALSE(queue.runHereIfIdle([&] { ++ranWhileBusy; }));
    queue.async(task("queued"));
    std::thread([&] { EXPECT_FALSE(queue.runHereIfIdle([&] { ++ranWhileBusy; })); }).join();
    release.open();
    ASSERT_TRUE(env.runUntilIdle());
    EXPECT_EQ(ranWhileBusy, 0);

    // Idle: the task runs at once on the calling thread (standing in for the network thread) with
    // the queue current; work queued meanwhile, from here or another thread, waits behind it.
    std::atomic<bool> ranHere{false}, wasCurrent{false}, nested{true};
    std::thread handing([&] {
        const auto self = std::this_thread::get_id();
        ranHere = queue.runHereIfIdle([&] {
            wasCurrent = queue.isCurrent() && std::this_thread::get_id() == self;
            task("here")();
            std::thread([&] { queue.async(task("from another thread")); }).join();
            queue.async(task("from here"));
            nested = queue.runHereIfIdle([] {});
            task("here ends")();
        });
    });
    handing.join();
    ASSERT_TRUE(env.runUntilIdle());
    EXPECT_TRUE(ranHere);
    EXPECT_TRUE(wasCurrent);
    EXPECT_FALSE(nested);
    EXPECT_FALSE(overlapped);
    EXPECT_EQ(rec.order(), "pool queued here here ends from another thread from here");
    EXPECT_FALSE(queue.isCurrent());

    // Only serial queues are taken.
    for (const auto& other :
         {DispatchQueue::main(), DispatchQueue::global(), DispatchQueue::concurrent("c"), DispatchQueue()}) {
        bool ran = false;
        EXPECT_FALSE(other.runHereIfIdle([&] { ran = true; })) << other.label();
        EXPECT_FALSE(ran) << other.label();
    }
}

TEST_F(QueueTest, SyncReturnsTheBlocksValueAfterEarlierWork) {
    const auto serial = DispatchQueue::serial("s");
    int value = 0;  // written by the serial queue only, read through sync
    for (int i = 0; i < 100; ++i)
        serial.async([&] { ++value; });
    EXPECT_EQ(serial.sync([&] { return value; }), 100);

    // sync onto main from a background task runs on the main thread while the harness waits.
    std::atomic<bool> ranOnMain{false};
    std::atomic<int> answer{0};
    DispatchQueue::global().async([&] {
        answer = DispatchQueue::main().sync([&] {
            ranOnMain = plat::MainRunLoop::isMainThread();
            return 42;
        });
    });
    ASSERT_TRUE(env.runUntilIdle());
    EXPECT_TRUE(ranOnMain);
    EXPECT_EQ(answer, 42);

    // sync onto the queue one is on would deadlock on the platform: here it runs inline.
    int nested = 0;
    serial.async([&] { nested = serial.sync([] { return 7; }); });
    ASSERT_TRUE(env.runUntilIdle());
    EXPECT_EQ(nested, 7);
    EXPECT_EQ(DispatchQueue::main().sync([] { return 5; }), 5);
}

// ---- Barriers -----------------------------------------------------------------------------------

TEST_F(QueueTest, BarrierExcludesConcurrentReadersAndKeepsTheirOrder) {
    const auto queue = DispatchQueue::concurrent("com.KXJHCountdown.queue", plat::QoS::UserInitiated);
    std::atomic<int> readersInside{0};
    std::atomic<bool> writerInside{false};
    std::atomic<bool> violated{false};
    int table = 0;  // guarded by the queue: written in barriers, read by readers
    std::vector<int> seenBefore(50, -1), seenAfter(50, -1);

    auto reader = [&](std::vector<int>& out, int i) {
        return [&, i] {
            readersInside.fetch_add(1);
            if (writerInside) violated = true;
            out[i] = table;
            readersInside.fetch_sub(1);
        };
    };
    for (int i = 0; i < 50; ++i)
        queue.async(reader(seenBefore, i));
    queue.barrierAsync([&] {
        writerInside = true;
        if (readersInside.load() != 0) violated = true;
        table = 1;
        writerInside = false;
    });
    for (int i = 0; i < 50; ++i)
        queue.async(reader(seenAfter, i));
    const int listed = queue.sync([&] { return table; });  // the countdown's key listing
    ASSERT_TRUE(env.runUntilIdle());

    EXPECT_FALSE(violated);
    EXPECT_EQ(listed, 1);
    for (int i = 0; i < 50; ++i) {
        EXPECT_EQ(seenBefore[i], 0) << "reader " << i << " queued before the barrier";
        EXPECT_EQ(seenAfter[i], 1) << "reader " << i << " queued after the barrier";
    }
}

struct BarrierCase {
    const char* title;
    DispatchQueue::Kind kind;
    bool barrierExcludes;  // whether a barrier waits for a running task of the same queue
};

std::ostream& operator<<(std::ostream& out, const BarrierCase& c) { return out << c.title; }

class BarrierKindTest : public test::EnvTest, public ::testing::WithParamInterface<BarrierCase> {};

// A task and a barrier that try to meet: they can only meet when the barrier does not exclude.
TEST_P(BarrierKindTest, BarrierSemanticsPerQueueKind) {
    const auto& c = GetParam();
    SCOPED_TRACE(c.title);
    const auto queue = queueOfKind(c.kind);
    if (c.kind == DispatchQueue::Kind::Serial) {
        // A serial queue excludes anyway: the barrier runs after the task, in order.
        Recorder rec;
        queue.async([&] { rec.add("task"); });
        queue.barrierAsync([&] { rec.add("barrier"); });
        queue.async([&] { rec.add("after"); });
        ASSERT_TRUE(env.runUntilIdle());
        EXPECT_EQ(rec.order(), "task barrier after");
        return;
    }
    auto meeting = std::make_shared<Rendezvous>(2);
    std::atomic<bool> taskMet{false}, barrierMet{false};
    queue.async([&, meeting] { taskMet = meeting->arriveAndWait(); });
    if (c.barrierExcludes) {
        // The barrier only starts once the task has ended; the task meets a helper instead.
        queue.barrierAsync([&] { barrierMet = true; });
        std::thread([meeting] { meeting->arriveAndWait(); }).detach();
        ASSERT_TRUE(env.runUntilIdle());
        EXPECT_TRUE(taskMet);
        EXPECT_TRUE(barrierMet);
    } else {
        queue.barrierAsync([&, meeting] { barrierMet = meeting->arriveAndWait(); });
        ASSERT_TRUE(env.runUntilIdle());
        EXPECT_TRUE(taskMet) << "a barrier on this queue kind must run side by side with other tasks";
        EXPECT_TRUE(barrierMet);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, BarrierKindTest,
    ::testing::Values(BarrierCase{"concurrent queue: barrier excludes", DispatchQueue::Kind::Concurrent, true},
                      BarrierCase{"global queue: barrier is a plain async", DispatchQueue::Kind::Global, false},
                      BarrierCase{"serial queue: barrier is a plain async", DispatchQueue::Kind::Serial, true}),
    [](const auto& testInfo) {
        switch (testInfo.param.kind) {
            case DispatchQueue::Kind::Concurrent:
                return std::string("concurrent");
            case DispatchQueue::Kind::Global:
                return std::string("global");
            default:
                return std::string("serial");
        }
    });

TEST_F(QueueTest, ConcurrentQueueRunsReadersSideBySide) {
    const auto queue = DispatchQueue::concurrent("readers");
    Rendezvous all(3);
    std::atomic<int> met{0};
    for (int i = 0; i < 3; ++i) {
        queue.async([&] {
            if (all.arriveAndWait()) met.fetch_add(1);
        });
    }
    ASSERT_TRUE(env.runUntilIdle());
    EXPECT_EQ(met, 3);
}

TEST_F(QueueTest, BlockedPoolThreadsDoNotStarveOtherQueues) {
    // More sync callers waiting on one barrier than the pool has threads: the pool grows past its
    // width for blocked threads, so the barrier still gets a thread.
    const auto queue = DispatchQueue::concurrent("table");
    Gate release;
    queue.barrierAsync([&] { ASSERT_TRUE(release.wait()); });
    std::atomic<int> reads{0};
    for (int i = 0; i < 24; ++i) {
        DispatchQueue::global().async([&] { reads += queue.sync([] { return 1; }); });
    }
    DispatchQueue::global().async([&] { release.open(); });
    ASSERT_TRUE(env.runUntilIdle());
    EXPECT_EQ(reads, 24);
}

// ---- Shutdown -----------------------------------------------------------------------------------

TEST(DispatchShutdown, PendingWorkIsDestroyedWithoutRunning) {
    auto token = std::make_shared<int>(0);
    std::weak_ptr<int> watch = token;
    std::atomic<int> ran{0};
    Gate blocker;
    std::atomic<bool> blockerDone{false};
    std::thread opener;
    {
        test::TestEnv env;
        const auto serial = DispatchQueue::serial("s");
        Gate started;
        serial.async([&] {
            started.open();
            blocker.wait();
            blockerDone = true;
        });
        ASSERT_TRUE(started.wait());  // running, so teardown has to wait for it
        auto work = [&ran, token] { ++ran; };
        serial.async(work);                                    // queued behind the blocker
        DispatchQueue::main().async(work);                     // queued on main
        DispatchQueue::main().asyncAfter(seconds(5), work);    // a main timer
        DispatchQueue::global().asyncAfter(seconds(5), work);  // a background timer
        plat::performAfterDelay(&ran, "work", seconds(1), work);
        auto loopTimer = plat::RunLoopTimer::scheduled(seconds(1), true, [work](const auto&) { work(); });
        auto source = plat::DispatchTimer::create(DispatchQueue::global());
        source->setEventHandler(work);
        source->setTimer(seconds(1), seconds(1));
        source->resume();
        token.reset();
        // The running task is let go during teardown, after the queued work is gone: a `sync` onto
        // main from a background thread is still run at shutdown (its caller waits for it).
        opener = std::thread([&] { DispatchQueue::main().sync([&] { blocker.open(); }); });
    }
    opener.join();
    EXPECT_TRUE(blockerDone);
    EXPECT_EQ(ran, 0);
    EXPECT_TRUE(watch.expired()) << "every pending task must have been destroyed";
}

TEST(DispatchShutdown, NullQueueDropsWorkAndSyncRunsInline) {
    test::TestEnv env;
    DispatchQueue none;
    bool ran = false;
    none.async([&] { ran = true; });
    none.asyncAfter(seconds(1), [&] { ran = true; });
    env.advance(seconds(2));
    EXPECT_FALSE(ran);
    EXPECT_EQ(none.sync([] { return 3; }), 3);
}

}  // namespace queue_test
