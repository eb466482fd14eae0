// The signed-in session's token and the blocks bound to it: what a player started does nothing
// once that player has gone, and a main-queue hop never keeps its owner alive until it runs.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/dispatch/session.h"
#include "platform/dispatch/weak_call.h"
#include "platform/foundation/notification_center.h"
#include "support/test_env.h"

namespace session_test {

namespace Session = plat::SignInSession;

class SessionTest : public ::testing::Test {
protected:
    void SetUp() override {
        Session::resetForTesting();
        ended_ = plat::NotificationCenter::defaultCenter().addObserver(Session::kEndedNotification,
                                                                       [this](const plat::Notification&) { ++ends; });
    }
    void TearDown() override { Session::resetForTesting(); }

    test::TestEnv env;
    int ends = 0;
    plat::NotificationObserver ended_;
};

// A block bound in one session runs while it lasts and never after: not after a sign-out, not
// after another player's sign-in; the same player signing in again keeps the session.
TEST_F(SessionTest, ABoundBlockRunsOnlyInItsOwnSession) {
    std::vector<std::string> heard;
    Session::signedIn("player01");
    auto first = plat::inSession([&](const std::string& text) { heard.push_back("one:" + text); });
    first("a");
    Session::signedIn("player01");
    first("b");
    EXPECT_EQ(ends, 0);

    Session::signedIn("player02");  // another player: player one's session is over
    EXPECT_EQ(ends, 1);
    first("c");
    auto second = plat::inSession([&](const std::string& text) { heard.push_back("two:" + text); });
    second("d");

    Session::end();
    EXPECT_EQ(ends, 2);
    second("e");
    first("f");
    // A sign-out with nobody signed in still ends whatever was sent before it.
    auto none = plat::inSession([&] { heard.push_back("none"); });
    Session::end();
    none();
    EXPECT_EQ(heard, (std::vector<std::string>{"one:a", "one:b", "two:d"}));
}

// The token is read on the reply queues while the main thread ends sessions.
TEST_F(SessionTest, TheTokenIsReadOnAnyThread) {
    const auto token = Session::current();
    std::atomic<bool> stop{false};
    std::atomic<bool> seenEnded{false};
    std::thread reader([&] {
        while (!stop.load() && Session::isCurrent(token)) {
        }
        // Told to stop only after the end: by now the token read here must say so.
        seenEnded = !Session::isCurrent(token);
    });
    Session::end();
    stop = true;
    reader.join();
    EXPECT_TRUE(seenEnded) << "the reader's thread sees the end";
    EXPECT_FALSE(Session::isCurrent(token));
    EXPECT_TRUE(Session::isCurrent(Session::current()));
}

// A hop to the main queue holds its owner weakly from the start: an owner let go before the turn
// is gone at once, not only after the turn has run, and the turn never sees it.
TEST_F(SessionTest, AMainQueueHopNeverKeepsItsOwner) {
    struct Owner {
        int taps = 0;
    };
    auto owner = std::make_shared<Owner>();
    std::weak_ptr<Owner> watch = owner;
    bool ran = false;
    plat::onMainIfAlive(owner, [&](Owner& o) {
        ran = true;
        ++o.taps;
    });
    plat::onMainIfAlive(owner, plat::inSession([&](Owner&) { ran = true; }));
    owner.reset();
    EXPECT_TRUE(watch.expired()) << "the queued turn holds its owner";
    env.runUntilIdle();
    EXPECT_FALSE(ran);
}

}  // namespace session_test
