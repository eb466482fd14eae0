// Weak callbacks: the owner's call happens only while it lives; arguments pass on or drop.
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "platform/dispatch/weak_call.h"
#include "support/test_env.h"

namespace weak_call_test {

struct Owner {
    int taps = 0;
    std::string last;
    void tap() { ++taps; }
    void named(const std::string& name) { last = name; }
};

TEST(WeakCall, CallsWhileTheOwnerLivesAndNothingAfter) {
    auto owner = std::make_shared<Owner>();
    auto tap = plat::weakly(owner, &Owner::tap);
    auto named = plat::weakly(owner, &Owner::named);
    // The callable form gets the owner as a reference, followed by the arguments of the call.
    auto lambda = plat::weakly(owner, [](Owner& o, int n) { o.taps += n; });
    tap();
    tap(std::string("an argument the member does not take"));
    named(std::string("kept"));
    lambda(10);
    // One from the plain tap, one from the tap whose argument was dropped, and 10 from the lambda.
    EXPECT_EQ(owner->taps, 12);
    EXPECT_EQ(owner->last, "kept");

    // Watching through a weak_ptr shows that none of the three wrappers keeps the owner alive: had
    // one held a shared_ptr, reset() would leave the object in place and expired() would be false.
    std::weak_ptr<Owner> watch = owner;
    owner.reset();
    tap();
    named(std::string("dropped"));
    lambda(1);
    EXPECT_TRUE(watch.expired());
}

TEST(WeakCall, MainQueueTurnSkipsAnOwnerGoneBeforeIt) {
    test::TestEnv env;
    auto kept = std::make_shared<Owner>();
    auto gone = std::make_shared<Owner>();
    std::weak_ptr<Owner> watchGone = gone;
    plat::onMainIfAlive(kept, &Owner::tap);
    plat::onMainIfAlive(gone, &Owner::tap);
    EXPECT_EQ(kept->taps, 0);  // a later turn, never inline
    // Both calls are queued by now, so this owner goes between queueing and running.
    gone.reset();
    env.runUntilIdle();
    EXPECT_EQ(kept->taps, 1);
    EXPECT_TRUE(watchGone.expired());
}

struct Base : std::enable_shared_from_this<Base> {
    virtual ~Base() = default;
};

struct Derived : Base {
    int taps = 0;
    void tap() { ++taps; }
    // The base class supplies the sharing, but Derived::tap needs a Derived to be called on, so
    // the weak reference has to be typed as the class of this.
    auto tapLater() { return plat::weakly(this, &Derived::tap); }
};

TEST(WeakCall, FromInsideTheOwnerTypedAsItsClass) {
    auto owner = std::make_shared<Derived>();
    auto tap = owner->tapLater();
    tap();
    EXPECT_EQ(owner->taps, 1);
    owner.reset();
    tap();  // gone: nothing

    // Not held by a shared_ptr: the reference is empty and the call does nothing.
    Derived onStack;
    EXPECT_TRUE(plat::weakFrom(onStack).expired());
    onStack.tapLater()();
    EXPECT_EQ(onStack.taps, 0);
}

}  // namespace weak_call_test
