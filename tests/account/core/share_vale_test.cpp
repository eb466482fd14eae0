// ShareVale against a real (throwaway) keyring and a real defaults file: identifiers from the
// bundle, state across a restart, secrets only in the secure store, the move of secrets an
// earlier version left in user defaults.
#include <gtest/gtest.h>

#include <unistd.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "account/core/share_vale.h"
#include "platform/foundation/plist.h"
#include "platform/foundation/user_defaults.h"
#include "platform/secure/secure_store.h"
#include "support/account_world.h"

namespace share_vale_test {

namespace fs = std::filesystem;

// Exercises a store that keeps plain values in a defaults file, secrets in the keyring and a few
// values in memory only. The fixture takes its folder and defaults file from a test world and
// removes the three secret items before each test, so that no test meets secrets written by
// another. A simulated restart drops the shared instance and reads the defaults file afresh, which
// means that what a test sees afterwards came from storage. The tests read back through the store
// and also straight from the file and the keyring.
class ShareValeTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        ASSERT_NE(std::getenv("GAME_WITH_KEYRING_INNER"), nullptr) << "run under tests/support/with-keyring";
    }

    void SetUp() override {
        root_ = world_.root();
        defaultsFile_ = world_.defaultsFile();
        // The item name serves as both arguments, which matches the readText calls in the tests
        // below. The result is dropped because a missing item is a normal starting state.
        for (auto item : {ShareVale::kPasswordItem, ShareVale::kLoginTokenItem, ShareVale::kAccountsItem}) {
            (void)plat::SecureStore::remove(item, item);
        }
    }

    void writeTNPlist(const plat::Json& values) {
        // A failed write ends this helper only; the calling test carries on with its next line.
        ASSERT_TRUE(plat::writePlistFile(root_ / "bundle" / "TN.plist", values, plat::PlistFormat::Xml).ok());
    }

    // A new process: the defaults file is read afresh and a new instance re-reads everything.
    std::shared_ptr<ShareVale> restart() {
        // The old instance goes first, so the next sharedInstance() call builds a new one on
        // defaults that were already read again. A pointer taken before the restart still holds
        // the old object, so tests must go on with the returned one.
        ShareVale::distroyInstance();
        plat::UserDefaults::resetForTesting(defaultsFile_);
        return ShareVale::sharedInstance();
    }

    std::string defaultsFileBytes() const {
        // Reads the raw bytes and not the parsed defaults, so a secret is found under whatever key
        // it might have been written.
        std::ifstream in(defaultsFile_, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }

    fs::path root_;
    fs::path defaultsFile_;
    test::AccountWorld world_;
};

TEST_F(ShareValeTest, IdentifiersComeFromTNPlistAndTheChannelFolder) {
    writeTNPlist(
        {{"DORVEL_APPID", "101"}, {"DORVEL_GAMEID", "2002"}, {"DORVEL_APPKEY", "k"}, {"DORVEL_AGENT", "AGENT9"}});
    auto store = ShareVale::sharedInstance();
    EXPECT_EQ(store->appID(), "101");
    EXPECT_EQ(store->gameID(), "2002");
    EXPECT_EQ(store->appKey(), "k");
    // Comes from none of the four plist entries written above.
    EXPECT_EQ(store->phoneType(), "3");
    EXPECT_TRUE(store->version().has_value());
    // No channel folder: the plist's agent.
    EXPECT_EQ(store->chanelid(), "AGENT9");

    struct Case {
        const char* name;
        std::vector<std::string> entries;  // empty: an empty folder
        std::string expected;
    };
    // The channel is the name of the entry, not its content. Blanks and line ends are taken out
    // everywhere, so " chan 77\n" becomes "chan77"; an empty folder falls back to the plist's
    // agent.
    for (const auto& c : std::vector<Case>{{"one entry with spaces and a newline", {" chan 77\n"}, "chan77"},
                                           {"empty folder", {}, "AGENT9"}}) {
        SCOPED_TRACE(c.name);
        // Clears the entry of the case before. The restart below is needed as well, because an
        // instance keeps the channel it has once read.
        fs::remove_all(root_ / "bundle" / "TNAppInfo");
        fs::create_directories(root_ / "bundle" / "TNAppInfo" / "Channel");
        for (const auto& entry : c.entries)
            std::ofstream(root_ / "bundle" / "TNAppInfo" / "Channel" / entry) << "";
        EXPECT_EQ(restart()->chanelid(), c.expected);
    }
    // Kept for the process: the folder is not looked at again.
    auto kept = restart();
    const auto first = kept->chanelid();
    fs::remove_all(root_ / "bundle" / "TNAppInfo");
    EXPECT_EQ(kept->chanelid(), first);
}

TEST_F(ShareValeTest, MissingTNPlistLeavesIdentifiersAbsentAndRereadsLater) {
    auto store = ShareVale::sharedInstance();
    EXPECT_FALSE(store->appID().has_value());
    EXPECT_FALSE(store->chanelid().has_value());
    // The store already exists and is not restarted, so the value can only come from a new read of
    // the plist.
    writeTNPlist({{"DORVEL_APPID", "101"}});
    EXPECT_EQ(store->appID(), "101");  // a nil read is not kept
}

