/*
 * Checks how resource names turn into files, nested bundles and parsed plists, against a small
 * tree built afresh on disk for each fixture test. Every image in it holds a text that says which
 * folder it came from, so a lookup that picks the wrong copy shows up as wrong contents. Path and
 * bundle lookups return an empty optional when nothing suitable is found, while plist reads return
 * a result with an error. The last test stands apart from the fixture and changes an environment
 * variable of the process.
 */
#include "platform/foundation/bundle.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/foundation/plist.h"
#include "support/bad_plist.h"
#include "support/temp_dir.h"

namespace bundle_test {

using plat::Bundle;
using plat::Json;

// resources/ with a props bundle and loose files, and a secret beside it that must stay out of reach.
class BundleTest : public ::testing::Test {
protected:
    void SetUp() override {
        root_ = dir_.path() / "resources";
        const auto plist = [](const Json& value) { return *plat::writePlist(value, plat::PlistFormat::Xml); };
        test::TempDir::write(root_ / "KXJHPLIST.plist", plist(Json::object({{"game_id", 1001}, {"age", "12"}})));
        test::TempDir::write(root_ / "broken.plist", "<plist><dict>");
        test::TempDir::write(root_ / "age8.png", "main age8");
        test::TempDir::write(root_ / "tn_suIcon_right.png", "main icon");
        test::TempDir::write(root_ / "gifts/bg_notice.png", "main gifts");
        test::TempDir::write(root_ / "ZIDUDIRE.bundle/age8.png", "props age8");
        test::TempDir::write(root_ / "ZIDUDIRE.bundle/gifts/bg_notice.png", "props gifts");
        test::TempDir::write(root_ / "ZIDUDIRE.bundle/MenuInfo.plist",
                             plist(Json::object({{"menuGiftInfo", Json::array({Json::object({{"menu_id", "2"}})})}})));
        test::TempDir::write(dir_.path() / "outside/secret.txt", "secret");
        // Two links with opposite outcomes: link/ leads out of the bundle, so names through it
        // must fail, while alias.png leads to a file inside and must be found. Where a link ends
        // decides, not that it is a link.
        std::filesystem::create_directory_symlink(dir_.path() / "outside", root_ / "link");
        std::filesystem::create_symlink(root_ / "age8.png", root_ / "alias.png");
    }

    // Turns a failed lookup into a text no fixture file holds, so hits and misses can share one
    // table column.
    std::string contents(const std::optional<std::filesystem::path>& path) const {
        return path ? test::TempDir::read(*path) : std::string("(none)");
    }

