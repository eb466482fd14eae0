/*
 * Tests a key-value store that keeps its values in one plist file. The usual pattern is to change
 * a store and then open a second one on the same path, which shows what really reached the disk
 * and not just what is in memory. Each successful set is expected to be on disk when it returns,
 * so most tests never ask for a synchronize. Further tests cover damaged files, writes that fail,
 * a writer process that is killed, and several threads at once. The last two tests also change the
 * process environment, and the final one repoints the shared store.
 */
#include "platform/foundation/user_defaults.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/foundation/log.h"
#include "platform/foundation/plist.h"
#include "support/bad_plist.h"
#include "support/temp_dir.h"

namespace user_defaults_test {

using plat::Json;
using plat::UserDefaults;

// The framework builds a new fixture for each test, so each starts with its own folder and no
// defaults file in it until something writes one.
class UserDefaultsTest : public ::testing::Test {
protected:
    std::filesystem::path file() const { return dir_.path() / "defaults.plist"; }
    std::vector<std::string> entries() const { return dir_.entries(); }
    test::TempDir dir_;
};

// The inner scope destroys the first store before the second loads the file, which stands for a
// restart of the program.
TEST_F(UserDefaultsTest, TypedValuesSurviveARestart) {
    {
        UserDefaults defaults(file());
        ASSERT_TRUE(defaults.setObject("TN_username", "player").ok());
        ASSERT_TRUE(defaults.setObject("TN_LoginStyle", 2).ok());
        ASSERT_TRUE(defaults.setObject("ratio", 0.25).ok());
        ASSERT_TRUE(defaults.setObject("TN_isNotAutoLogin", true).ok());
        ASSERT_TRUE(defaults.setObject("kPopViewMenu", Json::array({"7", "2"})).ok());
        ASSERT_TRUE(defaults.setObject("nested", Json::object({{"list", Json::array({Json::array({1})})}})).ok());
    }
    UserDefaults defaults(file());
    EXPECT_EQ(defaults.stringForKey("TN_username"), "player");
    EXPECT_EQ(defaults.integerForKey("TN_LoginStyle"), 2);
    EXPECT_EQ(defaults.doubleForKey("ratio"), 0.25);
    EXPECT_TRUE(defaults.boolForKey("TN_isNotAutoLogin"));
    EXPECT_EQ(defaults.arrayForKey("kPopViewMenu"), Json::array({"7", "2"}));
    EXPECT_EQ(defaults.objectForKey("nested")->at("list"), Json::array({Json::array({1})}));
    EXPECT_EQ(entries(), std::vector<std::string>{"defaults.plist"});
}

// A typed read never fails. A number reads as text ("5"), a text gives its leading digits ("12abc"
// reads as 12), and "YES" counts as true. Where no conversion exists or the key is absent, numbers
// read as 0 and booleans as false, while texts, arrays and dictionaries give nullopt, so only
// those can tell a missing value from an empty one.
TEST_F(UserDefaultsTest, TypedReadsConvertOrGiveEmptyValues) {
    UserDefaults defaults(file());
    ASSERT_TRUE(defaults.setObject("number", 5).ok());
    ASSERT_TRUE(defaults.setObject("numericText", "12abc").ok());
    ASSERT_TRUE(defaults.setObject("yes", "YES").ok());
    ASSERT_TRUE(defaults.setObject("list", Json::array({1})).ok());
    ASSERT_TRUE(defaults.setObject("dict", Json::object({{"a", 1}})).ok());
    EXPECT_EQ(defaults.stringForKey("number"), "5");
    EXPECT_EQ(defaults.stringForKey("list"), std::nullopt);
    EXPECT_EQ(defaults.stringForKey("absent"), std::nullopt);
    EXPECT_EQ(defaults.integerForKey("numericText"), 12);
    EXPECT_EQ(defaults.integerForKey("list"), 0);
    EXPECT_EQ(defaults.integerForKey("absent"), 0);
    EXPECT_EQ(defaults.doubleForKey("absent"), 0.0);
    EXPECT_TRUE(defaults.boolForKey("yes"));
    EXPECT_FALSE(defaults.boolForKey("absent"));
    EXPECT_EQ(defaults.arrayForKey("dict"), std::nullopt);
    EXPECT_EQ(defaults.dictionaryForKey("list"), std::nullopt);
    EXPECT_EQ(defaults.dictionaryForKey("dict"), Json::object({{"a", 1}}));
    EXPECT_EQ(defaults.objectForKey("absent"), std::nullopt);
}

TEST_F(UserDefaultsTest, RemovingAndNullValues) {
    UserDefaults defaults(file());
    ASSERT_TRUE(defaults.setObject("a", "1").ok());
    ASSERT_TRUE(defaults.setObject("b", "2").ok());
    ASSERT_TRUE(defaults.removeObjectForKey("a").ok());
    // A plist has no null, so setting one at the top of a key means removal. A null inside a
    // container is refused instead, as the next test shows.
    ASSERT_TRUE(defaults.setObject("b", nullptr).ok()) << "null removes";
    // Removing a key that was never set counts as success.
    ASSERT_TRUE(defaults.removeObjectForKey("never").ok());
    EXPECT_EQ(UserDefaults(file()).dictionaryRepresentation(), Json::object());
}

TEST_F(UserDefaultsTest, ValuesWithoutPlistFormChangeNothing) {
    UserDefaults defaults(file());
    ASSERT_TRUE(defaults.setObject("keep", Json::array({"x"})).ok());
    const std::string before = test::TempDir::read(file());
    // A refused value must leave both the memory and the file as they were. This differs from a
    // write that fails on disk, where the new value stays in memory for a later attempt.
    EXPECT_FALSE(defaults.setObject("keep", Json::array({"x", nullptr})).ok());
    EXPECT_FALSE(defaults.setObject("other", Json::object({{"n", nullptr}})).ok());
    EXPECT_EQ(defaults.dictionaryRepresentation(), Json::object({{"keep", Json::array({"x"})}}));
    EXPECT_EQ(test::TempDir::read(file()), before);
}

TEST_F(UserDefaultsTest, LeftoverTemporaryFileIsIgnored) {
    {
        UserDefaults defaults(file());
        ASSERT_TRUE(defaults.setObject("kKXJHServiceShow", "1").ok());
    }
    // What a crash in the middle of a write leaves: a torn temporary file beside the real one.
    const std::string whole =
        *plat::writePlist(Json::object({{"kKXJHServiceShow", "0"}, {"x", "y"}}), plat::PlistFormat::Binary);
    test::TempDir::write(dir_.path() / "defaults.plist.tmp-Ab12Cd", whole.substr(0, whole.size() / 2));
    UserDefaults defaults(file());
    EXPECT_EQ(defaults.stringForKey("kKXJHServiceShow"), "1");
    // The key "x" exists only in the leftover file, so its absence shows that the leftover was not
    // read.
    EXPECT_EQ(defaults.objectForKey("x"), std::nullopt);
    // The folder is listed before any further write, so it is the loading that removed the
    // leftover.
    EXPECT_EQ(entries(), std::vector<std::string>{"defaults.plist"}) << "the leftover is cleared away";
    ASSERT_TRUE(defaults.setObject("after", 1).ok());
    EXPECT_EQ(UserDefaults(file()).integerForKey("after"), 1);
}

// A writer killed at an arbitrary moment leaves the previous or the next whole state.
TEST_F(UserDefaultsTest, KilledWriterNeverLeavesATornFile) {
    // The letter depends on n, so a file mixing two neighbouring states would show a blob that
    // does not match its number: 1 gives all 'b', 2 gives all 'c'.
    const auto blobFor = [](std::int64_t n) { return std::string(50000, static_cast<char>('a' + n % 26)); };
    for (int round = 0; round < 3; ++round) {
        int ready[2];
        ASSERT_EQ(::pipe(ready), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        // The child loops until it is killed and so never returns into the test framework, where
        // it would run the remaining tests a second time.
        if (child == 0) {
            ::close(ready[0]);
            plat::setLogToStderr(false);
            UserDefaults defaults(file());
            for (std::int64_t n = 1;; ++n) {
                (void)defaults.setObject("state", Json::object({{"n", n}, {"blob", blobFor(n)}}));
                // The byte is sent after the set for this n has returned, in rounds 0, 1 and 2 at
                // n = 5, 12 and 19. From then on the file must hold that state or a later one,
                // which the parent checks below.
                if (n == 5 + round * 7) (void)!::write(ready[1], "x", 1);
            }
        }
        ::close(ready[1]);
        char signal = 0;
        // Blocks until the child has saved enough states. The parent has closed its own write end
        // first, so if the child dies early the read returns 0 and the test fails instead of
        // hanging.
        ASSERT_EQ(::read(ready[0], &signal, 1), 1);
        ::close(ready[0]);
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);

        // The store is opened only after waitpid has returned, so no writer is still running.
        // Loading also clears away any temporary file the kill left, which the folder check at the
        // end relies on.
        UserDefaults defaults(file());
        const auto state = defaults.dictionaryForKey("state");
        ASSERT_TRUE(state.has_value()) << "round " << round;
        const std::int64_t n = plat::int64At(*state, "n").value_or(0);
        EXPECT_GE(n, 5 + round * 7);
        EXPECT_EQ(plat::stringAt(*state, "blob"), blobFor(n));
        EXPECT_EQ(entries(), std::vector<std::string>{"defaults.plist"}) << "nothing set aside, no temporary left";
    }
}

TEST_F(UserDefaultsTest, UnreadableFileIsMovedAsideAndNeverOverwritten) {
    const std::string validXmlArray = *plat::writePlist(Json::array({1, 2}), plat::PlistFormat::Xml);
    const std::string validBinary =
        *plat::writePlist(Json::object({{"a", "b"}, {"c", "d"}}), plat::PlistFormat::Binary);
    // Two of the inputs are sound plists in part: the cut binary has lost the end of its trailer,
    // and the XML array parses but is not a dictionary, which a store needs at its top.
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"garbage", "this is not a property list"},
        {"broken binary", "bplist00" + std::string(60, '\x7f')},
        {"truncated binary", validBinary.substr(0, validBinary.size() - 10)},
        {"top level not a dictionary", validXmlArray},
        {"empty file", ""},
        {"key holding NUL", test::kPlistWithNulKey},
    };
    for (const auto& c : cases) {
        // Each case has its own folder, so the file moved aside by one is not counted in the next.
        test::TempDir dir;
        const auto path = dir.path() / "defaults.plist";
        test::TempDir::write(path, c.bytes);

        ::testing::internal::CaptureStderr();
        // The file is loaded and moved aside in the constructor, so capturing has to start before
        // this line.
        UserDefaults defaults(path);
        const std::string log = ::testing::internal::GetCapturedStderr();
        EXPECT_NE(log.find("moved to"), std::string::npos) << c.what << ": " << log;

        EXPECT_EQ(defaults.dictionaryRepresentation(), Json::object()) << c.what;
        const auto names = dir.entries();
        ASSERT_EQ(names.size(), 1u) << c.what;
        // With a start position of 0, rfind only matches at the beginning, so this tests the
        // prefix and leaves the rest of the name open.
        EXPECT_EQ(names[0].rfind("defaults.plist.corrupt-", 0), 0u) << names[0];
        const auto aside = dir.path() / names[0];
        EXPECT_EQ(test::TempDir::read(aside), c.bytes) << c.what;

        // The store starts empty and writes a new file under the original name, and the copy moved
        // aside must keep its bytes through that write.
        ASSERT_TRUE(defaults.setObject("fresh", "start").ok());
        EXPECT_EQ(test::TempDir::read(aside), c.bytes) << c.what;
        EXPECT_EQ(UserDefaults(path).stringForKey("fresh"), "start") << c.what;
    }
}

