// Activity models filled from "/newmenu/index" data, one row per activity class: every member
// named and typed as the server sends it, and the lenient reading of what it sends instead.
#include "props/models/activity_models.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace {

using plat::Json;

// Expands the tokens in its own copy of the text, then parses it. The tokens are plain text
// substitutions, so one may stand wherever a JSON object may: as an array element, as in
// "items":[$I], or as a member's value, as in "rare_items":$I.
Json parsed(std::string text) {
    // "$I" stands for a full prop item record, "$S" for one with the page's three members.
    const std::string item =
        R"({"amount":2,"desc":"一级宝石","mid":"m1","bind":1,"type":3,"name":"宝石","icon":"http://127.0.0.1/i/1.png"})";
    // The numbers here are JSON numbers and the rest are texts, because the write-back test
    // compares kinds as well as values. The 1.5 for itemW also shows that a fraction survives the
    // round trip.
    const std::string stateful =
        R"({"amount":1,"desc":"d","mid":"m2","bind":0,"type":1,"name":"n","icon":"i","state":2,"itemW":1.5,"margin":4})";
    for (auto [token, value] : {std::pair{"$I", item}, std::pair{"$S", stateful}}) {
        // The search resumes behind the inserted record, so inserted text is not scanned again.
        // With [$I,$I] the first hit becomes the full record and the next search starts at the
        // comma. The 2 in the replace is the length of a token, so a longer token would need that
        // number changed too.
        for (std::size_t at = text.find(token); at != std::string::npos; at = text.find(token, at + value.size())) {
            text.replace(at, 2, value);
        }
    }
    // Text that does not parse marks the test as failed and yields a null value, so the caller
    // carries on. An ASSERT cannot be used here, because it returns without a value and this
    // function returns a Json.
    auto json = plat::parseJson(text);
    EXPECT_TRUE(json.ok()) << text;
    return json.ok() ? *json : Json();
}

// The envelope as the server sends it, around a payload.
Json envelope(const std::string& payload) {
    // The payload is pasted in as JSON text, so callers that build one from a table row dump it
    // first. Of the envelope's own members day_gift_get is a number and the others are texts,
    // "id":"7" included; a different kind here would break the write-back comparison.
    return parsed(R"({"rule_1":"r1","rule_2":"r2","rule_3":"r3","id":"7","game_id":"g1","title":"活动",)"
                  R"("role_id":"ro1","day_gift_get":1,"menu_id":"12","server_id":"s1","menu_info":)" +
                  payload + "}");
}

// Equal as JSON values, whatever the members' order.
void expectSameJson(const Json& actual, const Json& expected) {
    // Both sides go through text into nlohmann::json, whose objects are sorted by key, so member
    // order drops out of the comparison. Array order still counts, and so does the kind: the text
    // "6" and the number 6 are different values.
    const auto a = nlohmann::json::parse(actual.dump());
    const auto e = nlohmann::json::parse(expected.dump());
    // The diff is a JSON Patch that turns the expected value into the actual one, so a "remove"
    // names a member the model lost and an "add" names one it wrote in excess.
    EXPECT_TRUE(a == e) << "changes from expected to actual: " << nlohmann::json::diff(e, a).dump();
}

// One activity class with two payloads for it. The full payload goes through the round trip, the
// quirky one through the check, and the row's id and index are used with both.
struct ClassRow {
    const char* id;
    // Position in the variant, counted from 0. The rows stand in that order, 0 to 10, so a change
    // to the order of the alternatives must be repeated here and in the id table further down.
    std::size_t index;   // alternative of KXJHActivityModel
    // The comparison works in both directions: a member left out here but written by the model
    // fails just as one given here that the model does not write.
    const char* full;    // every member of the payload, as the server sends it
    const char* quirky;  // numbers as texts, texts as numbers, missing members, wrong kinds
    // Runs on the model filled from the quirky payload, so its expected values belong to that text
    // and must be changed together with it.
    std::function<void(const KXJHActivityModel&)> check;
};

