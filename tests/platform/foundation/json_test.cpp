#include "platform/foundation/json.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>

namespace json_test {

using plat::Json;

constexpr const char* kFffd = "\xEF\xBF\xBD";

Json parsed(std::string_view text) {
    auto result = plat::parseJson(text);
    EXPECT_TRUE(result.ok()) << text << ": " << (result.ok() ? "" : result.error().message);
    return result.ok() ? *result : Json();
}

// ---- "%@" ----

struct DescribeCase {
    const char* json;
    const char* text;
};

TEST(JsonDescribe, FormsOfEveryKind) {
    const DescribeCase cases[] = {
        {R"("abc")", "abc"},
        {R"("")", ""},
        {R"("中文 /\\")", "中文 /\\"},
        {"0", "0"},
        {"-42", "-42"},
        {"9223372036854775807", "9223372036854775807"},
        {"18446744073709551615", "18446744073709551615"},
        {"0.1", "0.1"},
        {"3.0", "3"},
        {"-2.5", "-2.5"},
        {"100.25", "100.25"},
        {"1e16", "10000000000000000"},
        {"1e17", "1e+17"},
        {"1e21", "1e+21"},
        {"1.5e300", "1.5e+300"},
        {"0.0001", "0.0001"},
        {"0.00001", "1e-05"},
        {"1e-7", "1e-07"},
        {"-0.0", "-0"},
        {"123456.789", "123456.789"},
        {"true", "1"},
        {"false", "0"},
        {"null", "(null)"},
        {"{}", "{\n}"},
        {"[]", "[\n]"},
        {R"({"a":1,"b":"x"})", "{\n\ta : 1,\n\tb : x\n}"},
        {R"({"z":null,"a":true})", "{\n\tz : (null),\n\ta : 1\n}"},
        {"[1,[2]]", "[\n\t1,\n\t[\n\t2\n]\n]"},
        {R"({"a":{}})", "{\n\ta : {\n}\n}"},
        {R"(["x,y"])", "[\n\tx,y\n]"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(plat::describe(parsed(c.json)), c.text) << c.json;
}

TEST(JsonDescribe, MissingValuesAreNull) {
    const Json doc = parsed(R"({"data":{"id":7}})");
    EXPECT_EQ(plat::describe(nullptr), "(null)");
    EXPECT_EQ(plat::describeAt(doc, "data.id"), "7");
    EXPECT_EQ(plat::describeAt(doc, "data.missing"), "(null)");
    EXPECT_EQ(plat::describeAt(doc, "data.id.deeper"), "(null)");
    EXPECT_EQ(plat::describe(Json(std::nan(""))), "nan");
    EXPECT_EQ(plat::describe(Json(-std::numeric_limits<double>::infinity())), "-inf");
}

// The short form must still read back as the very same double.
TEST(JsonDescribe, NumbersRoundTripExactly) {
    std::mt19937_64 random(12345);
    int checked = 0;
    while (checked < 20000) {
        const std::uint64_t bits = random();
        double value = 0;
        std::memcpy(&value, &bits, sizeof value);
        if (!std::isfinite(value)) continue;
        const std::string text = plat::formatNumber(value);
        const auto back = plat::leadingDouble(text);
        ASSERT_TRUE(back.has_value()) << text;
        ASSERT_EQ(std::signbit(*back), std::signbit(value)) << text;
        ASSERT_EQ(*back, value) << text;
        ++checked;
    }
    for (double value : {0.1, 0.3, 1.0 / 3, 5e-324, 1.7976931348623157e308, 123456789012345678.0}) {
        EXPECT_EQ(plat::leadingDouble(plat::formatNumber(value)), value) << plat::formatNumber(value);
    }
}

// ---- Writers ----

TEST(JsonWriter, CompactKeepsOrderAndEscapesAsThePlatform) {
    Json doc = Json::object();
    doc["z"] = "a/b";
    doc["a"] = Json::array({1, 2.5, true, nullptr});
    doc["m"] = "quote\" back\\ nl\n tab\t ctl\x01 中文";
    doc["n"] = std::nan("");
    EXPECT_EQ(plat::writeJsonCompact(doc),
              R"({"z":"a\/b","a":[1,2.5,true,null],"m":"quote\" back\\ nl\n tab\t ctl\u0001 中文","n":null})");
    EXPECT_EQ(plat::writeJsonCompact(Json("a/b"), {.escapeSlashes = false}), R"("a/b")");
}

TEST(JsonWriter, BytesThatAreNotUtf8BecomeReplacementCharacters) {
    const std::string bad = std::string("ok\xff") + "\xe4\xb8" + "end";
    EXPECT_EQ(plat::writeJsonCompact(Json(bad)), std::string("\"ok") + kFffd + kFffd + kFffd + "end\"");
}

TEST(JsonWriter, PrettyUsesTwoSpacesAndSpacedColons) {
    const Json doc = parsed(R"({"a":[1,{"b":"c"}],"e":{},"f":[],"g":"h/i"})");
    EXPECT_EQ(plat::writeJsonPretty(doc),
              "{\n"
              "  \"a\" : [\n"
              "    1,\n"
              "    {\n"
              "      \"b\" : \"c\"\n"
              "    }\n"
              "  ],\n"
              "  \"e\" : {},\n"
              "  \"f\" : [],\n"
              "  \"g\" : \"h\\/i\"\n"
              "}");
}

TEST(JsonWriter, OutputReadsBackEqualInTheSameOrder) {
    const char* keys[] = {"super_user_id", "good_id",      "good_name", "game_order_sn", "money",
                          "service_id",    "service_name", "role_id",   "role_name",     "remark"};
    Json order = Json::object();
    for (const char* key : keys)
        order[key] = std::string("v/") + key + " 中\"";
    order["nested"] = Json::array({Json::array({1, -2}), Json::object({{"x", 0.5}}), 1e21, 18446744073709551615ull});
    for (const std::string& text : {plat::writeJsonCompact(order), plat::writeJsonPretty(order),
                                    plat::writeJsonCompact(order, {.escapeSlashes = false})}) {
        const Json back = parsed(text);
        EXPECT_EQ(back, order) << text;
        std::size_t i = 0;
        for (const auto& [key, value] : back.items()) {
            if (i < std::size(keys)) {
                EXPECT_EQ(key, keys[i]);
            }
            ++i;
        }
    }
}

// ---- Parser ----

struct LenientCase {
    std::string json;
    std::string value;
};

TEST(JsonParser, MalformedUnicodeIsReplacedNotRejected) {
    const std::string f = kFffd;
    const LenientCase cases[] = {
        {R"("\uD800")", f},
        {R"("a\uDC00b")", "a" + f + "b"},
        {R"("\uD83D\uDE00")", "\xF0\x9F\x98\x80"},
        {R"("\uD83Dx")", f + "x"},
        {R"("\uD83D\u0041")", f + "A"},
        {R"("\uD83D\uD83D\uDE00")", f + "\xF0\x9F\x98\x80"},
        {R"("\u12")", f},
        {R"("\u12G4")", f + "G4"},
        {R"("\u")", f},
        {R"("\u00e9\\u12")", "\xC3\xA9\\u12"},
        {"\"raw\xff\"", "raw" + f},
        {"\"cut\xe4\xb8\"", "cut" + f + f},
        {"\"overlong\xc0\xaf\"", "overlong" + f + f},
        {"\"surrogate\xed\xa0\x80\"", "surrogate" + f + f + f},
    };
    for (const auto& c : cases) {
        const Json value = parsed(c.json);
        ASSERT_TRUE(value.is_string()) << c.json;
        EXPECT_EQ(value.get<std::string>(), c.value) << c.json;
    }
    const Json object = parsed(R"({"\uDC00key":"\uD800"})");
    EXPECT_EQ(object.begin().key(), f + "key");
}

TEST(JsonParser, SyntaxErrorsAreErrorsWithoutTheInputText) {
    const char* cases[] = {"",
                           " ",
                           "{",
                           "[1,]",
                           R"({"a":})",
                           "nul",
                           "\"open",
                           "[1] x",
                           "'single'",
                           R"("\q")",
                           "\"tab\there\"",
                           "{1:2}",
                           "[secretvalue]",
                           "]",
                           "{\"a\" \"b\"}",
                           "--1"};
    for (const char* text : cases) {
        const auto result = plat::parseJson(text);
        ASSERT_FALSE(result.ok()) << text;
        EXPECT_FALSE(result.error().message.empty());
        EXPECT_EQ(result.error().message.find("secret"), std::string::npos) << result.error().message;
    }
}

TEST(JsonParser, NestingIsBounded) {
    const auto nested = [](int depth) { return std::string(depth, '[') + std::string(depth, ']'); };
    EXPECT_TRUE(plat::parseJson(nested(plat::kMaxJsonDepth)).ok());
    EXPECT_FALSE(plat::parseJson(nested(plat::kMaxJsonDepth + 1)).ok());
    EXPECT_FALSE(plat::parseJson(std::string(1'000'000, '[')).ok());
    // Brackets inside texts do not count.
    EXPECT_TRUE(plat::parseJson("[\"" + std::string(5000, '[') + "\"]").ok());
}

TEST(JsonParser, MangledInputNeverThrowsOrCrashes) {
    const std::string seed =
        R"({"code":200,"msg":"ok \u4e2d","data":{"list":[{"id":1,"name":"a\/b"},2.5e3,null,true],"s":"\uD83D\uDE00"}})";
    std::mt19937 random(7);
    for (int round = 0; round < 5000; ++round) {
        std::string text = seed;
        const int edits = 1 + static_cast<int>(random() % 4);
        for (int e = 0; e < edits; ++e) {
            const std::size_t at = random() % text.size();
            switch (random() % 3) {
                case 0:
                    text[at] = static_cast<char>(random() % 256);
                    break;
                case 1:
                    text.erase(at, 1 + random() % 8);
                    break;
                default:
                    text.insert(at, 1, "\\\"{}[],:u\xff"[random() % 11]);
                    break;
            }
            if (text.empty()) text = "x";
        }
        auto result = plat::parseJson(text);
        if (result.ok()) (void)plat::writeJsonCompact(*result);
    }
}

// ---- Reads ----

const Json& readDoc() {
    static const Json doc = parsed(R"({
        "menu_id": 8, "menu_null": null, "menu_arr": ["8"], "a.b": "plain",
        "data": {"order_id": 12345, "name": "x", "flag": " YES ", "price": "12.5", "neg": "-3abc",
                 "big": "99999999999999999999", "ratio": 0.75, "list": [{"a": 1}, 2], "blank": "  ",
                 "inner": {"deep": false}}
    })");
    return doc;
}

TEST(JsonRead, TextsByKeyPath) {
    const Json& doc = readDoc();
    EXPECT_EQ(plat::stringAt(doc, "menu_id"), "8");
    EXPECT_EQ(plat::stringAt(doc, "data.order_id"), "12345");
    EXPECT_EQ(plat::stringAt(doc, "data.ratio"), "0.75");
    EXPECT_EQ(plat::stringAt(doc, "data.inner.deep"), "0");
    EXPECT_EQ(plat::stringAt(doc, "data.blank"), "  ");
    for (const char* path :
         {"menu_null", "menu_arr", "data", "data.missing", "menu_id.x", "missing.x", "", "a.b", "data."}) {
        EXPECT_EQ(plat::stringAt(doc, path), std::nullopt) << path;
    }
    ASSERT_NE(plat::findKey(doc, "a.b"), nullptr);
    EXPECT_EQ(*plat::findKey(doc, "a.b"), "plain");
    EXPECT_EQ(plat::findKeyPath(Json("text"), "a"), nullptr);
}

TEST(JsonRead, NumbersAndBooleansByKeyPath) {
    const Json& doc = readDoc();
    EXPECT_EQ(plat::int64At(doc, "menu_id"), 8);
    EXPECT_EQ(plat::int64At(doc, "data.price"), 12);
    EXPECT_EQ(plat::int64At(doc, "data.neg"), -3);
    EXPECT_EQ(plat::int64At(doc, "data.big"), std::nullopt);
    EXPECT_EQ(plat::int64At(doc, "data.name"), std::nullopt);
    EXPECT_EQ(plat::int64At(doc, "data.list"), std::nullopt);
    EXPECT_EQ(plat::doubleAt(doc, "data.price"), 12.5);
    EXPECT_EQ(plat::doubleAt(doc, "data.ratio"), 0.75);
    EXPECT_EQ(plat::boolAt(doc, "data.flag"), true);
    EXPECT_EQ(plat::boolAt(doc, "data.inner.deep"), false);
    EXPECT_EQ(plat::boolAt(doc, "data.blank"), false);  // a blank text is false, not absent
    EXPECT_EQ(plat::boolAt(doc, "data.missing"), std::nullopt);
}

TEST(JsonRead, ContainersAreTheStoredOnesOrEmpty) {
    const Json& doc = readDoc();
    EXPECT_EQ(&plat::objectAt(doc, "data"), &doc["data"]);
    EXPECT_EQ(&plat::arrayAt(doc, "data.list"), &doc["data"]["list"]);
    for (const char* path : {"menu_arr", "menu_null", "missing", "data.blank"}) {
        EXPECT_TRUE(plat::objectAt(doc, path).is_object() && plat::objectAt(doc, path).empty()) << path;
    }
    for (const char* path : {"data", "menu_id", "missing"}) {
        EXPECT_TRUE(plat::arrayAt(doc, path).is_array() && plat::arrayAt(doc, path).empty()) << path;
    }
}

TEST(JsonRead, IntegerConversions) {
    const struct {
        Json value;
        std::optional<std::int64_t> expected;
    } cases[] = {
        {3.9, 3},
        {-3.9, -3},
        {1e19, std::nullopt},
        {-9.3e18, std::nullopt},
        {std::nan(""), std::nullopt},
        {true, 1},
        {18446744073709551615ull, std::nullopt},
        {"  42", 42},
        {"+7", 7},
        {"-", std::nullopt},
        {"1e3", 1},
        {"9223372036854775807", std::numeric_limits<std::int64_t>::max()},
        {"-9223372036854775808", std::numeric_limits<std::int64_t>::min()},
        {"9223372036854775808", std::nullopt},
        {"-9223372036854775809", std::nullopt},
        {"", std::nullopt},
        {Json::object(), std::nullopt},
        {nullptr, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(plat::asInt64(c.value), c.expected) << c.value.dump();
}

TEST(JsonRead, BooleanConversions) {
    // Texts follow the platform's text-to-boolean rule: white space, a sign and zeros are skipped,
    // then "Y", "y", "T", "t" or a digit 1-9 is true; anything else, the empty text included, is false.
    const struct {
        Json value;
        std::optional<bool> expected;
    } cases[] = {
        {"2", true},
        {"Y", true},
        {"t", true},
        {" +1", true},
        {"001", true},
        {"true", true},
        {"YES", true},
        {" yes\n", true},
        {"1", true},
        {"01", true},
        {"\t-7", true},
        {"9abc", true},
        {"0", false},
        {"N", false},
        {"", false},
        {"no", false},
        {"-0", false},
        {"  ", false},
        {"abc", false},
        {"0.5", false},
        {"+-1", false},
        {"f", false},
        {"000", false},
        {0, false},
        {2, true},
        {0.5, true},
        {true, true},
        {false, false},
        {nullptr, std::nullopt},
        {Json::array(), std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(plat::asBool(c.value), c.expected) << c.value.dump();
    EXPECT_EQ(plat::asBool(plat::findKey(Json::object(), "frz")), std::nullopt);  // absent: callers' default
}

TEST(JsonRead, NumericText) {
    const struct {
        const char* text;
        std::optional<double> expected;
    } doubles[] = {
        {"1.5e3x", 1500.0},
        {".5", 0.5},
        {"-.5", -0.5},
        {"  +2.5", 2.5},
        {"1e400", std::nullopt},
        {"-1e400", std::nullopt},
        {"1e-400", 0.0},
        {"0.0000e999999999999999999", 0.0},
        {"inf", std::nullopt},
        {"nan", std::nullopt},
        {"0x10", 0.0},
        {".", std::nullopt},
        {"e5", std::nullopt},
        {"", std::nullopt},
        {"1e", 1.0},
    };
    for (const auto& c : doubles)
        EXPECT_EQ(plat::leadingDouble(c.text), c.expected) << c.text;
    EXPECT_EQ(plat::leadingInt64("12abc"), 12);
    EXPECT_EQ(plat::leadingInt64("3.9"), 3);
    EXPECT_EQ(plat::leadingInt64(" \t-0"), 0);
    EXPECT_EQ(plat::leadingInt64("x1"), std::nullopt);
}

// Whatever a server sends, the integer value is defined: no cast of an out-of-range double.
TEST(JsonRead, IntegerValueIsDefinedForEveryValue) {
    constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
    constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
    const struct {
        Json value;
        std::int64_t expected;
    } cases[] = {
        {1e300, kMax},
        {-1e300, kMin},
        {std::numeric_limits<double>::quiet_NaN(), 0},
        {std::numeric_limits<double>::infinity(), kMax},
        {9223372036854775808.0, kMax},
        {-9223372036854775808.0, kMin},
        {-2.9, -2},
        {std::uint64_t{18446744073709551615u}, kMax},
        {"1e300", 1},
        {"-1e300", -1},
        {"NaN", 0},
        {"nan", 0},
        {"12345678901234567890", kMax},
        {"-12345678901234567890", kMin},
        {"9223372036854775807", kMax},
        {"-9223372036854775808", kMin},
        {" +42px", 42},
        {"", 0},
        {true, 1},
        {nullptr, 0},
        {Json::array({1}), 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(plat::integerValue(c.value), c.expected) << c.value.dump();
    EXPECT_EQ(plat::integerValue(static_cast<const Json*>(nullptr)), 0);
    EXPECT_EQ(plat::textIntegerValue("  -7 apples"), -7);
}

}  // namespace json_test
