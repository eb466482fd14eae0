// The client's boot and signed requests against the simulator's props server.
#include <gtest/gtest.h>
#include <httplib.h>

#include <unistd.h>
#include <filesystem>

#include "kit/data_format.h"
#include "platform/foundation/user_defaults.h"
#include "platform/net/url_session.h"
#include "props/core/network_manager.h"
#include "props/core/props_settings.h"
#include "props/core/props_sign.h"
#include "props/core/tool.h"
#include "props_item_icons.h"
#include "props_server.h"
#include "support/operator_sim_fixture.h"
#include "support/props_world.h"
#include "support/test_env.h"

namespace props_server_test {

// The three ids of the player differ ("u1", "r1", "sr1"), so a test that reads a request parameter
// can tell which field filled it.
KXJSuperRoleModel role() {
    return plat::modelFromJson<KXJSuperRoleModel>(plat::Json::parse(
        R"({"super_user_id":"u1","role_id":"r1","superrole_id":"sr1","service_id":"s1","service_name":"一区",
            "role_name":"名","role_level":"30","platform_id":"p1"})"));
}

class PropsServerTest : public test::EnvTest {
protected:
    void SetUp() override {
        // Adds the props routes to the simulator before the client is pointed at it. The base
        // address ends in /props, so tests name paths from /boot or /report on.
        opsim::installPropsPart(sim_.sim());
        // Client and simulator read the same settings: only the address differs.
        world_.useServer(sim_.url("/props"), "props-server-test");
    }

    // GETs a path with parameters; the reply (null on failure).
    plat::Json get(const std::string& path, const plat::Json& params) {
        // Plain locals are enough for the callbacks, since GET completions come on the main queue.
        bool done = false;
        plat::Json reply;
        KXJHNetworkManager::getWithURL(
            KXJHPropsURL(path), params, [&](const plat::Json& r) { reply = r, done = true; },
            [&](const std::optional<std::string>&) { done = true; });
        // EXPECT and not ASSERT, because ASSERT can only return from a void function. After a
        // failure the reply is still null.
        EXPECT_TRUE(env.runUntil([&] { return done; }, std::chrono::seconds(30), path));
        return reply;
    }

    test::OperatorSimServer sim_;
    test::PropsWorld world_;
};

TEST_F(PropsServerTest, SignedLevelCheckAndOnlineReportAreAccepted) {
    EXPECT_EQ(get("/boot/level", KXJHSignedParams(KXJHParamSet::LevelCheck, role()))["code"], 200);
    EXPECT_EQ(get("/report/online", KXJHSignedParams(KXJHParamSet::OnlineReport, role()))["code"], 200);
    // An absent role field is signed as "(null)" and left out; the server signs it the same way.
    auto partial = role();
    // The signed text keeps the place of the missing field: after the game id come "sr1", "s1",
    // "(null)" and "30". The parameter itself is not sent, so the server has to put "(null)" there
    // when it signs.
    partial.platform_id.reset();
    EXPECT_EQ(get("/boot/level", KXJHSignedParams(KXJHParamSet::LevelCheck, partial))["code"], 200);
}

TEST_F(PropsServerTest, BadSignaturesAreRefused) {
    auto params = KXJHSignedParams(KXJHParamSet::LevelCheck, role());
    // The signature was made over level "30". The server signs what it receives, "99", and gets
    // another digest.
    params["level"] = "99";  // changed after signing
    EXPECT_EQ(get("/boot/level", params)["code"], 403);

    // Takes the key as an argument, which KXJHSignedParams does not. The key has the right form
    // and the fields are in order, so the wrong key alone must cause the refusal.
    const auto wrongKey = KXJHBuildSignedParams(KXJHParamSet::OnlineReport, role(), {}, KXJHDataFormat::KXJHGetGameID(),
                                                "12345", "ffffffffffffffffffffffffffffffff");
    EXPECT_EQ(get("/report/online", wrongKey.params)["code"], 403);

    auto unsigned_ = KXJHSignedParams(KXJHParamSet::LevelCheck, role());
    // A missing signature gets the same code as a wrong one.
    unsigned_.erase("sign");
    EXPECT_EQ(get("/boot/level", unsigned_)["code"], 403);
}

TEST_F(PropsServerTest, BootBuildsTheMenuListsFromTheServer) {
    sim_->withState([](opsim::Json& state) {
        // Has to be in the state before the boot call below, whose reply is built from it.
        state["props"]["boot"] = plat::Json::parse(
            R"({"menu_list":[{"menu_id":"12","first_times":0},{"menu_id":"15"},{"menu_id":"11"},{"menu_id":"3"},{"menu_id":"2"}],
                "level_list":[]})");
    });
    auto& tool = KXJHTool::sharedInstance();
    bool succeeded = false;
    // The failure callback does nothing, so a failed boot shows up as the wait below running out.
    tool.bootIndexWithRoleInfo(
        role(), false, false, [&](const KXJHTool::MenuTable&) { succeeded = true; }, [](const std::string&) {});
    ASSERT_TRUE(env.runUntil([&] { return succeeded; }, std::chrono::seconds(30), "boot"));
    std::vector<std::string> hall;
    // Three of the five menus land in list "2", in the order the server sent them, and lists "1"
    // and "3" take one each.
    for (const auto& item : tool.mDict["2"])
        hall.push_back(item->menu_id);
    EXPECT_EQ(hall, (std::vector<std::string>{"12", "15", "11"}));
    EXPECT_EQ(tool.mDict["1"].size(), 1u);
    EXPECT_EQ(tool.mDict["3"].size(), 1u);
    EXPECT_EQ(tool.roleinfo->role_id, "r1");