// Gives the payload of the expected class, or null after recording a failure when the model holds
// another class or has no payload. It uses EXPECT because it returns a value; callers therefore
// put an ASSERT on the result before they dereference it.
template <class Model>
auto payloadOf(const KXJHActivityModel& model) {
    auto held = activityModelAs<Model>(model);
    EXPECT_TRUE(held);
    EXPECT_TRUE(held && held->menu_info);
    return held && held->menu_info ? held->menu_info : nullptr;
}

// The table is built on the first call and then shared by the tests that loop over it, so nothing
// may change a row. A new activity class needs one row here to be covered by the full, the lenient
// and the no-payload test.
const std::vector<ClassRow>& classRows() {
    static const std::vector<ClassRow> rows = {
        {"2", 0,
         R"({"gift_no_name":"a","day":"1","gift_no":"g","name":"限时","cache":"c","refresh_time":"3600","list":[
            {"good_id":"101","gift_name":"礼包","is_buy":0,"gift_money":"6","optional_num":2,"is_all_fixed":1,
             "fixed_gift":[$S,$S],"optional_gift":[$S]}]})",
         R"({"refresh_time":0.5,"list":[{"good_id":101,"is_buy":"1","optional_num":"2","is_all_fixed":true,
            "fixed_gift":[{"mid":5,"amount":"3","itemW":"2.25"},"junk",null,{"name":"b"}],"optional_gift":{"mid":"x"}}]})",
         [](const KXJHActivityModel& m) {
             auto info = payloadOf<KXTimeLimitGiftModel>(m);
             ASSERT_TRUE(info);
             // Text members accept numbers and keep their decimal form, so 0.5 becomes "0.5" and
             // the good_id 101 below becomes "101".
             EXPECT_EQ(info->refresh_time, "0.5");
             ASSERT_EQ(info->list.size(), 1u);
             const auto& pack = *info->list[0];
             EXPECT_EQ(pack.good_id, "101");
             EXPECT_EQ(pack.is_buy, 1);
             EXPECT_EQ(pack.optional_num, 2);
             // A JSON true counts as 1 for an integer member, next to is_buy, which arrives as the
             // text "1".
             EXPECT_EQ(pack.is_all_fixed, 1);
             ASSERT_EQ(pack.fixed_gift.size(), 2u);  // only the objects
             EXPECT_EQ(pack.fixed_gift[0]->mid, "5");
             EXPECT_EQ(pack.fixed_gift[0]->amount, 3);
             EXPECT_DOUBLE_EQ(pack.fixed_gift[0]->itemW, 2.25);
             // Of the four elements sent, "junk" and null are dropped, so index 1 is the record
             // that was sent last. It has a name but no amount, which therefore reads 0.
             EXPECT_EQ(pack.fixed_gift[1]->amount, 0);
             // A single object where a list is expected is not wrapped into a list of one; the
             // list stays empty.
             EXPECT_TRUE(pack.optional_gift.empty());
             EXPECT_TRUE(pack.temporaryDic.empty());
         }},
        {"03", 1,
         R"({"get_nums":1,"total_money":"128","list":[{"good_id":"g7","lost_time":3600,"money":"6","pay_money":"6",
            "good_name":"n","good_desc":"d","is_buy":0,"refresh_time":60,"is_get":0,"content":"c","id":"9",
            "total_money":"100","title":"t","is_open":1,"items":[$I,$I]}]})",
         R"({"total_money":1234.5,"list":[{"id":9,"is_open":"1","is_get":"1abc","lost_time":"99999999999999999999",
            "refresh_time":"-5","money":6,"title":{"no":"text"}},{"id":"10","items":[{"desc":"无数量"}]}]})",
         [](const KXJHActivityModel& m) {
             auto info = payloadOf<KXJHPropsModel>(m);
             ASSERT_TRUE(info);
             EXPECT_EQ(info->total_money, "1234.5");
             ASSERT_EQ(info->list.size(), 2u);
             const auto& tier = *info->list[0];
             EXPECT_EQ(tier.ID, "9");
             EXPECT_EQ(tier.is_open, 1);
             // The text sent is "1abc": the digits at the front are read and the rest is ignored.
             EXPECT_EQ(tier.is_get, 1);
             EXPECT_EQ(tier.lost_time, 0);      // overflowing text is no number
             EXPECT_EQ(tier.refresh_time, -5);  // kept as received; the page decides
             EXPECT_EQ(tier.money, "6");
             // An object has no text form for a text member, so the title is empty rather than the
             // object's JSON.
             EXPECT_EQ(tier.title, "");
             EXPECT_TRUE(tier.items.empty());
             ASSERT_EQ(info->list[1]->items.size(), 1u);
             EXPECT_EQ(info->list[1]->items[0]->amount, 0);
             EXPECT_EQ(info->list[1]->items[0]->desc, "无数量");
         }},
        {"6", 2,
         R"({"total_money":"50","list":[{"content":"c","id":"3","total_money":"50","title":"第一档","refresh_time":86400,
            "day_nums":7,"list":[{"full_id":"12","content":"c","total_money":"30","title":"t","sendertitle":"s",
            "is_get":0,"is_open":1,"items":[$S]}]}]})",
         R"({"list":[{"id":3,"refresh_time":"86400","list":[{"full_id":12,"is_open":"1","items":[{"amount":"4","state":"2"}]},
            {"full_id":"13"}]},{"id":4}]})",
         [](const KXJHActivityModel& m) {
             auto info = payloadOf<KXTotalChargeModel>(m);
             ASSERT_TRUE(info);
             // This payload has no total_money at all; a missing text member reads as empty, not
             // as "0".
             EXPECT_EQ(info->total_money, "");
             ASSERT_EQ(info->list.size(), 2u);
             const auto& tier = *info->list[0];
             EXPECT_EQ(tier.ID, "3");
             EXPECT_EQ(tier.refresh_time, 86400);
             ASSERT_EQ(tier.list.size(), 2u);
             EXPECT_EQ(tier.list[0]->full_id, "12");
             EXPECT_EQ(tier.list[0]->is_open, 1);
             ASSERT_EQ(tier.list[0]->items.size(), 1u);
             EXPECT_EQ(tier.list[0]->items[0]->amount, 4);
             EXPECT_EQ(tier.list[0]->items[0]->state, 2);
             EXPECT_TRUE(tier.list[1]->items.empty());
             // The second tier has an id but no inner list. It still counts as a tier, with an
             // empty list, so code that walks the tiers must expect some without entries.
             EXPECT_TRUE(info->list[1]->list.empty());
         }},
        {"8", 3,
         R"({"list":[{"tid":"1","title":"t","contents":"c","online_times":"30","pay_rules":[
            {"pid":"p","is_open":1,"is_get":0,"items":$I}]}],"online_times":"3600","total_money":"6",
            "horizontal_title":[{"id":"1","title":"6元","contents":"c","total_money":"6"}]})",
         R"({"online_times":3600,"list":[{"tid":4,"online_times":30,"pay_rules":[{"items":[$I],"is_open":"1"},
            {"items":{"amount":"1"}}]}],"horizontal_title":[{"id":1,"title":6}]})",
         [](const KXJHActivityModel& m) {
             auto info = payloadOf<KXOnlineTimeModel>(m);
             ASSERT_TRUE(info);
             EXPECT_EQ(info->online_times, "3600");
             ASSERT_EQ(info->list.size(), 1u);
             const auto& row = *info->list[0];
             EXPECT_EQ(row.tid, "4");
             EXPECT_EQ(row.online_times, "30");
             ASSERT_EQ(row.pay_rules.size(), 2u);
             // Here items is one record and not a list, the reverse of most classes in this table.
             // The first rule sends [$I] and gets a null pointer, the second sends an object and
             // gets a record, so readers must test the pointer.
             EXPECT_EQ(row.pay_rules[0]->items, nullptr);  // an array is not the one record
             EXPECT_EQ(row.pay_rules[0]->is_open, 1);
             ASSERT_TRUE(row.pay_rules[1]->items);
             EXPECT_EQ(row.pay_rules[1]->items->amount, 1);
             ASSERT_EQ(info->horizontal_title.size(), 1u);
             EXPECT_EQ(info->horizontal_title[0]->ID, "1");
             EXPECT_EQ(info->horizontal_title[0]->title, "6");
         }},
        {"10", 4,
         R"({"list":{"prop_list":[{"id":"p1","contents":"c","title":"初","total_money":"6","is_open":1,"is_get":0,
            "items":[$I]}],"id":"5","contents":"c","title":"春节","start_time":"2.1","end_time":"2.7"}})",
         R"({"list":{"id":5,"title":"春节","start_time":20260201,"prop_list":[{"id":1,"is_get":"1"},"x"]}})",
         [](const KXJHActivityModel& m) {
             auto info = payloadOf<KXHolidayGiftModel>(m);
             ASSERT_TRUE(info);
             // The list of this class is a single object behind a pointer, and the real list is
             // prop_list inside it. The pointer is checked before the members are read.
             ASSERT_TRUE(info->list);
             EXPECT_EQ(info->list->ID, "5");
             // A date sent as the number 20260201 arrives as its plain digits, without exponent or
             // decimal point.
             EXPECT_EQ(info->list->start_time, "20260201");
             EXPECT_EQ(info->list->end_time, "");
             ASSERT_EQ(info->list->prop_list.size(), 1u);
             EXPECT_EQ(info->list->prop_list[0]->ID, "1");
             EXPECT_EQ(info->list->prop_list[0]->is_get, 1);
             EXPECT_TRUE(info->list->prop_list[0]->items.empty());
         }},
        {"14", 5,
         R"({"list":[{"is_open":0,"free_times":600,"id":"2","title":"t","rule_content":"r","money":"30","prop_img":"p",
            "game_coin":"g","welfare_nums":1,"super_welfare_nums":2,"prop_get":0,"is_buy":0,"free_items":[$I],"items":[$I,$I]}]})",
         R"({"list":[{"id":14,"free_times":"86400","is_buy":"1","money":30,"free_items":{"amount":1},"items":[{}]}]})",
         [](const KXJHActivityModel& m) {
             auto info = payloadOf<KXResourcesPropsModel>(m);
             ASSERT_TRUE(info);
             ASSERT_EQ(info->list.size(), 1u);
             const auto& tier = *info->list[0];
             EXPECT_EQ(tier.ID, "14");
             EXPECT_EQ(tier.free_times, 86400);
             EXPECT_EQ(tier.is_buy, 1);
             EXPECT_EQ(tier.is_open, 0);
             EXPECT_EQ(tier.money, "30");
             EXPECT_TRUE(tier.free_items.empty());
             // Dropping elements goes by their kind, not by their content: {} is an object, so it
             // stays and has default values, while the object sent for free_items above gives an
             // empty list.
             ASSERT_EQ(tier.items.size(), 1u);  // an empty object is still one record
             EXPECT_EQ(tier.items[0]->amount, 0);
         }},
        {"12", 6,
         R"({"title":"t","rule_content":"r","welfare_nums":3,"items":[$I,$I,$I,$I,$I,$I,$I,$I],"rare_items":$I})",
         R"({"welfare_nums":"3","items":[$I,$I,$I,$I,$I,$I,$I],"rare_items":"big"})",
         [](const KXJHActivityModel& m) {
             auto info = payloadOf<KXTurnTablePropsModel>(m);
             ASSERT_TRUE(info);
             EXPECT_EQ(info->welfare_nums, 3);
             // The full payload has eight items and this one seven; neither length is padded or
             // cut, so code that binds a fixed number of items must check the size first.
             EXPECT_EQ(info->items.size(), 7u);  // mapped in full; the page decides what to bind
             EXPECT_EQ(info->rare_items, nullptr);
         }},
        {"13", 7,
         R"({"title":"t","rule_content":"r","super_welfare_nums":2,"extra_items_nums":10,"super_welfare_nums_use":4,
            "select_extra_items":$I,"items":[$I]})",
         R"({"super_welfare_nums_use":"4","extra_items_nums":"10","select_extra_items":[$I],"items":[$I]})",
         [](const KXJHActivityModel& m) {
             auto info = payloadOf<KXSuperTurnTableModel>(m);
             ASSERT_TRUE(info);
             EXPECT_EQ(info->super_welfare_nums_use, 4);
             EXPECT_EQ(info->extra_items_nums, 10);
             // The one-element array is not unwrapped into the single record, so the pointer stays
             // null even though the array holds a valid item.
             EXPECT_EQ(info->select_extra_items, nullptr);
             ASSERT_EQ(info->items.size(), 1u);
             EXPECT_EQ(info->items[0]->mid, "m1");
         }},
        {"15", 8,
         R"({"list":{"id":"1","title":"t","content":"c","bugs_nums":5,"rules":[{"id":"r1","online_times":"30","get_nums":1,
            "is_open":1,"is_get":0}],"items":[$I],"rare_items":$I}})",
         R"({"list":{"bugs_nums":"5","rules":[{"id":1,"get_nums":"2"},{"id":"2","online_times":30,"is_open":true}],
            "rare_items":[]}})",
         [](const KXJHActivityModel& m) {
             auto info = payloadOf<KXBugTurnTableModel>(m);
             ASSERT_TRUE(info);
             ASSERT_TRUE(info->list);
             EXPECT_EQ(info->list->bugs_nums, 5);
             ASSERT_EQ(info->list->rules.size(), 2u);
             EXPECT_EQ(info->list->rules[0]->ID, "1");
             EXPECT_EQ(info->list->rules[0]->online_times, "");  // grants at once, not "0"
             EXPECT_EQ(info->list->rules[0]->get_nums, 2);
             EXPECT_EQ(info->list->rules[1]->online_times, "30");
             EXPECT_EQ(info->list->rules[1]->is_open, 1);
             EXPECT_EQ(info->list->rare_items, nullptr);
         }},
        {"19", 9,
         R"({"list":[{"id":"1","money":"1","title":"白金令牌","content":"c","items":[$I]}],"coin":{"bj_coin":3,"zz_coin":0},
            "config":{"rules":"r","bj_progress_bar":0,"zz_progress_bar":2,"bj_items":[$I],"zz_items":[$I,$I],
            "bj_items_curr":$I,"zz_items_curr":$I,"online_time_rules":[{"online_times":30,"get_nums":1,"is_get":2}]}})",
         R"({"list":[{"id":1,"money":10,"title":"至尊令牌"}],"coin":[3,0],
            "config":{"bj_progress_bar":"2","zz_items_curr":{"mid":77},"online_time_rules":[{"online_times":"30","is_get":3}]}})",
         [](const KXJHActivityModel& m) {
             auto info = payloadOf<KXJHLuckFlopModel>(m);
             ASSERT_TRUE(info);
             ASSERT_EQ(info->list.size(), 1u);
             EXPECT_EQ(info->list[0]->ID, "1");
             EXPECT_EQ(info->list[0]->money, "10");
             // The coin counters are sent as the array [3,0] instead of an object, and the whole
             // record is null. The config beside it is still filled, so one member of the wrong
             // kind does not spoil its neighbours.
             EXPECT_EQ(info->coin, nullptr);
             ASSERT_TRUE(info->config);
             EXPECT_EQ(info->config->bj_progress_bar, 2);
             EXPECT_EQ(info->config->bj_items_curr, nullptr);
             ASSERT_TRUE(info->config->zz_items_curr);
             EXPECT_EQ(info->config->zz_items_curr->mid, "77");
             ASSERT_EQ(info->config->online_time_rules.size(), 1u);
             // In this class online_times is an integer, so the text "30" becomes the number 30;
             // the rules of the row with id "15" keep the member of the same name as text.
             EXPECT_EQ(info->config->online_time_rules[0]->online_times, 30);
             EXPECT_EQ(info->config->online_time_rules[0]->is_get, 3);  // the page shows it as state 0
         }},
        {"20", 10,
         R"({"config":{"title":"t","content":"c","rules":"r","money_list":[6,"30",98],"select_money":30,
            "online_time_rules":[{"online_times":30,"get_nums":1,"is_get":0}],
            "pay_rules":[{"total_money":100,"get_nums":2,"is_get":1}],"nums":3}})",
         R"({"config":{"money_list":[6,"30",null,98],"select_money":"30","nums":"0",
            "pay_rules":[{"total_money":"100","get_nums":"2","is_get":"2"}],"online_time_rules":"none"}})",
         [](const KXJHActivityModel& m) {
             auto info = payloadOf<KXJHInfiniteRechargeModel>(m);
             ASSERT_TRUE(info);
             ASSERT_TRUE(info->config);
             const auto& config = *info->config;
             // Four elements were sent and the null is dropped, so 98 moves from index 3 to index
             // 2. Indices into money_list are therefore not always the positions in the server's
             // array.
             ASSERT_EQ(config.money_list.size(), 3u);
             EXPECT_EQ(config.money_list[0], Json(6));
             EXPECT_EQ(config.money_list[1], Json("30"));  // as received, text among numbers
             EXPECT_EQ(config.money_list[2], Json(98));
             EXPECT_EQ(config.select_money, 30);
             EXPECT_EQ(config.nums, 0);
             ASSERT_EQ(config.pay_rules.size(), 1u);
             EXPECT_EQ(config.pay_rules[0]->total_money, 100);
             EXPECT_EQ(config.pay_rules[0]->is_get, 2);
             EXPECT_TRUE(config.online_time_rules.empty());
         }},
    };
    return rows;
}

