/*
 * Plays the channel server and the WeChat checkout for the client's pop-ups, without moving money.
 * A signed pay page records the order and sends the browser by script to the checkout or to an
 * Alipay wallet address; the checkout counts the visit, may mark the order paid and forwards to
 * the WeChat address. The order check then reads that mark. These steps share the entries under
 * "channel.orders", while notices, sub-accounts and payment switches come from the state or from
 * built-in defaults.
 */
#include "channel_popup_routes.h"

#include <cctype>

#include "channel_server.h"
#include "operator_sim_helpers.h"
#include "platform/crypto/md5.h"

namespace opsim {
namespace {

// Shared by the route and the pay page's link to it, so the two cannot drift apart; the link adds
// the "/wxpay" prefix itself.
constexpr const char* kCheckoutPath = "/cgi-bin/mmpayweb-bin/checkmweb";

// Form-text escaping: everything but A-Z a-z 0-9 "-._~" as %XX.
std::string formEncode(const std::string& text) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    // Going through unsigned char keeps the bytes of Chinese text from turning negative, which
    // isalnum and the table lookups could not take. A "/" (0x2F) comes out as "%2F".
    for (const unsigned char c : text) {
        if (std::isalnum(c) != 0 || c == '-' || c == '.' || c == '_' || c == '~') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

// Parsed on first use and shared afterwards. The layout mirrors the "channel" part of the state,
// so the same key paths work on both.
const Json& popupDefaults() {
    static const Json value = Json::parse(R"({
        "notice": {"title": "适龄提示", "content": "本游戏适合16岁以上的玩家进入。"},
        "subAccounts": [
            {"role_name": "小号一", "service_name": "一区", "super_user_id": "9001", "token": "t-9001"},
            {"role_name": "小号二", "service_name": "二区", "super_user_id": "9002", "token": "t-9002"}],
        "pay": {"paidOnCheckout": true, "alipayFromApp": true}
    })");
    return value;
}

// The default applies only when the state lacks the key. A value there that is not a boolean
// counts as false, so "paidOnCheckout": 1 switches the flag off.
bool payFlag(const Json& state, const std::string& path) {
    const Json* value = plat::findKeyPath(state, "channel.pay." + path);
    if (value == nullptr) value = plat::findKeyPath(popupDefaults(), "pay." + path);
    return value != nullptr && value->is_boolean() && value->get<bool>();
}

// Finds or creates the entry, replacing any level on the way that is not an object. The result
// refers into the state, so callers' writes last; it suits handlers that change an order, not ones
// that merely look.
Json& order(Json& state, const std::string& id) {
    if (!state.is_object()) state = Json::object();
    Json& channel = state["channel"];
    if (!channel.is_object()) channel = Json::object();
    Json& orders = channel["orders"];
    if (!orders.is_object()) orders = Json::object();
    Json& entry = orders[id];
    if (!entry.is_object()) entry = Json{{"paid", false}, {"checkouts", 0}};
    return entry;
}

// A text as a script string literal that cannot end the script element.
std::string scriptLiteral(const std::string& text) {
    std::string out = "\"";
    for (const char c : text) {
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            // An HTML parser looks for the closing script tag before any script runs, so a quoted
            // "<" could still end the element. JavaScript reads the escape back as "<", leaving
            // the address unchanged.
            case '<':
                out += "\\u003c";
                break;
            case '\n':
                out += "\\n";
                break;
            default:
                out += c;
        }
    }
    return out + "\"";
}

// Moves on by script rather than by an HTTP redirect, so the client must run the page, and the
// next request can name it as "Referer", which the checkout insists on. The title is inserted
// unescaped; callers pass fixed texts.
SimReply goTo(const std::string& title, const std::string& address) {
    return SimReply::text("<!doctype html><html><head><meta charset=\"utf-8\"><title>" + title +
                              "</title></head><body>正在跳转…<script>location.href = " + scriptLiteral(address) +
                              ";</script></body></html>",
                          "text/html; charset=utf-8");
}

// Inserts the text as it is, so it has to be valid HTML already. Callers that give no status
// answer 200 even for a refusal, as the checkout does.
SimReply popupPage(const std::string& text, int status = 200) {
    return SimReply::text("<!doctype html><html><head><meta charset=\"utf-8\"></head><body>" + text + "</body></html>",
                          "text/html; charset=utf-8", status);
}

// The page a start-up notice of the page kind shows: this week's update, laid out for a phone in
// the game's parchment and red.
constexpr const char* kNoticePage =
    "<!DOCTYPE html><html lang=\"zh\"><head><meta charset=\"utf-8\">"
    "<meta name=\"viewport\" content=\"width=device-width,initial-scale=1\"><title>更新公告</title><style>"
    "*{box-sizing:border-box}"
    "body{margin:0;font:14px/1.6 'Noto Sans CJK SC',sans-serif;background:#FFF7E8;color:#4A2C12}"
    "header{margin:0 10px;padding:10px 2px 6px;border-bottom:1px dashed #D9A54A;text-align:center}"
    "header h1{margin:0;font-size:16px;color:#9B1C14;letter-spacing:2px}"
    "header p{margin:0;font-size:12px;color:#8A6A45}"
    "section{margin:8px 10px;padding:6px 10px;background:#fff;border:1px solid #F0D9AE;border-radius:8px}"
    "h2{margin:0;font-size:14px;color:#B3261E}"
    "h2:before{content:'◆ ';color:#D9A54A;font-size:11px;vertical-align:1px}"
    "p,ul{margin:0;font-size:13px}ul{padding-left:18px}"
    "b{color:#B3261E}"
    "</style></head><body>"
    "<header><h1>版本更新公告</h1><p>新版本即将上线，感谢您的支持！</p></header>"
    "<section><h2>维护时间</h2><p>每周二 6:00-8:00，维护期间无法登录游戏。</p></section>"
    "<section><h2>更新内容</h2><ul><li>新增坐骑“赤焰麒麟”，可在商城兑换。</li>"
    "<li>跨服战第三赛季开启。</li><li>优化背包整理与组队匹配。</li></ul></section>"
    "<section><h2>维护补偿</h2><p>维护结束后全服发放 <b>元宝×200</b>、<b>体力药水×5</b>，请到邮件领取。</p></section>"
    "</body></html>";

// Uses the address the client itself reached, so links lead back to the same host and port; the
// fallback has no port.
std::string origin(const SimRequest& request) { return "http://" + request.header("Host").value_or("127.0.0.1"); }

}  // namespace

