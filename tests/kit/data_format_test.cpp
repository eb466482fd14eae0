// The static helpers shared by the props service and the channel core.
#include <gtest/gtest.h>

#include <unistd.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <type_traits>

#include "kit/data_format.h"
#include "support/temp_dir.h"

namespace data_format_test {

// Checks the static helpers by their results: blank tests, digests, URL encoding, JSON parsing,
// device names, text style, image size and the game id. The two names must be one type, so a check
// made through either covers both. Nearly all tests only pass values in and compare what comes
// back. The image test writes its own temporary file, and GameIdTest points GAME_RESOURCES_DIR at
// a private folder before each test and sets it again afterwards, so a game id lookup belongs
// inside a test body.
static_assert(std::is_same_v<KXJHDataFormat, KXJHVeyDataFormat>, "one implementation serves both names");

TEST(DataFormat, BlankStrings) {
    struct Case {
        plat::Json value;
        bool blank;
    };
    // Matching is exact: "NULL" and "(null)" are blank, while "null" and "Null" are ordinary text.
    // The full-width space counts as white space. A value that is not text is blank only when it
    // is JSON null, so the number 0 and an empty object are not.
    const Case cases[] = {
        {nullptr, true}, {"", true},       {" \n\t\r\n ", true}, {"\u3000", true},
        {"NULL", true},  {"(null)", true}, {"null", false},      {"0", false},
        {"Null", false}, {" x ", false},   {0, false},           {plat::Json::object(), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(KXJHDataFormat::isBlankString(c.value), c.blank) << c.value.dump();
    // The cast passes a missing Json pointer, which is a different input from the JSON null value
    // in the table.
    EXPECT_TRUE(KXJHDataFormat::isBlankString(static_cast<const plat::Json*>(nullptr)));
    EXPECT_TRUE(KXJHDataFormat::isBlankString(std::optional<std::string>()));
}

TEST(DataFormat, BlankContainers) {
    const plat::Json empty = plat::Json::object(), full = {{"a", 1}}, arr = {1}, text = "x";
    EXPECT_TRUE(KXJHDataFormat::isBlankDictionary(nullptr));
    EXPECT_TRUE(KXJHDataFormat::isBlankDictionary(&empty));
    // A value of the wrong type counts as blank even when it has content: a filled array is no
    // dictionary, and the text below is no array.
    EXPECT_TRUE(KXJHDataFormat::isBlankDictionary(&arr));
    EXPECT_FALSE(KXJHDataFormat::isBlankDictionary(&full));
    EXPECT_TRUE(KXJHDataFormat::isBlankArr(&text));
    EXPECT_FALSE(KXJHDataFormat::isBlankArr(&arr));
}

TEST(DataFormat, Md5AndNonce) {
    EXPECT_EQ(KXJHDataFormat::KXJHMD5WithNSString(""), "d41d8cd98f00b204e9800998ecf8427e");
    // The explicit length 7 keeps the zero byte in the view. Equal digests show that hashing stops
    // there, so "def" has no effect.
    EXPECT_EQ(KXJHDataFormat::KXJHMD5WithNSString(std::string_view("abc\0def", 7)),
              KXJHDataFormat::KXJHMD5WithNSString("abc"));
    EXPECT_EQ(KXJHDataFormat::KXJHMD5WithNSString("abc"), "900150983cd24fb0d6963f7d28e17f72");
    for (int i = 0; i < 2000; ++i) {
        // The length check must come before the bounds, because these compare text: "9" would pass
        // both of them. For five digits, text order and number order agree.
        const std::string nonce = KXJHDataFormat::KXJHMD5GetRandomStr();
        ASSERT_EQ(nonce.size(), 5u) << nonce;
        ASSERT_GE(nonce, "10000");
        ASSERT_LE(nonce, "99999");
    }
}

TEST(DataFormat, UrlEncodeAndChineseTest) {
    // Chinese characters, '-', '.' and '_' stay as they are. A space becomes %20 rather than '+',
    // and a real '+' becomes %2B, so the two stay distinct.
    EXPECT_EQ(KXJHDataFormat::urlEncodeStr("中文 a-b.c_d?&=+/"), "中文%20a-b.c_d%3F%26%3D%2B%2F");
    EXPECT_FALSE(KXJHDataFormat::isHasChineseChar(""));
    EXPECT_FALSE(KXJHDataFormat::isHasChineseChar("abc é"));  // 2-byte form
    EXPECT_FALSE(KXJHDataFormat::isHasChineseChar("😀"));      // two surrogate halves
    EXPECT_TRUE(KXJHDataFormat::isHasChineseChar("ab中"));
}

TEST(DataFormat, Json) {
    EXPECT_EQ(KXJHDataFormat::dictionaryWithJsonString(std::string(R"({"a":[1]})")), plat::Json::parse(R"({"a":[1]})"));
    EXPECT_EQ(KXJHDataFormat::arrayWithJsonString(std::string("[1,2]")), plat::Json::parse("[1,2]"));
    // Malformed text and a missing string both give an empty result instead of an exception.
    EXPECT_FALSE(KXJHDataFormat::dictionaryWithJsonString(std::string("{bad")));
    EXPECT_FALSE(KXJHDataFormat::dictionaryWithJsonString(std::nullopt));
}

TEST(DataFormat, DeviceModels) {
    // Names are compared exactly, including the trailing space here and the underscore below.
    EXPECT_EQ(KXJHDataFormat::deviceModelForMachine("iPad8,3"), "iPad Pro (11-inch) ");
    EXPECT_EQ(KXJHDataFormat::deviceModelForMachine("iPhone10,4"), "iPhone_8");
    EXPECT_EQ(KXJHDataFormat::deviceModelForMachine("iPod5,1"), "iPod Touch (5 Gen)");
    EXPECT_EQ(KXJHDataFormat::deviceModelForMachine("x86_64"), "Simulator");
    // Lookup is case-sensitive, and a machine string without an entry comes back unchanged.
    EXPECT_EQ(KXJHDataFormat::deviceModelForMachine("iphone14,5"), "iphone14,5");
    EXPECT_EQ(KXJHDataFormat::deviceModelForMachine("Pixel9"), "Pixel9");
    // The answer depends on the machine running the test, so only membership in the set of
    // possible names can be checked.
    const auto cpu = KXJHDataFormat::deviceCPUType();
    EXPECT_TRUE(cpu == "x86" || cpu == "arm" || cpu == "x86_64" || cpu == "arm64" || cpu == "unkown") << cpu;
}

TEST(DataFormat, RuleTextStyle) {
    const auto text = KXJHDataFormat::attContentText("规则一\n规则二");
    // The last character lies in the second paragraph, so this shows that the style reaches past
    // the line break.
    const auto style = text.attributesAt(text.length() - 1).paragraphStyle;
    ASSERT_TRUE(style);
    EXPECT_EQ(style->alignment, plat::TextAlignment::Left);
    EXPECT_EQ(style->lineSpacing, 2);
    EXPECT_EQ(style->firstLineHeadIndent, 15);
}

TEST(DataFormat, ImageSizeOfLocalImages) {
    // The process id keeps test processes running at the same time from sharing one file.
    const auto png = std::filesystem::temp_directory_path() / ("props-size-" + std::to_string(::getpid()) + ".png");
    {
        // A PNG header with its IHDR: 300 x 200 pixels.
        const unsigned char header[] = {0x89, 'P',  'N', 'G', '\r', '\n', 0x1A, '\n', 0,    0, 0,
                                        13,   'I',  'H', 'D', 'R',  0,    0,    0x01, 0x2C, 0, 0,
                                        0,    0xC8, 8,   6,   0,    0,    0,    0,    0,    0, 0};
        // The stream is a temporary that closes at the end of this statement, so the bytes are on
        // disk before the helper opens the file.
        std::ofstream(png, std::ios::binary).write(reinterpret_cast<const char*>(header), sizeof header);
    }
    EXPECT_EQ(KXJHDataFormat::getImageSizeWithURL("file://" + png.string()), std::make_pair(300.0, 200.0));
    EXPECT_EQ(KXJHDataFormat::getImageSizeWithURL(png.string()), std::make_pair(300.0, 200.0));
    // An unreadable file and a missing address both give a zero size rather than an error.
    EXPECT_EQ(KXJHDataFormat::getImageSizeWithURL(std::string("/nonexistent.png")), std::make_pair(0.0, 0.0));
    EXPECT_EQ(KXJHDataFormat::getImageSizeWithURL(std::nullopt), std::make_pair(0.0, 0.0));
    std::filesystem::remove(png);
}

// The game id comes from "KXJHPLIST" in the resources folder, read anew on every call.
class GameIdTest : public ::testing::Test {
protected:
    void SetUp() override {
        const char* old = std::getenv("GAME_RESOURCES_DIR");
        // Copied at once, because a later setenv may invalidate the pointer that getenv returned.
        saved_ = old ? old : "";
        dir_ = tmp_.path();
        ::setenv("GAME_RESOURCES_DIR", dir_.c_str(), 1);
    }
    void TearDown() override { ::setenv("GAME_RESOURCES_DIR", saved_.c_str(), 1); }
    void writePlist(const std::string& body) {
        // Opening for output truncates the file, so each call replaces the whole plist and no key
        // from an earlier call remains.
        std::ofstream(dir_ / "KXJHPLIST.plist")
            << R"(<?xml version="1.0" encoding="UTF-8"?><plist version="1.0"><dict>)" << body << "</dict></plist>";
    }
    test::TempDir tmp_;
    std::filesystem::path dir_;
    std::string saved_;
};

TEST_F(GameIdTest, ReadsTheConfiguredIdOrGivesEmptyText) {
    EXPECT_EQ(KXJHDataFormat::KXJHGetGameID(), "");  // no file
    writePlist("<key>game_id</key><integer>42</integer>");
    EXPECT_EQ(KXJHDataFormat::KXJHGetGameID(), "42");
    // A blank id is reduced to empty text. A cached answer would still give "42" here.
    writePlist("<key>game_id</key><string>  </string>");
    EXPECT_EQ(KXJHDataFormat::KXJHGetGameID(), "");
    writePlist("<key>other</key><string>7</string>");
    EXPECT_EQ(KXJHVeyDataFormat::KXJHGetGameID(), "");
}

}  // namespace data_format_test
