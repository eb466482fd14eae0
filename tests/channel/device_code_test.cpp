// The device code against the real secure store (private keyring).
#include <gtest/gtest.h>

#include "channel/device_code.h"
#include "platform/foundation/device.h"
#include "platform/secure/secure_store.h"
#include "support/test_env.h"

namespace device_code_test {

class DeviceCodeTest : public ::testing::Test {
protected:
    // The item is brought up to date in the background; the environment waits for it.
    test::TestEnv env;
    void SetUp() override {
        KXJHUUID::resetForTesting();
        (void)KXJHKeyChain::deleteDataWithServiceDomain(kKXJHUUIDDeviceItem);
    }
    void TearDown() override {
        KXJHUUID::resetForTesting();
        plat::resetDeviceProfileForTesting();
    }
};

TEST_F(DeviceCodeTest, ComputedOnceKeptInTheItemAndNotRewrittenPerCall) {
    const std::string code = KXJHUUID::uuidForDevice();
    EXPECT_TRUE(KXJHIsDeviceCodeForm(code)) << code;
    env.runUntilIdle();
    EXPECT_EQ(KXJHKeyChain::getDataWithServiceDomain(kKXJHUUIDDeviceItem), code);

    // A later call in the same run answers from memory: the item is not written again.
    ASSERT_TRUE(KXJHKeyChain::setData("SENTINEL", kKXJHUUIDDeviceItem));
    EXPECT_EQ(KXJHUUID::uuidForDevice(), code);
    env.runUntilIdle();
    EXPECT_EQ(KXJHKeyChain::getDataWithServiceDomain(kKXJHUUIDDeviceItem), "SENTINEL");

    // The next run (same fingerprint) puts the current code back.
    KXJHUUID::resetForTesting();
    EXPECT_EQ(KXJHUUID::uuidForDevice(), code);
    env.runUntilIdle();
    EXPECT_EQ(KXJHKeyChain::getDataWithServiceDomain(kKXJHUUIDDeviceItem), code);
}

TEST_F(DeviceCodeTest, WithoutAFingerprintAStoredCodeWinsButNeverTheZeroIdentifier) {
    ASSERT_TRUE(KXJHKeyChain::setData("11111111-2222-3333-4444-555555555555", kKXJHUUIDDeviceItem));
    EXPECT_EQ(KXJHUUID::deviceCodeFor(""), "11111111-2222-3333-4444-555555555555");

    ASSERT_TRUE(KXJHKeyChain::setData(std::string(plat::kZeroUUID), kKXJHUUIDDeviceItem));
    plat::DeviceProfile profile;
    profile.trackingAuthorizationStatus = plat::TrackingAuthorizationStatus::Denied;
    profile.advertisingIdentifier = "AAAAAAAA-BBBB-CCCC-DDDD-EEEEEEEEEEEE";
    plat::setDeviceProfile(profile);
    const std::string fresh = KXJHUUID::deviceCodeFor("");
    EXPECT_NE(fresh, plat::kZeroUUID);
    EXPECT_EQ(fresh.size(), 36u);
    EXPECT_EQ(KXJHKeyChain::getDataWithServiceDomain(kKXJHUUIDDeviceItem), fresh);
}

TEST_F(DeviceCodeTest, KeychainIdentifierIsMadeOnceAndKept) {
    (void)KXJHKeyChain::deleteDataWithServiceDomain(kKXJHUUIDServiceDomainItem);
    const std::string first = KXJHUUID::uuidForKeychain();
    EXPECT_EQ(first.size(), 36u);
    EXPECT_EQ(KXJHUUID::uuidForKeychain(), first);
    EXPECT_TRUE(KXJHKeyChain::deleteDataWithServiceDomain(kKXJHUUIDServiceDomainItem));
    EXPECT_FALSE(KXJHKeyChain::getDataWithServiceDomain(kKXJHUUIDServiceDomainItem).has_value());
}

}  // namespace device_code_test
