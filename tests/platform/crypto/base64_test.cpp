#include "platform/crypto/base64.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace base64_test {

std::string text(const std::vector<std::uint8_t>& bytes) { return {bytes.begin(), bytes.end()}; }

std::string withoutLineBreaks(std::string s) {
    std::erase(s, '\r');
    std::erase(s, '\n');
    return s;
}

TEST(Base64, Rfc4648Vectors) {
    const std::pair<const char*, const char*> cases[] = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="},
        {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"},
    };
    for (const auto& [plain, encoded] : cases) {
        EXPECT_EQ(plat::base64Encode(std::string_view(plain)), encoded);
        EXPECT_EQ(plat::base64EncodeLines(std::string_view(plain)), encoded);
        auto decoded = plat::base64DecodeStrict(encoded);
        ASSERT_TRUE(decoded.ok()) << encoded;
        EXPECT_EQ(text(*decoded), plain);
    }
}

TEST(Base64, LinesOf64CharactersJoinedByCrLf) {
    // The compact JSON of a typical parameter set: 91 bytes, 124 characters, so two lines.
    const std::string json =
        R"({"z":"13800138000","c":"3","d":"1001","e":"00000000-0000-0000-0000-000000000000","f":"ios"})";
    EXPECT_EQ(plat::base64EncodeLines(json),
              "eyJ6IjoiMTM4MDAxMzgwMDAiLCJjIjoiMyIsImQiOiIxMDAxIiwiZSI6IjAwMDAw\r\n"
              "MDAwLTAwMDAtMDAwMC0wMDAwLTAwMDAwMDAwMDAwMCIsImYiOiJpb3MifQ==");

    // 48 bytes fill exactly one line: no break at all. One more byte starts a second line.
    EXPECT_EQ(plat::base64EncodeLines(std::string(48, 'a')).size(), 64u);
    EXPECT_EQ(plat::base64EncodeLines(std::string(48, 'a')).find('\r'), std::string::npos);
    EXPECT_EQ(plat::base64EncodeLines(std::string(49, 'a')).substr(64, 2), "\r\n");

    // Every line but the last has 64 characters; no break after the last line.
    for (std::size_t size : {95u, 96u, 97u, 1000u}) {
        const std::string encoded = plat::base64EncodeLines(std::string(size, '\x7f'));
        std::size_t start = 0;
        for (;;) {
            const std::size_t end = encoded.find("\r\n", start);
            if (end == std::string::npos) {
                EXPECT_GT(encoded.size() - start, 0u);
                EXPECT_LE(encoded.size() - start, 64u);
                break;
            }
            EXPECT_EQ(end - start, 64u) << "size " << size;
            start = end + 2;
        }
        EXPECT_EQ(withoutLineBreaks(encoded), plat::base64Encode(std::string(size, '\x7f')));
    }
}

TEST(Base64, StrictDecodingRejectsAnythingButWholePaddedGroups) {
    const char* invalid[] = {
        "Zg=",           // not a whole group
        "Zg",            // padding left out
        "Zm9vY",         // five characters
        "Z===",          // three padding characters
        "====",          // padding only
        "=Zg=",          // padding first
        "Zm9=Zm9v",      // padding before the last group
        "Zg=a",          // data after padding
        "Zh==",          // unused bits not zero
        "Zm9=",          // unused bits not zero (one padding character)
        "Zm9v\r\nYmFy",  // line break, as the encoder writes them
        "Zm9v\nYmFy",    // bare line feed
        "Zm9vYmFy\r\n",  // trailing line break
        " Zm9vYmFy",     // leading blank
        "Zm9v YmFy",     // inner blank
        "Zm-v",          // URL-safe alphabet
        "Zm_v",
        "Zm9v\xff\xff\xff\xff",  // non-ASCII bytes
    };
    for (const char* t : invalid) {
        EXPECT_FALSE(plat::base64DecodeStrict(t).ok()) << '"' << t << '"';
    }
    EXPECT_FALSE(plat::base64DecodeStrict(std::string_view("Zm9v\0AAA", 8)).ok()) << "embedded NUL";
    auto empty = plat::base64DecodeStrict("");
    ASSERT_TRUE(empty.ok());
    EXPECT_TRUE(empty->empty());
}

TEST(Base64, MultiLineTextDecodesOnlyWithoutItsLineBreaks) {
    std::vector<std::uint8_t> bytes(300);
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<std::uint8_t>(i * 7 + 3);
    const std::string lines = plat::base64EncodeLines(bytes);
    ASSERT_NE(lines.find("\r\n"), std::string::npos);
    EXPECT_FALSE(plat::base64DecodeStrict(lines).ok());
    auto decoded = plat::base64DecodeStrict(withoutLineBreaks(lines));
    ASSERT_TRUE(decoded.ok());
    EXPECT_EQ(*decoded, bytes);
}

TEST(Base64, RoundTripOfEveryLengthAndByteValue) {
    std::vector<std::uint8_t> bytes;
    for (int n = 0; n < 260; ++n) {
        auto decoded = plat::base64DecodeStrict(plat::base64Encode(bytes));
        ASSERT_TRUE(decoded.ok()) << n;
        ASSERT_EQ(*decoded, bytes) << n;
        bytes.push_back(static_cast<std::uint8_t>(255 - n));
    }
}

}  // namespace base64_test
