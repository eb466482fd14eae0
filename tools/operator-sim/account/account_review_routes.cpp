/*
 * Keeps the game's review board in the shared state and serves its lists, posts, replies and
 * likes, along with a fixed set of guides. reviewsOf seeds the board on first use unless the state
 * already holds a list; later posts and likes change the same stored rows. The list handlers send
 * each row through shown(), which works on a copy, and then cut one page from the result. Adding a
 * key to the state may move its members, so handlers finish with a reference before they add keys,
 * or take it afterwards.
 */
#include "account_review_routes.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "account_pages.h"
#include "account_server.h"
#include "account_welfare_routes.h"
#include "operator_sim_pictures.h"
#include "platform/foundation/json.h"

namespace opsim {
namespace {

// With the seeded data these sizes give two pages of reviews (4 and 3), one page of replies (3)
// and two pages of guides (3 and 2).
constexpr int kReviewsPerPage = 4;
constexpr int kRepliesPerPage = 5;
constexpr int kGuidesPerPage = 3;

Json seededReviews() {
    struct R {
        const char* name;
        const char* text;
        const char* time;
        int good;
        int level;
        int gold;
        bool vip;
        bool pay;
    };
    static const R kRows[] = {
        {"逍遥剑客", "画面很精致，打击感也不错，帮派战打得很爽！希望多出点新副本。", "2026-12-12 21:05", 128, 3, 50,
         true, true},
        {"月下独酌", "新手引导很友好，半小时就上手了。", "2026-12-12 18:40", 12, 0, 0, false, false},
        {"风清扬", "充值活动力度挺大，首充双倍很值。就是晚上服务器有点卡，希望优化一下。", "2026-12-11 22:13", 56, 1,
         10, false, true},
        {"小鱼儿", "坐骑好看😍 每天上线签到领奖励❤️", "2026-12-11 09:30", 33, 0, 0, true, false},
        {"青衫客", "剧情不错，配音很有感觉。", "2026-12-10 14:22", 7, 2, 20, false, false},
        {"花无缺", "跨服战匹配有点慢。", "2026-12-09 20:01", 3, 0, 0, false, false},
        {"燕南天", "玩了三个月了，整体体验很好，客服回复也及时，给五星！", "2026-12-08 11:11", 91, 5, 100, true, true},
    };
    Json rows = Json::array();
    int id = 1000;
    for (const auto& r : kRows) {
        // The pre-increment makes the first id 1001 and the last 1007. An empty `vippic` text and
        // an empty `paypic` object stand for no badge, and the coins go out as text.
        Json row = {{"id", ++id},
                    {"full_name", r.name},
                    {"content", r.text},
                    {"createtime", r.time},
                    {"plpic", ""},
                    {"avatar", ""},
                    {"number_reply", 0},
                    {"good", r.good},
                    {"level", r.level},
                    {"goldcoin", std::to_string(r.gold)},
                    {"vippic", ""},
                    {"paypic", Json::object()},
                    {"replies", Json::array()}};
        // Only a marker is stored; shown() swaps it for an address at the time of the request, so
        // the state does not depend on the host.
        if (r.vip) row["vippic"] = "badge:vip";
        if (r.pay) row["paypic"] = {{"pic", "badge:pay"}};
        rows.push_back(row);
    }
    // A thread with replies for the first review.
    const char* answers[][3] = {{"剑心", "同感，帮派战确实好玩", "2026-12-12 21:30"},
                                {"墨染", "新副本听说下个版本就有", "2026-12-12 22:02"},
                                {"阿狸", "顶一下😀", "2026-12-13 08:15"}};
    int replyId = 5000;
    for (const auto& a : answers) {
        rows[0]["replies"].push_back({{"id", ++replyId},
                                      {"full_name", a[0]},
                                      {"content", a[1]},
                                      {"createtime", a[2]},
                                      {"avatar", ""},
                                      {"good", 0},
                                      {"level", 0},
                                      {"vippic", ""},
                                      {"paypic", Json::object()}});
    }
    rows[0]["number_reply"] = rows[0]["replies"].size();
    return rows;
}

// Seeds only when there is no array, so a scenario's own list is kept, even an empty one. The
// reference lasts only until keys are added to the account.
Json& reviewsOf(Json& state) {
    Json& account = state["account"];
    if (!account.is_object()) account = Json::object();
    if (!account["reviews"].is_array()) account["reviews"] = seededReviews();
    return account["reviews"];
}

// Reads only: adding keys while a handler walks the reviews would move them.
bool likedBy(const Json& state, const std::string& user, std::int64_t id) {
    const Json* account = state.is_object() && state.contains("account") ? &state["account"] : nullptr;
    if (!account || !account->is_object() || !account->contains("reviewLikes")) return false;
    const Json& all = (*account)["reviewLikes"];
    if (!all.is_object() || !all.contains(user)) return false;
    const Json& likes = all[user];
    return likes.is_array() && std::find(likes.begin(), likes.end(), Json(id)) != likes.end();
}

std::string nowText(Json& state) {
    // Posts count up from a fixed moment, so answers stay the same run after run.
    const auto n = plat::int64At(state, "account.reviewClock").value_or(0) + 1;
    state["account"]["reviewClock"] = n;
    // The first post gives 781 minutes, so "13:01", later than every seeded time, and each further
    // call adds a minute. Hour and minute are zero-padded because the review list sorts these
    // texts by plain comparison.
    const auto minutes = 13 * 60 + n;
    char text[32];
    std::snprintf(text, sizeof text, "2026-12-13 %02lld:%02lld", static_cast<long long>(minutes / 60 % 24),
                  static_cast<long long>(minutes % 60));
    return text;
}

// A review or reply as the player sees it: badges as addresses of the image host, "isgood" for them.
Json shown(const Json& row, const Json& state, const std::string& user, const std::string& host) {
    // Works on a copy: the erase and the badge addresses must not reach the stored row. The
    // replies are left out, while a review's `number_reply` still tells how many there are.
    Json out = row;
    out.erase("replies");
    out["isgood"] = likedBy(state, user, plat::int64At(row, "id").value_or(0)) ? 1 : 0;
    if (out["vippic"] == "badge:vip") out["vippic"] = host + picturePath("badge_vip");
    if (out["paypic"].is_object() && out["paypic"].contains("pic"))
        out["paypic"]["pic"] = host + picturePath("badge_pay");
    return out;
}

// Status, message and page, in the form the two comment lists share; the guide list sends its page
// without this wrapper.
Json envelope(Json page) { return {{"a", 1}, {"b", ""}, {"c", std::move(page)}}; }

}  // namespace

void installAccountReviewRoutes(OperatorSim& sim) {
    const std::string base(kAccountBasePath);
    auto post = [&](std::string_view path, OperatorSim::Handler handler) {
        sim.route("account", "POST", base + std::string(path), std::move(handler));
    };
    auto pageBase = [&sim, base] { return sim.baseURL("account") + base; };
    auto host = [&sim] { return sim.baseURL(); };

    post("Sdkcomments/get", [host](const SimRequest& request, Json& state) {
        const Json params = formParams(request);
        const std::string user = plat::stringAt(params, "username").value_or("");
        const bool byHeat = plat::int64At(params, "px").value_or(0) == 1;
        Json rows = reviewsOf(state);
        std::vector<Json> list(rows.begin(), rows.end());
        // Comparing the texts orders them by time because they run from year to minute with zero
        // padding. Equal keys keep their stored order, so pages do not shuffle between requests.
        // By likes the seeded reviews start with 1001 (128), 1007 (91), 1003 (56) and 1004 (33).
        std::stable_sort(list.begin(), list.end(), [byHeat](const Json& a, const Json& b) {
            if (byHeat) return plat::int64At(a, "good").value_or(0) > plat::int64At(b, "good").value_or(0);
            return plat::stringAt(a, "createtime").value_or("") > plat::stringAt(b, "createtime").value_or("");
        });
        Json sorted = Json::array();
        for (const auto& row : list)
            sorted.push_back(shown(row, state, user, host()));
        return SimReply::json(envelope(pageOfRows(sorted, askedPage(params), kReviewsPerPage)));
    });

    post("Sdkcomments/listscomments", [host](const SimRequest& request, Json& state) {
        const Json params = formParams(request);
        const std::string user = plat::stringAt(params, "username").value_or("");
        const auto id = plat::int64At(params, "comments_id").value_or(0);
        for (const auto& row : reviewsOf(state)) {
            if (plat::int64At(row, "id").value_or(0) != id) continue;
            // shown() only reads the state, so the walk stays valid.
            Json replies = Json::array();
            // `row` is const here, so operator[] cannot supply a missing key: each stored review
            // must have `replies`, which is why a new post gets an empty array.
            for (const auto& r : row["replies"])
                replies.push_back(shown(r, state, user, host()));
            return SimReply::json(envelope(pageOfRows(replies, askedPage(params), kRepliesPerPage)));
        }
        return SimReply::json({{"a", 0}, {"b", "评论不存在"}});
    });

    post("Sdkcomments/commit", [](const SimRequest& request, Json& state) {
        const Json params = formParams(request);
        const std::string user = plat::stringAt(params, "username").value_or("");
        const std::string content = plat::stringAt(params, "content").value_or("");
        if (user.empty()) return SimReply::json({{"a", 0}, {"b", "请先登录"}});
        if (content.find_first_not_of(" \t\r\n") == std::string::npos)
            return SimReply::json({{"a", 0}, {"b", "评论内容不能为空"}});
        // Counts UTF-8 bytes, not characters: at three bytes for a common Chinese character, 1500
        // holds 500 of them.
        if (content.size() > 1500) return SimReply::json({{"a", 0}, {"b", "评论内容过长"}});
        // Called for its effect: without it, the first post on a fresh state would start a new
        // list and the seeded reviews would never appear.
        reviewsOf(state);
        // Reviews and replies share this counter; its first id, 9001, lies clear of the seeded
        // 1001 to 1007 and 5001 to 5003. The id and the clock tick are used up even when the `pid`
        // below matches nothing.
        const auto next = plat::int64At(state, "account.reviewNextId").value_or(9000) + 1;
        state["account"]["reviewNextId"] = next;
        const std::string when = nowText(state);
        // Taken after the counters: adding keys to the state may move its members.
        Json& reviews = state["account"]["reviews"];
        Json row = {{"id", next},
                    {"full_name", user},
                    {"content", content},
                    {"createtime", when},
                    {"plpic", ""},
                    {"avatar", ""},
                    {"number_reply", 0},
                    {"good", 0},
                    {"level", 0},
                    {"goldcoin", "0"},
                    {"vippic", ""},
                    {"paypic", Json::object()},
                    {"replies", Json::array()}};
        // The presence of `pid` makes the post a reply, whatever its value. One that cannot be
        // read becomes 0, which no seeded or posted review has.
        if (params.contains("pid")) {
            const auto pid = plat::int64At(params, "pid").value_or(0);
            for (auto& review : reviews) {
                if (plat::int64At(review, "id").value_or(0) != pid) continue;
                row.erase("replies");
                review["replies"].push_back(row);
                review["number_reply"] = review["replies"].size();
                return SimReply::json({{"a", 1}, {"b", "回复成功"}});
            }
            return SimReply::json({{"a", 0}, {"b", "评论不存在"}});
        }
        reviews.push_back(row);
        return SimReply::json({{"a", 1}, {"b", "评论成功"}});
    });

    post("Sdkcomments/good", [](const SimRequest& request, Json& state) {
        const Json params = formParams(request);
        const std::string user = plat::stringAt(params, "username").value_or("");
        const auto id = plat::int64At(params, "comments_id").value_or(0);
        if (user.empty()) return SimReply::json({{"a", 0}, {"b", "请先登录"}});
        // Only top-level reviews are searched, so a like for a reply's id falls through to the
        // not-found answer.
        for (auto& review : reviewsOf(state)) {
            if (plat::int64At(review, "id").value_or(0) != id) continue;
            if (likedBy(state, user, id)) return SimReply::json({{"a", 0}, {"b", "您已经点过赞了"}});
            // Updated before the next line, which may add `reviewLikes` to the account and move
            // the reviews; `review` is not used after that, and the return ends the walk.
            review["good"] = plat::int64At(review, "good").value_or(0) + 1;
            Json& likes = state["account"]["reviewLikes"][user];
            if (!likes.is_array()) likes = Json::array();
            likes.push_back(id);
            return SimReply::json({{"a", 1}, {"b", "点赞成功"}});
        }
        return SimReply::json({{"a", 0}, {"b", "评论不存在"}});
    });

    post("Sdkdetail/gonglue", [pageBase, host](const SimRequest& request, Json&) {
        static const char* kGuides[][2] = {{"新手入门：七天成长路线全解析", "2026-12-11"},
                                           {"帮派争霸阵容搭配推荐", "2026-12-09"},
                                           {"装备强化与洗练的性价比分析", "2026-12-06"},
                                           {"坐骑培养：从幼年到神兽", "2026-12-02"},
                                           {"跨服战常见问题解答", "2026-11-27"}};
        Json rows = Json::array();
        int n = 0;
        for (const auto& g : kGuides) {
            ++n;
            rows.push_back({{"post_title", g[0]},
                            {"post_date", g[1]},
                            {"pic1", host() + picturePath("guide_" + std::to_string(n))},
                            {"openurl", pageBase() + "Agreement/guide?id=" + std::to_string(n)}});
        }
        return SimReply::json(pageOfRows(rows, askedPage(formParams(request)), kGuidesPerPage));
    });

    // The id in the query is not read, so each guide link opens this same page.
    sim.route("account", "GET", base + "Agreement/guide", [](const SimRequest&, Json&) {
        return SimReply::text(
            accountWebPage("攻略详情", "新手进阶指南",
                           "<section class=\"card\"><h2>推进顺序</h2><p>按每日任务、副本、帮派活动的顺序"
                           "推进，可最快提升战力。</p></section>"),
            "text/html; charset=utf-8");
    });
}

}  // namespace opsim
