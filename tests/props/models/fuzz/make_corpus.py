#!/usr/bin/env python3
"""Writes the seed corpus of the activity-model fuzz target: one "/newmenu/index" data object per
activity id (files "activity_<id>"), a few shop answers and a few malformed answers."""
import json, os, sys

here = os.path.dirname(os.path.abspath(__file__))


def item(n, **extra):
    return dict({"amount": n, "desc": "道具%d" % n, "mid": str(1000 + n), "bind": 1, "type": 2,
                 "name": "宝石%d" % n, "icon": "http://127.0.0.1:8080/i/%d.png" % n}, **extra)


def envelope(menu_id, payload):
    return {"rule_1": "活动期间充值可领取", "rule_2": "规则", "rule_3": "", "id": int(menu_id), "game_id": "1001",
            "title": "活动%s" % menu_id, "role_id": "r1", "day_gift_get": "0", "menu_id": menu_id,
            "server_id": 3, "menu_info": payload}


gift_menu = {"get_nums": 0, "total_money": "128", "list": [
    {"good_id": "g%d" % i, "lost_time": 3600 * i, "money": "6", "pay_money": 30, "good_name": "礼包", "is_buy": i % 2,
     "refresh_time": "60", "is_get": 0, "id": i, "total_money": "100", "title": "第%d档" % i, "is_open": "1",
     "items": [item(i), item(i + 1)]} for i in range(1, 4)]}
payloads = {
    "2": {"refresh_time": "3600", "name": "限时礼包", "list": [
        {"good_id": "101", "gift_name": "超值", "is_buy": 0, "gift_money": "6", "optional_num": 2, "is_all_fixed": 1,
         "fixed_gift": [item(1), item(2)], "optional_gift": [item(3), item(4), item(5)]}]},
    "3": gift_menu, "4": gift_menu, "5": gift_menu, "7": gift_menu, "9": gift_menu, "18": gift_menu,
    "6": {"total_money": "50", "list": [{"id": 3, "content": "规则", "total_money": "50", "title": "首档",
          "refresh_time": 86400, "day_nums": 7, "list": [{"full_id": 12, "total_money": "30", "title": "累充",
          "is_get": 0, "is_open": 1, "items": [item(1, state=0, itemW=40.5, margin=2)]}]}]},
    "8": {"online_times": 3600, "total_money": "6", "horizontal_title": [{"id": 1, "title": "6元"}, {"id": 2, "title": "30元"}],
          "list": [{"tid": "1", "online_times": "30", "pay_rules": [{"pid": "1", "is_open": 1, "is_get": 0, "items": item(1)},
                                                                     {"pid": "2", "is_open": 0, "is_get": 0, "items": [item(2)]}]}]},
    "10": {"list": {"id": 5, "title": "春节", "contents": "新春快乐", "start_time": "2.1", "end_time": "2.7",
                    "prop_list": [{"id": "p1", "title": "初一", "total_money": "6", "is_open": 1, "is_get": "1", "items": [item(1)]}]}},
    "11": {"list": [{"id": 1, "is_open": 0, "is_buy": 0, "free_times": "86400", "money": "30", "prop_get": 0,
                     "free_items": [item(1)], "items": [item(2), item(3)]}]},
    "12": {"title": "福利转盘", "rule_content": "每日", "welfare_nums": "3", "items": [item(i) for i in range(8)], "rare_items": item(9)},
    "13": {"super_welfare_nums": 2, "extra_items_nums": 10, "super_welfare_nums_use": "4", "select_extra_items": item(9),
           "items": [item(i) for i in range(8)]},
    "15": {"list": {"id": "1", "title": "转盘", "bugs_nums": 5, "items": [item(i) for i in range(7)], "rare_items": [],
                    "rules": [{"id": 1, "get_nums": 1, "is_open": 1, "is_get": 0}, {"id": 2, "online_times": 30, "get_nums": "2"}]}},
    "19": {"list": [{"id": 1, "money": "1", "title": "白金令牌", "items": [item(1)]}, {"id": 2, "money": 100, "title": "至尊令牌"}],
           "coin": {"bj_coin": "3", "zz_coin": 0},
           "config": {"rules": "翻牌", "bj_progress_bar": 0, "zz_progress_bar": "2", "bj_items": [item(1)], "zz_items": [item(2)],
                      "zz_items_curr": item(3), "online_time_rules": [{"online_times": 30, "get_nums": 1, "is_get": 3}]}},
    "20": {"config": {"rules": "刷充", "money_list": [6, "30", 98, None], "select_money": "30", "nums": 0,
                      "online_time_rules": [{"online_times": "30", "get_nums": 1, "is_get": 2}],
                      "pay_rules": [{"total_money": "100", "get_nums": 2, "is_get": 1}]}},
}
payloads["14"] = payloads["11"]


def text(value):
    return json.dumps(value, ensure_ascii=False, separators=(",", ":")).encode()


seeds = {"activity_%s" % menu_id: text(envelope(menu_id, payload)) for menu_id, payload in payloads.items()}
seeds.update({
    "shop_coins_gift": text([{"gift_id": 1, "gift_status": "2", "gift_title": "签到", "gift_desc": "d"}, {"gift_status": 1}]),
    "shop_gift": text([{"id": 5, "status": "1", "title": "t", "coins": 100, "items": [item(1)]}, {"items": {}}]),
    "wrong_kinds": text({"id": {}, "day_gift_get": "99999999999999999999", "menu_info": {"list": "x", "config": [1],
                         "coin": 3, "items": {"amount": 1}, "refresh_time": {"a": 1}}}),
    "huge_numbers": text({"day_gift_get": 1e300, "menu_info": {"list": [{"amount": -1e300, "itemW": 1e308, "lost_time": 9.3e18}]}}),
    "deep": b'{"menu_info":{"config":{"money_list":[' + b"[" * 400 + b"]" * 400 + b"]}}}",
    "empty": b"",
    "not_json": b"{\"id\": 7, \"menu_info\": ",
    "bare_text": b"\"2\"",
    "not_utf8": b"{\"title\":\"\xff\xfe\",\"menu_info\":{\"list\":[{\"title\":\"\xc3\"}]}}",
})
out = os.path.join(here, "corpus")
os.makedirs(out, exist_ok=True)
for name, data in seeds.items():
    with open(os.path.join(out, name), "wb") as f:
        f.write(data)
print(f"{len(seeds)} seeds in {out}", file=sys.stderr)