// An empty key makes the pay page refuse every request, however it is signed.
std::string channelSignKey(const Json& state) { return partSignKey(state, "channel"); }

void installChannelPopupRoutes(OperatorSim& sim) {
    sim.route("channel", "GET", "/notice/index", [](const SimRequest& request, Json& state) {
        if (auto problem = channelIdentityProblem(request)) return codedReply(401, *problem, Json::array());
        if (!request.param("game_id") || !request.param("platform_id"))
            return codedReply(400, "参数错误", Json::array());
        // The checks run from identity to fields to content, so a request failing several gets the
        // first code. A null notice is an answer in its own right and gives 201, not an error.
        const Json& notice = stateSection(state, "channel", "notice", popupDefaults());
        if (notice.is_null()) return codedReply(201, "暂无公告", Json::array());
        return codedReply(200, "success", notice);
    });

    sim.route("channel", "GET", "/notice/page",
              [](const SimRequest&, Json&) { return SimReply::text(kNoticePage, "text/html; charset=utf-8"); });

    sim.route("channel", "GET", "/usertrumpet/index", [](const SimRequest& request, Json& state) {
        if (auto problem = channelIdentityProblem(request)) return codedReply(401, *problem, Json::array());
        // The platform field is "plat_id" here but "platform_id" for the notice; the names are not
        // interchangeable.
        if (!request.param("game_id") || !request.param("plat_id")) return codedReply(400, "参数错误", Json::array());
        return codedReply(200, "success", stateSection(state, "channel", "subAccounts", popupDefaults()));
    });

    sim.route("channel", "GET", "/pay/index", [](const SimRequest& request, Json& state) {
        const auto id = request.param("order_id");
        const auto type = request.param("pay_type");
        const auto random = request.param("random");
        const auto sign = request.param("sign");
        const std::string key = channelSignKey(state);
        // The presence tests must come first, as the hash dereferences all four values. The parts
        // are joined without separators: order "77", type "2" and random "abc" hash as "772abc"
        // plus the key.
        if (!id || !type || !random || !sign || key.empty() || plat::md5Hex(*id + *type + *random + key) != *sign) {
            return popupPage("签名错误", 403);
        }
        if (*type != "1" && *type != "2") return popupPage("支付方式错误", 400);
        // Reached only with a good signature and a known type, so refused requests leave no order
        // behind.
        Json& entry = order(state, *id);
        entry["pay_type"] = *type;
        // The order id travels as "wx" plus the id, so 77 becomes "wx77" and the checkout strips
        // the prefix again. The return address is escaped to stay a single query value.
        if (*type == "2") {
            // The merchant page sends its own return address; the client replaces it.
            const std::string checkout = origin(request) + "/wxpay" + kCheckoutPath + "?prepay_id=wx" +
                                         formEncode(*id) + "&package=1" +
                                         "&redirect_url=" + formEncode(origin(request) + "/channel/pay/done");
            return goTo("微信支付", checkout);
        }
        // Escaped again as a whole below, since its own "=" and "&" would otherwise split the
        // wallet address. Neither Alipay form touches the order's "paid" mark.
        const std::string data = "order_id=" + *id + "&total_fee=1";
        if (payFlag(state, "alipayFromApp")) {
            const Json payload = {{"requestType", "SafePay"}, {"fromAppUrlScheme", "alipays"}, {"dataString", data}};
            return goTo("支付宝", "alipay://alipayclient/?" + formEncode(payload.dump()));
        }
        return goTo("支付宝", "alipays://platformapi/startapp?appId=20000067&url=" + formEncode(data));
    });

    sim.route("channel", "GET", "/checkorder/index", [](const SimRequest& request, Json& state) {
        if (auto problem = channelIdentityProblem(request)) return codedReply(401, *problem, Json::array());
        const auto id = request.param("order_id");
        if (!id) return codedReply(400, "参数错误", Json::array());
        // Looks without creating, unlike order(), so asking about an unknown id adds nothing to
        // the state. An unknown order, a missing mark and a non-boolean mark all answer 201.
        const Json* orders = plat::findKeyPath(state, "channel.orders");
        const Json* entry = orders != nullptr ? plat::findKey(*orders, *id) : nullptr;
        const Json* paid = entry != nullptr ? plat::findKey(*entry, "paid") : nullptr;
        if (paid != nullptr && paid->is_boolean() && paid->get<bool>())
            return codedReply(200, "已支付", Json::object());
        return codedReply(201, "未支付", Json::object());
    });

    // Only shows a text; reaching it does not mark an order paid.
    sim.route("channel", "GET", "/pay/done", [](const SimRequest&, Json&) { return popupPage("支付完成"); });

    sim.route("wxpay", "GET", kCheckoutPath, [](const SimRequest& request, Json& state) {
        // The checkout serves only requests that come from the merchant's site and say where to return.
        const auto prepay = request.param("prepay_id");
        // The return address is merely required to be present; its value is not used.
        if (!request.header("Referer") || !request.param("redirect_url") || !prepay)
            return popupPage("商家参数格式有误");
        // Removes one leading "wx" at most, so an order really called "wx5" arrives as "wxwx5" and
        // is found again. An id without the prefix is taken whole.
        const std::string id = prepay->rfind("wx", 0) == 0 ? prepay->substr(2) : *prepay;
        Json& entry = order(state, id);
        // A missing or unreadable count starts from 0, so the first visit stores 1.
        entry["checkouts"] = plat::asInt64(plat::findKey(entry, "checkouts")).value_or(0) + 1;
        // The mark is only ever set here, so switching the flag off later does not undo an order
        // already paid.
        if (payFlag(state, "paidOnCheckout")) entry["paid"] = true;
        return goTo("微信支付", "weixin://wap/pay?prepayid%3D" + formEncode(*prepay) + "&package=1&noncestr=1");
    });
}

}  // namespace opsim
