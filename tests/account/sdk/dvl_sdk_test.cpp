// The account façade through the channel's adapter: which opened addresses reach the wallet plug
// or the quick-login hand-over (and that every one answers true), the orientation rule, the code
// texts, the role report's refusals and the log-out against the simulator's account server.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "account/core/account_sim_fixture.h"
#include "account/core/tn_login_api.h"
#include "account/helper/dwo_helper_btn.h"
#include "account/pay/alipay_client.h"
#include "account/pay/tn_pay_plug.h"
#include "account/sdk/dvl_sdk.h"
#include "channel/adapter/lib_kxjh_light_channel.h"
#include "platform/foundation/log.h"
#include "platform/foundation/notification_center.h"
#include "platform/ui/application.h"
#include "platform/ui/screen.h"

namespace {

// The tests call the channel adapter or DvlSDK directly and read the outcome from shared objects:
// the result the wallet plug keeps, the name and password in ShareVale, and a count of quick-login
// notifications. Because those objects outlive a single call, the fixture resets the plug and the
// address test seeds the store again for each case. The orientation and code conversions are plain
// tables with no request involved. The role report and the log-out talk to the simulator, so their
// tests run the environment until the answer lands before they look at the last request.
constexpr const char* kBox = "com.example.box";
// The game id of account_world's bundle is 2002.
constexpr const char* kScheme = "RhilneDnyMihLwlqni2002";

class DvlSDKTest : public test::AccountSimTest {
protected:
    // The base set-up runs first, so the companion identifier is added to the settings it leaves
    // current. The local settings object is a copy, and the new identifier counts only once
    // setCurrentForTesting has put it back.
    void SetUp() override {
        test::AccountSimTest::SetUp();
        auto settings = AccountSettings::current();
        settings.companionBundleIdentifier = kBox;
        AccountSettings::setCurrentForTesting(settings);
        TNPayPlug::resetForTesting();
        AlipayClient::slot().install(std::make_shared<DesktopAlipayClient>());
        // Counting the posts, rather than noting a flag, lets a test tell one hand-over from a
        // doubled one.
        quick_ = plat::NotificationCenter::defaultCenter().addObserver(
            DvlSDK::kQuickLoginNotification, [this](const plat::Notification&) { ++quickPosts; });
    }
    // The account objects are reset before the base tear-down, the reverse of the order in which
    // SetUp prepared them.
    void TearDown() override {
        DWOHelperBtn::resetForTesting();
        TNPayPlug::resetForTesting();
        AlipayClient::slot().reset();
        test::AccountSimTest::TearDown();
    }

