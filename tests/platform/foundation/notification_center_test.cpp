#include "platform/foundation/notification_center.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace notification_center_test {

using plat::Notification;
using plat::NotificationCenter;
using plat::NotificationObserver;

TEST(NotificationCenter, DeliversByNameAndSenderInRegistrationOrder) {
    NotificationCenter center;
    int senderA = 0;
    int senderB = 0;
    std::vector<std::string> log;
    auto record = [&log](std::string tag) {
        return [&log, tag](const Notification& n) { log.push_back(tag + ":" + n.name + ":" + n.userInfo.dump()); };
    };
    auto anyOpen = center.addObserver("open", record("any"));
    auto fromA = center.addObserver("open", &senderA, record("a"));
    auto everything = center.addObserver("", record("all"));
    auto close = center.addObserver("close", record("close"));

    center.post("open", &senderA, {{"isopen", "1"}});
    center.post("open", &senderB);
    center.post("close");
    EXPECT_EQ(log, (std::vector<std::string>{R"(any:open:{"isopen":"1"})", R"(a:open:{"isopen":"1"})",
                                             R"(all:open:{"isopen":"1"})", "any:open:null", "all:open:null",
                                             "all:close:null", "close:close:null"}));
    EXPECT_EQ(center.observerCount(), 4u);
}

TEST(NotificationCenter, ObserversGoAwayWithTheirOwner) {
    NotificationCenter center;
    struct Owner {
        int received = 0;
        NotificationObserver token;
    };
    auto owner = std::make_shared<Owner>();
    owner->token = center.addObserver("ping", [raw = owner.get()](const Notification&) { ++raw->received; });
    center.post("ping");
    EXPECT_EQ(owner->received, 1);

    std::weak_ptr<Owner> watch = owner;
    owner.reset();  // the block points at freed memory now: it must never run again
    EXPECT_TRUE(watch.expired());
    EXPECT_EQ(center.observerCount(), 0u);
    center.post("ping");  // under AddressSanitizer a stray call would be a use after free
}

TEST(NotificationCenter, RemovalDuringDeliveryIsSafe) {
    NotificationCenter center;
    std::vector<std::string> log;
    std::optional<NotificationObserver> first, second, third;
    bool added = false;

    // The first observer removes itself and the third; the second still runs, the third does not.
    first = center.addObserver("n", [&](const Notification&) {
        log.push_back("first");
        first.reset();
        third.reset();
    });
    second = center.addObserver("n", [&](const Notification&) {
        log.push_back("second");
        // Observers added during a delivery start with the next one.
        if (!added) {
            added = true;
            third = center.addObserver("n", [&](const Notification&) { log.push_back("late"); });
        }
    });
    third = center.addObserver("n", [&](const Notification&) { log.push_back("third"); });

    center.post("n");
    EXPECT_EQ(log, (std::vector<std::string>{"first", "second"}));
    log.clear();
    center.post("n");
    EXPECT_EQ(log, (std::vector<std::string>{"second", "late"}));
    EXPECT_EQ(center.observerCount(), 2u);
}

TEST(NotificationCenter, OwnerDestroyedByItsOwnBlock) {
    NotificationCenter center;
    struct Owner {
        std::string name = "owner";
        NotificationObserver token;
    };
    auto owner = std::make_shared<Owner>();
    std::string seenAfter;
    owner->token = center.addObserver("close", [&owner, &seenAfter, raw = owner.get()](const Notification&) {
        const std::string copy = raw->name;
        owner.reset();     // destroys the token while its block runs
        seenAfter = copy;  // the block's own captures are still alive
    });
    center.post("close");
    EXPECT_EQ(owner, nullptr);
    EXPECT_EQ(seenAfter, "owner");
    EXPECT_EQ(center.observerCount(), 0u);
}

TEST(NotificationCenter, TokensMoveAndRemoveExplicitly) {
    NotificationCenter center;
    int calls = 0;
    NotificationObserver a = center.addObserver("n", [&](const Notification&) { ++calls; });
    NotificationObserver b = std::move(a);
    EXPECT_FALSE(a.active());
    EXPECT_TRUE(b.active());
    center.post("n");
    EXPECT_EQ(calls, 1);

    b = center.addObserver("n", [&](const Notification&) { calls += 10; });  // drops the first
    center.post("n");
    EXPECT_EQ(calls, 11);
    b.remove();
    EXPECT_FALSE(b.active());
    center.post("n");
    EXPECT_EQ(calls, 11);

    // The default centre outlives everything; resetting it deactivates the tokens.
    auto token = NotificationCenter::defaultCenter().addObserver("n", [&](const Notification&) { ++calls; });
    NotificationCenter::defaultCenter().resetForTesting();
    EXPECT_FALSE(token.active());
    NotificationCenter::defaultCenter().post("n");
    EXPECT_EQ(calls, 11);
}

TEST(NotificationCenter, RemovalWaitsForADeliveryOnAnotherThread) {
    NotificationCenter center;
    std::promise<void> entered;
    std::atomic<bool> removing{false};
    std::atomic<bool> finished{false};
    auto token = center.addObserver("n", [&](const Notification&) {
        entered.set_value();
        while (!removing.load())
            std::this_thread::yield();
        for (int i = 0; i < 1000; ++i)
            std::this_thread::yield();  // still busy when remove() is called
        finished = true;
    });
    std::thread poster([&] { center.post("n"); });
    entered.get_future().wait();
    removing = true;
    token.remove();
    EXPECT_TRUE(finished.load()) << "remove() returned while the block was still running";
    poster.join();
}

TEST(NotificationCenter, ConcurrentPostsAddsAndRemoves) {
    NotificationCenter center;
    std::atomic<int> delivered{0};
    auto steady = center.addObserver("tick", [&](const Notification&) { ++delivered; });
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 500; ++i)
                center.post("tick");
        });
        threads.emplace_back([&] {
            for (int i = 0; i < 500; ++i) {
                auto churn = center.addObserver("tick", [](const Notification&) {});
            }
        });
    }
    for (auto& th : threads)
        th.join();
    EXPECT_EQ(delivered.load(), 4 * 500);
    EXPECT_EQ(center.observerCount(), 1u);
}

}  // namespace notification_center_test
