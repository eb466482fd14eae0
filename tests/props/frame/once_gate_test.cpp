// The one-request-per-tap gate: a key is refused while its ticket is out, and opens again on the
// main queue when the ticket ends or its last copy goes, from whichever queue, exactly once.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/dispatch/queue.h"
#include "props/frame/once_gate.h"
#include "support/test_env.h"

namespace {

class OnceGate : public test::EnvTest {
protected:
    void SetUp() override {
        gate_->setOpenedBlock([this](const std::string& key) { opened_.push_back(key); });
    }
    std::shared_ptr<KXJHOnceGate> gate_ = KXJHOnceGate::create();
    std::vector<std::string> opened_;
};

TEST_F(OnceGate, AKeyIsRefusedUntilItsTicketEndsOnce) {
    auto ticket = gate_->begin("exchange");
    ASSERT_TRUE(ticket);
    EXPECT_FALSE(gate_->begin("exchange")) << "the second tap sends nothing";
    EXPECT_TRUE(gate_->begin("signin")) << "another claim is its own";
    ASSERT_TRUE(env.runUntilIdle());
    EXPECT_EQ(opened_, std::vector<std::string>{"signin"}) << "a ticket dropped unused opens its key";

    // Ended twice on the transport's queue: opened once, on the main queue.
    plat::DispatchQueue::global().async([ticket] {
        ticket->end();
        ticket->end();
    });
    ASSERT_TRUE(env.runUntil([&] { return !gate_->isPending("exchange"); }, std::chrono::seconds(5), "opened"));
    ticket.reset();
    ASSERT_TRUE(env.runUntilIdle());
    EXPECT_EQ(opened_, (std::vector<std::string>{"signin", "exchange"}));
    EXPECT_TRUE(gate_->isIdle());
}

TEST_F(OnceGate, AKeyOpensOnlyBehindWhatTheAnswerQueuedForThePlayer) {
    // A fast refusal: handled on the transport's queue, which queues its toast and drops its copy
    // while the tapping block still holds the last one.
    auto ticket = gate_->begin("claim");
    std::vector<std::string> told;
    plat::DispatchQueue::main().async([&] { told.push_back(gate_->isPending("claim") ? "pending" : "open"); });
    ticket.reset();
    EXPECT_FALSE(gate_->begin("claim")) << "a tap before the player is told sends nothing";
    ASSERT_TRUE(env.runUntilIdle());
    EXPECT_EQ(told, std::vector<std::string>{"pending"});
    EXPECT_EQ(opened_, std::vector<std::string>{"claim"});
    EXPECT_TRUE(gate_->begin("claim")) << "the next tap after it sends";
}

TEST_F(OnceGate, ARequestThatDropsItsBlocksStillOpensTheKey) {
    // The request's blocks hold the only copies and go on another queue without being called.
    auto ticket = gate_->begin();
    std::function<void()> blocks = [ticket] {};
    ticket.reset();
    EXPECT_TRUE(gate_->isPending());
    plat::DispatchQueue::global().async([held = std::move(blocks)]() mutable { held = nullptr; });
    ASSERT_TRUE(env.runUntil([&] { return gate_->isIdle(); }, std::chrono::seconds(5), "opened"));
    EXPECT_EQ(opened_, std::vector<std::string>{""});

    // A ticket that outlives its page does nothing.
    auto late = gate_->begin("late");
    gate_.reset();
    late->end();
    ASSERT_TRUE(env.runUntilIdle());
    EXPECT_EQ(opened_, std::vector<std::string>{""});
}

}  // namespace
