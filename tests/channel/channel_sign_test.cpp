// The channel request signature: fixed vectors for the role report, the order and the web pay
// page, the parameter sets that carry them, and the simulator accepting exactly what the client
// signs.
#include <gtest/gtest.h>

#include "channel/channel_settings.h"
#include "channel/channel_sign.h"
#include "channel_server.h"

namespace channel_sign_test {

// Serves twice in the vector test, passed as an argument and installed as the settings' key, so
// the signing call that takes a key and the one that looks it up must give the same text.
constexpr const char* kKey = "0123456789abcdef0123456789abcdef";

TEST(ChannelSignTest, Vectors) {
    // `values` is ordered, because the signature depends on the sequence, and an empty optional
    // stands for a field the caller does not have.
    struct Vector {
        const char* name;
        std::vector<std::optional<std::string>> values;
        const char* nonce;
        const char* sign;
    };
    // The signed text is the values joined without separators, then the nonce, then the key. The
    // first row therefore hashes "SU1" + "1001" + "s1" + "12345" + key with MD5, written as
    // lowercase hex. Swapping two values or adding a separator changes the digest.
    const Vector vectors[] = {
        {"role: super_user_id, game_id, service_id",
         {"SU1", "1001", "s1"},
         "12345",
         "89d00ffff8fa29609697786781096252"},
        {"role without a user", {std::nullopt, "1001", "s1"}, "12345", "91832f2545b9140b2e335de2cbd58830"},
        {"order: super_user_id, platform_id, game_order_sn, game_id",
         {"SU1", "256", "cp1", "1001"},
         "54321",
         "5b247104547b91286d9a83f5a551c458"},
        {"order with a Chinese order number",
         {"SU1", "256", "订单1", "1001"},
         "54321",
         "2095dfb8cadf9354ebb39e68de00148c"},
        {"pay page, WeChat: order_id, pay_type", {"CO1", "2"}, "10000", "12d9511d6c2354b90b91e8808d3a49a7"},
        {"pay page, Alipay", {"CO1", "1"}, "10000", "ad4fb335ffc3d0636f3a21705d12746a"},
    };
    // Must come before the loop: the call without a key argument has no other source for it.
    SKXJHChannelSettings::setForTesting({"http://channel.test", "http://game.test", kKey});
    for (const auto& v : vectors) {
        EXPECT_EQ(SKXJHChannelSignatureWithKey(v.values, v.nonce, kKey), v.sign) << v.name;
        EXPECT_EQ(SKXJHChannelSignature(v.values, v.nonce), v.sign) << v.name;
    }
    SKXJHChannelSettings::resetForTesting();
}

// Client parameter sets, read back by the simulator as a form: accepted with the shared key,
// refused with another key or after any signed value changed.
TEST(ChannelSignTest, TheSimulatorAcceptsWhatTheClientSigns) {
    KXJSuperRoleModel role;
    role.super_user_id = "SU1";
    role.game_id = "1001";
    role.platform_id = "256";
    role.service_id = "s 1&2";
    role.service_name = "一区";
    role.role_id = "r1";
    role.superrole_id = "CR1";
    role.role_name = "侠客";
    role.role_level = "30";
    role.power_value = "1";
    role.describe = "";
    role.money = "1";
    role.experience = "1";
    KXJVeyPayModel order;
    order.good_id = "g1";
    order.good_name = "钻石";
    order.game_order_sn = "cp=1";
    order.money = "6";

    // The nonce is passed in rather than drawn, and the user and game ids are arguments of their
    // own, so the same input gives the same signature on each run.
    const plat::Json roleParams = SKXJHRoleParams(role, role.super_user_id, "1001", "12345", kKey);
    const plat::Json orderParams = SKXJHOrderParams(order, role, "io.game", role.super_user_id, "54321", kKey);
    std::vector<std::string> roleKeys, orderKeys;
    for (const auto& [k, v] : roleParams.items())
        roleKeys.push_back(k);
    for (const auto& [k, v] : orderParams.items())
        orderKeys.push_back(k);
    // The keys are compared in the order they were added, not sorted, so this pins the sending
    // order as well as the set. `platform_id` and `superrole_id` are filled in on the role but are
    // not sent in its report.
    EXPECT_EQ(roleKeys, (std::vector<std::string>{"super_user_id", "game_id", "service_id", "service_name", "role_id",
                                                  "role_name", "role_level", "power_value", "describe", "money",
                                                  "experience", "random", "sign", "os_type"}));
    EXPECT_EQ(orderKeys,
              (std::vector<std::string>{"good_id", "good_name", "game_order_sn", "money", "remark", "platform_id",
                                        "game_id", "power_value", "service_id", "service_name", "role_id", "role_name",
                                        "package", "super_user_id", "os_type", "random", "sign"}));
    EXPECT_EQ(orderParams["remark"], "");     // absent remark is sent empty
    EXPECT_EQ(orderParams["role_id"], "r1");  // the game's role id, not the channel's

    // Copies the pairs as they are, without form encoding, so the "=", "&" and space in the test
    // values reach the check unchanged. Each value is read as a string, which the parameter sets
    // must therefore hold.
    auto asRequest = [](const plat::Json& params) {
        opsim::SimRequest request;
        for (const auto& [k, v] : params.items())
            request.params.emplace_back(k, v.get<std::string>());
        return request;
    };
    // Signing order differs from sending order: an order is sent with `game_order_sn` before
    // `platform_id` but signed with `platform_id` first. Both sides have to agree on these lists.
    const auto roleOrder = {"super_user_id", "game_id", "service_id"};
    const auto orderOrder = {"super_user_id", "platform_id", "game_order_sn", "game_id"};
    EXPECT_TRUE(opsim::channelSignatureMatches(asRequest(roleParams), roleOrder, kKey));
    EXPECT_TRUE(opsim::channelSignatureMatches(asRequest(orderParams), orderOrder, kKey));
    EXPECT_FALSE(opsim::channelSignatureMatches(asRequest(roleParams), roleOrder, "ffffffffffffffffffffffffffffffff"));
    // The copy keeps the `sign` computed for "cp=1" while its order number becomes "cp=2", so the
    // recomputed signature no longer matches.
    plat::Json tampered = orderParams;
    tampered["game_order_sn"] = "cp=2";
    EXPECT_FALSE(opsim::channelSignatureMatches(asRequest(tampered), orderOrder, kKey));
}

}  // namespace channel_sign_test
