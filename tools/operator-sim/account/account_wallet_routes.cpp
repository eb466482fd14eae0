/*
 * Serves the player's vouchers, bookable games, messages and coin ledgers. Rows come from fixed
 * tables, and a hash of user name and purpose varies them, so the same player gets the same rows
 * on each request without their being stored. Only voucher claims and read messages are recorded,
 * under "couponClaims" and "newsRead" in the account state, and the list routes merge them into
 * the generated rows. Most lists then pass through paged, which cuts out the page asked for.
 */
#include "account_wallet_routes.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "account_server.h"
#include "account_welfare_routes.h"
#include "operator_sim_pictures.h"
#include "platform/foundation/json.h"

namespace opsim {
namespace {

constexpr int kMyCouponsPerPage = 5;
constexpr int kGamesPerPage = 6;
constexpr int kNewsPerPage = 6;
constexpr int kLedgerRowsPerPage = 10;

std::string textOf(const Json& params, const char* key) { return plat::stringAt(params, key).value_or(""); }

// A small number that differs from player to player (and per purpose), so each sees their own data.
std::uint32_t seedOf(const std::string& user, const std::string& purpose) {
    // 32-bit FNV-1a over "user/purpose". The unsigned wrap-around is intended, and the cast to
    // unsigned char keeps bytes above 127, as in UTF-8 names, from being sign-extended. Changing
    // the hash changes every generated list.
    std::uint32_t h = 2166136261u;
    for (char ch : user + "/" + purpose)
        h = (h ^ static_cast<unsigned char>(ch)) * 16777619u;
    return h;
}

// Returns account[key][user], creating both levels as objects. A value of another type at either
// level is replaced by an empty object, so this must not be used for members that hold arrays per
// user. Adding members to the parent objects later may invalidate the returned reference.
Json& branch(Json& account, const char* key, const std::string& user) {
    Json& all = account[key];
    if (!all.is_object()) all = Json::object();
    Json& mine = all[user];
    if (!mine.is_object()) mine = Json::object();
    return mine;
}

// ---- Vouchers ----

struct Voucher {
    int cid;
    const char* money;
    const char* pay;
    const char* time;
    // The last date of the time span again, with dashes in place of dots.
    const char* end;
};
// ownedVouchers picks from this table with a literal modulus of 5, so a row added here also needs
// that number changed, or the generated rows will never use it.
const Voucher kVouchers[] = {
    {501, "5", "30", "2026.12.01-2026.12.31", "2026-12-31"},
    {502, "10", "68", "2026.12.01-2027.01.15", "2027-01-15"},
    {503, "30", "198", "2026.12.10-2027.01.31", "2027-01-31"},
    {504, "50", "328", "2026.12.10-2027.02.28", "2027-02-28"},
    {505, "100", "648", "2026.12.12-2027.03.31", "2027-03-31"},
};
constexpr const char* kGameName = "澄屿传说";

Json voucherRow(const Voucher& v, bool claimed) {
    return {{"gamename", kGameName},   {"time", v.time},     {"cid", v.cid},
            {"coupon_money", v.money}, {"pay_money", v.pay}, {"is_get", claimed ? "1" : "0"},
            {"end_time", v.end}};
}

// Compares as text, so the id must match exactly: "501" is found, "0501" is not. The pointer leads
// into the static table and stays valid.
const Voucher* voucherById(const std::string& cid) {
    for (const auto& v : kVouchers) {
        if (std::to_string(v.cid) == cid) return &v;
    }
    return nullptr;
}

// A voucher of the pay sheet's list (state["account"]["coupons"][user]) as my vouchers list it.
Json ownVoucherRow(const Json& v) {
    const std::string time = plat::stringAt(v, "av_time").value_or("");
    // The end date is the last ten characters of the span: "2026.12.01-2026.12.31" gives
    // "2026.12.31", then "2026-12-31". A shorter text is used whole.
    std::string end = time.size() >= 10 ? time.substr(time.size() - 10) : time;
    std::replace(end.begin(), end.end(), '.', '-');
    return {{"gamename", plat::describeAt(v, "gamename")},
            {"time", time},
            {"cid", plat::describeAt(v, "cid")},
            {"coupon_money", plat::describeAt(v, "coupon_money")},
            {"pay_money", plat::describeAt(v, "pay_money")},
            {"is_get", "1"},
            {"end_time", end}};
}

// Vouchers the player owns apart from claims here, and their spent or expired ones. A player the
// scenario gives vouchers (the ones the pay sheet offers) owns those.
Json ownedVouchers(const std::string& user, const Json& claims, bool usable, const Json* own) {
    // The usable list starts with the vouchers claimed through the claim routes, then adds either
    // the scenario's own or generated ones. The other list is generated only and ignores both
    // claims and own.
    Json rows = Json::array();
    if (usable) {
        for (const auto& v : kVouchers) {
            if (claims.contains(std::to_string(v.cid))) rows.push_back(voucherRow(v, true));
        }
        // An array given by the scenario, even an empty one, replaces the generated extras.
        if (own != nullptr && own->is_array()) {
            for (const Json& v : *own)
                rows.push_back(ownVoucherRow(v));
            return rows;
        }
        const std::uint32_t s = seedOf(user, "owned");
        // Gives 3 to 7 extras from consecutive table entries, starting at a place set by the hash.
        // With s % 5 = 4 there are 7, at indexes 4, 0, 1, 2, 3, 4, 0, so a voucher can be listed
        // twice, and also beside a claimed one.
        const int extra = 3 + static_cast<int>(s % 5);
        for (int i = 0; i < extra; ++i) {
            const auto& v = kVouchers[(s + static_cast<std::uint32_t>(i)) % 5];
            Json row = voucherRow(v, true);
            row["gamename"] = i % 2 ? "剑侠情缘录" : kGameName;
            rows.push_back(row);
        }
    } else {
        static const char* kEnds[] = {"2026-11-30", "2026-10-31", "2026-09-30", "2026-08-31"};
        // Gives 2 to 4 rows, so the four end dates are enough for each row to have its own.
        const int n = 2 + static_cast<int>(seedOf(user, "spent") % 3);
        for (int i = 0; i < n; ++i) {
            Json row = voucherRow(kVouchers[i % 5], true);
            row["end_time"] = kEnds[i % 4];
            rows.push_back(row);
        }
    }
    return rows;
}

// ---- Bookings ----

Json games(const std::string& host) {
    struct G {
        const char* name;
        const char* welfare;
        const char* size;
        int players;
        const char* discount;
        std::vector<const char*> fuli;
        const char* icon;
    };
    // Ids are numbered from 3001 in table order and "mybookinglist" picks rows by position, so new
    // games belong at the end; inserting one earlier shifts the ids and the players' bookings.
    static const std::vector<G> kGames = {
        {"星河战纪", "上线送VIP5", "1.2G", 12800, "0.1折", {"首充返利", "每日礼包", "限定坐骑"}, "game_xinghe"},
        {"青云仙途", "登录送神宠", "986M", 8420, "", {"开服冲榜", "月卡福利"}, "game_qingyun"},
        {"武林风云录", "满级送神装", "1.5G", 23410, "2折", {"帮派福利", "每日元宝", "VIP特权", "返利"}, "game_wulin"},
        {"幻境物语", "首充六倍", "756M", 5230, "", {}, "game_huanjing"},
        {"龙城霸业", "送万元充值卡", "1.1G", 19870, "0.5折", {"登录豪礼"}, "game_longcheng"},
        {"三国群英志", "开局送名将", "1.3G", 30200, "", {"名将礼包", "战令福利"}, "game_sanguo"},
        {"山海异闻", "上线领百抽", "1.8G", 15600, "3折", {"百抽福利", "神兽礼包"}, "game_shanhai"},
        {"御剑江湖", "首日送飞剑", "864M", 7650, "", {"新手礼包"}, "game_yujian"},
    };
    Json rows = Json::array();
    int id = 3001;
    for (const auto& g : kGames) {
        Json fuli = Json::array();
        for (const char* f : g.fuli)
            fuli.push_back(f);
        // The picture address is built from the host given with each call, so only the table is
        // static, not the rows.
        rows.push_back({{"id", id},
                        {"pic1", host + picturePath(g.icon)},
                        {"welfare", g.welfare},
                        {"booking", "1"},
                        {"box_discount", g.discount},
                        {"downloadnum", g.players},
                        {"gamesize", g.size},
                        {"gamename", g.name},
                        {"fuli", fuli}});
        ++id;
    }
    return rows;
}

// ---- Messages ----

Json news(const std::string& user, const std::string& pageBase, const Json& read) {
    struct N {
        const char* title;
        const char* content;
        const char* time;
    };
    // Newest first. Ids run from 7001 by position, and "Mynews/news" accepts exactly 7001 to 7008;
    // a ninth message needs that bound raised, or it could not be marked read.
    static const N kNews[] = {
        {"充值到账通知", "您于12月13日充值的648元已到账，获得元宝6480。", "2026-12-13 20:15"},
        {"冬日登录礼开启", "连续登录七天即可领取限定坐骑，快来参加吧！", "2026-12-12 10:00"},
        {"账号安全提醒", "您的账号在新设备登录，如非本人操作请及时修改密码。", "2026-12-11 23:41"},
        {"抵扣券即将过期", "您有1张满68减10的抵扣券将于3天后过期。", "2026-12-10 09:00"},
        {"版本更新公告", "12月版本已更新：新增跨服战场与帮派副本。", "2026-12-08 18:00"},
        {"实名认证完成", "您的实名认证已通过审核。", "2026-12-05 14:30"},
        {"首充礼包已发放", "首充大礼包已发放至游戏内邮箱，请注意查收。", "2026-12-03 12:12"},
        {"欢迎加入", "欢迎来到澄屿传说，祝您游戏愉快！", "2026-12-01 08:00"},
    };
    // Each player's older messages start read; which ones differs from player to player.
    const std::uint32_t s = seedOf(user, "news");
    Json rows = Json::array();
    int i = 0;
    for (const auto& n : kNews) {
        const std::string id = std::to_string(7001 + i);
        // The first three messages start unread for everyone. From the fourth on, bit i of the
        // hash decides, so i = 3 is read when s has the bit of value 8 set.
        const bool wasRead = i >= 3 && ((s >> i) & 1u);
        // A message is read either by the generated start state or by an entry under its id in the
        // player's "newsRead" object; only the presence of the key counts.
        rows.push_back({{"id", 7001 + i},
                        {"status", wasRead || read.contains(id) ? "1" : "0"},
                        {"title", n.title},
                        {"content", n.content},
                        {"addtime", n.time},
                        {"url", pageBase + "Agreement/activity?id=" + id}});
        ++i;
    }
    return rows;
}

// ---- Ledgers ----

struct Ledger {
    const char* path;
    // One remark per tab of the ledger; the request's "screen" chooses among them, counting from
    // 1. It must not be empty, as ledgerRows clamps to its size.
    std::vector<const char*> kinds;
    // Amounts are whole multiples of this, from 1 to 12 times: a unit of 5 gives 5 to 60.
    int unit;
};
const Ledger kLedgers[] = {
    {"Userexpand/getptblog", {"平台币充值"}, 10},
    {"Userexpand/payptblog", {"游戏内消费"}, 6},
    {"Sdkhome/getdjqlog", {"后台代充", "金币兑换", "渠道代充"}, 5},
    {"Sdkhome/paydjqlog", {"游戏充值", "代理撤回"}, 5},
    {"Sdkhome/getstarcoinlog", {"后台发放", "金币兑换"}, 20},
    {"Sdkhome/paystarcoinlog", {"星币消费"}, 8},
};

Json ledgerRows(const Ledger& ledger, const std::string& user, int screen) {
    // An out-of-range screen falls to the nearest tab: with three kinds, 0 becomes the first and 9
    // the third. This keeps the index inside kinds.
    const std::size_t kind = static_cast<std::size_t>(std::clamp(screen, 1, static_cast<int>(ledger.kinds.size())) - 1);
    // The path and tab are part of the purpose, so each tab has rows of its own, and they stay the
    // same while the client pages through them.
    const std::uint32_t s = seedOf(user, std::string(ledger.path) + "/" + std::to_string(kind));
    // Gives 4 to 23 rows. The upper limit matters to the time step below.
    const int n = 4 + static_cast<int>(s % 20);
    Json rows = Json::array();
    // Newest first, spread over the last two weeks.
    const int step = 13 * 24 * 60 / n;
    for (int i = 0; i < n; ++i) {
        const int back = i * step + static_cast<int>((s >> (i % 8)) % 97);
        char time[32];
        // Counts back from 23:59 on the 14th: back = 1500 gives day 13, hour 22, minute 59. The
        // largest possible back stays below 13 days, so the day never drops under 2 and no month
        // change has to be handled.
        std::snprintf(time, sizeof time, "2026-12-%02d %02d:%02d", 14 - back / 1440, 23 - (back % 1440) / 60,
                      59 - back % 60);
        const int money = ledger.unit * (1 + static_cast<int>((s >> (i % 16)) % 12));
        rows.push_back({{"time", time}, {"money", std::to_string(money)}, {"remark", ledger.kinds[kind]}});
    }
    return rows;
}

// The result carries the rows under "lists" with "now_page" and "total_page", the names
// "Mynews/listnews" reads back out.
Json paged(const Json& rows, const Json& params, int perPage) { return pageOfRows(rows, askedPage(params), perPage); }

}  // namespace

void installAccountWalletRoutes(OperatorSim& sim) {
    const std::string base(kAccountBasePath);
    auto post = [&](std::string_view path, OperatorSim::Handler handler) {
        sim.route("account", "POST", base + std::string(path), std::move(handler));
    };
    // Both addresses are asked for on each request through the captured simulator, which must
    // outlive the routes.
    auto pageBase = [&sim, base] { return sim.baseURL("account") + base; };
    auto host = [&sim] { return sim.baseURL(); };

    // Sends the whole table unpaged, each row marked with whether this player has claimed it. Even
    // this read creates an empty claims object for a new name.
    post("Sdkdetail/couponlists", plainAccountRoute([](const Json& params, Json& account) -> Json {
             const std::string user = textOf(params, "username");
             if (user.empty()) return {{"a", 0}, {"b", "请先登录"}};
             const Json& claims = branch(account, "couponClaims", user);
             Json rows = Json::array();
             for (const auto& v : kVouchers)
                 rows.push_back(voucherRow(v, claims.contains(std::to_string(v.cid))));
             return {{"a", 1}, {"b", ""}, {"c", {{"data", rows}}}};
         }));
    post("Sdkdetail/getcoupon", scrambledAccountRoute([](const Json& params, Json& account) -> Json {
             const std::string user = textOf(params, "username");
             const std::string cid = textOf(params, "cid");
             if (user.empty()) return {{"a", 0}, {"b", "请先登录"}};
             // Checked before branch is called, so an unknown voucher id leaves nothing in the
             // state.
             if (!voucherById(cid)) return {{"a", 0}, {"b", "抵扣券不存在"}};
             Json& claims = branch(account, "couponClaims", user);
             if (claims.contains(cid)) return {{"a", 0}, {"b", "您已领取过该抵扣券"}};
             // The key itself is the claim; the value 1 is not looked at. The check above makes a
             // second claim of the same voucher an error.
             claims[cid] = 1;
             return {{"a", 1}, {"b", "领取成功"}};
         }));
    post("Sdkdetail/getcouponall", scrambledAccountRoute([](const Json& params, Json& account) -> Json {
             const std::string user = textOf(params, "username");
             if (user.empty()) return {{"a", 0}, {"b", "请先登录"}};
             Json& claims = branch(account, "couponClaims", user);
             int added = 0;
             for (const auto& v : kVouchers) {
                 const std::string cid = std::to_string(v.cid);
                 // The comma joins both actions under the if, so added counts new claims only.
                 // When it stays 0 the player already had them all and gets the refusal below.
                 if (!claims.contains(cid)) claims[cid] = 1, ++added;
             }
             if (added == 0) return {{"a", 0}, {"b", "暂无可领取的抵扣券"}};
             return {{"a", 1}, {"b", "领取成功"}};
         }));
    post("Sdkhome/mycoupon", plainAccountRoute([](const Json& params, Json& account) -> Json {
             const std::string user = textOf(params, "username");
             // Only "0" asks for spent or expired vouchers; a missing or different status lists
             // the usable ones.
             const bool usable = textOf(params, "status") != "0";
             // Read after the claims' branch is made: adding it may move the account's members.
             const Json claims = branch(account, "couponClaims", user);
             // Looked up without branch, because a player's "coupons" value is an array and branch
             // would replace it with an empty object. A null result means the scenario gave none,
             // and ownedVouchers generates some.
             const Json* own = plat::findKey(plat::objectAt(account, "coupons"), user);
             return paged(ownedVouchers(user, claims, usable, own), params, kMyCouponsPerPage);
         }));

    // The list is the same for all players, so no user name is needed.
    post("Sdkhome/bookinglist", plainAccountRoute([host](const Json& params, Json&) -> Json {
             return paged(games(host()), params, kGamesPerPage);
         }));
    post("Sdkhome/mybookinglist", plainAccountRoute([host](const Json& params, Json&) -> Json {
             const Json all = games(host());
             const std::uint32_t s = seedOf(textOf(params, "username"), "booked");
             Json mine = Json::array();
             for (std::size_t i = 0; i < all.size(); ++i) {
                 // Bit i of the hash books game i: low bits 101 book ids 3001 and 3003. A player
                 // may end up with no bookings.
                 if ((s >> i) & 1u) mine.push_back(all[i]);
             }
             return paged(mine, params, kGamesPerPage);
         }));

    post("Mynews/listnews", plainAccountRoute([pageBase](const Json& params, Json& account) -> Json {
             const std::string user = textOf(params, "username");
             if (user.empty()) return {{"a", 0}, {"b", "请先登录"}};
             // Status is merged in before the page is cut, so a message marked read shows as such
             // on whichever page it falls.
             const Json page = paged(news(user, pageBase(), branch(account, "newsRead", user)), params, kNewsPerPage);
             // Unlike the other paged lists, this reply puts the rows straight into "c" and the
             // page numbers beside it.
             return {{"a", 1},
                     {"b", ""},
                     {"c", page["lists"]},
                     {"nowpage", page["now_page"]},
                     {"allnum", page["total_page"]}};
         }));
    post("Mynews/news", plainAccountRoute([](const Json& params, Json& account) -> Json {
             const std::string user = textOf(params, "username");
             const std::string id = textOf(params, "id");
             const auto n = plat::int64At(params, "id").value_or(0);
             if (user.empty()) return {{"a", 0}, {"b", "请先登录"}};
             if (n < 7001 || n > 7008) return {{"a", 0}, {"b", "消息不存在"}};
             // Stored under the id as text, the form news looks for. Marking a message again
             // changes nothing.
             branch(account, "newsRead", user)[id] = 1;
             return {{"a", 1}, {"b", ""}};
         }));

    // Registers one route per table row. Capturing the row by reference is sound because kLedgers
    // has static storage and outlives the handlers.
    for (const auto& ledger : kLedgers) {
        post(ledger.path, plainAccountRoute([&ledger](const Json& params, Json&) -> Json {
                 const std::string user = textOf(params, "username");
                 if (user.empty()) return {{"a", 0}, {"b", "请先登录"}};
                 // A request without a screen gets the first tab; ledgerRows clamps other values.
                 const int screen = static_cast<int>(plat::int64At(params, "screen").value_or(1));
                 return {
                     {"a", 1}, {"b", ""}, {"c", paged(ledgerRows(ledger, user, screen), params, kLedgerRowsPerPage)}};
             }));
    }
}

}  // namespace opsim
