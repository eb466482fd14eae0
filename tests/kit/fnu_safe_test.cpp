// Safe readers of server values.
#include <gtest/gtest.h>

#include "kit/fnu_safe.h"

namespace fnu_safe_test {

// Checks readers that look up a key path in parsed JSON and return the requested type, giving an
// empty value, zero or the caller's default when the entry is missing or unsuitable. The J helper
// parses literal text, so each case shows its input as JSON. The remaining tests cover the blank
// checks and the small dictionary and text utilities, and no state passes from one test to
// another.
plat::Json J(const char* text) { return plat::Json::parse(text); }

TEST(FnuSafe, StringForKeyPath) {
    struct Case {
        const char* dict;
        const char* path;
        const char* expected;
    };
    // Numbers and booleans become text, with true giving "1", while null, arrays and missing keys
    // give "". A dot steps into a nested dictionary, a blank path finds nothing, and a leading '@'
    // is just part of the key.
    const Case cases[] = {
        {R"({"menu_id": 8})", "menu_id", "8"},
        {R"({"menu_id": null})", "menu_id", ""},
        {R"({"menu_id": ["8"]})", "menu_id", ""},
        {R"({})", "menu_id", ""},
        {R"({"data": {"order_id": "A1"}})", "data.order_id", "A1"},
        {R"({"data": {"order_id": 1.5}})", "data.order_id", "1.5"},
        {R"({"ok": true})", "ok", "1"},
        {R"({"a": "x"})", "  ", ""},
        {R"({"@a": "x"})", "@a", "x"},
        {R"(null)", "a", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(fnu_safeStringForKeyPath(J(c.dict), c.path), c.expected) << c.dict;
}

TEST(FnuSafe, DictionaryAndArray) {
    const auto d = J(R"({"data": {"a": 1}, "list": [1], "blank": "  ", "arr": [], "x.y": {"k": 2}, "@z": [3]})");
    // Equal addresses mean that the result refers into d, so d must outlive it.
    EXPECT_EQ(&fnu_safeDictionaryForKeyPath(d, "data"), &d["data"]);  // the same object
    // A value of another type gives an empty object, not null, so callers can keep reading from
    // the result.
    EXPECT_EQ(fnu_safeDictionaryForKeyPath(d, "arr"), plat::Json::object());
    EXPECT_EQ(fnu_safeDictionaryForKeyPath(d, "blank"), plat::Json::object());
    EXPECT_EQ(fnu_safeDictionaryForKeyPath(d, "missing"), plat::Json::object());
    EXPECT_EQ(fnu_safeDictionaryForKeyPath(d, ""), plat::Json::object());
    EXPECT_EQ(fnu_safeArrayForKeyPath(d, "list"), J("[1]"));
    EXPECT_EQ(fnu_safeArrayForKeyPath(d, "data"), plat::Json::array());
    EXPECT_EQ(fnu_safeArrayForKeyPath(d, "@z"), J("[3]"));
    // The parsed document is a temporary that lives until this statement ends, which is long
    // enough for the comparison.
    EXPECT_EQ(fnu_safeArrayForKeyPath(J(R"({"data": {"list": [1, 2]}})"), "data.list"), J("[1, 2]"));
}

TEST(FnuSafe, MutableArrayAllKeepsDictionariesInOrder) {
    auto list = fnu_safeMutableArrayAllKey(J(R"({"list": [{"a": 1}, 2, {"b": 2}, "x", null]})"), "list");
    EXPECT_EQ(list, J(R"([{"a": 1}, {"b": 2}])"));
    EXPECT_EQ(fnu_safeMutableArrayAllKey(J(R"({"list": "no"})"), "list"), plat::Json::array());
}

TEST(FnuSafe, BlankTests) {
    // True means that the value is missing or blank, so callers must read the result that way
    // round.
    EXPECT_TRUE(fnu_isValidObject(nullptr));
    EXPECT_TRUE(fnu_isValidObject(J("null")));
    EXPECT_TRUE(fnu_isValidObject(J(R"("")")));
    EXPECT_TRUE(fnu_isValidObject(J(R"(" \r\n\t ")")));
    EXPECT_FALSE(fnu_isValidObject(J("0")));
    EXPECT_FALSE(fnu_isValidObject(J("[]")));
    // An empty array counts as empty here, though the check above does not call it blank. The
    // number 0 is content for both.
    EXPECT_TRUE(fnu_isEmpty(J("[]")));
    EXPECT_FALSE(fnu_isEmpty(J("0")));
    EXPECT_TRUE(fnu_isNotEmpty(J(R"("a")")));
    EXPECT_EQ(fnu_safeString(J("[1]")), "");
    EXPECT_EQ(fnu_safeString(J("false")), "0");
}

TEST(FnuSafe, NumbersAndBooleans) {
    const auto d = J(R"({"i": "12abc", "f": 2.5, "t": " YES ", "o": "1", "z": "0", "b": "", "n": 3, "big": 1e12})");
    // Leading digits are enough, so "12abc" gives 12. Below, 2.5 loses its fraction, and 1e12 is
    // held at the largest 32-bit int instead of wrapping.
    EXPECT_EQ(fnu_safeIntForKeyPath(d, "i"), 12);
    EXPECT_EQ(fnu_safeIntForKeyPath(d, "f"), 2);
    EXPECT_EQ(fnu_safeIntForKeyPath(d, "missing"), 0);
    EXPECT_EQ(fnu_safeIntForKeyPath(d, "big"), 2147483647);
    EXPECT_DOUBLE_EQ(fnu_safeDoubleForKeyPath(d, "f"), 2.5);
    EXPECT_EQ(fnu_safeFloatString2DecimalForKeyPath(d, "f"), "2.50");
    EXPECT_TRUE(fnu_safeBoolForKeyPath(d, "t"));
    EXPECT_TRUE(fnu_safeBoolForKeyPath(d, "o"));
    // The default replaces only a missing or blank value: "0" stays false despite the default
    // true, while the empty text below takes it.
    EXPECT_FALSE(fnu_safeBoolForKeyPath(d, "z", true));
    EXPECT_TRUE(fnu_safeBoolForKeyPath(d, "b", true));
    // A nonzero number is true, unlike the text "2" further down.
    EXPECT_TRUE(fnu_safeBoolForKeyPath(d, "n"));
    // Its own text rule, not the platform's truth of a text: only "true", "yes" or the integer 1.
    const auto texts = J(R"({"two": "2", "t": "t", "sign": " +1", "True": "True"})");
    EXPECT_FALSE(fnu_safeBoolForKeyPath(texts, "two"));
    EXPECT_FALSE(fnu_safeBoolForKeyPath(texts, "t"));
    // The blank is skipped and "+1" reads as the integer 1.
    EXPECT_TRUE(fnu_safeBoolForKeyPath(texts, "sign"));
    EXPECT_TRUE(fnu_safeBoolForKeyPath(texts, "True"));
}

TEST(FnuSafe, DictionaryUtilities) {
    const auto d = J(R"({"k1": 5, "e": "  ", "n": null, "keep": 0})");
    // Blank text and null are dropped, but 0 is kept as a real value.
    EXPECT_EQ(fnu_deleteEmptyValue(d), J(R"({"k1": 5, "keep": 0})"));
    // "k1" is written first in d, although "e" sorts before it.
    EXPECT_EQ(fnu_firstKey(d), "k1");
    EXPECT_EQ(fnu_firstValue(d), "5");
    EXPECT_EQ(fnu_firstKey(plat::Json::object()), "");
    // Only the key has to exist; its value here is null.
    EXPECT_TRUE(fnu_containsObjectForKey(d, "n"));
    EXPECT_FALSE(fnu_containsObjectForKey(d, "zz"));
}

TEST(FnuSafe, TextUtilities) {
    // The carriage return goes and the ends are trimmed, but the inner line feed stays.
    EXPECT_EQ(fnu_trim(std::string_view(" a\r\nb \n")), "a\nb");
    EXPECT_EQ(fnu_trim(J("5")), "");
    EXPECT_EQ(fnu_replaceCharcter("a-b-c", "-", "+"), "a+b+c");
    EXPECT_EQ(fnu_deleteSpecialCharacters("a,b;c", {",", ";"}), "abc");
    // Positions count characters, not bytes, and the end is exclusive: 1 to 3 takes the second and
    // third.
    EXPECT_EQ(fnu_getSubstringFrom("中文ab", 1, 3), "文a");
    EXPECT_EQ(fnu_appendString("a", std::nullopt), "a");
    // Only the first match is removed; removing the last would give "aba".
    EXPECT_EQ(fnu_removeSubString("abab", "b"), "aab");
    EXPECT_TRUE(fnu_isValidEmail("a.b@c.de"));
    EXPECT_FALSE(fnu_isValidEmail("a@b"));
    EXPECT_TRUE(fnu_isValidUrl("https://x.y/z"));
    EXPECT_FALSE(fnu_isValidUrl("https://x y"));
    // An ASCII character counts as half and a Chinese one as a whole, rounded up: 0.5 + 0.5 + 1 =
    // 2, and 1.5 becomes 2 below.
    EXPECT_EQ(fnu_unicodeLengthOfString("ab中"), 2u);
    EXPECT_EQ(fnu_unicodeLengthOfString("abc"), 2u);
    EXPECT_EQ(fnu_getStringFromData(fnu_convertToData("中")), "中");
}

}  // namespace fnu_safe_test
