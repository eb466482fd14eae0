#pragma once
// The per-activity payloads (`menu_info`) of the activity models, and the prop item record.
// Arrays and nested records are shared: a page that keeps an element (a tile's item record, a
// pick of the time-limited gifts) holds the very object the model holds.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/json.h"
#include "platform/foundation/model.h"
#include "props/core/records.h"

// ---- Prop item record -------------------------------------------------------------------------
// Every prize, reward and pack content has the seven members of the level pop-up's item record,
// so one struct serves under each of the names the answers use.
using Items = KXJHTLFitems;
using OTItems = Items;
using HGItems = Items;
using RPItems = Items;
using RPFree_Items = Items;
using WTItems = Items;
using WTRareItems = Items;
using STItems = Items;
using Select_Extra_Items = Items;
using BTItems = Items;
using BTRareItems = Items;
using LFItems = Items;
using bj_items_curr = Items;
using zz_items_curr = Items;
using KXJHGiftItems = Items;

// The item record plus the members the time-limited gift and cumulative-recharge pages set while
// drawing their tiles.
struct KXJHStatefulItem : Items {
    std::int64_t state = 0;  // 1 part of the pack, 2 picked, 3 empty pick slot
    double itemW = 0;
    double margin = 0;
};
PLAT_MODEL(KXJHStatefulItem, amount, desc, mid, bind, type, name, icon, state, itemW, margin)
using Fixed_Gift = KXJHStatefulItem;
using Optional_Gift = KXJHStatefulItem;
using TCItems = KXJHStatefulItem;

// The plain item record of a stateful one (what tiles and tooltips bind).
inline Items KXJHItemOf(const KXJHStatefulItem& item) { return item; }

// ---- Gift menus ("3", "4", "5", "7", "9", "18") -------------------------------------------------
struct List {
    std::string good_id;
    std::int64_t lost_time = 0;
    std::string money;
    std::string pay_money;
    std::string good_name;
    std::string good_desc;
    std::int64_t is_buy = 0;
    std::int64_t refresh_time = 0;
    std::int64_t is_get = 0;
    std::string content;
    std::string ID;
    std::string total_money;
    std::string title;
    std::int64_t is_open = 0;
    std::vector<std::shared_ptr<Items>> items;
};
PLAT_MODEL_ID(List, ID, good_id, lost_time, money, pay_money, good_name, good_desc, is_buy, refresh_time, is_get,
              content, ID, total_money, title, is_open, items)

struct Menu_Info {
    std::int64_t get_nums = 0;
    std::string total_money;
    std::vector<std::shared_ptr<List>> list;
};
PLAT_MODEL(Menu_Info, get_nums, total_money, list)

// ---- Time-limited gifts ("2") -----------------------------------------------------------------
struct TLList {
    std::string good_id;
    std::string gift_name;
    std::int64_t is_buy = 0;
    std::string gift_money;
    std::int64_t optional_num = 0;
    std::int64_t is_all_fixed = 0;
    std::vector<std::shared_ptr<Fixed_Gift>> fixed_gift;
    std::vector<std::shared_ptr<Optional_Gift>> optional_gift;
    // The player's picks, by slot number text ("100", "101", ...); kept by the page, never read
    // from or written to JSON.
    std::map<std::string, std::shared_ptr<Optional_Gift>> temporaryDic;
};
PLAT_MODEL(TLList, good_id, gift_name, is_buy, gift_money, optional_num, is_all_fixed, fixed_gift, optional_gift)

struct TLMenu_Info {
    std::string gift_no_name;
    std::string day;
    std::string gift_no;
    std::string name;
    std::string cache;
    std::string refresh_time;  // text here, unlike List.refresh_time
    std::vector<std::shared_ptr<TLList>> list;
};
PLAT_MODEL(TLMenu_Info, gift_no_name, day, gift_no, name, cache, refresh_time, list)

// ---- Cumulative recharge ("6") ----------------------------------------------------------------
struct TCSBList {
    std::string full_id;
    std::string content;
    std::string total_money;
    std::string title;
    std::string sendertitle;  // overwritten by the page with the owning tier's title
    std::int64_t is_get = 0;
    std::int64_t is_open = 0;
    std::vector<std::shared_ptr<TCItems>> items;
};
PLAT_MODEL(TCSBList, full_id, content, total_money, title, sendertitle, is_get, is_open, items)

