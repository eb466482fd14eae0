// Signature vectors of every parameter set of the props requests.
#include <gtest/gtest.h>

#include <set>

#include "platform/crypto/md5.h"
#include "platform/foundation/settings.h"
#include "props/core/props_settings.h"
#include "props/core/props_sign.h"
#include "support/temp_dir.h"

namespace props_sign_test {

// 32 lower-case hex digits, the form that isWellFormedKey accepts. The tests pass it in with a
// fixed nonce, which makes the digests repeatable.
constexpr const char* kKey = "0123456789abcdef0123456789abcdef";

// No two ids share a value, so the signed text of a vector shows which field went where.
KXJSuperRoleModel fullRole() {
    KXJSuperRoleModel role;
    role.super_user_id = "u100";
    role.role_id = "r7";
    role.superrole_id = "sr9";
    role.service_id = "s3";
    // Holds characters with a meaning in forms and queries. The parameter set must carry them as
    // they are, since escaping is left to the transport.
    role.role_name = "名字 & =+";
    role.role_level = "30";
    role.platform_id = "p2";
    role.game_id = "999";  // never used: the configured game id is
    return role;
}

// One row of the table: the input of KXJHBuildSignedParams and what must come out. The fixed nonce
// and key are appended by the test, so expectedText holds only the part that differs from set to
// set.
struct Vector {
    const char* name;
    KXJHParamSet set;
    KXJHRequestSlots slots;
    // A pointer to a member, so a row can name the field to clear. With nullptr the record stays
    // complete.
    std::optional<std::string> KXJSuperRoleModel::*absent;  // a field left out of the record, or none
    std::string gameId;
    std::string expectedText;               // before the nonce and the key
    std::vector<std::string> expectedKeys;  // in order, "random" and "sign" last
};

using R = KXJSuperRoleModel;

const std::vector<Vector>& vectors() {
    // The first row reads "97" (menu), "5" (good), "p2", "u100", "sr9", "r7", "s3", "1001" (game
    // id), "1" (remarks). Nothing separates the parts, so a blank game id simply vanishes from the
    // text, as in the second row, while an absent field leaves "(null)" in its place. The online
    // report and the level check begin with the game id instead.
    static const std::vector<Vector> v = {
        {"standard /shop/exchange gift 5",
         KXJHParamSet::Standard,
         {"97", "5", "1"},
         nullptr,
         "1001",
         "975p2u100sr9r7s310011",
         {"game_id", "role_id", "role_name", "server_id", "menu_id", "good_id", "platform_id", "super_user_id",
          "player_id", "remarks", "random", "sign"}},
        {"standard, blank configured game id",
         KXJHParamSet::Standard,
         {"13", "1", "m55"},
         nullptr,
         "",
         "131p2u100sr9r7s3m55",
         {"game_id", "role_id", "role_name", "server_id", "menu_id", "good_id", "platform_id", "super_user_id",
          "player_id", "remarks", "random", "sign"}},
        {"standard, no platform id",
         KXJHParamSet::Standard,
         {"1", "1", "1"},
         &R::platform_id,
         "1001",
         "11(null)u100sr9r7s310011",
         {"game_id", "role_id", "role_name", "server_id", "menu_id", "good_id", "super_user_id", "player_id", "remarks",
          "random", "sign"}},
        {"standard, no channel role id",
         KXJHParamSet::Standard,
         {"19", "1", "2"},
         &R::superrole_id,
         "1001",
         "191p2u100(null)r7s310012",
         {"game_id", "role_name", "server_id", "menu_id", "good_id", "platform_id", "super_user_id", "player_id",
          "remarks", "random", "sign"}},
        {"shop",
         KXJHParamSet::Shop,
         {},
         nullptr,
         "1001",
         "p2u100sr9r7s310011",
         {"game_id", "role_id", "role_name", "server_id", "platform_id", "super_user_id", "player_id", "remarks",
          "random", "sign"}},
        {"shop, no user id",
         KXJHParamSet::Shop,
         {},
         &R::super_user_id,
         "1001",
         "p2(null)sr9r7s310011",
         {"game_id", "role_id", "role_name", "server_id", "platform_id", "player_id", "remarks", "random", "sign"}},
        {"online report",
         KXJHParamSet::OnlineReport,
         {},
         nullptr,
         "1001",
         "1001sr9s3u100",
         {"super_user_id", "game_id", "role_id", "server_id", "player_level", "random", "sign"}},
        {"online report, no server id",
         KXJHParamSet::OnlineReport,
         {},
         &R::service_id,
         "1001",
         "1001sr9(null)u100",
         {"super_user_id", "game_id", "role_id", "player_level", "random", "sign"}},
        {"online report, no level (sent, not signed)",
         KXJHParamSet::OnlineReport,
         {},
         &R::role_level,
         "1001",
         "1001sr9s3u100",
         {"super_user_id", "game_id", "role_id", "server_id", "random", "sign"}},
        {"level check",
         KXJHParamSet::LevelCheck,
         {},
         nullptr,
         "1001",
         "1001sr9s3p230",
         {"game_id", "role_id", "server_id", "platform_id", "level", "random", "sign"}},
        {"level check, no level",
         KXJHParamSet::LevelCheck,
         {},
         &R::role_level,
         "1001",
         "1001sr9s3p2(null)",
         {"game_id", "role_id", "server_id", "platform_id", "random", "sign"}},
    };
    return v;
}

// Lists the keys in the order the object holds them. The expected lists are not alphabetical, so
// the comparison relies on the JSON type keeping insertion order.
std::vector<std::string> keysOf(const plat::Json& params) {
    std::vector<std::string> keys;
    for (auto it = params.begin(); it != params.end(); ++it)
        keys.push_back(it.key());
    return keys;
}

TEST(PropsSign, VectorsOfEverySet) {
    for (const auto& v : vectors()) {
        SCOPED_TRACE(v.name);
        // Built anew for each row, so a field cleared for one does not stay cleared for the next.
        KXJSuperRoleModel role = fullRole();
        // The dot binds tighter than ".*", so this clears the member of role that v.absent points
        // to.
        if (v.absent) role.*v.absent = std::nullopt;
        const auto built = KXJHBuildSignedParams(v.set, role, v.slots, v.gameId, "12345", kKey);
        // Compared before the digest: when a field is out of place, this message shows the
        // readable text and not just two different hashes.
        EXPECT_EQ(built.signatureText, v.expectedText + "12345" + kKey);
        EXPECT_EQ(built.params.at("sign"), plat::md5Hex(v.expectedText + "12345" + kKey));
        EXPECT_EQ(built.params.at("random"), "12345");
        EXPECT_EQ(keysOf(built.params), v.expectedKeys);
        // The default "?" tells a missing game_id from a blank one. In the second row the id is ""
        // and must still be sent.
        EXPECT_EQ(built.params.value("game_id", std::string("?")), v.gameId);
    }
}

// Digests written out, so a fault in the digest itself cannot hide behind the table.
TEST(PropsSign, KnownDigests) {
    const auto role = fullRole();
    EXPECT_EQ(
        KXJHBuildSignedParams(KXJHParamSet::Standard, role, {"97", "5", "1"}, "1001", "12345", kKey).params["sign"],
        "b6c80ea60645e74f53fd8024fccc0444");
    EXPECT_EQ(KXJHBuildSignedParams(KXJHParamSet::Shop, role, {}, "1001", "12345", kKey).params["sign"],
              "e75cc1dd99a27385107394b291b6f0c9");
    EXPECT_EQ(KXJHBuildSignedParams(KXJHParamSet::OnlineReport, role, {}, "1001", "12345", kKey).params["sign"],
              "cb8681ce7096599fc1f44bf9ddeaa2ea");
    EXPECT_EQ(KXJHBuildSignedParams(KXJHParamSet::LevelCheck, role, {}, "1001", "12345", kKey).params["sign"],
              "e0504652cfc7671aa41a6967931b6eee");
}

TEST(PropsSign, SentValuesComeFromTheirFields) {
    // The slots are menu, good and remarks, in that order.
    const auto p =
        KXJHBuildSignedParams(KXJHParamSet::Standard, fullRole(), {"2", "g", "r"}, "1001", "12345", kKey).params;
    // The sent names do not match the model's: role_id takes superrole_id, and player_id takes
    // role_id.
    EXPECT_EQ(p["role_id"], "sr9");
    EXPECT_EQ(p["player_id"], "r7");
    EXPECT_EQ(p["server_id"], "s3");
    EXPECT_EQ(p["role_name"], "名字 & =+");
    const auto online = KXJHBuildSignedParams(KXJHParamSet::OnlineReport, fullRole(), {}, "1001", "12345", kKey).params;
    EXPECT_EQ(online["player_level"], "30");
    const auto shop = KXJHBuildSignedParams(KXJHParamSet::Shop, fullRole(), {}, "1001", "12345", kKey).params;
    // The shop set was given no slots, so this "1" is filled in by the set itself.
    EXPECT_EQ(shop["remarks"], "1");
}

TEST(PropsSign, RoleNameIsSentButNotSigned) {
    auto a = fullRole();
    auto b = fullRole();
    b.role_name = "another";
    // Only these two sets send role_name. The nonce is the same on both sides, since a different
    // one would change the digest by itself.
    for (auto set : {KXJHParamSet::Standard, KXJHParamSet::Shop}) {
        EXPECT_EQ(KXJHBuildSignedParams(set, a, {"1", "1", "1"}, "1001", "55555", kKey).params["sign"],
                  KXJHBuildSignedParams(set, b, {"1", "1", "1"}, "1001", "55555", kKey).params["sign"]);
    }
}

TEST(PropsSign, ConfiguredSetsDrawAFreshNonceAndUseTheKeySetting) {
    // KXJHStandardParams takes no key or nonce, so the key has to come from the settings. They are
    // shared by the process and are put back at the end.
    KXJHPropsSettings::setForTesting({"https://props.test", kKey});
    std::set<std::string> signs;
    for (int i = 0; i < 20; ++i) {
        const auto p = KXJHStandardParams(fullRole(), "1", "1", "1");
        const std::string nonce = p["random"];
        ASSERT_EQ(nonce.size(), 5u);
        const std::string gameId = p["game_id"];
        // Signs again with the nonce that the call drew and the game id it used. The leading "11"
        // is menu "1" followed by good "1".
        EXPECT_EQ(p["sign"], plat::md5Hex("11p2u100sr9r7s3" + gameId + "1" + nonce + kKey));
        signs.insert(p["sign"].get<std::string>());
    }
    // Asks for more than one distinct signature in 20 draws and not for 20, because a nonce of
    // five characters may repeat.
    EXPECT_GT(signs.size(), 1u);
    KXJHPropsSettings::resetForTesting();
}

TEST(PropsSign, UnsignedSetsLeaveAbsentFieldsOut) {
    auto role = fullRole();
    EXPECT_EQ(KXJHBootParams(role, "1001"),
              plat::Json::parse(
                  R"({"super_user_id":"u100","game_id":"1001","role_id":"sr9","server_id":"s3","player_id":"r7"})"));
    role.super_user_id.reset();
    // Absent and blank are treated differently: the cleared super_user_id is left out, while the
    // empty game id is sent as "".
    EXPECT_EQ(KXJHRedlistParams(role, ""),
              plat::Json::parse(R"({"game_id":"","role_id":"sr9","server_id":"s3","player_id":"r7"})"));
    EXPECT_FALSE(KXJHBootParams(role, "1").contains("super_user_id"));
}

TEST(PropsSettings, OverrideMembersOverTheResourceFile) {
    KXJHPropsSettings base{"https://a.test", "00000000000000000000000000000000"};
    // The override names only the address, so the key has to come through from the base.
    auto merged =
        KXJHPropsSettings::merged(base, plat::Json::parse(R"({"serverBaseURL":"http://127.0.0.1:9/props/"})"));
    // The closing slash is dropped, because request paths such as /boot/level bring their own
    // leading one.
    EXPECT_EQ(merged.serverBaseURL, "http://127.0.0.1:9/props");
    EXPECT_EQ(merged.signKey, base.signKey);
    EXPECT_TRUE(KXJHPropsSettings::isWellFormedKey(kKey));
    // Upper-case digits are refused, although they would denote the same hex value.
    EXPECT_FALSE(KXJHPropsSettings::isWellFormedKey("0123456789ABCDEF0123456789ABCDEF"));
    EXPECT_FALSE(KXJHPropsSettings::isWellFormedKey("short"));
}

TEST(PropsSettings, ServerAddressMustBeHttpsExceptOnLoopback) {
    const test::ScopedConfigHome config;
    const struct {
        const char* address;
        // An empty string means that the address was refused.
        const char* loaded;
    } cases[] = {
        {"https://props.example/props/", "https://props.example/props"},
        {"http://127.0.0.1:9/props", "http://127.0.0.1:9/props"},
        {"http://localhost:9/props", "http://localhost:9/props"},
        {"http://props.example/props", ""},
        {"http://127.0.0.1.props.example/props", ""},
        {"http://user@127.0.0.1/props", ""},
        {"ftp://127.0.0.1/props", ""},
    };
    // The refused addresses show that the host counts as a whole: "127.0.0.1.props.example" only
    // starts like loopback, and a user name before "@" is turned down even when the host is
    // loopback. Any scheme other than http or https is out, on loopback too.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.address);
        // Overwrites the file of the case before, so load() sees one address at a time.
        test::TempDir::write(plat::settingsOverridePath("props"), plat::Json{{"serverBaseURL", c.address}}.dump());
        const auto settings = KXJHPropsSettings::load();
        EXPECT_EQ(settings.serverBaseURL, c.loaded);
        EXPECT_TRUE(KXJHPropsSettings::isWellFormedKey(settings.signKey));  // the rest still loads
    }
}

}  // namespace props_sign_test
