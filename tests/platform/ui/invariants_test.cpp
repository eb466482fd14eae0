// The view tree's and the main loop's own promises, checked in the sanitizer builds: a broken one
// aborts there with its reason; the optimised build keeps its quiet fallbacks.
#include <gtest/gtest.h>

#include <thread>

#include "platform/dispatch/run_loop.h"
#include "platform/foundation/dcheck.h"
#include "platform/ui/application.h"
#include "platform/ui/view.h"

namespace invariants_test {

using namespace plat;

class Invariants : public ::testing::Test {
protected:
    void SetUp() override {
        GTEST_FLAG_SET(death_test_style, "threadsafe");
        Application::shared().resetForTesting();
        MainRunLoop::bindToCurrentThread();
    }
    void TearDown() override { Application::shared().resetForTesting(); }
};

// Lays itself out again from inside its own layout.
class SelfLayingView : public View {
public:
    void layoutSubviews() override {
        setNeedsLayout();
        layoutIfNeeded();
    }
};

#if GAME_DCHECK_IS_ON

TEST_F(Invariants, BrokenPromisesAbortWithTheirReason) {
    auto parent = std::make_shared<View>();
    auto child = std::make_shared<View>();
    parent->addSubview(child);
    EXPECT_DEATH(parent->addSubview(parent), "a view added to itself or to one of its own subviews");
    EXPECT_DEATH(child->addSubview(parent), "a view added to itself or to one of its own subviews");

    auto looping = std::make_shared<SelfLayingView>();
    EXPECT_DEATH(looping->layoutIfNeeded(), "layout re-entered");

    EXPECT_DEATH(std::thread([] { MainRunLoop::runDueWork(); }).join(), "the main run loop driven from another thread");
}

#else

TEST_F(Invariants, TheOptimisedBuildKeepsItsFallbacks) {
    auto parent = std::make_shared<View>();
    auto child = std::make_shared<View>();
    parent->addSubview(child);
    parent->addSubview(parent);
    child->addSubview(parent);
    EXPECT_EQ(parent->superview(), nullptr);
    EXPECT_EQ(child->superview(), parent);
    EXPECT_TRUE(child->subviews().empty());

    int ran = -1;
    std::thread([&] { ran = MainRunLoop::runDueWork(); }).join();
    EXPECT_EQ(ran, 0);
}

#endif

}  // namespace invariants_test
