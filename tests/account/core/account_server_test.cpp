// The simulator's sub-account endpoints, driven through the client's transports as the picker
// and the management page use them.
#include <gtest/gtest.h>

#include "account_sim_fixture.h"

namespace account_server_test {

using plat::Json;

// Drives the simulator's login, sub-account and registration endpoints, each test starting from
// the server state the fixture sets up. The tests go through post, which picks one of two
// transports, runs the test environment until a callback has fired and hands back the decoded
// answer. An empty result therefore means either a transport error or a reply the client could not
// read. Later steps in a test reuse values from earlier replies, so their order matters.
class AccountServerTest : public test::AccountSimTest {
protected:
    // With false, SetUp neither requires GAME_WITH_KEYRING_INNER nor removes the stored ShareVale
    // items.
    bool usesKeyring() const override { return false; }

    std::optional<Json> post(const std::string& path, const Json& params, bool plain = false) {
        bool done = false;
        std::optional<Json> answer;
        auto success = [&](std::optional<Json> a) {
            answer = std::move(a);
            done = true;
        };
        auto failure = [&](plat::URLError) { done = true; };
        // The two transports write different bodies: a plain form here, the scrambled coding
        // below. Index/adddllog is called with the form.
        if (plain) {
            DWOHlmNetTool::sharedTool()->PostWithURLString(path, params, success, failure);
        } else {
            NetWorkManager::sharedInstance()->PostCouponURL(path, params, success, failure);
        }
        // Both callbacks write to this call's locals by reference, so the wait has to come before
        // the return.
        waitFor(done);
        return answer;
    }
};

TEST_F(AccountServerTest, SubAccountsAreListedAddedChosenAndRenamed) {
    const Json who{{"z", "player01"}, {"c", "2002"}, {"e", "AGENT9"}, {"f", "101"}, {"t", "ios"}};
    auto list = post("login/xiaohao", who);
    ASSERT_TRUE(list);
    ASSERT_EQ((*list)["data"].size(), 1u);
    EXPECT_EQ((*list)["data"][0]["nickname"], "小号1");

    Json add = who;
    add["x"] = "新的小号";
    auto added = post("login/addxiaohao", add);
    ASSERT_TRUE(added);
    EXPECT_EQ((*added)["code"], 1);
    ASSERT_EQ((*added)["data"].size(), 2u);
    const std::string second = (*added)["data"][1]["username"];
    EXPECT_EQ((*post("login/addxiaohao", add))["msg"], "名称已存在");
    // Nine characters get code 0, where the four of the first name got code 1.
    add["x"] = "一二三四五六七八九";
    EXPECT_EQ((*post("login/addxiaohao", add))["code"], 0);

    auto chosen = post("Index/adddllog",
                       {{"username", "player01"},
                        {"cpsId", "AGENT9"},
                        {"gid", "2002"},
                        {"xh", second},
                        {"login_device", "3"},
                        {"imeil", "X"}},
                       true);
    ASSERT_TRUE(chosen);
    EXPECT_EQ((*chosen)["a"], 1);
    EXPECT_EQ((*post("Index/adddllog", {{"username", "player01"}, {"xh", "nobody"}}, true))["a"], -1);

    auto renamed =
        post("Sdkhome/editxiaohao",
             {{"username", "player01"}, {"gid", "2002"}, {"appid", "101"}, {"xiaohao", second}, {"nickname", "改名"}});
    EXPECT_EQ((*renamed)["a"], 1);
    auto mine =
        post("Sdkhome/myxiaohao", {{"username", "player01"}, {"gid", "2002"}, {"cpsId", "AGENT9"}, {"appid", "101"}});
    ASSERT_TRUE(mine);
    EXPECT_EQ((*mine)["c"][1]["nickname"], "改名");
    // The sub-account logged through Index/adddllog carries "1" and the other "0"; the refused
    // "nobody" call in between did not move the mark.
    EXPECT_EQ((*mine)["c"][1]["lasttime"], "1");
    EXPECT_EQ((*mine)["c"][0]["lasttime"], "0");
}

TEST_F(AccountServerTest, OneClickRegistrationCreatesASignableAccount) {
    auto made = post("login/oneRegister", {{"z", "101"}});
    ASSERT_TRUE(made);
    EXPECT_EQ((*made)["z"], 1);
    const std::string name = (*made)["b"];
    // The reply's b and c go back as the login's z and b.
    auto signedIn = post("login/dologin", {{"z", name}, {"b", (*made)["c"]}});
    ASSERT_TRUE(signedIn);
    EXPECT_EQ((*signedIn)["z"], 1);
}

TEST_F(AccountServerTest, BodiesThatAreNotInTheCodingAreRefused) {
    bool done = false;
    std::optional<Json> answer;
    // A plain form POST to a scrambled endpoint: the server cannot decode it.
    DWOHlmNetTool::sharedTool()->PostWithURLString(
        "login/dologin", {{"z", "player01"}},
        [&](std::optional<Json> a) {
            answer = a;
            done = true;
        },
        [&](plat::URLError) { done = true; });
    waitFor(done);
    EXPECT_FALSE(answer.has_value());
    // An empty answer would also fit a request that never arrived, so the log has to show that it
    // did.
    ASSERT_FALSE(sim_->requests().empty());
    EXPECT_EQ(sim_->requests().back().route, "/sdkapicoupon2/login/dologin");
}

}  // namespace account_server_test
