/*
 * Serves made-up welfare content for the simulated user centre: fixed tables of activities,
 * servers and gift packs, turned into JSON on request, plus four banner pictures drawn once at
 * installation. A paged list request goes through formParams and askedPage, then pageOfRows cuts
 * out the page; the gift pack list goes out whole, filtered by category. The claimed gift codes
 * are what these handlers keep between requests: "Card/receive" stores them under a "user/pack id"
 * key and "Sdkdetail/card" looks them up under the same key, so both must build it alike.
 */
#include "account_welfare_routes.h"

#include <zlib.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "account_server.h"
#include "platform/foundation/json.h"

namespace opsim {
namespace {

constexpr int kActivitiesPerPage = 3;
constexpr int kServersPerPage = 10;

// Hands back a copy, so changes to the result do not reach the state; a handler that wants to
// store something needs its own reference, as "Card/receive" takes. The lasting effect here is
// that a missing or non-object "account" becomes an empty object.
Json accountOf(Json& state) {
    Json& account = state["account"];
    if (!account.is_object()) account = Json::object();
    return account;
}

Json paramsOf(const SimRequest& request) { return formParams(request); }
int pageOf(const Json& params) { return askedPage(params); }

// ---- Banners: a diagonal two-colour gradient with soft discs, as a PNG ----

void putChunk(std::string& out, const char* type, const std::string& data) {
    // PNG stores integers with the most significant byte first, whatever the machine's own order:
    // a length of 13 goes out as 00 00 00 0D.
    auto be32 = [&out](std::uint32_t v) {
        for (int s = 24; s >= 0; s -= 8)
            out.push_back(static_cast<char>((v >> s) & 0xFF));
    };
    // The length counts the data alone, while the checksum below covers the type and the data
    // together. An empty chunk such as IEND therefore has length 0 but still carries a checksum.
    be32(static_cast<std::uint32_t>(data.size()));
    const std::string typed = std::string(type) + data;
    out += typed;
    be32(static_cast<std::uint32_t>(
        crc32(0, reinterpret_cast<const Bytef*>(typed.data()), static_cast<uInt>(typed.size()))));
}

// Builds the picture in memory: raw rows, then one zlib stream, then the chunks in the order PNG
// demands. The index must not be negative; from 4 on the palettes repeat, so 5 looks like 1.
std::string bannerPng(int index) {
    static const std::uint8_t kColours[][6] = {{0x61, 0x37, 0xE7, 0xB0, 0x7C, 0xFF},
                                               {0xFF, 0x7A, 0x45, 0xFF, 0xC2, 0x4B},
                                               {0x1F, 0xA2, 0xFF, 0x12, 0xD8, 0xC1},
                                               {0xE8, 0x3E, 0x8C, 0xFF, 0x9A, 0x8B}};
    // Bytes 0 to 2 are the gradient's start colour and bytes 3 to 5 its end colour.
    const auto* c = kColours[index % 4];
    constexpr int W = 343, H = 137;
    std::string raw;
    // A row takes 343 * 3 + 1 = 1030 bytes, so 137 rows need 141110; reserving them avoids
    // regrowing the string pixel by pixel.
    raw.reserve(static_cast<std::size_t>((W * 3 + 1) * H));
    for (int y = 0; y < H; ++y) {
        // Each PNG row opens with a filter byte, 0 meaning unfiltered. Without it a decoder would
        // take the first red value for the filter and read the rest shifted.
        raw.push_back(0);
        for (int x = 0; x < W; ++x) {
            // The mean of the horizontal and vertical progress: 0 in the top left corner, about
            // 0.5 in the middle and just under 1 at the bottom right, which makes the gradient
            // diagonal.
            double t = (static_cast<double>(x) / W + static_cast<double>(y) / H) / 2;
            double light = 0;
            const double d1 = std::hypot(x - W * 0.78, y - H * 0.3) / 60;
            const double d2 = std::hypot(x - W * 0.62, y - H * 0.95) / 45;
            // Each disc fades evenly from its centre to nothing at its edge, 60 or 45 pixels out.
            // Halfway out, the first adds 0.18 * (1 - 0.5) = 0.09, a shift of 9% towards white.
            light += d1 < 1 ? 0.18 * (1 - d1) : 0;
            light += d2 < 1 ? 0.12 * (1 - d2) : 0;
            for (int k = 0; k < 3; ++k) {
                const double v = c[k] + (c[k + 3] - c[k]) * t;
                raw.push_back(static_cast<char>(std::clamp(v + (255 - v) * light, 0.0, 255.0)));
            }
        }
    }
    // On the way in, size is the room available, with compressBound giving the worst case;
    // compress2 then overwrites it with the length really used. The resize below depends on that,
    // or the unused tail would end up in the IDAT chunk.
    uLongf size = compressBound(static_cast<uLong>(raw.size()));
    std::string packed(size, '\0');
    compress2(reinterpret_cast<Bytef*>(packed.data()), &size, reinterpret_cast<const Bytef*>(raw.data()),
              static_cast<uLong>(raw.size()), 6);
    packed.resize(size);
    std::string png("\x89PNG\r\n\x1a\n", 8);
    std::string header;
    for (std::uint32_t v : {static_cast<std::uint32_t>(W), static_cast<std::uint32_t>(H)}) {
        for (int s = 24; s >= 0; s -= 8)
            header.push_back(static_cast<char>((v >> s) & 0xFF));
    }
    // The explicit length matters because the text holds zero bytes: without it the string would
    // stop after two bytes, and IHDR must be 13 long (4 + 4 + 5).
    header += std::string("\x08\x02\x00\x00\x00", 5);  // 8-bit RGB
    putChunk(png, "IHDR", header);
    putChunk(png, "IDAT", packed);
    putChunk(png, "IEND", "");
    return png;
}

// ---- Data ----

Json activities(const std::string& base) {
    struct A {
        const char* flag;
        const char* colour;
        const char* title;
        const char* date;
    };
    // Tag colours deep enough that the cards' white tag texts read on them.
    static const A kRows[] = {
        {"进行中", "#E04A1F", "冬日登录礼：连续七天领取限定坐骑", "2026-12-10 10:00"},
        {"充值", "#6137E7", "首充双倍返利，仅限本周", "2026-12-09 12:00"},
        {"新服", "#0B7FD0", "新服冲级赛：前100名送稀有称号", "2026-12-08 09:30"},
        {"进行中", "#E04A1F", "帮派争霸周末开战", "2026-12-06 20:00"},
        {"福利", "#E83E8C", "每日答题赢元宝", "2026-12-05 08:00"},
        {"已结束", "7A7A7A", "双十二累充好礼", "2026-12-01 00:00"},
        {"公告", "#0E8A64", "12月版本更新说明", "2026-11-28 18:00"},
    };
    Json rows = Json::array();
    int n = 0;
    for (const auto& a : kRows) {
        // Counting starts at 1 because the number is also the id in the detail address. For the
        // banner, n % 4 + 1 stays within the four installed pictures: row 1 shows banner 2, row 4
        // shows banner 1.
        ++n;
        rows.push_back({{"flag", a.flag},
                        {"flag_color", a.colour},
                        {"post_title", a.title},
                        {"post_date", a.date},
                        {"pic1", activityBanner(base, n % 4 + 1)},
                        {"openurl", base + "Agreement/activity?id=" + std::to_string(n)}});
    }
    return rows;
}

Json servers() {
    Json rows = Json::array();
    // Newest first: the last few are still to open.
    for (int n = 25; n >= 1; --n) {
        // Keeps the day between 1 and 28, valid in any month; server 25 gets "12-26" and server 8
        // gets "12-09", with the zero added below.
        const int day = 1 + (n % 28);
        rows.push_back({{"servername", "S" + std::to_string(n) + " 仙域" + std::to_string(n) + "区"},
                        {"day", std::string("12-") + (day < 10 ? "0" : "") + std::to_string(day)},
                        {"hour", n % 2 ? "10:00" : "18:00"},
                        {"status", n <= 22 ? 1 : 0}});
    }
    return rows;
}

struct Pack {
    const char* id;
    int category;
    const char* name;
    const char* excerpt;
    const char* end;
    const char* use;
};
// The ids must stay unique, since a claim is stored by user and id; two packs sharing one would
// count as claimed together. The category is what a request's "lx" is compared with.
const Pack kPacks[] = {
    {"101", 0, "新手礼包", "元宝×200、强化石×10、经验丹×5", "2027-03-31", "在游戏内「设置-兑换码」输入礼包码领取"},
    {"102", 0, "每日签到礼包", "银两×5000、体力药×2", "2027-01-31", "在游戏内「设置-兑换码」输入礼包码领取"},
    {"103", 0, "冬日限定礼包", "限定头像框×1、暖冬时装（7天）", "2026-12-31", "在游戏内「设置-兑换码」输入礼包码领取"},
    {"201", 1, "独家媒体礼包", "坐骑碎片×20、元宝×100", "2027-02-28", "每个角色限领一次，请在主城兑换使用"},
    {"202", 1, "公测庆典礼包", "神兵宝箱×1、洗练石×30", "2027-01-15", "每个角色限领一次，请在主城兑换使用"},
    {"301", 2, "VIP3专属礼包", "高级宝石×5、金币×20000", "2027-06-30", "VIP3及以上可用，请在福利界面兑换"},
};

// Derives the code from user and pack alone, with no randomness, so a repeated run yields the same
// code. An FNV-1a hash of "user/id" seeds a small number generator that picks ten characters after
// the "GF" prefix.
std::string codeFor(const std::string& user, const std::string& id) {
    std::uint32_t h = 2166136261u;
    for (char ch : user + "/" + id)
        h = (h ^ static_cast<unsigned char>(ch)) * 16777619u;
    // Exactly 32 characters, leaving out I, O, 0 and 1, which are easily confused. The pick below
    // takes bits from 16 up because the low bits of such a generator repeat quickly.
    static const char kDigits[] = "ABCDEFGHJKLMNPQRSTUVWXYZ23456789";
    std::string code = "GF";
    for (int i = 0; i < 10; ++i, h = h * 1103515245u + 12345u)
        code.push_back(kDigits[(h >> 16) % 32]);
    return code;
}

}  // namespace

Json formParams(const SimRequest& request) {
    // Starting from an object rather than null means a request without fields still gives callers
    // something to look names up in.
    Json params = Json::object();
    for (const auto& [k, v] : request.params)
        params[k] = v;
    return params;
}

int askedPage(const Json& params) {
    // The clamp runs on 64 bits before the narrowing to int, so a huge number becomes 100000
    // instead of wrapping round, and zero or a negative one becomes page 1.
    const auto page = plat::int64At(params, "pagecode").value_or(1);
    return static_cast<int>(std::clamp<std::int64_t>(page, 1, 100000));
}

// Rounds the page count up and pulls a page past the end back to the last one: 7 rows at 3 a page
// give (7 + 2) / 3 = 3 pages, so page 9 returns page 3 with its single row. Both page and perPage
// must be at least 1.
Json pageOfRows(const Json& rows, int page, int perPage) {
    const int total = std::max(1, static_cast<int>((rows.size() + perPage - 1) / perPage));
    const int now = std::min(page, total);
    Json list = Json::array();
    for (std::size_t i = static_cast<std::size_t>((now - 1) * perPage);
         i < rows.size() && list.size() < static_cast<std::size_t>(perPage); ++i) {
        list.push_back(rows[i]);
    }
    // With no rows, the count above is held at 1 so that now_page is still 1, yet the reply
    // reports 0 pages.
    return {{"lists", list}, {"now_page", now}, {"total_page", rows.empty() ? 0 : total}};
}

std::string activityBanner(const std::string& pageBase, int n) {
    return pageBase + "img/activity" + std::to_string(n) + ".png";
}

void installAccountWelfareRoutes(OperatorSim& sim) {
    const std::string base(kAccountBasePath);
    auto post = [&](std::string_view path, OperatorSim::Handler handler) {
        sim.route("account", "POST", base + std::string(path), std::move(handler));
    };
    // Addresses point back at the simulator once it has its port.
    auto pageBase = [&sim, base] { return sim.baseURL("account") + base; };

    // Each picture is drawn once here and copied into its handler, so requests do no drawing.
    // Banner numbers start at 1, palettes at 0.
    for (int i = 1; i <= 4; ++i) {
        const std::string png = bannerPng(i - 1);
        sim.route("account", "GET", base + "img/activity" + std::to_string(i) + ".png",
                  [png](const SimRequest&, Json&) { return SimReply::text(png, "image/png"); });
    }

    post("Sdkdetail/fuli", [](const SimRequest&, Json&) {
        Json vip = Json::array();
        const char* amounts[] = {"6元", "98元", "328元", "648元", "1998元", "4998元", "9998元"};
        for (int i = 0; i < 7; ++i)
            vip.push_back({{"item1", "VIP" + std::to_string(i + 1)}, {"item2", amounts[i]}});
        return SimReply::json({{"a", 1},
                               {"b", ""},
                               {"c",
                                {{"fanli",
                                  "单日累计充值满100元返10%，满500元返15%，满1000元返20%"
                                  "。返利以游戏内元宝发放，请于充值次日联系客服申请。"},
                                 {"vipList", vip},
                                 {"box_content",
                                  "\n  1. 每日登录即可领取在线礼包，连续登录7天额外赠送稀有坐骑。\n"
                                  "2. 每周六、周日晚8点开启帮派争霸，获胜帮派全员获得丰厚奖励。\n"
                                  "3. 首次充值任意金额即可领取首充大礼包，含限定时装一套。\n"
                                  "4. 活动期间累计充值达到指定档位，可领取对应档位的累充奖励。\n"
                                  "5. 所有福利以游戏内实际发放为准，如有疑问请联系在线客服。  \n"}}}});
    });

    // The rows are rebuilt per request because their links contain the simulator's address, which
    // pageBase looks up at that moment. The handler keeps a copy of pageBase, which refers to sim,
    // so sim must outlive it.
    post("Sdkdetail/gameActivity", [pageBase](const SimRequest& request, Json&) {
        return SimReply::json(pageOfRows(activities(pageBase()), pageOf(paramsOf(request)), kActivitiesPerPage));
    });
    sim.route("account", "GET", base + "Agreement/activity", [](const SimRequest& request, Json&) {
        const std::string id = plat::stringAt(paramsOf(request), "id").value_or("");
        // The id is written into the HTML as it came, so anything but plain digits is replaced by
        // "?"; an empty id counts as not plain, since all_of alone would accept it.
        const bool plain =
            !id.empty() && std::all_of(id.begin(), id.end(), [](unsigned char ch) { return std::isdigit(ch); });
        return SimReply::text(
            "<!doctype html><html><head><meta charset=\"utf-8\"><meta name=\"viewport\" "
            "content=\"width=device-width\"></head><body style=\"font-family:sans-serif;margin:20px\">"
            "<h2>活动详情</h2><p>活动编号 " +
                (plain ? id : std::string("?")) + "：活动期间登录游戏即可参与，奖励将通过邮件发放。</p></body></html>",
            "text/html; charset=utf-8");
    });

    post("Server/lists2", [](const SimRequest& request, Json&) {
        Json reply = pageOfRows(servers(), pageOf(paramsOf(request)), kServersPerPage);
        reply["auto"] = 1;
        return SimReply::json(reply);
    });

    post("Sdkdetail/card", [](const SimRequest& request, Json& state) {
        const Json params = paramsOf(request);
        const std::string user = plat::stringAt(params, "username").value_or("");
        const auto category = plat::int64At(params, "lx").value_or(0);
        const Json claims = plat::objectAt(accountOf(state), "giftClaims");
        Json rows = Json::array();
        for (const auto& pack : kPacks) {
            if (pack.category != category) continue;
            // A stored code is the sole mark of a claim: it sets status to 1 and adds the "code"
            // field, which unclaimed packs lack.
            const auto code = plat::stringAt(claims, user + "/" + pack.id);
            Json row = {{"id", pack.id},        {"name", pack.name},       {"status", code ? 1 : 0},
                        {"end_time", pack.end}, {"excerpt", pack.excerpt}, {"card_context", pack.use}};
            if (code) row["code"] = *code;
            rows.push_back(row);
        }
        return SimReply::json(rows);
    });

    // The body is scrambled, so it is decoded here rather than read through formParams. An
    // undecodable body gets a plain 400, while refusals further down are normal encoded replies
    // with "a" at 0.
    post("Card/receive", [](const SimRequest& request, Json& state) {
        auto params = decodeAccountRequest(request.body);
        if (!params) return SimReply::text("bad request body", "text/plain; charset=utf-8", 400);
        const std::string user = plat::stringAt(*params, "username").value_or("");
        const std::string id = plat::stringAt(*params, "cardid").value_or("");
        Json& account = state["account"];
        // Unknown ids are refused before anything is stored, so this handler adds claims for
        // listed packs only.
        const bool known =
            std::any_of(std::begin(kPacks), std::end(kPacks), [&id](const Pack& p) { return id == p.id; });
        Json reply;
        if (user.empty()) {
            reply = {{"a", 0}, {"b", "请先登录"}};
        } else if (!known) {
            reply = {{"a", 0}, {"b", "礼包不存在"}};
        } else if (account["giftClaims"].contains(user + "/" + id)) {
            reply = {{"a", 0}, {"b", "您已领取过该礼包"}};
        } else {
            // Writes through the reference into the state, so the next "Sdkdetail/card" shows the
            // pack as claimed. For user "amy" and pack 101 the key is "amy/101".
            account["giftClaims"][user + "/" + id] = codeFor(user, id);
            reply = {{"a", 1}, {"b", "领取成功"}};
        }
        return SimReply::text(encodeAccountReply(reply), "text/html; charset=utf-8");
    });
}

}  // namespace opsim
