// Installed services: stand-in until installed, an empty install puts the stand-in back, a scoped
// override restores what was there, and the registry names what is still on its stand-in.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>

#include "platform/foundation/service_slot.h"

namespace service_slot_test {

struct Greeter {
    virtual ~Greeter() = default;
    virtual std::string hello() const { return "stand-in"; }
};
struct RealGreeter : Greeter {
    std::string hello() const override { return "real"; }
};

plat::ServiceSlot<std::shared_ptr<Greeter>> greeterSlot{"test greeter", [] { return std::make_shared<Greeter>(); }};
plat::ServiceSlot<std::function<int()>> blockSlot{"test block"};

bool onStandIn(const std::string& name) {
    const auto names = plat::servicesOnStandIn();
    return std::find(names.begin(), names.end(), name) != names.end();
}

TEST(ServiceSlotTest, InstallResetAndOverride) {
    EXPECT_EQ(greeterSlot.get()->hello(), "stand-in");
    EXPECT_TRUE(onStandIn("test greeter"));

    greeterSlot.install(std::make_shared<RealGreeter>());
    EXPECT_EQ(greeterSlot.get()->hello(), "real");
    EXPECT_FALSE(onStandIn("test greeter"));
    {
        auto scoped = greeterSlot.override(std::make_shared<Greeter>());
        EXPECT_EQ(greeterSlot.get()->hello(), "stand-in");
        EXPECT_TRUE(greeterSlot.installed());
    }
    EXPECT_EQ(greeterSlot.get()->hello(), "real");

    greeterSlot.install(nullptr);  // empty: back to the stand-in, never a null service
    ASSERT_NE(greeterSlot.get(), nullptr);
    EXPECT_TRUE(onStandIn("test greeter"));

    EXPECT_FALSE(blockSlot.get());  // no stand-in: empty
    blockSlot.install([] { return 7; });
    EXPECT_EQ(blockSlot.get()(), 7);
    const auto old = blockSlot.exchange({});
    EXPECT_EQ(old(), 7);
    EXPECT_FALSE(blockSlot.installed());

    greeterSlot.install(std::make_shared<RealGreeter>());
    blockSlot.install([] { return 1; });
    plat::resetAllServicesForTesting();
    EXPECT_TRUE(onStandIn("test greeter"));
    EXPECT_TRUE(onStandIn("test block"));
}

}  // namespace service_slot_test
