#!/usr/bin/env python3
"""Writes the seed corpora of the page bridge and channel replies fuzz targets: every bridge action
with its data (and texts with quotes, line breaks and broken escapes), and for each channel request
the answers the server gives (success, failure codes, missing or odd fields, bodies that are not
JSON). A reply seed's first byte picks the request: 0 "/init" at launch, 1 "/init" after sign-in,
2 sign-in, 3 role report, 4 order."""
import json, os

here = os.path.dirname(os.path.abspath(__file__))
bridge = os.path.join(here, "corpus", "bridge_message")
replies = os.path.join(here, "corpus", "channel_replies")
os.makedirs(bridge, exist_ok=True)
os.makedirs(replies, exist_ok=True)

role = {"role_id": "r1", "role_name": "侠客", "role_level": "30", "service_id": "s1", "service_name": "一区",
        "power_value": "999"}
order = dict(role, money="6", good_name="钻石", remark="备注", good_id="g1", game_order_sn="cp1")
messages = {
    "pay": {"action": "pay", "data": order},
    "role": {"action": "uploadGameRoleInfo", "data": role},
    "role_missing": {"action": "uploadGameRoleInfo", "data": {"role_id": "r1", "role_name": "(null)"}},
    "login": {"action": "login"},
    "logout": {"action": "logout"},
    "store": {"action": "openStore"},
    "resources": {"action": "openResourseStore"},
    "discount": {"action": "onOpenSuperDiscount"},
    "unknown": {"action": "dance", "data": {"x": 1}},
    "data_not_object": {"action": "pay", "data": [1, "two"]},
    "quotes": {"action": "pay", "data": dict(order, good_name="it's \\ a \"gift\"\n\u2028</script>")},
}
for name, message in messages.items():
    with open(os.path.join(bridge, name), "w", encoding="utf-8") as f:
        json.dump(message, f, ensure_ascii=False)
raw = {
    "lone_surrogate": '{"action":"pay","data":{"good_name":"\\ud800x","remark":"\\udc00"}}',
    "not_json": "action=pay",
    "array": '[{"action":"login"}]',
    "empty": "",
    "numbers": '{"action":"uploadGameRoleInfo","data":{"role_id":7,"service_id":1e400,"service_name":null,"role_name":true}}',
}
for name, text in raw.items():
    with open(os.path.join(bridge, name), "w", encoding="utf-8") as f:
        f.write(text)


def reply(code, data, msg="success"):
    return {"code": code, "msg": msg, "data": data}


notice = {"notice_title": "公告", "notice_content": "内容", "notice_type": "1"}
answers = {
    0: {"init_plain": reply(200, {}),
        "init_notice_text": reply(200, {"notice_data": notice}),
        "init_notice_page": reply(200, {"notice_data": dict(notice, notice_type="2", notice_url="http://notice.test/n")}),
        "init_notice_link": reply(200, {"notice_data": dict(notice, notice_type="3", url_content="查看",
                                                           url="javascript:alert(1)")}),
        "init_extend": reply(200, {"extend_status": "1"}),
        "init_notice_list": reply(200, {"notice_data": [notice]})},
    1: {"init_login_extend": reply(200, {"extend_status": "1"})},
    2: {"signin_ok": reply(200, {"super_user_id": "SU1", "token": "channel-token-1", "channel_id": "1"}),
        "signin_short_token": reply(200, {"super_user_id": "SU1", "token": "abc"}),
        "signin_refused": reply(400, {}, "账号异常"),
        "signin_numbers": reply(200, {"super_user_id": 12, "token": 123456789})},
    3: {"role_ok": reply(200, {"role_id": "CR7"}),
        "role_failed": reply(500, None, "")},
    4: {"order_ok": reply(200, {"order_id": "O1", "extend_status": "0"}),
        "order_extend": reply(200, {"order_id": "O2", "extend_status": "1"}),
        "order_no_id": reply(200, {"extend_status": "1"}),
        "order_refused": reply(400, {}, "下单失败")},
}
for flow, seeds in answers.items():
    for name, body in seeds.items():
        with open(os.path.join(replies, name), "wb") as f:
            f.write(bytes([flow]) + json.dumps(body, ensure_ascii=False).encode())
for flow in range(5):
    with open(os.path.join(replies, "not_json_%d" % flow), "wb") as f:
        f.write(bytes([flow]) + b"<html>502 Bad Gateway</html>")
