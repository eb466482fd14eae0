#include "platform/foundation/model.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace fixtures {

using plat::Json;

// Shapes of the client's models: the prop item record, a payload with lists of records, the
// activity envelope whose ID reads "id", and models naming other members for "id".
struct Items {
    std::int64_t amount = 0;
    std::string desc;
    std::string mid;
    std::int64_t bind = 0;
    std::int64_t type = 0;
    std::string name;
    std::string icon;
};
PLAT_MODEL(Items, amount, desc, mid, bind, type, name, icon)

struct List {
    std::string ID;
    std::string title;
    std::int64_t is_buy = 0;
    double money = 0;
    std::vector<std::shared_ptr<Items>> items;
};
PLAT_MODEL_ID(List, ID, ID, title, is_buy, money, items)

struct Menu_Info {
    std::vector<std::shared_ptr<List>> list;
    std::shared_ptr<Items> rare_items;
    Json money_list;
};
PLAT_MODEL(Menu_Info, list, rare_items, money_list)

struct KXJHPropsModel {
    std::string rule_1;
    std::string ID;
    std::int64_t day_gift_get = 0;
    std::string menu_id;
    std::shared_ptr<Menu_Info> menu_info;
};
PLAT_MODEL_ID(KXJHPropsModel, ID, rule_1, ID, day_gift_get, menu_id, menu_info)

struct TNPingModel {
    std::string Id;
    std::string content;
};
PLAT_MODEL_ID(TNPingModel, Id, Id, content)

struct TNSuOrderModel {
    std::string gid;
    std::string money;
};
PLAT_MODEL_ID(TNSuOrderModel, gid, gid, money)

struct TNUserMsgModel {
    std::int64_t msgId = 0;
    std::string title;
};
PLAT_MODEL_ID(TNUserMsgModel, msgId, msgId, title)

// Every member kind the mapper supports, for the leniency tables.
struct Kinds {
    std::string text;
    std::optional<std::string> maybeText;
    std::int64_t integer = 0;
    std::int32_t small = 0;
    std::uint32_t count = 0;
    double real = 0;
    bool flag = false;
    Json any;
    Items item;
    std::vector<std::string> texts;
    std::vector<std::int64_t> numbers;
    std::vector<Items> plainItems;
};
PLAT_MODEL(Kinds, text, maybeText, integer, small, count, real, flag, any, item, texts, numbers, plainItems)

// A hand-written table works as well as the macro.
struct Renamed {
    std::string value;
};
constexpr auto platModelFields(std::type_identity<Renamed>) {
    return std::make_tuple(plat::field("v", &Renamed::value));
}

}  // namespace fixtures

namespace model_test {

using namespace fixtures;
using plat::Json;

Json parsed(std::string_view text) {
    auto result = plat::parseJson(text);
    EXPECT_TRUE(result.ok()) << text;
    return result.ok() ? *result : Json();
}

TEST(Model, ActivityEnvelopeFillsByMemberNameAndId) {
    const auto model = plat::makeModel<KXJHPropsModel>(parsed(R"({
        "id": 7, "ID": "ignored", "menu_id": 12, "day_gift_get": "1", "unknown": [1, 2],
        "menu_info": {"list": [{"id": 3, "title": "tier", "is_buy": "1", "money": "6.5",
                                "items": [{"amount": "5", "name": "gem", "mid": 900}, 42, {"name": "coin"}]},
                               "not an object", {"id": "4"}],
                      "rare_items": {"icon": "https://x/y.png"},
                      "money_list": [6, "30", 98.5]}
    })"));
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->ID, "7");
    EXPECT_EQ(model->menu_id, "12");
    EXPECT_EQ(model->day_gift_get, 1);
    EXPECT_EQ(model->rule_1, "");
    ASSERT_NE(model->menu_info, nullptr);
    const auto& list = model->menu_info->list;
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0]->ID, "3");
    EXPECT_EQ(list[0]->is_buy, 1);
    EXPECT_EQ(list[0]->money, 6.5);
    ASSERT_EQ(list[0]->items.size(), 2u);
    EXPECT_EQ(list[0]->items[0]->amount, 5);
    EXPECT_EQ(list[0]->items[0]->mid, "900");
    EXPECT_EQ(list[0]->items[1]->name, "coin");
    EXPECT_EQ(list[0]->items[1]->amount, 0) << "an item without amount shows 0 pieces";
    EXPECT_EQ(list[1]->ID, "4");
    EXPECT_TRUE(list[1]->items.empty());
    EXPECT_EQ(model->menu_info->rare_items->icon, "https://x/y.png");
    EXPECT_EQ(model->menu_info->money_list, parsed(R"([6, "30", 98.5])")) << "undeclared arrays keep their values";
}