// The aside name carries the time, so two bad files met in quick succession would ask for the same
// name. Both contents must survive, so the second move may not replace the first.
TEST_F(UserDefaultsTest, TwoCorruptFilesInOneSecondBothKept) {
    test::TempDir::write(file(), "first");
    { UserDefaults defaults(file()); }
    test::TempDir::write(file(), "second");
    ::testing::internal::CaptureStderr();
    { UserDefaults defaults(file()); }
    (void)::testing::internal::GetCapturedStderr();
    std::vector<std::string> kept;
    for (const auto& name : entries())
        kept.push_back(test::TempDir::read(dir_.path() / name));
    // The order of the names says nothing about which file came first, so the contents are sorted
    // before comparing.
    std::sort(kept.begin(), kept.end());
    EXPECT_EQ(kept, (std::vector<std::string>{"first", "second"}));
}

TEST_F(UserDefaultsTest, UnmovableUnreadableFileIsNeverWrittenOver) {
    // A name so long that the aside name (".corrupt-<time>", 19 more characters) passes the file
    // system's limit of 255 while the write's temporary (".tmp-XXXXXX", 11 more) still fits: the
    // move fails for every user, root too, and only the guard stands between the write and the file.
    const auto path = dir_.path() / (std::string(234, 'd') + ".plist");
    // The name has 234 + 6 = 240 characters, which makes 259 with the aside suffix and 251 with
    // the temporary one, on either side of the limit of 255.
    test::TempDir::write(path, "garbage");
    ::testing::internal::CaptureStderr();
    UserDefaults defaults(path);
    const std::string log = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("could not be moved aside"), std::string::npos) << log;
    ::testing::internal::CaptureStderr();
    // The set reports failure, yet the value stays readable for the rest of the run while the bad
    // file keeps its bytes.
    EXPECT_FALSE(defaults.setObject("k", "v").ok());
    (void)::testing::internal::GetCapturedStderr();
    EXPECT_EQ(defaults.stringForKey("k"), "v") << "kept in memory";
    EXPECT_EQ(test::TempDir::read(path), "garbage");
    EXPECT_EQ(entries().size(), 1u) << "nothing but the file";
}