// Fills a model from a complete answer and writes it back. The class is checked first, since a
// wrong alternative would otherwise appear as a long list of member differences.
TEST(ActivityModels, FullAnswersFillEveryMemberAndWriteBackUnchanged) {
    for (const auto& row : classRows()) {
        SCOPED_TRACE(row.id);
        // Tokens are expanded and the payload dumped before it is wrapped, so the answer compared
        // at the end holds the same complete records that the model was filled from.
        const Json answer = envelope(parsed(row.full).dump());
        const auto model = makeActivityModel(row.id, answer);
        ASSERT_TRUE(model);
        EXPECT_EQ(model->index(), row.index);
        // A member missing from the table, misnamed or of the wrong kind shows up as a difference.
        expectSameJson(activityModelToJson(*model), answer);
    }
}

// Gives each class the same distorted envelope around its own quirky payload. The envelope is
// checked through one generic visitor, because its members have the same names in each
// alternative, and the payload through the row's own function.
TEST(ActivityModels, LenientAnswersFillAsTheRulesSay) {
    for (const auto& row : classRows()) {
        SCOPED_TRACE(row.id);
        Json answer = parsed(R"({"id":7,"menu_id":12,"day_gift_get":"1","rule_1":0.5,"title":["x"],"server_id":null})");
        answer["menu_info"] = parsed(row.quirky);
        const auto model = makeActivityModel(row.id, answer);
        ASSERT_TRUE(model);
        // This stops the test on a wrong class, as the row's check reads the payload of one
        // particular class. An ASSERT inside the check itself leaves just that function, so the
        // loop goes on to the next row.
        ASSERT_EQ(model->index(), row.index);
        std::visit(
            [](const auto& m) {
                EXPECT_EQ(m->ID, "7");
                EXPECT_EQ(m->menu_id, "12");
                EXPECT_EQ(m->day_gift_get, 1);
                EXPECT_EQ(m->rule_1, "0.5");
                EXPECT_EQ(m->title, "");
                EXPECT_EQ(m->server_id, "");
                EXPECT_EQ(m->rule_2, "");
            },
            *model);
        row.check(*model);
    }
}