    // Guards back(), which must not be called on an empty list.
    ASSERT_FALSE(sim_->requests().empty());
    const auto request = sim_->requests().back();
    EXPECT_EQ(request.route, "/report/boot");
    // The names cross over here: role_id carries the model's superrole_id, and player_id carries
    // its role_id.
    EXPECT_EQ(request.param("role_id"), "sr1");
    EXPECT_EQ(request.param("player_id"), "r1");
    EXPECT_EQ(request.param("server_id"), "s1");
    EXPECT_EQ(request.param("super_user_id"), "u1");
    // The boot report goes out unsigned, unlike the level check and the online report.
    EXPECT_FALSE(request.param("sign"));
}

TEST_F(PropsServerTest, BootFailuresLeaveTheTableAlone) {
    test::RefusedPort refused;
    // Copies the current settings and changes the address only, so the signing key stays as it
    // was.
    auto settings = KXJHPropsSettings::current();
    settings.serverBaseURL = refused.url("/props");
    KXJHPropsSettings::setForTesting(settings);
    std::optional<std::string> failure;
    KXJHTool::sharedInstance().bootIndexWithRoleInfo(
        role(), false, true, [](const KXJHTool::MenuTable&) {}, [&](const std::string& text) { failure = text; });
    ASSERT_TRUE(env.runUntil([&] { return failure.has_value(); }, std::chrono::seconds(30), "boot failure"));
    EXPECT_EQ(failure, "服务器连接失败！");
    // The failed boot must not have put even empty lists into the table.
    EXPECT_TRUE(KXJHTool::sharedInstance().mDict.empty());
}

TEST_F(PropsServerTest, RedDotsMapIntoTheirRecords) {
    const auto reply = get("/boot/redlist", KXJHRedlistParams(role(), KXJHDataFormat::KXJHGetGameID()));
    const auto red = plat::modelFromJson<KXRedlistData>(reply);
    // Stops here on an empty list, which the indexing below could not take.
    ASSERT_FALSE(red.data.list.empty());
    EXPECT_EQ(red.data.list[0].menu_id, "3");
    EXPECT_EQ(red.data.list[0].red_status, 1);
}

TEST_F(PropsServerTest, ItemIconsAreServedWhereTheItemsPointTo) {
    opsim::installItemIcons(sim_.sim());
    // The default level pack's stone: its icon is the simulator's own full address.
    const std::string reply = get("/boot/level", KXJHSignedParams(KXJHParamSet::LevelCheck, role())).dump();
    // Searches the reply as text, so the test does not depend on where in the JSON the icon
    // address stands.
    EXPECT_NE(reply.find(sim_.url(opsim::itemIconPath("stone"))), std::string::npos) << reply;
    httplib::Client client(sim_->baseURL());
    for (const char* kind : opsim::kItemIconKinds) {
        // Fetches with a plain HTTP client outside the transport under test. The result is false
        // when no answer came, so it is checked before it is dereferenced.
        const auto icon = client.Get(opsim::itemIconPath(kind));
        ASSERT_TRUE(icon) << kind;
        EXPECT_EQ(icon->status, 200) << kind;
        EXPECT_EQ(icon->get_header_value("Content-Type"), "image/png") << kind;
        // A PNG file starts with the byte 0x89 and then the letters "PNG", hence the offset of 1.
        EXPECT_EQ(icon->body.substr(1, 3), "PNG") << kind;
    }
}

}  // namespace props_server_test