TEST_F(ShareValeTest, StateSurvivesARestartAndSecretsStayOutOfTheDefaultsFile) {
    auto store = ShareVale::sharedInstance();
    EXPECT_EQ(store->loginStyle(), 0u);
    EXPECT_FALSE(store->isNotAutoLogin());
    store->setLoginStyle(1);
    store->setUserName("player01");
    store->setPassWord("pa55-Secret!");
    store->setLoginToken("tok-XYZ-123");
    store->setSubUserName("小号1");
    store->setIsRz("1");
    store->setSid("sid-9");
    store->setNoticeId("12");
    store->setIsNotAutoLogin(true);
    store->setIsHideSuspend(true);
    store->setIosWapBoxUrl("https://box.example/");
    // The saved list holds the password too, so the whole list has to be treated as a secret.
    store->setSavedAccounts(plat::Json::array({{{"userName", "player01"}, {"passWord", "pa55-Secret!"}}}));

    auto again = restart();
    EXPECT_EQ(again->loginStyle(), 1u);
    EXPECT_EQ(again->userName(), "player01");
    EXPECT_EQ(again->passWord(), "pa55-Secret!");
    EXPECT_EQ(again->loginToken(), "tok-XYZ-123");
    EXPECT_EQ(again->subUserName(), "小号1");
    EXPECT_EQ(again->isRz(), "1");
    EXPECT_EQ(again->sid(), "sid-9");
    EXPECT_EQ(again->noticeId(), "12");
    EXPECT_TRUE(again->isNotAutoLogin());
    EXPECT_EQ(again->savedAccounts().size(), 1u);
    // Memory-only values start empty.
    EXPECT_FALSE(again->isHideSuspend());
    EXPECT_FALSE(again->iosWapBoxUrl().has_value());

    const std::string file = defaultsFileBytes();
    // Shows that the file was really written and read. Without this, the two absence checks below
    // would also pass on an empty file.
    EXPECT_NE(file.find("player01"), std::string::npos);
    // One search covers both places the password was set: on its own and inside the saved list.
    EXPECT_EQ(file.find("pa55-Secret!"), std::string::npos);
    EXPECT_EQ(file.find("tok-XYZ-123"), std::string::npos);
    EXPECT_EQ(plat::SecureStore::readText("TN_pwd", "TN_pwd").valueOr(std::string()), "pa55-Secret!");

    again->setLoginStyle(2);
    again->setPassWord(std::nullopt);  // nil deletes the item
    EXPECT_FALSE(restart()->passWord().has_value());
    // The line above has just restarted the store, so this 2 was read from the file and is not
    // left over in memory.
    EXPECT_EQ(ShareVale::sharedInstance()->loginStyle(), 2u);
}

TEST_F(ShareValeTest, SecretsLeftInUserDefaultsByAnEarlierVersionMoveToTheSecureStore) {
    auto& defaults = plat::UserDefaults::standardUserDefaults();
    ASSERT_TRUE(defaults.setObject("TN_pwd", "old-password").ok());
    ASSERT_TRUE(defaults.setObject("TN_loginToken", "old-token").ok());
    ASSERT_TRUE(defaults.setObject("TN_accounts", plat::Json::array({{{"userName", "a"}, {"passWord", "b"}}})).ok());

    // The old values have to be in the defaults before the store is first used. The secrets are
    // read before the defaults are checked, so the test holds whether the move happens on creation
    // or on reading.
    auto store = ShareVale::sharedInstance();
    EXPECT_EQ(store->passWord(), "old-password");
    EXPECT_EQ(store->loginToken(), "old-token");
    EXPECT_EQ(store->savedAccounts(), plat::Json::array({{{"userName", "a"}, {"passWord", "b"}}}));
    for (const char* key : {"TN_pwd", "TN_loginToken", "TN_accounts"}) {
        SCOPED_TRACE(key);
        // Both checks are needed: gone from the defaults alone could mean a lost secret, and
        // present in the secure store alone could mean a second copy.
        EXPECT_FALSE(defaults.objectForKey(key).has_value());
        EXPECT_TRUE(plat::SecureStore::readText(key, key).ok());
    }
    EXPECT_EQ(defaultsFileBytes().find("old-password"), std::string::npos);
    // The defaults no longer hold the password, so after a restart it must come from the secure
    // store.
    EXPECT_EQ(restart()->passWord(), "old-password");
}

TEST_F(ShareValeTest, TheSharedInstanceIsCreatedOnceAcrossThreads) {
    std::vector<std::shared_ptr<ShareVale>> seen(8);
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < seen.size(); ++i) {
        // i is captured by value and the vector already has its full size, so each thread writes
        // its own element and no lock is needed.
        threads.emplace_back([&, i] { seen[i] = ShareVale::sharedInstance(); });
    }
    for (auto& t : threads)
        t.join();
    for (const auto& s : seen)
        EXPECT_EQ(s, seen[0]);
}

}  // namespace share_vale_test
