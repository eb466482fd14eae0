/*
 * Exercises the plist reader and writer from both ends. Round-trip tests write JSON values as XML
 * or binary, parse the bytes and expect the same value back, while the other tests feed the parser
 * hand-made, cut or damaged bytes and expect an error result instead of a crash. Two small helpers
 * turn JSON text into values and values into bytes, and a third assembles binary files of nested
 * arrays that the writer itself would not produce. The tests share no state and can run in any
 * order.
 */
#include "platform/foundation/plist.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "support/bad_plist.h"
#include "support/temp_dir.h"

namespace plist_test {

using plat::Json;
using plat::PlistFormat;

// On bad text this records a failure without stopping the test and returns a null value, because
// the fatal ASSERT macros cannot be used in a function that returns something.
Json parsed(std::string_view text) {
    auto result = plat::parseJson(text);
    EXPECT_TRUE(result.ok()) << text;
    return result.ok() ? *result : Json();
}

// A failed write is recorded as a test failure and gives an empty string, so callers can pass the
// result straight to the parser.
std::string written(const Json& value, PlistFormat format) {
    auto bytes = plat::writePlist(value, format);
    EXPECT_TRUE(bytes.ok()) << (bytes.ok() ? "" : bytes.error().message);
    return bytes.ok() ? *bytes : std::string();
}

// A binary plist of containers only: objects[i] lists the objects array i refers to (an array
// object, marker 0xA_), so tests can build deep, cyclic and shared graphs byte by byte.
std::string binaryOfArrays(const std::vector<std::vector<std::uint32_t>>& objects) {
    std::string out = "bplist00";
    std::vector<std::uint32_t> offsets;
    // Binary plists are big-endian, so the highest byte goes first: 0x01020304 is appended as 01
    // 02 03 04.
    const auto put32 = [&](std::uint32_t v) {
        for (int shift = 24; shift >= 0; shift -= 8)
            out.push_back(static_cast<char>((v >> shift) & 0xFF));
    };
    for (const auto& refs : objects) {
        // The offset must be taken before the marker byte is appended, since the table has to
        // point at the start of each object.
        offsets.push_back(static_cast<std::uint32_t>(out.size()));
        // The low half of the marker holds a count up to 14. The value 15 means that an integer
        // object with the real count follows; 0x12 announces one of 2^2 = 4 bytes. Three
        // references give the single byte 0xA3, and twenty give 0xAF 0x12 and then 00 00 00 14.
        if (refs.size() < 15) {
            out.push_back(static_cast<char>(0xA0 | refs.size()));
        } else {
            out.push_back(static_cast<char>(0xAF));
            out.push_back(static_cast<char>(0x12));
            put32(static_cast<std::uint32_t>(refs.size()));
        }
        for (auto ref : refs)
            put32(ref);
    }
    const auto table = static_cast<std::uint32_t>(out.size());
    for (auto offset : offsets)
        put32(offset);
    // The trailer is exactly 32 bytes and readers find it by counting back from the end of the
    // file: 6 unused bytes, the two sizes, then three 8-byte numbers. Each of those is written as
    // four zero bytes and a 32-bit value, or as eight zeros.
    out.append(6, '\0');
    out.push_back(4);  // offset size
    out.push_back(4);  // reference size
    out.append(4, '\0');
    put32(static_cast<std::uint32_t>(objects.size()));
    out.append(8, '\0');  // top object 0
    out.append(4, '\0');
    put32(table);
    return out;
}

// The parameter is the format, so each TEST_P below runs once for XML and once for binary.
class PlistRoundTrip : public ::testing::TestWithParam<PlistFormat> {};

// Nested arrays are the shape Debian's libplist++ gets wrong; the C API wrapper must not.
TEST_P(PlistRoundTrip, NestedValuesComeBackEqualAndInOrder) {
    // The cases include both ends of the signed 64-bit range, which would lose digits if they
    // passed through a double, as well as empty containers, an empty text, characters that XML
    // must escape, and bare values with no container at the top.
    const Json cases[] = {
        parsed(R"([[1],[2,[3,[4,[]]]],[],[["x"]]])"),
        parsed(R"({"z":[[1,2],[],[["x","y"]]],"a":{"c":[true,false],"b":{}},"n":-5,"r":0.1,
                   "s":"中文 & <tag> \"q\"","big":9223372036854775807,"small":-9223372036854775808,
                   "e":"","list":[{"id":"1"},{"id":"2","items":[{"amount":3}]}]})"),
        parsed(R"({"kPopViewMenu":["7","2","7"],"kKXJHServiceShow":"1","TN_isRz":1})"),
        Json("just text"),
        Json(42),
    };
    for (const Json& value : cases) {
        const std::string bytes = written(value, GetParam());
        auto back = plat::parsePlist(bytes);
        ASSERT_TRUE(back.ok()) << back.error().message;
        EXPECT_EQ(*back, value);
        EXPECT_EQ(back->dump(), value.dump()) << "member order";
    }
}