TEST_F(UserDefaultsTest, FailedWriteKeepsTheValueAndSynchronizeRetries) {
    const auto blocker = dir_.path() / "blocker";
    // A plain file stands where the parent folder should be, so creating the folder fails whatever
    // the user's permissions are.
    test::TempDir::write(blocker, "a file where the folder should be");
    const auto path = blocker / "defaults.plist";
    UserDefaults defaults(path);
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(defaults.setObject("k", "v").ok());
    EXPECT_FALSE(defaults.synchronize().ok());
    (void)::testing::internal::GetCapturedStderr();
    EXPECT_EQ(defaults.stringForKey("k"), "v");

    std::filesystem::remove(blocker);
    // No new set is made here: synchronize has to remember that the earlier change never reached
    // the disk, and write it now that the folder can be created.
    EXPECT_TRUE(defaults.synchronize().ok());
    EXPECT_EQ(UserDefaults(path).stringForKey("k"), "v");
}

TEST_F(UserDefaultsTest, ConcurrentWritersLoseNothing) {
    UserDefaults defaults(file());
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        // The store is shared by reference, but t is copied because the loop changes it while the
        // threads run.
        threads.emplace_back([&defaults, t] {
            for (int i = 0; i < 10; ++i) {
                const std::string key = "k" + std::to_string(t) + "_" + std::to_string(i);
                EXPECT_TRUE(defaults.setObject(key, i).ok());
                EXPECT_EQ(defaults.integerForKey(key), i);
            }
        });
    }
    for (auto& thread : threads)
        thread.join();
    // Four threads with ten distinct keys each give 40. A write that saved an older snapshot over
    // a newer one would leave fewer in the file.
    EXPECT_EQ(UserDefaults(file()).dictionaryRepresentation().size(), 40u);
}

