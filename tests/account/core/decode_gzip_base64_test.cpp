// The account request coding, layer by layer, with a table whose codes are easy to follow
// (entry i is the character 33 + i), and the reverse with the server's one-line form.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include <zlib.h>

#include "account/core/account_settings.h"
#include "account/core/decode_gzip_base64.h"
#include "platform/crypto/base64.h"
#include "platform/crypto/gzip.h"
#include "platform/foundation/settings.h"

namespace decode_gzip_base64_test {

// Checks the account body coding in both directions, then the scramble table and the settings that
// carry it. Coding turns JSON into base64, adds a table entry to each character code, joins the
// sums with underscores between two frame characters and gzips the result; decoding undoes these
// steps and gives nothing when one fails. The helpers open a coded body down to its numbers or
// wrap handmade text as a reply, so a test can look at or damage a single layer. Most tests use
// the fixed table built here, which keeps the expected numbers computable by hand.
AccountScrambleTable plainTable() {
    plat::Json entries = plat::Json::array();
    for (int i = 0; i < 64; ++i)
        entries.push_back(std::string(1, static_cast<char>(33 + i)));
    return AccountScrambleTable::fromJson(entries).value();
}

// Undoes only the gzip layer, leaving the frame with its numbers still scrambled. A missing body
// is recorded as a failure and gives an empty frame instead of being dereferenced.
std::string frameOf(const std::optional<std::string>& body) {
    EXPECT_TRUE(body.has_value());
    if (!body) return {};
    auto inflated = plat::gzipDecompress(*body);
    EXPECT_TRUE(inflated.ok());
    return std::string(inflated->begin(), inflated->end());
}

// Drops the first and last character unseen and splits the rest at underscores, so
// "x134_85_83_97y" gives 134, 85, 83 and 97. The frame must not be empty, because substr throws
// when it starts past the end. The pieces stay text, and two underscores in a row would give an
// empty one.
std::vector<std::string> numbersOf(const std::string& frame) {
    std::vector<std::string> numbers;
    std::string inner = frame.substr(1, frame.size() - 2);
    std::size_t start = 0;
    while (true) {
        auto end = inner.find('_', start);
        numbers.push_back(inner.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return numbers;
}

// Applies gzip and nothing else, so a test can send frames that the real coder would not produce.
std::string gzipText(std::string_view text) {
    auto zipped = plat::gzipCompress(text);
    return std::string(zipped->begin(), zipped->end());
}

TEST(DecodeGzipBase64, CodingVectors) {
    // Frames written by an independent coder with the same table.
    struct Vector {
        plat::Json parameters;
        std::string frame;
    };
    // In the first vector 'e' (101) + 33 gives 134, '3' (51) + 34 gives 85, '0' (48) + 35 gives 83
    // and '=' (61) + 36 gives 97. The padding is scrambled like any other character.
    const std::vector<Vector> vectors = {
        {plat::Json::object(), "x134_85_83_97y"},  // "{}" -> "e30="
        {plat::Json{{"z", "13800138000"}, {"i", "1234"}},
         "x134_155_109_90_110_144_150_145_118_126_120_96_122_114_112_168_126_172_154_171_130_122_120_161_133_125_133_"
         "172_134_168_174_169_142_150_140_190_147_137_145_129y"},
        {plat::Json{{"n", "龍🎮"}}, "x134_155_109_153_110_144_150_145_95_140_97_122_101_120_90_127_163_155_125_109y"},
    };
    const auto table = plainTable();
    for (const auto& v : vectors) {
        SCOPED_TRACE(v.parameters.dump());
        const auto body = DecodeGzipBase64::codingJSON(v.parameters, table);
        EXPECT_EQ(frameOf(body), v.frame);
        // The body is gzip with its magic bytes.
        ASSERT_GE(body->size(), 2u);
        EXPECT_EQ(static_cast<unsigned char>((*body)[0]), 0x1f);
        EXPECT_EQ(static_cast<unsigned char>((*body)[1]), 0x8b);
    }
}

TEST(DecodeGzipBase64, LineBreaksConsumeTableEntriesAndTheClientCannotReadItsOwnLongBody) {
    const auto table = plainTable();
    // 52 bytes of JSON: 72 base64 characters on two lines joined by CR LF.
    const plat::Json parameters{{"k", std::string(44, 'x')}};
    const auto body = DecodeGzipBase64::codingJSON(parameters, table);
    const auto numbers = numbersOf(frameOf(body));
    ASSERT_EQ(numbers.size(), 74u);
    EXPECT_EQ(numbers[64], "46");   // CR (13) + entry 0 (33): index 64 wraps to entry 0
    EXPECT_EQ(numbers[65], "44");   // LF (10) + entry 1 (34)
    EXPECT_EQ(numbers[66], "136");  // 'e' (101) + entry 2 (35)

    // The line breaks come back as characters outside the alphabet: nothing.
    EXPECT_FALSE(DecodeGzipBase64::decodingJSON(*body, table).has_value());
    // The server's one-line form of the same value decodes.
    const auto reply = DecodeGzipBase64::codingReply(parameters, table);
    ASSERT_TRUE(reply);
    EXPECT_EQ(DecodeGzipBase64::decodingJSON(*reply, table), parameters);
    // A short body (one line) is readable by the client too.
    const plat::Json shortSet{{"z", "1"}};
    EXPECT_EQ(DecodeGzipBase64::decodingJSON(*DecodeGzipBase64::codingJSON(shortSet, table), table), shortSet);
}

TEST(DecodeGzipBase64, RepliesRoundTripWithTheResourceTable) {
    auto settings = AccountSettings::load();
    ASSERT_TRUE(settings.ok()) << settings.error().message;
    // The expected value is the input itself, so this test holds for whatever entries the settings
    // supply. The 3000-character string makes a reply far longer than one 64-character base64
    // line, which must still come back whole.
    const auto& table = settings->scrambleTable;
    const std::vector<plat::Json> values = {
        plat::Json::object(),
        plat::Json{{"z", 1}, {"x", "登录成功"}, {"b", "玩家🎮"}, {"tk", "a/b+c="}},
        plat::Json{{"code", "1"}, {"data", {{"content", std::string(3000, 'y')}, {"status", 1}}}},
        plat::Json::array({1, 2.5, "三", nullptr, true}),
    };
    for (const auto& value : values) {
        SCOPED_TRACE(value.dump());
        const auto reply = DecodeGzipBase64::codingReply(value, table);
        ASSERT_TRUE(reply);
        EXPECT_EQ(DecodeGzipBase64::decodingJSON(*reply, table), value);
    }
}

TEST(DecodeGzipBase64, BadRepliesGiveNothing) {
    const auto table = plainTable();
    // Kept without compression so that the cases below can wrap the same frame in gzip, wrap it in
    // zlib or change its outer characters.
    const std::string goodFrame =
        DecodeGzipBase64::scrambleFrame(plat::base64Encode(std::string_view("{\"z\":1}")), table);
    const std::string zlibBody = [&] {
        // compressBound gives the largest size the output can need. compress then sets size to the
        // bytes really written, and the resize cuts off the unused tail, which would otherwise
        // follow the stream as zero bytes.
        uLongf size = compressBound(goodFrame.size());
        std::string out(size, '\0');
        compress(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(goodFrame.data()),
                 goodFrame.size());
        out.resize(size);
        return out;
    }();
    struct Case {
        const char* name;
        std::string body;
        bool decodes;
    };
    // Each refused case is meant to fail at one layer, from decompression through the frame and
    // its numbers to base64, UTF-8 and JSON. For the number 5 the table code 33 is subtracted,
    // giving -28, which is 65508 in 16 bits and no base64 character. The huge number has twenty
    // nines and does not fit even 64 bits.
    const std::vector<Case> cases = {
        {"good", gzipText(goodFrame), true},
        {"frame characters are not examined", gzipText("Q" + goodFrame.substr(1, goodFrame.size() - 2) + "Q"), true},
        {"zlib instead of gzip", zlibBody, true},
        {"zero bytes", "", false},
        {"not gzip or zlib", "hello, world", false},
        {"truncated gzip", gzipText(goodFrame).substr(0, 20), false},
        {"one character", gzipText("x"), false},
        {"nothing between the frame characters", gzipText("xy"), false},
        {"number below the table code wraps to 16 bits", gzipText("x5_85_83_97y"), false},
        {"piece without a number", gzipText("x134_abc_83_97y"), false},
        {"huge number", gzipText("x99999999999999999999_85_83_97y"), false},
        {"base64 with a line break", gzipText(DecodeGzipBase64::scrambleFrame("e30=\r\ne30=", table)), false},
        {"base64 of text that is not JSON",
         gzipText(DecodeGzipBase64::scrambleFrame(plat::base64Encode(std::string_view("{x")), table)), false},
        {"base64 of bytes that are not UTF-8",
         gzipText(DecodeGzipBase64::scrambleFrame(plat::base64Encode(std::string_view("\"\xff\"")), table)), false},
        {"frame that is not UTF-8", gzipText("x\xff\xfe_1y"), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DecodeGzipBase64::decodingJSON(c.body, table).has_value(), c.decodes);
    }
}

TEST(DecodeGzipBase64, ParameterSetsWithoutAJsonFormAreNotCoded) {
    const auto table = plainTable();
    // JSON has no way to write NaN, so the whole set is refused instead of being sent with the
    // value changed.
    EXPECT_FALSE(DecodeGzipBase64::codingJSON(plat::Json{{"p", std::nan("")}}, table));
    EXPECT_FALSE(DecodeGzipBase64::codingJSON(plat::Json{{"p", "\xff"}}, table));
    // A parameter set has to be an object, even though codingReply accepts an array at the top
    // level.
    EXPECT_FALSE(DecodeGzipBase64::codingJSON(plat::Json::array(), table));
    EXPECT_TRUE(DecodeGzipBase64::codingJSON(plat::Json{{"p", 1.5}}, table));
}

TEST(DecodeGzipBase64, TableEntriesContributeTheirFirstUtf16CodeUnit) {
    plat::Json entries = plat::Json::array();
    entries.push_back("雲");  // U+96F2
    entries.push_back("🎮");   // U+1F3AE: high surrogate D83C
    entries.push_back("ab");  // first character only
    // Fills the list up to 64 entries, the number fromJson requires.
    for (int i = 3; i < 64; ++i)
        entries.push_back("A");
    auto table = AccountScrambleTable::fromJson(entries);
    ASSERT_TRUE(table.ok());
    EXPECT_EQ(table->codes[0], 0x96F2);
    // U+1F3AE less 0x10000 is 0xF3AE; its upper ten bits are 0x3C, and 0xD800 + 0x3C gives 0xD83C.
    // The low surrogate is not used.
    EXPECT_EQ(table->codes[1], 0xD83C);
    EXPECT_EQ(table->codes[2], 'a');

    entries.erase(entries.end() - 1);
    EXPECT_FALSE(AccountScrambleTable::fromJson(entries).ok());  // 63 entries
    // Brings the count back to 64, so the refusal can only come from the empty entry.
    entries.push_back("");
    EXPECT_FALSE(AccountScrambleTable::fromJson(entries).ok());  // an empty entry
}

TEST(DecodeGzipBase64, CharacterSplitAndPlainDecoding) {
    // The split is by whole characters: the emoji stays in one piece although it takes four UTF-8
    // bytes and two UTF-16 units.
    EXPECT_EQ(DecodeGzipBase64::getArrayFromStr("a龍🎮"), (std::vector<std::string>{"a", "龍", "🎮"}));
    EXPECT_TRUE(DecodeGzipBase64::getArrayFromStr("").empty());
    // This decoder expects gzipped JSON directly, with no frame, table or base64 in between.
    EXPECT_EQ(DecodeGzipBase64::dwo_decodingJSON(gzipText("{\"a\":1}")), (plat::Json{{"a", 1}}));
    EXPECT_FALSE(DecodeGzipBase64::dwo_decodingJSON(gzipText("{\"a\":")).has_value());
}

TEST(AccountSettings, ResourceSettingsLoadAndBaseAddressesAreChecked) {
    auto settings = AccountSettings::load();
    ASSERT_TRUE(settings.ok()) << settings.error().message;
    EXPECT_TRUE(settings->hasScrambleTable());
    EXPECT_TRUE(settings->baseAddress.ends_with("/sdkapicoupon2/"));

    struct Case {
        const char* address;
        bool ok;
    };
    for (const auto& c : std::vector<Case>{{"https://a.example/sdkapicoupon2/", true},
                                           {"HTTPS://a.example/", true},
                                           {"http://127.0.0.1:8080/sdkapicoupon2/", true},
                                           {"http://127.5.0.1/", true},
                                           {"http://localhost:1/", true},
                                           {"http://[::1]:9/", true},
                                           {"http://a.example/sdkapicoupon2/", false},
                                           {"http://127.0.0.1.evil.example/", false},
                                           {"http://user@127.0.0.1/", false},
                                           {"http://128.0.0.1/", false},
                                           {"ftp://127.0.0.1/", false},
                                           {"", false}}) {
        SCOPED_TRACE(c.address);
        EXPECT_EQ(plat::isAllowedServerAddress(c.address), c.ok);
    }
    plat::Json document{{"baseAddress", "http://a.example/sdkapicoupon2/"}, {"scrambleTable", plat::Json::array()}};
    EXPECT_FALSE(AccountSettings::fromJson(document).ok());
}

}  // namespace decode_gzip_base64_test