TEST_P(PlistRoundTrip, FilesAreWrittenAndReadBack) {
    test::TempDir dir;
    // The test does not create "sub" itself, so the write has to make the missing folder.
    const auto path = dir.path() / "sub" / "values.plist";
    const Json value = parsed(R"({"a":[[1],[2]],"b":"c"})");
    ASSERT_TRUE(plat::writePlistFile(path, value, GetParam()).ok());
    auto back = plat::readPlistFile(path);
    ASSERT_TRUE(back.ok()) << back.error().message;
    EXPECT_EQ(*back, value);
    EXPECT_EQ(dir.entries("sub"), std::vector<std::string>{"values.plist"}) << "no temporary file left";
}

// The lambda names the two instances, so a failure is reported under Xml or Binary instead of an
// index.
INSTANTIATE_TEST_SUITE_P(Formats, PlistRoundTrip, ::testing::Values(PlistFormat::Xml, PlistFormat::Binary),
                         [](const auto& testInfo) { return testInfo.param == PlistFormat::Xml ? "Xml" : "Binary"; });

TEST(Plist, DatesAndDataReadAsTexts) {
    const std::string xml = R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict>
  <key>when</key><date>2020-01-02T03:04:05Z</date>
  <key>blob</key><data>AAEC/w==</data>
  <key>real</key><real>2.5</real>
  <key>yes</key><true/>
</dict></plist>)";
    auto value = plat::parsePlist(xml);
    ASSERT_TRUE(value.ok()) << value.error().message;
    EXPECT_EQ(*value, parsed(R"({"when":"2020-01-02T03:04:05Z","blob":"AAEC/w==","real":2.5,"yes":true})"));

    // Lengths 0 to 4 cover each remainder modulo three, and so each base64 padding: one byte gives
    // "YQ==", two give "YWI=", three give "YWJj" without padding.
    for (const auto* bytes : {"", "a", "ab", "abc", "abcd"}) {
        Json data = Json::binary(std::vector<std::uint8_t>(bytes, bytes + std::char_traits<char>::length(bytes)));
        auto back = plat::parsePlist(written(data, PlistFormat::Binary));
        ASSERT_TRUE(back.ok());
        const char* expected[] = {"", "YQ==", "YWI=", "YWJj", "YWJjZA=="};
        // The input's length is also its index in the table of expected texts, so both lists must
        // stay in the same order.
        EXPECT_EQ(*back, expected[std::char_traits<char>::length(bytes)]);
    }
}

TEST(Plist, ValuesWithoutPlistFormAreRefused) {
    // A null is refused at the top, as a member and deep inside an array, so the writer has to
    // look through the whole value.
    for (const Json& value : {Json(nullptr), parsed(R"({"a":null})"), parsed(R"([1,[2,null]])")}) {
        for (auto format : {PlistFormat::Xml, PlistFormat::Binary}) {
            EXPECT_FALSE(plat::writePlist(value, format).ok()) << value.dump();
        }
    }
    // Above the signed range an integer survives as a real.
    auto back = plat::parsePlist(written(Json(18446744073709551615ull), PlistFormat::Binary));
    ASSERT_TRUE(back.ok());
    // The nearest double to 2^64 - 1 is 2^64, and the literal rounds the same way, so exact
    // comparison holds.
    EXPECT_EQ(back->get<double>(), 18446744073709551615.0);
}