TEST(UserDefaultsPath, FollowsXdgDataHome) {
    const char* savedXdg = std::getenv("XDG_DATA_HOME");
    // The text is copied because the pointer from getenv may become invalid once setenv changes
    // the variable.
    const std::optional<std::string> restoreXdg = savedXdg ? std::optional<std::string>(savedXdg) : std::nullopt;
    const std::string home = std::getenv("HOME") ? std::getenv("HOME") : "";

    ::setenv("XDG_DATA_HOME", "/data/home", 1);
    EXPECT_EQ(UserDefaults::defaultFilePath(), "/data/home/gameclient/defaults.plist");
    ::setenv("XDG_DATA_HOME", "relative/ignored", 1);
    // A relative XDG_DATA_HOME is ignored and the result is the same as with none set:
    // .local/share under the home folder.
    EXPECT_EQ(UserDefaults::defaultFilePath(), std::filesystem::path(home) / ".local/share/gameclient/defaults.plist");
    ::unsetenv("XDG_DATA_HOME");
    EXPECT_EQ(UserDefaults::defaultFilePath(), std::filesystem::path(home) / ".local/share/gameclient/defaults.plist");

    // If the variable was not set before, nothing is needed, as the unsetenv above already left it
    // that way.
    if (restoreXdg) ::setenv("XDG_DATA_HOME", restoreXdg->c_str(), 1);
}

TEST_F(UserDefaultsTest, StandardStoreCanBeRepointedForTests) {
    // The first use loads the default file: keep it inside the test folder.
    ::setenv("XDG_DATA_HOME", dir_.path().c_str(), 1);
    UserDefaults& shared = UserDefaults::standardUserDefaults();
    UserDefaults::resetForTesting(file());
    // Repointing changes the shared store in place, so references taken earlier stay valid and see
    // the new file.
    EXPECT_EQ(&UserDefaults::standardUserDefaults(), &shared);
    EXPECT_EQ(shared.filePath(), file());
    ASSERT_TRUE(shared.setObject("kPopViewMenu", Json::array()).ok());
    // An empty array is a stored value, distinct from an absent key, and has to survive the
    // reload.
    EXPECT_EQ(UserDefaults(file()).arrayForKey("kPopViewMenu"), Json::array());

    const auto other = dir_.path() / "other.plist";
    UserDefaults::resetForTesting(other);
    EXPECT_EQ(shared.objectForKey("kPopViewMenu"), std::nullopt) << "loaded afresh";
    UserDefaults::resetForTesting(file());
    // Going back to the first file brings its value back from disk, since the other file never
    // held it.
    EXPECT_EQ(shared.arrayForKey("kPopViewMenu"), Json::array());
}

}  // namespace user_defaults_test