// The answer is an empty object throughout, so the id alone decides. Leading blanks, a plus sign
// and zeros are accepted and trailing letters ignored: "03" and "9abc" both give index 1. An id
// that does not start with a number, or whose number has no class, gives no model.
TEST(ActivityModels, IdChoosesTheClassByItsLeadingDigits) {
    // Stands for "no model" in the table and must stay outside the variant's indices, which run
    // from 0 to 10 here.
    constexpr std::size_t kNone = 99;
    const std::vector<std::pair<const char*, std::size_t>> cases = {
        {"2", 0},
        {"3", 1},
        {"4", 1},
        {"5", 1},
        {"7", 1},
        {"9", 1},
        {"18", 1},
        {"6", 2},
        {"8", 3},
        {"10", 4},
        {"11", 5},
        {"14", 5},
        {"12", 6},
        {"13", 7},
        {"15", 8},
        {"19", 9},
        {"20", 10},
        {"03", 1},
        {" 8", 3},
        {"+8", 3},
        {"9abc", 1},
        {"1", kNone},
        {"16", kNone},
        {"17", kNone},
        {"21", kNone},
        {"0", kNone},
        {"-3", kNone},
        {"", kNone},
        {"abc", kNone},
        {"x3", kNone},
        {"99999999999999999999", kNone},
        {"18446744073709551618", kNone},
    };
    // The last id in the table is 2 to the power of 64, plus 2. Arithmetic that wraps at 64 bits
    // would turn it into 2 and choose index 0, so the range must be checked while the digits are
    // read.
    for (const auto& [id, index] : cases) {
        SCOPED_TRACE(id);
        const auto model = makeActivityModel(id, Json::object());
        EXPECT_EQ(model ? model->index() : kNone, index);
    }
}