TEST(Model, MissingPayloadLeavesEverythingEmpty) {
    const auto model = plat::makeModel<KXJHPropsModel>(parsed(R"({"menu_info": null, "day_gift_get": null})"));
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->menu_info, nullptr);
    EXPECT_EQ(model->day_gift_get, 0);
    EXPECT_EQ(plat::makeModel<KXJHPropsModel>(parsed(R"({"menu_info": []})"))->menu_info, nullptr);
    EXPECT_EQ(plat::makeModel<KXJHPropsModel>(parsed("[1]")), nullptr);
    EXPECT_EQ(plat::modelFromJson<KXJHPropsModel>(parsed("\"text\"")).ID, "");
}

TEST(Model, EachModelNamesTheMemberThatReadsId) {
    EXPECT_EQ(plat::modelFromJson<TNPingModel>(parsed(R"({"id": 11, "Id": "no", "content": "c"})")).Id, "11");
    EXPECT_EQ(plat::modelFromJson<TNSuOrderModel>(parsed(R"({"id": "g-1", "gid": "no"})")).gid, "g-1");
    EXPECT_EQ(plat::modelFromJson<TNUserMsgModel>(parsed(R"({"id": "42", "msgId": 1})")).msgId, 42);
    EXPECT_EQ(plat::modelFromJson<Renamed>(parsed(R"({"v": "x", "value": "no"})")).value, "x");
}

TEST(Model, TextMembersTakeTextsAndNumbers) {
    const struct {
        const char* json;
        const char* text;
    } cases[] = {
        {R"("x")", "x"}, {"7", "7"},   {"-7", "-7"}, {"7.5", "7.5"}, {"3.0", "3"},  {"true", "1"},
        {"false", "0"},  {"null", ""}, {"[]", ""},   {"{}", ""},     {R"("")", ""},
    };
    for (const auto& c : cases) {
        const auto model = plat::modelFromJson<Kinds>(parsed(std::string(R"({"text":)") + c.json + "}"));
        EXPECT_EQ(model.text, c.text) << c.json;
    }
    EXPECT_EQ(plat::modelFromJson<Kinds>(parsed(R"({})")).maybeText, std::nullopt);
    EXPECT_EQ(plat::modelFromJson<Kinds>(parsed(R"({"maybeText": ""})")).maybeText, "");
    EXPECT_EQ(plat::modelFromJson<Kinds>(parsed(R"({"maybeText": 5})")).maybeText, "5");
}