    int quickPosts = 0;
    plat::NotificationObserver quick_;
};

// Each row is one opened address with its entry point and opener. A wallet result needs this
// game's exact scheme, letter case included, but no opener. A quick login needs the companion
// application as its opener as well.
TEST_F(DvlSDKTest, OpenedAddressesReachTheWalletPlugOrTheQuickLoginOnlyFromTheirSource) {
    enum class Entry { HandleOpenURL, SourceApplication, Options };
    struct Case {
        const char* what;
        std::string url;
        Entry entry;
        std::string source;
        const char* wallet;    // the result status the plug got ("" none)
        const char* userName;  // what the hand-over stored (nullptr: nothing)
        const char* password;
    };
    // A std::string, because the rows append to it with + and two character pointers cannot be
    // added.
    const std::string s = kScheme;
    // The address is cut at each "&": "DOR_QUICK&boxer03&mid&pw3" gives the name boxer03 from the
    // piece after the mark and the password pw3 from the last piece, while "mid" is dropped. The
    // mark alone stores nothing.
    const Case cases[] = {
        {"wallet result", s + "://safepay/?resultStatus=9000&memo=ok", Entry::Options, "", "9000", nullptr, nullptr},
        {"wallet result, no source", s + "://safepay/?resultStatus=6001&memo=x", Entry::HandleOpenURL, "", "6001",
         nullptr, nullptr},
        {"wallet result of another game", "RhilneDnyMihLwlqni9999://safepay/?resultStatus=9000", Entry::Options, "", "",
         nullptr, nullptr},
        {"wallet result, scheme in other case", "rhilnednymihlwlqni2002://safepay/?resultStatus=9000", Entry::Options,
         "", "", nullptr, nullptr},
        {"quick login from the box", s + "://DOR_QUICK&boxer01&pw-secret", Entry::Options, kBox, "", "boxer01",
         "pw-secret"},
        {"quick login from the box, source argument", s + "://DOR_QUICK&boxer02&pw2", Entry::SourceApplication, kBox,
         "", "boxer02", "pw2"},
        {"quick login, three pieces after the mark", s + "://DOR_QUICK&boxer03&mid&pw3", Entry::Options, kBox, "",
         "boxer03", "pw3"},
        {"quick login from another application", s + "://DOR_QUICK&boxer04&pw4", Entry::Options, "com.example.other",
         "", nullptr, nullptr},
        {"quick login with no opener known", s + "://DOR_QUICK&boxer05&pw5", Entry::Options, "", "", nullptr, nullptr},
        {"quick login through handleOpenURL", s + "://DOR_QUICK&boxer06&pw6", Entry::HandleOpenURL, kBox, "", nullptr,
         nullptr},
        {"quick login without pieces", s + "://DOR_QUICK", Entry::Options, kBox, "", nullptr, nullptr},
        {"unknown host", s + "://elsewhere/?resultStatus=9000", Entry::Options, kBox, "", nullptr, nullptr},
        {"empty address", "", Entry::Options, kBox, "", nullptr, nullptr},
        {"no scheme", "safepay/?resultStatus=9000", Entry::Options, kBox, "", nullptr, nullptr},
        {"empty scheme", "://DOR_QUICK&a&b", Entry::Options, kBox, "", nullptr, nullptr},
        {"scheme without slashes", s + ":DOR_QUICK&a&b", Entry::Options, kBox, "", nullptr, nullptr},
    };
    auto adapter = libKXJHLightChannel::sharedInstance();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TNPayPlug::resetForTesting();
        // The seeded name and password make "nothing stored" visible: a refused address must leave
        // "before" and "before-pw", where an empty store could not be told from one that was
        // cleared.
        auto store = ShareVale::sharedInstance();
        store->setUserName(std::string("before"));
        store->setPassWord(std::string("before-pw"));
        quickPosts = 0;

        bool answered = false;
        switch (c.entry) {
            case Entry::HandleOpenURL:
                // This entry point takes no opener, so the box identifier in the handleOpenURL row
                // never reaches the adapter and its quick login is refused.
                answered = adapter->applicationHandleOpenURL(c.url);
                break;
            case Entry::SourceApplication:
                answered = adapter->applicationOpenURLSourceApplicationAnnotation(c.url, c.source, nullptr);
                break;
            case Entry::Options: {
                plat::Json options = plat::Json::object();
                // With no source the key is left out altogether instead of being sent empty, which
                // is how the rows without a known opener are made.
                if (!c.source.empty()) options[plat::kOpenURLOptionsSourceApplicationKey] = c.source;
                answered = adapter->applicationOpenURLOptions(c.url, options);
                break;
            }
        }
        // Work queued by the call must finish before the plug, the store and the counter are read.
        env.runUntilIdle();
        EXPECT_TRUE(answered);
        const plat::Json& result = TNPayPlug::sharedInstance().alipayResultDic();
        // A missing result status is described as "(null)", so an empty wallet column is compared
        // with that text.
        EXPECT_EQ(plat::describeAt(result, "resultStatus"), std::string(c.wallet).empty() ? "(null)" : c.wallet);
        EXPECT_EQ(store->userName().value_or(""), c.userName ? c.userName : "before");
        EXPECT_EQ(store->passWord().value_or(""), c.password ? c.password : "before-pw");
        EXPECT_EQ(quickPosts, c.userName ? 1 : 0);
    }
}

// Portrait with one landscape side already gives AllButUpsideDown. An empty list, a missing entry,
// a plain string where a list belongs and a null document all fall back to Landscape.
TEST_F(DvlSDKTest, OrientationsFollowTheInformationList) {
    using namespace plat::orientation_mask;
    const auto list = [](std::vector<std::string> entries) {
        return plat::Json{{"UISupportedInterfaceOrientations", entries}};
    };
    struct Case {
        plat::Json info;
        unsigned mask;
    };
    const Case cases[] = {
        {list({"UIInterfaceOrientationLandscapeLeft", "UIInterfaceOrientationLandscapeRight"}), Landscape},
        {list({"UIInterfaceOrientationPortrait", "UIInterfaceOrientationLandscapeLeft"}), AllButUpsideDown},
        {list({"UIInterfaceOrientationPortrait"}), Portrait},
        {list({}), Landscape},
        {plat::Json::object(), Landscape},
        {plat::Json{{"UISupportedInterfaceOrientations", "UIInterfaceOrientationPortrait"}}, Landscape},
        {nullptr, Landscape},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DvlSDK::supportedOrientationsOfInfo(c.info), c.mask) << c.info.dump();
}