TEST(ActivityModels, AnswerWithoutPayloadGivesAnEmptyEnvelope) {
    // The first three answers are objects whose menu_info is missing, an array or a text; the last
    // three are not objects at all. A known id still gives a model for each of them, so a model's
    // existence does not mean that it has a payload.
    const Json answers[] = {Json::object(),
                            parsed(R"({"menu_info":[{"list":[]}]})"),
                            parsed(R"({"menu_info":"x"})"),
                            Json::array(),
                            Json("text"),
                            Json()};
    for (const auto& row : classRows()) {
        for (const auto& answer : answers) {
            SCOPED_TRACE(std::string(row.id) + " " + answer.dump());
            const auto model = makeActivityModel(row.id, answer);
            ASSERT_TRUE(model);
            std::visit(
                [](const auto& m) {
                    ASSERT_TRUE(m);
                    EXPECT_EQ(m->menu_info, nullptr);
                    EXPECT_EQ(m->day_gift_get, 0);
                    EXPECT_EQ(m->ID, "");
                },
                *model);
            // This compares the exact text, so here the order of the members counts too. Envelope
            // members are written with their defaults, "" or 0, while a null menu_info is left out
            // instead of being written as null.
            EXPECT_EQ(activityModelToJson(*model).dump(),
                      R"({"rule_1":"","rule_2":"","rule_3":"","id":"","game_id":"","title":"","role_id":"",)"
                      R"("day_gift_get":0,"menu_id":"","server_id":""})");
        }
    }
}