TEST(Model, NumberMembersTakeNumbersAndNumericTexts) {
    const struct {
        const char* json;
        std::int64_t integer;
        std::int32_t small;
        std::uint32_t count;
        double real;
    } cases[] = {
        {"5", 5, 5, 5, 5.0},
        {R"("5")", 5, 5, 5, 5.0},
        {R"(" 12abc")", 12, 12, 12, 12.0},
        {R"("5.9")", 5, 5, 5, 5.9},
        {"5.9", 5, 5, 5, 5.9},
        {"-3", -3, -3, 0, -3.0},
        {R"("abc")", 0, 0, 0, 0.0},
        {R"("")", 0, 0, 0, 0.0},
        {R"("99999999999999999999")", 0, 0, 0, 1e20},
        {"1e30", 0, 0, 0, 1e30},
        {"3000000000", 3000000000, 0, 3000000000u, 3e9},
        {"-3000000000", -3000000000, 0, 0, -3e9},
        {"true", 1, 1, 1, 1.0},
        {"null", 0, 0, 0, 0.0},
        {"[1]", 0, 0, 0, 0.0},
        {"{}", 0, 0, 0, 0.0},
    };
    for (const auto& c : cases) {
        const std::string json = std::string(R"({"integer":)") + c.json + R"(,"small":)" + c.json + R"(,"count":)" +
                                 c.json + R"(,"real":)" + c.json + "}";
        const auto model = plat::modelFromJson<Kinds>(parsed(json));
        EXPECT_EQ(model.integer, c.integer) << c.json;
        EXPECT_EQ(model.small, c.small) << c.json;
        EXPECT_EQ(model.count, c.count) << c.json;
        EXPECT_EQ(model.real, c.real) << c.json;
    }
    const struct {
        const char* json;
        bool flag;
    } flags[] = {{"true", true}, {"1", true}, {R"("1")", true}, {R"("yes")", true}, {"0", false}, {R"("no")", false}};
    for (const auto& c : flags) {
        EXPECT_EQ(plat::modelFromJson<Kinds>(parsed(std::string(R"({"flag":)") + c.json + "}")).flag, c.flag) << c.json;
    }
}

TEST(Model, ArraysConvertTheElementsTheyCan) {
    const auto model = plat::modelFromJson<Kinds>(parsed(R"({
        "texts": [1, "a", null, {}, true, 2.5],
        "numbers": ["1", 2, "x", 3.7, null, "99999999999999999999"],
        "plainItems": [{"amount": 1}, "x", {"amount": "2"}],
        "item": {"name": "one"},
        "any": {"free": ["form"]}
    })"));
    EXPECT_EQ(model.texts, (std::vector<std::string>{"1", "a", "1", "2.5"}));
    EXPECT_EQ(model.numbers, (std::vector<std::int64_t>{1, 2, 3}));
    ASSERT_EQ(model.plainItems.size(), 2u);
    EXPECT_EQ(model.plainItems[1].amount, 2);
    EXPECT_EQ(model.item.name, "one");
    EXPECT_EQ(model.any, parsed(R"({"free": ["form"]})"));
    EXPECT_TRUE(plat::modelFromJson<Kinds>(parsed(R"({"texts": "not a list"})")).texts.empty());
}

TEST(Model, RecordsAreSharedWithWhoeverKeepsThem) {
    const auto items = plat::makeModels<Items>(parsed(R"([{"amount": 1}, 7, {"amount": 2}])"));
    ASSERT_EQ(items.size(), 2u);
    List list;
    list.items = items;
    list.items[0]->amount = 1;  // the bug turntable sets amount on a kept record
    items[0]->amount = 5;
    EXPECT_EQ(list.items[0]->amount, 5);
    EXPECT_TRUE(plat::makeModels<Items>(parsed(R"({"amount": 1})")).empty());
}

TEST(Model, WritesBackToJson) {
    const Json source = parsed(R"({
        "rule_1": "r", "id": "7", "day_gift_get": 1, "menu_id": "12",
        "menu_info": {"list": [{"id": "3", "title": "t", "is_buy": 0, "money": 6.5,
                                "items": [{"amount": 5, "desc": "", "mid": "900", "bind": 0, "type": 1, "name": "gem", "icon": ""}]}],
                      "money_list": [6, "30"]}
    })");
    const Json written = plat::modelToJson(plat::modelFromJson<KXJHPropsModel>(source));
    EXPECT_EQ(written, source);
    EXPECT_EQ(written.dump(), source.dump()) << "table order";

    Kinds kinds;
    Json out = plat::modelToJson(kinds);
    EXPECT_FALSE(out.contains("maybeText")) << "absent optionals are left out";
    EXPECT_FALSE(out.contains("any")) << "null Json is left out";
    EXPECT_EQ(out["text"], "");
    EXPECT_EQ(plat::modelToJson(Renamed{"x"}), parsed(R"({"v": "x"})"));
}

}  // namespace model_test