    test::TempDir dir_;
    std::filesystem::path root_;
};

TEST_F(BundleTest, ResourcesByNameAndType) {
    const Bundle main(root_);
    const struct {
        const char* name;
        const char* type;
        const char* found;
    } cases[] = {
        {"age8", "png", "main age8"},
        {"age8.png", "", "main age8"},
        {"gifts/bg_notice", "png", "main gifts"},
        {"./gifts//bg_notice", "png", "main gifts"},
        {"alias", "png", "main age8"},
        {"missing", "png", "(none)"},
        {"age8", "jpg", "(none)"},
        // Inside the props bundle when it is there.
        {"ZIDUDIRE.bundle/age8", "png", "props age8"},
        {"ZIDUDIRE.bundle/gifts/bg_notice.png", "", "props gifts"},
        {"ZIDUDIRE.bundle/missing", "png", "(none)"},
        // The account bundle is absent: its names fall back to the main bundle.
        {"DERIR.bundle/tn_suIcon_right", "png", "main icon"},
        {"DERIR.bundle/gifts/bg_notice", "png", "main gifts"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(contents(main.pathForResource(c.name, c.type)), c.found) << c.name << " " << c.type;
    }
}

TEST_F(BundleTest, LookupsNeverLeaveTheBundle) {
    const Bundle main(root_);
    // Several of these would reach an existing file or folder if the path were simply joined.
    // DERIR.bundle does not exist, so its fallback to the main bundle must refuse the remaining
    // ../outside/secret.txt as well. An empty name, a dot or gifts/.. names the bundle folder
    // itself, not a resource.
    for (const char* name : {"../outside/secret.txt", "gifts/../../outside/secret.txt", "/etc/passwd",
                             "link/secret.txt", "ZIDUDIRE.bundle/../../outside/secret.txt",
                             "DERIR.bundle/../outside/secret.txt", "", ".", "..", "gifts/.."}) {
        EXPECT_EQ(main.pathForResource(name), std::nullopt) << name;
    }
    EXPECT_EQ(main.pathForResource("secret", "txt"), std::nullopt);
    // The file exists one level up, but the limit is the folder of the bundle asked, here gifts.
    EXPECT_EQ(Bundle(root_ / "gifts").pathForResource("../age8.png"), std::nullopt);
}

TEST_F(BundleTest, ResourceBundles) {
    const Bundle main(root_);
    const auto props = main.bundleNamed("ZIDUDIRE");
    ASSERT_TRUE(props.has_value());
    EXPECT_EQ(contents(props->pathForResource("age8", "png")), "props age8");
    // Unlike pathForResource, bundleNamed makes no fallback of its own; the caller chooses one, as
    // below.
    EXPECT_EQ(main.bundleNamed("DERIR"), std::nullopt);
    // The account bundle rule: DERIR.bundle, else the main bundle itself.
    const Bundle account = main.bundleNamed("DERIR").value_or(main);
    EXPECT_EQ(account.bundlePath(), root_);
    EXPECT_EQ(main.bundleNamed("../outside"), std::nullopt);
}

TEST_F(BundleTest, PlistResources) {
    const Bundle main(root_);
    auto config = main.plistResource("KXJHPLIST");
    ASSERT_TRUE(config.ok()) << config.error().message;
    EXPECT_EQ(plat::describeAt(*config, "game_id"), "1001");

    auto menu = main.plistResource("ZIDUDIRE.bundle/MenuInfo");
    ASSERT_TRUE(menu.ok()) << menu.error().message;
    EXPECT_EQ(plat::stringAt(plat::arrayAt(*menu, "menuGiftInfo")[0], "menu_id"), "2");

    // Three different failures give the same kind of result: no such file, text that is not a
    // complete plist, and a path out of the bundle.
    EXPECT_FALSE(main.plistResource("TN").ok());
    EXPECT_FALSE(main.plistResource("broken").ok());
    EXPECT_FALSE(main.plistResource("../outside/secret", "txt").ok());
}

TEST_F(BundleTest, UnreadableConfigurationIsReadAsAbsentAndLoggedOnceByName) {
    test::TempDir::write(root_ / "Info.plist", test::kPlistWithNulKey);
    const Bundle main(root_);
    ::testing::internal::CaptureStderr();
    // Six failed reads of two files should leave two log lines, one per file.
    for (int use = 0; use < 3; ++use) {
        EXPECT_FALSE(main.plistResource("Info").ok());
        EXPECT_FALSE(main.plistResource("broken").ok());
    }
    const std::string log = ::testing::internal::GetCapturedStderr();
    for (const std::string name : {"Info.plist", "broken.plist"}) {
        const std::size_t first = log.find("] " + name + " cannot be read");
        ASSERT_NE(first, std::string::npos) << name << " not in: " << log;
        // The search resumes just past the first hit and looks for the file name alone, so a
        // second message in other words would count too.
        EXPECT_EQ(log.find("] " + name, first + 1), std::string::npos) << name << " logged more than once: " << log;
    }
}

TEST(MainBundle, IsTheResourcesFolderOrTheEnvironmentsChoice) {
    const char* configured = std::getenv("GAME_RESOURCES_DIR");
    // Copied at once, because setenv may invalidate the pointer getenv returned.
    const std::string saved = configured ? configured : "";

    ::setenv("GAME_RESOURCES_DIR", "/some/where", 1);
    EXPECT_EQ(Bundle::mainBundle().bundlePath(), "/some/where");
    ::unsetenv("GAME_RESOURCES_DIR");
    EXPECT_EQ(Bundle::mainBundle().bundlePath().filename(), "resources");

    if (!saved.empty()) ::setenv("GAME_RESOURCES_DIR", saved.c_str(), 1);
}

}  // namespace bundle_test
