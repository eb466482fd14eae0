#pragma once
// The channel server's pages behind the core's pop-ups (prefix "/channel") and the simulated
// WeChat mobile checkout (prefix "/wxpay", the loopback stand-in of the checkout setting). The
// wallet icons are the image host's pictures (operator_sim_pictures.h).
//
//   GET  /channel/notice/index?game_id&platform_id   age notice: {"code": 200, "data": {"title", "content"}}
//   GET  /channel/notice/page                       a start-up notice's page (this week's update)
//   GET  /channel/usertrumpet/index?game_id&plat_id  sub-accounts: {"code": 200, "data": [...]}
//   GET  /channel/pay/index?order_id&pay_type&random&sign
//        the web pay page, signed md5(order_id + pay_type + random + channel key); a page whose
//        script goes to the WeChat checkout (pay_type "2") or to an Alipay wallet address
//        (pay_type "1"). A bad signature is answered 403 "签名错误".
//   GET  /channel/checkorder/index?order_id          {"code": 200} paid, {"code": 201} not paid
//   GET  /wxpay/cgi-bin/mmpayweb-bin/checkmweb?prepay_id&...&redirect_url
//        the checkout: needs a "Referer" and a "redirect_url"; then goes to "weixin://wap/pay?..."
//        and, unless told otherwise, counts the order as paid.
// The channel GET routes that answer JSON require the SDK identity headers (answered code 401
// otherwise).
//
// State under "channel" (every member optional):
//   {"signKey": "...",                        // else the client's settings file (channel.json)
//    "notice": {"title": "...", "content": "..."},   // "/notice/index" data; null: code 201
//    "subAccounts": [{"role_name", "service_name", "super_user_id", "token"}, ...],
//    "pay": {"paidOnCheckout": true,           // the checkout marks the order paid
//            "alipayFromApp": true},           // Alipay page uses "alipay://alipayclient/?{...}"
//    "orders": {"<order_id>": {"paid": false, "pay_type": "2", "checkouts": 0}}}
#include "operator_sim.h"

namespace opsim {

void installChannelPopupRoutes(OperatorSim& sim);

// The channel signing key the simulator checks with: the state's, else the client's settings.
std::string channelSignKey(const Json& state);

}  // namespace opsim