// A page keeps records it binds to tiles and writes its own members on them; it must see and
// change the model's own records, and each element must be its own record.
TEST(ActivityModels, KeptElementsAreTheModelsOwnRecords) {
    // The variant is a temporary that ends with this statement; the pointer taken from it must
    // keep the record alive for the lines below.
    const auto bug = activityModelAs<KXBugTurnTableModel>(
        *makeActivityModel("15", envelope(parsed(R"({"list":{"items":[$I,$I],"rare_items":$I}})").dump())));
    ASSERT_TRUE(bug && bug->menu_info && bug->menu_info->list);
    std::shared_ptr<BTItems> tile = bug->menu_info->list->items[1];
    // The item was sent with amount 2. After this write, element 1 must read 1 through the model
    // and element 0 must still read 2, which proves both that the pointer is shared and that the
    // two equal items are separate records.
    tile->amount = 1;  // the draw result's repeat
    EXPECT_EQ(bug->menu_info->list->items[1]->amount, 1);
    EXPECT_EQ(bug->menu_info->list->items[0]->amount, 2);
    EXPECT_NE(bug->menu_info->list->items[0], bug->menu_info->list->items[1]);

    const auto gifts = activityModelAs<KXTimeLimitGiftModel>(
        *makeActivityModel("2", envelope(parsed(R"({"list":[{"fixed_gift":[$S],"optional_gift":[$S,$S]}]})").dump())));
    ASSERT_TRUE(gifts && gifts->menu_info && gifts->menu_info->list.size() == 1);
    // A reference, so the entry put into temporaryDic lands in the model's own pack. The
    // write-back below then runs with a filled map, and the missing key cannot be explained by the
    // map being empty.
    auto& pack = *gifts->menu_info->list[0];
    pack.temporaryDic["100"] = pack.optional_gift[1];
    pack.temporaryDic["100"]->state = 2;
    EXPECT_EQ(pack.optional_gift[1]->state, 2);
    // Client-side picks never go out with the record.
    EXPECT_FALSE(activityModelToJson(KXJHActivityModel(gifts))["menu_info"]["list"][0].contains("temporaryDic"));

    // Sharing is per model: a second fill of the same answer gives new records.
    const auto again = activityModelAs<KXBugTurnTableModel>(
        *makeActivityModel("15", envelope(parsed(R"({"list":{"items":[$I,$I],"rare_items":$I}})").dump())));
    ASSERT_TRUE(again && again->menu_info && again->menu_info->list);
    // The first model is still alive and its element 1 was set to 1, so reading 2 here shows that
    // the records do not come from a store common to both fills.
    EXPECT_EQ(again->menu_info->list->items[1]->amount, 2);
}