struct TCList {
    std::string content;
    std::string ID;
    std::string total_money;
    std::string title;
    std::int64_t refresh_time = 0;
    std::int64_t day_nums = 0;
    std::vector<std::shared_ptr<TCSBList>> list;
};
PLAT_MODEL_ID(TCList, ID, content, ID, total_money, title, refresh_time, day_nums, list)

struct TCMenu_Info {
    std::string total_money;
    std::vector<std::shared_ptr<TCList>> list;
};
PLAT_MODEL(TCMenu_Info, total_money, list)

// ---- Online welfare ("8") ---------------------------------------------------------------------
struct OTPay_Rules {
    std::string pid;
    std::int64_t is_open = 0;
    std::int64_t is_get = 0;
    std::shared_ptr<OTItems> items;  // one record (a JSON object)
};
PLAT_MODEL(OTPay_Rules, pid, is_open, is_get, items)

struct OTMenu_InfoList {
    std::string tid;
    std::string title;
    std::string contents;
    std::string online_times;  // minutes, as text
    std::vector<std::shared_ptr<OTPay_Rules>> pay_rules;
};
PLAT_MODEL(OTMenu_InfoList, tid, title, contents, online_times, pay_rules)

struct OTHori_Title {
    std::string ID;
    std::string title;
    std::string contents;
    std::string total_money;
};
PLAT_MODEL_ID(OTHori_Title, ID, ID, title, contents, total_money)

struct OTMenu_Info {
    std::vector<std::shared_ptr<OTMenu_InfoList>> list;
    std::string online_times;  // seconds, as text
    std::string total_money;
    std::vector<std::shared_ptr<OTHori_Title>> horizontal_title;
};
PLAT_MODEL(OTMenu_Info, list, online_times, total_money, horizontal_title)

// ---- Holiday welfare ("10") -------------------------------------------------------------------
struct HGProp_List {
    std::string ID;
    std::string contents;
    std::string title;
    std::string total_money;
    std::int64_t is_open = 0;
    std::int64_t is_get = 0;
    std::vector<std::shared_ptr<HGItems>> items;
};
PLAT_MODEL_ID(HGProp_List, ID, ID, contents, title, total_money, is_open, is_get, items)

struct HGList {
    std::vector<std::shared_ptr<HGProp_List>> prop_list;
    std::string ID;
    std::string contents;
    std::string title;
    std::string start_time;
    std::string end_time;
};
PLAT_MODEL_ID(HGList, ID, prop_list, ID, contents, title, start_time, end_time)

struct HGMenu_Info {
    std::shared_ptr<HGList> list;  // one record (a JSON object)
};
PLAT_MODEL(HGMenu_Info, list)

// ---- Resource cabinet ("11") and sponsor tiers ("14") -----------------------------------------
struct RPList {
    std::int64_t is_open = 0;
    std::int64_t free_times = 0;
    std::string ID;
    std::string title;
    std::string rule_content;
    std::string money;
    std::string prop_img;
    std::string game_coin;
    std::int64_t welfare_nums = 0;
    std::int64_t super_welfare_nums = 0;
    std::int64_t prop_get = 0;
    std::int64_t is_buy = 0;
    std::vector<std::shared_ptr<RPFree_Items>> free_items;
    std::vector<std::shared_ptr<RPItems>> items;
};
PLAT_MODEL_ID(RPList, ID, is_open, free_times, ID, title, rule_content, money, prop_img, game_coin, welfare_nums,
              super_welfare_nums, prop_get, is_buy, free_items, items)

struct RPMenu_Info {
    std::vector<std::shared_ptr<RPList>> list;
};
PLAT_MODEL(RPMenu_Info, list)

// ---- Turntables ("12", "13", "15") ------------------------------------------------------------
struct WTMenu_Info {
    std::string title;
    std::string rule_content;
    std::int64_t welfare_nums = 0;
    std::vector<std::shared_ptr<WTItems>> items;
    std::shared_ptr<WTRareItems> rare_items;
};
PLAT_MODEL(WTMenu_Info, title, rule_content, welfare_nums, items, rare_items)