// Text is read like a number prefix: leading space and sign are accepted, reading stops at the
// first other character ("4abc" gives 4), and no digits give 0. Values beyond 64 bits stop at the
// nearest limit, for doubles too, since converting 1e300 directly to an integer is undefined in
// C++.
TEST_F(DvlSDKTest, CodeTextsBecomeIntegers) {
    const std::pair<plat::Json, std::int64_t> cases[] = {
        {"-8", -8},
        {"-9", -9},
        {"12", 12},
        {" 7", 7},
        {"+3", 3},
        {"4abc", 4},
        {"abc", 0},
        {"", 0},
        {nullptr, 0},
        {-9, -9},
        {2.0, 2},
        {"99999999999999999999999", INT64_MAX},
        {"-99999999999999999999999", INT64_MIN},
        {1e300, INT64_MAX},
        {-1e300, INT64_MIN},
        {"nan", 0},
    };
    for (const auto& [code, value] : cases)
        EXPECT_EQ(DvlSDK::integerValue(code), value) << code.dump();
}

TEST_F(DvlSDKTest, RoleReportRefusesMissingFieldsAndReportsTheServersAnswer) {
    ShareVale::sharedInstance()->setUserName(std::string("player01"));
    std::vector<std::int64_t> results;
    const auto record = [&](std::int64_t r) { results.push_back(r); };
    DvlSDK::SetUserInfoDataWithRoleId("r1", "名字", "10", "s1", "", "", record);
    DvlSDK::SetUserInfoDataWithRoleId("", "名字", "10", "s1", "一区", "", record);
    // Both refusals, for an empty fifth argument and an empty role id, arrive as 2 during the call
    // itself, so no waiting is needed and no request may have gone out. The sixth argument is
    // empty in the accepted call too, so it is not required.
    EXPECT_EQ(results, (std::vector<std::int64_t>{2, 2}));
    EXPECT_TRUE(sim_->requests().empty());

    DvlSDK::SetUserInfoDataWithRoleId("r1", "名字", "10", "s1", "一区", "", record);
    ASSERT_TRUE(env.runUntil([&] { return results.size() == 3; }, std::chrono::seconds(30), "role answer"));
    // The size is asserted before results[2] is read, which would otherwise run past the end.
    ASSERT_EQ(results.size(), 3u);
    EXPECT_EQ(results[2], 1);
    ASSERT_FALSE(sim_->requests().empty());
    EXPECT_TRUE(sim_->requests().back().route.ends_with("User/setRole")) << sim_->requests().back().route;
}

TEST_F(DvlSDKTest, LogOutWithoutAHeartbeatStillHidesReportsAndSetsTheStyle) {
    auto store = ShareVale::sharedInstance();
    store->setUserName(std::string("player01"));
    store->setLoginStyle(1);
    DWOHelperBtn::show();
    ASSERT_FALSE(DWOHelperBtn::isHidden());
    EXPECT_EQ(DWOHelperBtn::sharedInstance()->timer(), nullptr);

    DvlSDK::LoginOut();
    // The button and the sign-in style change inside the call, before any answer. The stored name
    // empties later, so it is waited for.
    EXPECT_TRUE(DWOHelperBtn::isHidden());
    EXPECT_EQ(store->loginStyle(), DvlSDK::kLoginStyleSignedOut);
    ASSERT_TRUE(
        env.runUntil([&] { return store->userName().value_or("") == ""; }, std::chrono::seconds(30), "log-out answer"));
    ASSERT_FALSE(sim_->requests().empty());
    EXPECT_TRUE(sim_->requests().back().route.ends_with("login/logout")) << sim_->requests().back().route;
}

TEST_F(DvlSDKTest, LogOutStopsARunningHeartbeat) {
    ShareVale::sharedInstance()->setUserName(std::string("player01"));
    DWOHelperBtn::show();
    DWOHelperBtn::sharedInstance()->startTimer();
    // Without proof that the timer ran, the null check after the log-out would pass even if
    // nothing had been stopped. No answer is awaited there, because the timer must be gone when
    // LoginOut returns.
    ASSERT_NE(DWOHelperBtn::sharedInstance()->timer(), nullptr);
    DvlSDK::LoginOut();
    EXPECT_EQ(DWOHelperBtn::sharedInstance()->timer(), nullptr);
}

}  // namespace
