/*
 * Builds the account's phone-sized HTML pages and registers the four fixed ones as GET routes.
 * accountWebPage wraps a body in a full document with the style sheet inlined, so a page needs no
 * second request for its look. installAccountPageRoutes composes each body from card() blocks and
 * lists, renders it once at registration and gives the finished text to a handler that reads
 * neither the request nor the state. Heading, tagline and body go into the markup as they are, so
 * callers must pass text that is already valid HTML.
 */
#include "account_pages.h"

#include <string_view>

#include "account_server.h"

namespace opsim {
namespace {

// Adjacent literals join into one string, so a break inside a value needs its own space: the one
// after "16px" in the .btn margin keeps it apart from "4px". The negative top margin of main pulls
// the first card 20px up into the header's 34px bottom padding, leaving 14px under the header
// text; the short-view rules change both values together (28px and 18px, leaving 10px). That media
// block has to stay last, since it has the same specificity as the rules it overrides.
constexpr const char* kStyle =
    "*{box-sizing:border-box}"
    "body{margin:0;font:15px/1.6 'Noto Sans CJK SC',sans-serif;background:#F3F1FA;color:#2A2838}"
    "header{padding:18px 18px 34px;background:linear-gradient(135deg,#6137E7,#8E6BFF);color:#fff}"
    "header h1{margin:0;font-size:20px;font-weight:700;letter-spacing:1px}"
    "header p{margin:4px 0 0;font-size:13px;color:#EDE7FF}"
    "main{margin-top:-20px;padding:0 12px 16px}"
    ".card,ul,.who{background:#fff;border-radius:14px;box-shadow:0 4px 14px rgba(97,55,231,.12);margin:0 0 12px}"
    ".card{padding:12px 16px}"
    ".card h2{margin:0 0 4px;font-size:15px;color:#6137E7}"
    ".card h2:before{content:'';display:inline-block;width:4px;height:14px;margin-right:8px;border-radius:2px;"
    "background:#8E6BFF;vertical-align:-1px}"
    ".card p{margin:4px 0;font-size:14px;color:#4E4A63}"
    ".who{padding:12px 16px;font-weight:700;color:#2A2838}"
    "ul{list-style:none;padding:0 16px}"
    "li{display:flex;justify-content:space-between;align-items:center;gap:12px;padding:12px 0;"
    "border-bottom:1px solid #EFECF7;font-size:14px}"
    "li:last-child{border-bottom:0}"
    "li b{font-weight:600}"
    "li span{color:#6137E7;font-weight:700;text-align:right}"
    ".btn{display:block;margin:16px "
    "4px;padding:12px;border-radius:24px;background:linear-gradient(90deg,#6137E7,#8E6BFF);"
    "color:#fff;text-align:center;text-decoration:none;font-weight:700;box-shadow:0 6px 14px rgba(97,55,231,.3)}"
    ".err{margin:8px 4px;padding:12px 16px;border-radius:14px;background:#FFF0F0;color:#C62828;font-weight:700}"
    "main>p{margin:8px 4px;font-size:13px;color:#7E7A93}"
    ".note{margin:8px 4px;font-size:12px;color:#7E7A93;text-align:center}"
    // A short view (a panel over the sign-in form) keeps more of the page for the content.
    "@media (max-height:400px){header{padding:12px 16px 28px}header h1{font-size:17px}header p{font-size:12px}"
    "main{margin-top:-18px}}";

std::string card(std::string_view heading, std::string_view text) {
    return "<section class=\"card\"><h2>" + std::string(heading) + "</h2>" + std::string(text) + "</section>";
}

SimReply page(const std::string& html) { return SimReply::text(html, "text/html; charset=utf-8"); }

}  // namespace

// The heading fills both the document title and the h1. An empty tagline leaves out its paragraph
// altogether, so no empty element with a margin remains in the header.
std::string accountWebPage(const std::string& heading, const std::string& tagline, const std::string& body) {
    return "<!DOCTYPE html><html lang=\"zh\"><head><meta charset=\"utf-8\">"
           "<meta name=\"viewport\" content=\"width=device-width,initial-scale=1\"><title>" +
           heading + "</title><style>" + kStyle + "</style></head><body><header><h1>" + heading + "</h1>" +
           (tagline.empty() ? "" : "<p>" + tagline + "</p>") + "</header><main>" + body + "</main></body></html>";
}

void installAccountPageRoutes(OperatorSim& sim) {
    const std::string base(kAccountBasePath);
    // Captures by reference because it runs only within this function. The paths have no leading
    // slash, and none is added when they are joined to the base.
    auto get = [&](std::string_view path, std::string html) {
        // The handler outlives this call, so it holds its own copy of the page text.
        sim.route("account", "GET", base + std::string(path), [html](const SimRequest&, Json&) { return page(html); });
    };
    get("Agreement/xieyi",
        accountWebPage(
            "用户协议", "请您在注册、登录前仔细阅读",
            card("一、服务内容",
                 "<p>我们为您提供游戏账号注册、登录、充值、客服等服务，具体以游戏内实际提供为准。</p>") +
                card("二、账号安全",
                     "<p>账号仅限本人使用，请妥善保管密码；因您自身原因造成的账号损失由您自行承担。</p>") +
                card("三、文明游戏", "<p>请遵守法律法规与游戏规则，不得使用外挂、恶意刷取或发布违规内容。</p>") +
                card("四、个人信息", "<p>我们仅在提供服务所必需的范围内收集和使用您的信息，并依法保护。</p>") +
                "<p class=\"note\">继续使用即表示您已阅读并同意本协议</p>"));
    get("Agreement/Information2",
        accountWebPage("防沉迷系统详情", "健康游戏，从实名认证开始",
                       card("实名认证", "<p>所有玩家须使用真实身份信息完成实名认证，未认证的账号无法进入游戏。</p>") +
                           card("未成年人游戏时间",
                                "<p>未成年人仅可在周五、周六、周日和法定节假日的 20:00-21:00 进入游戏，每日累计不超过 "
                                "1 小时。</p>") +
                           "<ul><li><b>未满 8 周岁</b><span>不可充值</span></li>"
                           "<li><b>8-16 周岁</b><span>单次 ≤50 元 · 每月 ≤200 元</span></li>"
                           "<li><b>16-18 周岁</b><span>单次 ≤100 元 · 每月 ≤400 元</span></li></ul>"
                           "<p class=\"note\">您的身份信息仅用于实名认证，我们将严格保密</p>"));
    get("Agreement/tx", accountWebPage("用户头衔等级说明", "头衔随充值与活跃度提升，等级越高特权越多",
                                       "<ul><li><b>Lv1 见习玩家</b><span>注册即得</span></li>"
                                       "<li><b>Lv2 青铜玩家</b><span>活跃 7 天</span></li>"
                                       "<li><b>Lv3 白银玩家</b><span>累计充值 100 元</span></li>"
                                       "<li><b>Lv4 黄金玩家</b><span>累计充值 500 元</span></li>"
                                       "<li><b>Lv5 铂金玩家</b><span>累计充值 2000 元</span></li>"
                                       "<li><b>Lv6 钻石玩家</b><span>累计充值 5000 元</span></li></ul>" +
                                           card("头衔特权",
                                                "<p>评论区展示专属头衔标识；Lv4 起评论优先展示，"
                                                "Lv6 每月可领取专属礼包。</p>")));
    get("Agreement/yz",
        accountWebPage("评论规则", "请文明发言，优质评论可获得金币奖励",
                       card("发言规范", "<p>禁止发布广告、辱骂、涉政及其他违规内容，违者将被删除评论并禁言。</p>") +
                           card("优质评论奖励", "<p>被官方评为优质的评论，作者可获得 10-100 金币奖励。</p>") +
                           card("点赞与回复", "<p>每位玩家对同一条评论只能点赞一次，回复同样遵守发言规范。</p>")));
}

}  // namespace opsim