TEST(Plist, MalformedInputIsAnErrorNeverACrash) {
    const std::string xml = written(parsed(R"({"a":[[1,"two"],{"b":3.5}],"c":true})"), PlistFormat::Xml);
    const std::string binary = written(parsed(R"({"a":[[1,"two"],{"b":3.5}],"c":true})"), PlistFormat::Binary);
    for (const char* text : {"", "garbage", "<plist>", "bplist00", "<plist><dict><key>a</key><integer>5</in"}) {
        EXPECT_FALSE(plat::parsePlist(text).ok()) << text;
    }
    EXPECT_FALSE(plat::parsePlist("bplist00" + std::string(40, '\xff')).ok());
    // Cut short anywhere, neither form reads as a valid plist.
    const std::size_t xmlEnd = xml.rfind("</plist>") + 8;
    // The loop stops one short of the full closing tag, whose length is the 8 added above.
    // Whatever follows the tag is left out, because a cut there would still leave a complete
    // document.
    for (std::size_t n = 0; n < xmlEnd; ++n)
        EXPECT_FALSE(plat::parsePlist(xml.substr(0, n)).ok()) << n;
    for (std::size_t n = 0; n < binary.size(); ++n)
        (void)plat::parsePlist(binary.substr(0, n));
    // Every single-bit flip of the binary form: whatever it reads as, it must not crash.
    for (std::size_t i = 0; i < binary.size(); ++i) {
        for (int bit = 0; bit < 8; ++bit) {
            std::string flipped = binary;
            flipped[i] = static_cast<char>(flipped[i] ^ (1 << bit));
            (void)plat::parsePlist(flipped);
        }
    }
    // A fixed seed makes the same 2000 manglings come up on each run, so a failure can be
    // repeated.
    std::mt19937 random(3);
    for (int round = 0; round < 2000; ++round) {
        std::string mangled = xml;
        // The literal holds eight characters, so the index modulo 8 never picks its terminating
        // NUL.
        mangled[random() % mangled.size()] = "<>/&;\"x\xff"[random() % 8];
        (void)plat::parsePlist(mangled);
    }
}

TEST(Plist, CraftedBinaryGraphsAreRefused) {
    // Builds `depth` arrays that each hold the next, with an empty one at the end, which makes
    // depth + 1 levels: chain(2) is [[[]]]. That is why kMaxJsonDepth - 1 is the deepest chain
    // accepted and kMaxJsonDepth the first refused.
    const auto chain = [](std::uint32_t depth) {
        std::vector<std::vector<std::uint32_t>> objects;
        for (std::uint32_t i = 0; i < depth; ++i)
            objects.push_back({i + 1});
        objects.push_back({});
        return binaryOfArrays(objects);
    };
    EXPECT_TRUE(plat::parsePlist(chain(plat::kMaxJsonDepth - 1)).ok());
    auto deep = plat::parsePlist(chain(plat::kMaxJsonDepth));
    EXPECT_FALSE(deep.ok());
    EXPECT_FALSE(plat::parsePlist(chain(100000)).ok());

    EXPECT_FALSE(plat::parsePlist(binaryOfArrays({{0}})).ok()) << "array holding itself";
    EXPECT_FALSE(plat::parsePlist(binaryOfArrays({{1}, {0}})).ok()) << "cycle";
    EXPECT_FALSE(plat::parsePlist(binaryOfArrays({{5}})).ok()) << "reference out of range";

    // 60 levels each referring twice to the next: 2^60 nodes once expanded.
    std::vector<std::vector<std::uint32_t>> doubling;
    for (std::uint32_t i = 0; i < 60; ++i)
        doubling.push_back({i + 1, i + 1});
    // The whole file is only 825 bytes, so its size gives no hint of how far it expands.
    doubling.push_back({});
    EXPECT_FALSE(plat::parsePlist(binaryOfArrays(doubling)).ok());

    // Sharing that stays small is fine.
    auto shared = plat::parsePlist(binaryOfArrays({{1, 1, 1}, {}}));
    ASSERT_TRUE(shared.ok()) << shared.error().message;
    EXPECT_EQ(*shared, parsed("[[],[],[]]"));
}