struct STMenu_Info {
    std::string title;
    std::string rule_content;
    std::int64_t super_welfare_nums = 0;
    std::int64_t extra_items_nums = 0;
    std::int64_t super_welfare_nums_use = 0;
    std::shared_ptr<Select_Extra_Items> select_extra_items;
    std::vector<std::shared_ptr<STItems>> items;
};
PLAT_MODEL(STMenu_Info, title, rule_content, super_welfare_nums, extra_items_nums, super_welfare_nums_use,
           select_extra_items, items)

struct BTRules {
    std::string ID;
    std::string online_times;  // empty when the rule grants at once
    std::int64_t get_nums = 0;
    std::int64_t is_open = 0;
    std::int64_t is_get = 0;
};
PLAT_MODEL_ID(BTRules, ID, ID, online_times, get_nums, is_open, is_get)

struct BTList {
    std::string ID;
    std::string title;
    std::string content;
    std::int64_t bugs_nums = 0;
    std::vector<std::shared_ptr<BTRules>> rules;
    std::vector<std::shared_ptr<BTItems>> items;
    std::shared_ptr<BTRareItems> rare_items;
};
PLAT_MODEL_ID(BTList, ID, ID, title, content, bugs_nums, rules, items, rare_items)

struct BTMenu_Info {
    std::shared_ptr<BTList> list;  // one record (a JSON object)
};
PLAT_MODEL(BTMenu_Info, list)

// ---- Lucky-card flop ("19") -------------------------------------------------------------------
struct LFCoin {
    std::int64_t bj_coin = 0;
    std::int64_t zz_coin = 0;
};
PLAT_MODEL(LFCoin, bj_coin, zz_coin)

// is_get: 0 not met, 1 claimable, 2 claimed.
struct LFTime_rules {
    std::int64_t online_times = 0;
    std::int64_t get_nums = 0;
    std::int64_t is_get = 0;
};
PLAT_MODEL(LFTime_rules, online_times, get_nums, is_get)

struct LFConfig {
    std::string rules;
    std::int64_t bj_progress_bar = 0;
    std::int64_t zz_progress_bar = 0;
    std::vector<std::shared_ptr<LFItems>> bj_items;
    std::vector<std::shared_ptr<LFItems>> zz_items;
    std::shared_ptr<::bj_items_curr> bj_items_curr;
    std::shared_ptr<::zz_items_curr> zz_items_curr;
    std::vector<std::shared_ptr<LFTime_rules>> online_time_rules;
};
PLAT_MODEL(LFConfig, rules, bj_progress_bar, zz_progress_bar, bj_items, zz_items, bj_items_curr, zz_items_curr,
           online_time_rules)

struct LFList {
    std::string ID;
    std::string money;
    std::string title;
    std::string content;
    std::vector<std::shared_ptr<LFItems>> items;
};
PLAT_MODEL_ID(LFList, ID, ID, money, title, content, items)

struct LFMenu_Info {
    std::vector<std::shared_ptr<LFList>> list;
    std::shared_ptr<LFCoin> coin;
    std::shared_ptr<LFConfig> config;
};
PLAT_MODEL(LFMenu_Info, list, coin, config)

// ---- Infinite-recharge tap game ("20") --------------------------------------------------------
// The online-time rules read as the flop's.
using IRTime_rules = LFTime_rules;

struct IRPay_rules {
    std::int64_t total_money = 0;  // an integer here, text everywhere else
    std::int64_t get_nums = 0;
    std::int64_t is_get = 0;
};
PLAT_MODEL(IRPay_rules, total_money, get_nums, is_get)

struct IRConfig {
    std::string title;
    std::string content;
    std::string rules;
    std::vector<plat::Json> money_list;  // the tiers as received: numbers or decimal texts
    std::int64_t select_money = 0;
    std::vector<std::shared_ptr<IRTime_rules>> online_time_rules;
    std::vector<std::shared_ptr<IRPay_rules>> pay_rules;
    std::int64_t nums = 0;
};
PLAT_MODEL(IRConfig, title, content, rules, money_list, select_money, online_time_rules, pay_rules, nums)

struct IRMenu_Info {
    std::shared_ptr<IRConfig> config;
};
PLAT_MODEL(IRMenu_Info, config)
