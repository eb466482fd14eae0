#pragma once
// The account request sets against the simulator's account server: a virtual-clock test
// environment, the simulator on loopback with the account part, a throwaway defaults file and
// bundle, and the settings pointed at the simulator.
#include <gtest/gtest.h>

#include <unistd.h>
#include <filesystem>
#include <optional>
#include <string>

#include "account/core/account_settings.h"
#include "account/core/dwo_hlm_net_tool.h"
#include "account/core/dwo_net_tool.h"
#include "account/core/net_work_manager.h"
#include "account/core/share_vale.h"
#include "account/core/tn_pay_api.h"
#include "account_server.h"
#include "platform/foundation/device.h"
#include "platform/foundation/plist.h"
#include "platform/foundation/user_defaults.h"
#include "platform/secure/secure_store.h"
#include "support/account_world.h"
#include "support/operator_sim_fixture.h"
#include "support/test_env.h"

namespace test {

// An order of the game with every value set but the voucher.
inline TNPayOrder sampleOrder(const char* money, const char* real) {
    TNPayOrder o;
    o.money = money;
    o.realMoney = real;
    o.orderNumber = "CP-0001";
    o.discount = "1.00";
    o.roleId = "r1";
    o.serverId = "s1";
    o.productName = "60元宝";
    o.productDesc = "六十元宝";
    o.cpExtend = "ext";
    return o;
}

class AccountSimTest : public ::testing::Test {
protected:
    // Tests of the request sets keep secrets through ShareVale and need the throwaway keyring;
    // the transport tests do not touch it (so they also run under ThreadSanitizer, which cannot
    // follow the keyring client library's threads).
    virtual bool usesKeyring() const { return true; }

    void SetUp() override {
        if (usesKeyring()) {
            ASSERT_NE(std::getenv("GAME_WITH_KEYRING_INNER"), nullptr) << "run under tests/support/with-keyring";
        }
        ASSERT_TRUE(world_.writeGameIds());
        if (usesKeyring()) {
            for (auto item : {ShareVale::kPasswordItem, ShareVale::kLoginTokenItem, ShareVale::kAccountsItem}) {
                (void)plat::SecureStore::remove(item, item);
            }
        }
        auto settings = AccountSettings::load();
        ASSERT_TRUE(settings.ok()) << settings.error().message;
        settings->baseAddress = sim_->baseURL("account") + std::string(opsim::kAccountBasePath);
        AccountSettings::setCurrentForTesting(settings.value());
        plat::DeviceProfile profile;
        profile.advertisingIdentifier = "6d92078a-8246-4ba4-ae5b-76104861e7dc";
        profile.trackingAuthorizationStatus = plat::TrackingAuthorizationStatus::Authorized;
        plat::setDeviceProfile(profile);
    }

    // Runs until `flag` is set (fails the test when it never is).
    void waitFor(const bool& flag) {
        ASSERT_TRUE(env.runUntil([&] { return flag; }, std::chrono::seconds(30), "account reply"));
    }

    // The parameters of the last request, read from the coding or the form.
    plat::Json lastParams() {
        const auto requests = sim_->requests();
        if (requests.empty()) return nullptr;
        return opsim::readAccountRequest(requests.back()).params;
    }
    static std::vector<std::string> keysOf(const plat::Json& object) {
        std::vector<std::string> keys;
        for (const auto& [k, v] : object.items())
            keys.push_back(k);
        return keys;
    }
    std::string lastRoute() {
        const auto requests = sim_->requests();
        return requests.empty() ? std::string() : requests.back().route;
    }
    plat::Json accountState() {
        return sim_->withState([](plat::Json& state) { return state["account"]; });
    }
    // Replaces an endpoint's answer with a fixed coded value (or a raw body).
    void answerWith(const std::string& path, const plat::Json& value) {
        sim_->route("account", "POST", std::string(opsim::kAccountBasePath) + path,
                    [value](const opsim::SimRequest&, plat::Json&) {
                        return opsim::SimReply::text(opsim::encodeAccountReply(value), "text/html");
                    });
    }
    void answerRaw(const std::string& path, std::string body, int status = 200) {
        sim_->route("account", "POST", std::string(opsim::kAccountBasePath) + path,
                    [body, status](const opsim::SimRequest&, plat::Json&) {
                        return opsim::SimReply::text(body, "text/html", status);
                    });
    }
    // Points the account settings at a port that refuses connections.
    void pointAtRefusedPort() {
        auto settings = AccountSettings::current();
        settings.baseAddress = refused_.url(opsim::kAccountBasePath);
        AccountSettings::setCurrentForTesting(settings);
    }

    TestEnv env;
    OperatorSimServer sim_;
    RefusedPort refused_;
    AccountWorld world_;
};

}  // namespace test