// The literals carry the s suffix because their length must include the bytes after an embedded
// NUL; a plain C string would end at the first one and test something shorter.
TEST(Plist, TextsHoldingNulAreRefused) {
    using namespace std::string_literals;
    // Binary: a UTF-16 key, an ASCII key, an ASCII value and a UTF-16 value holding U+0000.
    const std::string refused[] = {
        test::kPlistWithNulKey,
        "\x62\x70\x6c\x69\x73\x74\x30\x30\xd1\x01\x02\x52\x61\x00\x10\x01\x08\x0b\x0e\x00\x00\x00\x00\x00\x00\x01\x01"
        "\x00\x00\x00\x00\x00\x00\x00\x03\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x10"s,
        "\x62\x70\x6c\x69\x73\x74\x30\x30\xd1\x01\x02\x51\x61\x53\x78\x00\x79\x08\x0b\x0d\x00\x00\x00\x00\x00\x00\x01"
        "\x01\x00\x00\x00\x00\x00\x00\x00\x03\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x11"s,
        "\x62\x70\x6c\x69\x73\x74\x30\x30\xd1\x01\x02\x51\x61\x62\x00\xe9\x00\x00\x08\x0b\x0d\x00\x00\x00\x00\x00\x00"
        "\x01\x01\x00\x00\x00\x00\x00\x00\x00\x03\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x12"s,
        "<plist><dict><key>a\0b</key><string>x</string></dict></plist>"s,
        "<plist><dict><key>a</key><string>x\0y</string></dict></plist>"s,
    };
    for (const auto& bytes : refused) {
        auto result = plat::parsePlist(bytes);
        EXPECT_FALSE(result.ok()) << plat::writeJsonCompact(result.ok() ? *result : Json());
    }
    // The same shapes without NUL read as before: {"éb": "é"}, and trailing NULs after the XML.
    auto plain = plat::parsePlist(
        "\x62\x70\x6c\x69\x73\x74\x30\x30\xd1\x01\x02\x62\x00\xe9\x00\x62\x61\x00\xe9\x08\x0b\x10\x00\x00\x00\x00\x00"
        "\x00\x01\x01\x00\x00\x00\x00\x00\x00\x00\x03\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x13"s);
    ASSERT_TRUE(plain.ok()) << plain.error().message;
    EXPECT_EQ(*plain, parsed(R"({"éb":"é"})"));
    EXPECT_TRUE(plat::parsePlist("<plist><dict><key>a</key><string>x</string></dict></plist>\0\0"s).ok());
}

// Covers nesting in both directions: the parser must refuse 20000 open arrays, and the writer must
// refuse a value nested too deeply.
TEST(Plist, DeepXmlIsRefused) {
    std::string xml = "<plist>";
    for (int i = 0; i < 20000; ++i)
        xml += "<array>";
    for (int i = 0; i < 20000; ++i)
        xml += "</array>";
    xml += "</plist>";
    EXPECT_FALSE(plat::parsePlist(xml).ok());
    Json deep = Json::array();
    // Starting from one empty array, the wraps give kMaxJsonDepth + 6 levels, just past the limit.
    for (int i = 0; i < plat::kMaxJsonDepth + 5; ++i)
        deep = Json::array({std::move(deep)});
    EXPECT_FALSE(plat::writePlist(deep, PlistFormat::Xml).ok());
}

TEST(Plist, MissingFileIsAnError) {
    test::TempDir dir;
    auto result = plat::readPlistFile(dir.path() / "absent.plist");
    EXPECT_FALSE(result.ok());
}

}  // namespace plist_test