// Covers the shop records, which are filled straight from JSON without an activity id or an
// envelope, by the same lenient rules.
TEST(ShopModels, RecordsFillPerAnswerElement) {
    const auto coins = plat::makeModels<KXJHShopCoinModel>(parsed(
        R"([{"gift_id":1,"gift_status":"2","gift_title":"签到","gift_desc":"d"},{"gift_status":1},"x",{"gift_status":"abc"}])"));
    // Four elements were sent and the text "x" is dropped, so coins[2] is the fourth. Its status
    // "abc" has no digits at the front and reads 0, the same as a missing status.
    ASSERT_EQ(coins.size(), 3u);  // three milestones stay three records; the page decides
    EXPECT_EQ(coins[0]->gift_id, "1");
    EXPECT_EQ(coins[0]->gift_status, 2);
    EXPECT_EQ(coins[1]->gift_status, 1);
    EXPECT_EQ(coins[2]->gift_status, 0);

    const Json giftFull = parsed(R"({"id":"5","status":1,"title":"t","contents":"c","coins":"100","items":[$I]})");
    expectSameJson(plat::modelToJson(plat::modelFromJson<KXJHShopGiftModel>(giftFull)), giftFull);
    const auto gifts =
        plat::makeModels<KXJHShopGiftModel>(parsed(R"([{"id":5,"status":"1","coins":100},{"items":{}}])"));
    ASSERT_EQ(gifts.size(), 2u);
    EXPECT_EQ(gifts[0]->ID, "5");
    EXPECT_EQ(gifts[0]->status, 1);
    EXPECT_EQ(gifts[0]->coins, "100");
    // Two different inputs end alike: the first gift has no items member, the second sends an
    // object in its place, and both give an empty list.
    EXPECT_TRUE(gifts[0]->items.empty());
    EXPECT_TRUE(gifts[1]->items.empty());

    const Json gameFull = parsed(R"({"game_name":"g","game_bigico":"http://127.0.0.1/a.gif","id":"3"})");
    expectSameJson(plat::modelToJson(plat::modelFromJson<KXJHVoucherListModel>(gameFull)), gameFull);
    const auto role = plat::modelFromJson<KXJHVoucherRoleModel>(parsed(R"({"roleName":12,"id":34})"));
    EXPECT_EQ(role.roleName, "12");
    EXPECT_EQ(role.ID, "34");
}

}  // namespace
