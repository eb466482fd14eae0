// Costs of the dynamic-value path every server answer takes: parse, typed reads, the model
// mapper, the writers, and the plist form user defaults are stored in.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/json.h"
#include "platform/foundation/model.h"
#include "platform/foundation/plist.h"

namespace {

using plat::Json;

// The reply's value kinds differ from these members on purpose of the data below: amount arrives
// as the text "10" for an integer member, and mid as the number 9000 for a string member, so
// mapping an item meets both mismatches.
struct Items {
    std::int64_t amount = 0;
    std::string desc, mid;
    std::int64_t bind = 0, type = 0;
    std::string name, icon;
};
PLAT_MODEL(Items, amount, desc, mid, bind, type, name, icon)

struct List {
    std::string ID, title;
    std::int64_t is_buy = 0;
    std::string money;
    std::vector<std::shared_ptr<Items>> items;
};
// The reply spells the key "id" while the member is ID, so the ID member is also passed
// separately, ahead of the field list.
PLAT_MODEL_ID(List, ID, ID, title, is_buy, money, items)

struct MenuInfo {
    std::vector<std::shared_ptr<List>> list;
};
PLAT_MODEL(MenuInfo, list)

struct Envelope {
    // Matches the object under "data", not the whole reply; "code" and "msg" stay outside the
    // model.
    std::string rule_1, rule_2, rule_3, ID, game_id, title, role_id;
    std::int64_t day_gift_get = 0;
    std::string menu_id, server_id;
    std::shared_ptr<MenuInfo> menu_info;
};
PLAT_MODEL_ID(Envelope, ID, rule_1, rule_2, rule_3, ID, game_id, title, role_id, day_gift_get, menu_id, server_id,
              menu_info)

// A props answer of about 2 KiB: three tiers of three items each.
std::string propsReply() {
    // Gives nine items in all. The mid values 9000 to 9002 repeat in each tier, while the tier's
    // own id runs from 0 to 2.
    Json list = Json::array();
    for (int tier = 0; tier < 3; ++tier) {
        Json items = Json::array();
        for (int i = 0; i < 3; ++i) {
            items.push_back({{"amount", "10"},
                             {"desc", "描述 of the prop"},
                             {"mid", 9000 + i},
                             {"bind", 1},
                             {"type", 2},
                             {"name", "宝石"},
                             {"icon", "https://cdn.example/icons/prop.png"}});
        }
        list.push_back({{"id", tier}, {"title", "tier"}, {"is_buy", "0"}, {"money", "6.00"}, {"items", items}});
    }
    const Json data = {{"rule_1", "rule text one"},
                       {"rule_2", "rule text two"},
                       {"rule_3", ""},
                       {"id", 3},
                       {"game_id", "1001"},
                       {"title", "特权礼包"},
                       {"role_id", "r1"},
                       {"day_gift_get", 0},
                       {"menu_id", "3"},
                       {"server_id", "s1"},
                       {"menu_info", {{"list", list}}}};
    // Returned as text, so that the parse benchmark starts from bytes and the others must parse it
    // first.
    return plat::writeJsonCompact(Json{{"code", 200}, {"msg", "ok"}, {"data", data}});
}

void BM_ParseReply(benchmark::State& state) {
    const std::string text = propsReply();
    for (auto _ : state)
        benchmark::DoNotOptimize(plat::parseJson(text));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ParseReply);

void BM_ReadAndMapReply(benchmark::State& state) {
    // Parsed once outside the loop, so the timing covers only the read of "code" and the building
    // of the model tree from "data". The dereference relies on the text parsing, which holds as
    // long as propsReply writes valid JSON.
    const Json reply = *plat::parseJson(propsReply());
    for (auto _ : state) {
        benchmark::DoNotOptimize(plat::describeAt(reply, "code"));
        benchmark::DoNotOptimize(plat::makeModel<Envelope>(plat::objectAt(reply, "data")));
    }
}
BENCHMARK(BM_ReadAndMapReply);

void BM_WriteCompact(benchmark::State& state) {
    const Json reply = *plat::parseJson(propsReply());
    for (auto _ : state)
        benchmark::DoNotOptimize(plat::writeJsonCompact(reply));
}
BENCHMARK(BM_WriteCompact);

// Writes the same value as BM_WriteCompact, so the difference between the two results is the cost
// of the pretty layout.
void BM_WritePretty(benchmark::State& state) {
    const Json reply = *plat::parseJson(propsReply());
    for (auto _ : state)
        benchmark::DoNotOptimize(plat::writeJsonPretty(reply));
}
BENCHMARK(BM_WritePretty);

void BM_DefaultsPlistRoundTrip(benchmark::State& state) {
    // Strings, an integer, a boolean and a nested pair, so the round trip covers several value
    // kinds rather than text alone.
    const Json defaults = {{"kKXJHServiceShow", "1"}, {"kPopViewMenu", {"7", "2"}}, {"TN_username", "player"},
                           {"TN_LoginStyle", 2},      {"TN_isNotAutoLogin", false}, {"TN_sid", "abc"},
                           {"TN_subUserName", "sub"}, {"TN_noticeId", "12"}};
    // Writing and parsing are both inside the loop, so the figure is their sum. The bytes are
    // dereferenced unchecked, so every value in defaults must be one the binary plist writer
    // accepts.
    for (auto _ : state) {
        auto bytes = plat::writePlist(defaults, plat::PlistFormat::Binary);
        benchmark::DoNotOptimize(plat::parsePlist(*bytes));
    }
}
BENCHMARK(BM_DefaultsPlistRoundTrip);

}  // namespace
