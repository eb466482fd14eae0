/*
 * Answers the account simulator's endpoints out of one JSON object, state["account"], and holds
 * the number coding that the scrambled endpoints speak. A scrambled route decodes the body with
 * decodeAccountRequest, hands the parameters and the seeded account state to its handler, and
 * sends the handler's JSON back through encodeAccountReply; a plain route does the same without
 * the coding. The handlers share the stored accounts, SMS codes, orders and one id counter, so one
 * call prepares another: Sdkhome/yzm stores the code that registration, binding, unbinding and
 * password reset later use up. installAccountPart registers fixed answers before the working
 * handlers of the same paths, so its order matters. The functions outside the unnamed namespaces
 * lend the same helpers to other parts of the simulator.
 */
#include "account_server.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <chrono>
#include <cstdint>
#include <ctime>
#include <mutex>

#include "account_pages.h"
#include "operator_sim_helpers.h"
#include "platform/crypto/base64.h"
#include "platform/crypto/gzip.h"
#include "platform/crypto/md5.h"

namespace opsim {
namespace {

// ---- The coding ----------------------------------------------------------------------------------

// UTF-16 code units of the table entries (the first unit of each entry's first character).
std::optional<std::array<std::uint16_t, 64>> loadTable() {
    const Json table = clientSetting("account", "scrambleTable");
    // A table that is not exactly 64 non-empty texts is refused as a whole, because the encoder
    // and decoder index it with position % 64 and check nothing further.
    if (!table.is_array() || table.size() != 64) return std::nullopt;
    std::array<std::uint16_t, 64> codes{};
    for (std::size_t i = 0; i < 64; ++i) {
        if (!table[i].is_string() || table[i].get<std::string>().empty()) return std::nullopt;
        // Decode the first character of the entry and take its first UTF-16 unit.
        const std::string& s = table[i].get_ref<const std::string&>();
        // Plain char may be signed; without the cast, bytes from 0x80 up would be negative and
        // miss the range tests below.
        const auto b0 = static_cast<unsigned char>(s[0]);
        std::uint32_t cp = b0;
        std::size_t n = 1;
        // The lead byte gives the sequence length and the top bits of the code point; testing the
        // highest range first keeps a four-byte lead out of the shorter cases. For E4 B8 AD, cp
        // starts as 4 with n = 3, and the loop below makes it 0x138 and then 0x4E2D.
        if (b0 >= 0xF0) {
            cp = b0 & 0x07;
            n = 4;
        } else if (b0 >= 0xE0) {
            cp = b0 & 0x0F;
            n = 3;
        } else if (b0 >= 0xC0) {
            cp = b0 & 0x1F;
            n = 2;
        }
        // The test against s.size() ends the loop early on a cut-off sequence instead of reading
        // past the text.
        for (std::size_t k = 1; k < n && k < s.size(); ++k)
            cp = (cp << 6) | (static_cast<unsigned char>(s[k]) & 0x3F);
        // Characters beyond U+FFFF take two UTF-16 units, and only the high surrogate is kept:
        // U+1F600 leaves 0xF600, shifted right by 10 that is 0x3D, so the code is 0xD83D.
        codes[i] = cp >= 0x10000 ? static_cast<std::uint16_t>(0xD800 + ((cp - 0x10000) >> 10))
                                 : static_cast<std::uint16_t>(cp);
    }
    return codes;
}

// The setting is read on the first call only. A failed load is kept as well, so a table changed
// later has no effect until the process restarts.
const std::optional<std::array<std::uint16_t, 64>>& table() {
    static const auto codes = loadTable();
    return codes;
}

std::string bytesText(const std::vector<std::uint8_t>& bytes) { return {bytes.begin(), bytes.end()}; }

}  // namespace

// Undoes the coding from the outside in: gzip, the x...y frame, the table offsets, the wrapped
// base64, then JSON. A failure at any layer gives nullopt, with no hint of which one it was.
std::optional<Json> decodeAccountRequest(std::string_view body) {
    const auto& codes = table();
    if (!codes) return std::nullopt;
    auto inflated = plat::gzipDecompress(body);
    if (!inflated) return std::nullopt;
    const std::string frame = bytesText(*inflated);
    // Three characters is the shortest frame with something between the two marks. From here on,
    // `end` is the position of the closing 'y'.
    if (frame.size() < 3 || frame.front() != 'x' || frame.back() != 'y') return std::nullopt;
    std::string text;
    std::size_t index = 0;
    std::size_t start = 1;
    const std::size_t end = frame.size() - 1;
    // Walks the numbers between the marks. In "x201_305y" end is 8: the first piece runs from 1 to
    // the '_' at 4, the second from 5 to the 'y'. The condition is <= so that a '_' right before
    // the 'y' still gives one more, empty piece, which is then refused.
    while (start <= end) {
        std::size_t stop = frame.find('_', start);
        if (stop == std::string::npos || stop > end) stop = end;
        const std::string piece = frame.substr(start, stop - start);
        // Six digits are enough for the largest possible sum, 65535 + 127 = 65662, and keep
        // std::stol from throwing on an overlong number. Signs and spaces fail the digit test.
        if (piece.empty() || piece.size() > 6 || piece.find_first_not_of("0123456789") != std::string::npos)
            return std::nullopt;
        // The table position advances with each decoded character, the CR and LF of the line
        // breaks included, and starts again after 64. If the first table code were 100, the number
        // 201 would give 101, the letter 'e'.
        const long n = std::stol(piece) - (*codes)[index % 64];
        // Anything outside ASCII cannot be base64 text, which is what a different table or a
        // shifted position tends to produce.
        if (n < 0 || n > 127) return std::nullopt;
        text += static_cast<char>(n);
        ++index;
        start = stop + 1;
        if (stop == end) break;
    }
    // The client's base64 comes in 64-character lines joined by CR LF; nothing else may appear.
    std::string base64;
    std::size_t pos = 0;
    while (pos < text.size()) {
        const std::string line = text.substr(pos, 64);
        // Taking 64 characters at a time and refusing a break inside them means that only the last
        // line may be shorter. 100 base64 characters must come as 64, CR LF, 36; a break after 50
        // is refused here.
        if (line.find_first_of("\r\n") != std::string::npos) return std::nullopt;
        base64 += line;
        pos += line.size();
        if (pos < text.size()) {
            if (text.compare(pos, 2, "\r\n") != 0) return std::nullopt;
            pos += 2;
            // A CR LF must be followed by another line, so a trailing break is refused.
            if (pos >= text.size()) return std::nullopt;
        }
    }
    auto json = plat::base64DecodeStrict(base64);
    if (!json) return std::nullopt;
    auto parsed = plat::parseJson(bytesText(*json));
    // Handlers look parameters up by name, so an array or a bare value is refused even when it is
    // valid JSON.
    if (!parsed || !parsed->is_object()) return std::nullopt;
    return std::move(parsed).value();
}

// Runs the decoder's steps the other way, but adds no CR LF to the base64, while
// decodeAccountRequest insists on a break after 64 characters; the two are therefore not a round
// trip for longer values. Without a table, or when compression fails, the result is an empty text,
// which coded() still wraps in a reply.
std::string encodeAccountReply(const Json& value) {
    const auto& codes = table();
    if (!codes) return {};
    const std::string base64 = plat::base64Encode(plat::writeJsonCompact(value));
    std::string frame = "x";
    for (std::size_t i = 0; i < base64.size(); ++i) {
        if (i > 0) frame += '_';
        // The unsigned cast keeps the sum from going below the table code; 'e' (101) with a table
        // code of 100 is written as "201".
        frame += std::to_string(static_cast<unsigned char>(base64[i]) + (*codes)[i % 64]);
    }
    frame += 'y';
    auto zipped = plat::gzipCompress(frame);
    return zipped ? bytesText(*zipped) : std::string();
}

// Tells the two transports apart by Content-Type. A coded body that does not decode gives the same
// default result as an unknown type, so callers cannot distinguish those two cases.
AccountRequestRead readAccountRequest(const SimRequest& request) {
    const std::string type = request.header("Content-Type").value_or("");
    // Only the start of the type is compared, so that a charset may follow it.
    if (type.rfind("text/html", 0) == 0) {
        auto params = decodeAccountRequest(request.body);
        if (params) return {AccountRequestForm::Coded, std::move(*params)};
        return {};
    }
    // A form post counts as one only when the address has no query string. Its values are copied
    // by name.
    if (type.rfind("application/x-www-form-urlencoded", 0) == 0 && request.query.empty()) {
        AccountRequestRead read{AccountRequestForm::Form, Json::object()};
        for (const auto& [k, v] : request.params)
            read.params[k] = v;
        return read;
    }
    return {};
}

namespace {

// ---- Helpers -------------------------------------------------------------------------------------

SimReply coded(const Json& value) { return SimReply::text(encodeAccountReply(value), "text/html; charset=utf-8"); }

// Money in cents from a yuan text ("6", "6.5", "615.60"); nothing when it is not money.
std::optional<std::int64_t> cents(std::string_view text) {
    // Reads the text by hand in whole cents, so no floating-point rounding comes in. "6" gives
    // 600, "6.5" gives 650 and "615.60" gives 61560.
    if (text.empty()) return std::nullopt;
    std::int64_t whole = 0;
    std::size_t i = 0;
    for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i)
        whole = whole * 10 + (text[i] - '0');
    // With no leading digit there is no amount, which turns away signs and ".5"; amounts above
    // 100000000 yuan are refused too.
    if (i == 0 || whole > 100000000) return std::nullopt;
    std::int64_t fraction = 0;
    if (i < text.size()) {
        if (text[i] != '.') return std::nullopt;
        int digits = 0;
        for (++i; i < text.size(); ++i, ++digits) {
            // A third decimal is refused, not rounded.
            if (!std::isdigit(static_cast<unsigned char>(text[i])) || digits >= 2) return std::nullopt;
            fraction = fraction * 10 + (text[i] - '0');
        }
        // A single decimal means tenths: "6.5" has read fraction 5, which must become 50 cents.
        // "6." has read no decimals and keeps 0.
        if (digits == 1) fraction *= 10;
    }
    return whole * 100 + fraction;
}

// The inverse of cents, always with two decimals: 650 becomes "6.50" and 5 becomes "0.05". It
// expects an amount that is not negative, since / and % would both carry the sign.
std::string yuan(std::int64_t c) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%lld.%02lld", static_cast<long long>(c / 100),
                  static_cast<long long>(c % 100));
    return buffer;
}

// Fills in only the members that are missing, each checked on its own, so state changed by
// handlers or set up by a test survives the repeated calls. An account value that is not an object
// is replaced completely.
void seed(Json& account) {
    if (!account.is_object()) account = Json::object();
    if (!account.contains("accounts")) {
        // The starting account already counts as real-name checked (rz 1), has no play limit, and
        // owns one sub-account, marked by lasttime "1" as the one last used.
        account["accounts"] = {{"player01",
                                {{"password", "pass1234"},
                                 {"phone", "13800138000"},
                                 {"token", "tk-seed-player01"},
                                 {"sid", "1001"},
                                 {"rz", 1},
                                 {"realName", "张三"},
                                 {"idNumber", "110101199001011234"},
                                 {"limitSeconds", 0},
                                 {"onlineSeconds", 0},
                                 {"ptb", 500},
                                 {"djq", "20.00"},
                                 {"xingbi", "5.00"},
                                 {"subAccounts", Json::array({{{"nickname", "小号1"},
                                                               {"username", "player01_1"},
                                                               {"sign", "sub-sign-1"},
                                                               {"login_time", "1717243200"},
                                                               {"lasttime", "1"},
                                                               {"rolename", ""},
                                                               {"zonename", ""},
                                                               {"rolelevel", ""}}})}}}};
    }
    if (!account.contains("smsCodes")) account["smsCodes"] = Json::object();
    if (!account.contains("notices")) {
        // Sdkmsg/getmsg shows only notices whose status is 1.
        account["notices"] =
            Json::array({{{"id", 1}, {"content", "欢迎来到游戏，维护公告：每周二 6:00-8:00。"}, {"status", 1}}});
    }
    if (!account.contains("roles")) account["roles"] = Json::array();
    if (!account.contains("orders")) account["orders"] = Json::array();
    if (!account.contains("payWays")) {
        // Codes as the client maps them: 2 and 3 the two checkout pages, 5 the wallet app.
        account["payWays"] = Json::array({{{"z", 2}, {"b", "支付宝"}, {"d", "Alipayapp/apppayios"}},
                                          {{"z", 3}, {"b", "微信"}, {"d", "wxh5/h5pay"}},
                                          {{"z", 5}, {"b", "支付宝APP"}, {"d", "Alipayapp/apppayios"}}});
    }
    if (!account.contains("service")) {
        account["service"] = {
            {"b", "800800800"}, {"z", "400-800-8000"}, {"c", "10"}, {"e", "1"}, {"d", "客服在线时间 9:00-22:00"}};
    }
    if (!account.contains("game")) {
        account["game"] = {{"z", "https://img.example.invalid/game/icon.png"},
                           {"b", "一款仙侠题材的角色扮演游戏"},
                           {"e", "https://box.example.invalid/game/download"},
                           {"f", "澄屿传说"}};
    }
    if (!account.contains("boxUrl")) account["boxUrl"] = "https://box.example.invalid/download";
    // The first id handed out is 100000 + 1, so it ends in 100001.
    if (!account.contains("nextId")) account["nextId"] = 1;
}

// The route wrappers and the web pages fetch the state through here, which is why handlers may
// index members such as "orders" or "nextId" without checking for them. The result refers into
// `state`, so changes through it are kept.
Json& accountState(Json& state) {
    Json& account = state["account"];
    seed(account);
    return account;
}

// One counter serves all prefixes, so a number is not handed out twice even for different kinds of
// id. With the counter at 1, the prefix "tk-" gives "tk-100001".
std::string nextId(Json& account, std::string_view prefix) {
    const std::int64_t id = account["nextId"].get<std::int64_t>();
    account["nextId"] = id + 1;
    return std::string(prefix) + std::to_string(100000 + id);
}

std::string unixTime() { return std::to_string(static_cast<long long>(std::time(nullptr))); }

// Uses find and not [], because looking up an unknown name with [] would create an empty account.
// The pointer leads into the stored state, so writing through it changes the account; it is null
// for an unknown name.
Json* findUser(Json& account, const std::string& name) {
    auto& accounts = account["accounts"];
    auto it = accounts.find(name);
    return it == accounts.end() ? nullptr : &*it;
}

// Builds the answer shared by the sign-in endpoints and has a side effect: it stores a fresh token
// in the account, so the token given out before no longer passes Login/auto_login.
Json signInAnswer(Json& account, const std::string& name, Json& user) {
    user["token"] = nextId(account, "tk-");
    // A missing or unreadable value counts as 0, meaning not yet real-name checked, and likewise
    // no play limit below.
    const std::int64_t rz = plat::asInt64(plat::findKey(user, "rz")).value_or(0);
    const std::int64_t limit = plat::asInt64(plat::findKey(user, "limitSeconds")).value_or(0);
    // The answer's "rz" is the stored value turned round, while "nrz" carries the stored value as
    // text. The limit is kept in seconds but sent in whole minutes, so 5400 goes out as "90".
    return {{"z", 1},
            {"x", "登录成功"},
            {"tk", user["token"]},
            {"b", name},
            {"c", user.value("password", "")},
            {"d", nextId(account, "sign-")},
            {"e", unixTime()},
            {"rz", rz == 1 ? 0 : 1},  // 1: the real-name form is due
            {"ic", 0},
            {"sid", user.value("sid", "")},
            {"isck", 1},
            {"frz", 0},
            {"nrz", std::to_string(rz)},
            {"lmit", std::to_string(limit / 60)}};
}

// The route wrapper of the scrambled endpoints: undecodable bodies get a 400 plain answer.
OperatorSim::Handler scrambled(std::function<Json(const Json& params, Json& account)> handler) {
    // The account state is fetched only after the body has decoded, so a bad request neither seeds
    // nor changes it.
    return [handler = std::move(handler)](const SimRequest& request, Json& state) {
        auto params = decodeAccountRequest(request.body);
        if (!params) return SimReply::text("bad request body", "text/plain; charset=utf-8", 400);
        return coded(handler(*params, accountState(state)));
    };
}

// The uncoded counterpart: parameters are taken as the server parsed them, so there is no failure
// branch, and the answer goes out as ordinary JSON.
OperatorSim::Handler plain(std::function<Json(const Json& params, Json& account)> handler) {
    return [handler = std::move(handler)](const SimRequest& request, Json& state) {
        Json params = Json::object();
        for (const auto& [k, v] : request.params)
            params[k] = v;
        return SimReply::json(handler(params, accountState(state)));
    };
}

// Checks the form only: 11 digits starting with 1.
bool isPhone(const std::string& s) {
    return s.size() == 11 && s[0] == '1' && s.find_first_not_of("0123456789") == std::string::npos;
}

// Wants 17 digits followed by a digit or X. Neither the check character nor the birth date is
// verified, but login/idcheck relies on the digits when it converts the birth year.
bool isIdNumber(const std::string& s) {
    if (s.size() != 18) return false;
    for (std::size_t i = 0; i < 17; ++i) {
        if (!std::isdigit(static_cast<unsigned char>(s[i]))) return false;
    }
    return std::isdigit(static_cast<unsigned char>(s[17])) || s[17] == 'X' || s[17] == 'x';
}

// ---- Orders --------------------------------------------------------------------------------------

Json& addOrder(Json& account, const std::string& user, const std::string& way, std::int64_t amount, bool paid,
               const std::string& cpOrder) {
    // The amount is stored as yuan text and the status as "1" for paid, "0" for open, the value
    // that pay/payRecords compares with its filter. The returned reference points into the orders
    // array, so finish with it before another order is added, as growth may move the elements.
    account["orders"].push_back({{"id", nextId(account, "DO")},
                                 {"user", user},
                                 {"way", way},
                                 {"amount", yuan(amount)},
                                 {"status", paid ? "1" : "0"},
                                 {"cpOrder", cpOrder},
                                 {"time", unixTime()}});
    return account["orders"].back();
}

// ---- Sub-accounts --------------------------------------------------------------------------------

Json& subAccounts(Json& user) {
    // Indexing a missing member creates a null, which then fails is_array and becomes an empty
    // list. Callers can therefore loop over or append to the result straight away.
    if (!user["subAccounts"].is_array()) user["subAccounts"] = Json::array();
    return user["subAccounts"];
}

// The picker's rows (without the role details).
Json pickerRows(Json& user) {
    Json rows = Json::array();
    // A member the stored row lacks stays out of the answer.
    for (const auto& sub : subAccounts(user)) {
        Json row = Json::object();
        for (const char* key : {"nickname", "username", "sign", "login_time", "lasttime"}) {
            if (auto it = sub.find(key); it != sub.end()) row[key] = *it;
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

// Counts characters, not bytes, by leaving out UTF-8 continuation bytes (10xxxxxx). "小号1" is 7
// bytes long but counts as 3.
std::size_t utf8Length(const std::string& text) {
    std::size_t n = 0;
    for (unsigned char c : text)
        n += (c & 0xC0) != 0x80;
    return n;
}

// Takes the code sent to `phone` for `type`; false (the code kept) when it does not match.
bool takeSmsCode(Json& account, const std::string& phone, const std::string& type, const std::string& code) {
    auto& codes = account["smsCodes"];
    // The order matters. An empty code is refused first, since a stored entry without a code also
    // reads as empty and would match; contains() comes before codes[phone], which would otherwise
    // create an entry. The type keeps a code sent for one form from being used on another.
    if (code.empty() || !codes.contains(phone) || codes[phone].value("type", "") != type ||
        codes[phone].value("code", "") != code) {
        return false;
    }
    // Erasing the entry makes each code work once.
    codes.erase(phone);
    return true;
}

// Goes over the text once and writes to a new one, so the '&' of an added entity is not escaped
// again. "<b>" becomes "&lt;b&gt;", and the bytes of Chinese characters pass through unchanged.
std::string htmlEscape(const std::string& text) {
    std::string out;
    for (char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            case '\'':
                out += "&#39;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

}  // namespace

// This and the functions below expose the file-local helpers to other parts, so that those work on
// the same seeded state and with the same coding, lookup and money rules.
Json& accountSimState(Json& state) { return accountState(state); }

OperatorSim::Handler scrambledAccountRoute(std::function<Json(const Json& params, Json& account)> handler) {
    return scrambled(std::move(handler));
}

OperatorSim::Handler plainAccountRoute(std::function<Json(const Json& params, Json& account)> handler) {
    return plain(std::move(handler));
}

Json& seededAccountState(Json& state) { return accountState(state); }
Json* findAccountUser(Json& account, const std::string& name) { return findUser(account, name); }
std::optional<std::int64_t> accountCents(std::string_view yuanText) { return cents(yuanText); }
std::string accountYuan(std::int64_t amountInCents) { return yuan(amountInCents); }
// Takes the amount in cents, not as yuan text; accountCents converts. The returned reference is
// subject to the same limit as addOrder's.
Json& addAccountOrder(Json& account, const std::string& user, const std::string& way, std::int64_t amountInCents,
                      bool paid, const std::string& cpOrder) {
    return addOrder(account, user, way, amountInCents, paid, cpOrder);
}

void installAccountPart(OperatorSim& sim) {
    const std::string base(kAccountBasePath);
    // Captures by reference, which holds because `post` is used only while this function runs; the
    // stored routes keep just the handler passed in.
    auto post = [&](std::string_view path, OperatorSim::Handler handler) {
        sim.route("account", "POST", base + std::string(path), std::move(handler));
    };
    // Endpoints of the user centre and screens not built yet: an empty success in the shape each
    // answers, behind its transport, so that every endpoint the client knows answers. A real
    // handler registered after these replaces its stand-in.
    {
        const Json envelope = {{"a", 1}, {"b", ""}};
        // An empty list that says it is page 1 of 1, so there is no further page to ask for.
        const Json paged = {{"lists", Json::array()}, {"now_page", 1}, {"total_page", 1}};
        // The inner lambda copies the answer, because the route lives on after the locals of this
        // block are gone.
        auto fixed = [](Json answer) { return [answer](const Json&, Json&) { return answer; }; };
        // forgetpassword, bdtel and jiebang get working handlers further down, which must stay
        // after this loop to take over.
        for (const char* path : {"Sdkhome/forgetpassword", "Sdkhome/bdtel", "Sdkhome/jiebang", "Sdkdetail/getcoupon",
                                 "Sdkdetail/getcouponall", "Card/receive"}) {
            post(path, scrambled(fixed(envelope)));
        }
        post("sdkhome/index", scrambled(fixed({{"a", 1}, {"b", ""}, {"c", Json::object()}})));
        post("Mynews/listnews",
             plain(fixed({{"a", 1}, {"b", ""}, {"c", Json::array()}, {"nowpage", 1}, {"allnum", 0}})));
        for (const char* path : {"Mynews/news", "Sdkcomments/commit", "Sdkcomments/good"})
            post(path, plain(fixed(envelope)));
        for (const char* path :
             {"Userexpand/getptblog", "Userexpand/payptblog", "Sdkhome/getdjqlog", "Sdkhome/paydjqlog",
              "Sdkhome/getstarcoinlog", "Sdkhome/paystarcoinlog", "Sdkcomments/get", "Sdkcomments/listscomments"}) {
            // These endpoints carry the page inside "c", while the next group answers with the
            // page itself at the top level.
            post(path, plain(fixed({{"a", 1}, {"b", ""}, {"c", paged}})));
        }
        for (const char* path : {"Sdkhome/bookinglist", "Sdkhome/mybookinglist", "Sdkhome/mycoupon",
                                 "Sdkdetail/gameActivity", "Sdkdetail/gonglue"}) {
            post(path, plain(fixed(paged)));
        }
        Json servers = paged;
        // `servers` is a copy, so the extra member does not show up in the other paged answers.
        servers["auto"] = 0;
        post("Server/lists2", plain(fixed(servers)));
        post("Sdkdetail/couponlists", plain(fixed({{"a", 1}, {"b", ""}, {"c", {{"data", Json::array()}}}})));
        post("Sdkdetail/fuli",
             plain(fixed(
                 {{"a", 1}, {"b", ""}, {"c", {{"fanli", ""}, {"vipList", Json::array()}, {"box_content", ""}}}})));
        post("Sdkdetail/card", plain(fixed(Json::array())));
    }

    // ---- Sign-in ----
    post("Login/telregister", scrambled([](const Json& params, Json& account) -> Json {
             const std::string phone = textParam(params, "z");
             auto& codes = account["smsCodes"];
             // The presence test comes first so that an unknown number does not create an entry.
             // The match is then erased before the account lookup, so the code works once.
             if (!codes.contains(phone) || codes[phone].value("code", "") != textParam(params, "i")) {
                 return {{"z", -1}, {"x", "验证码错误"}};
             }
             codes.erase(phone);
             std::string name;
             // Looks for the account this number is bound to. The scan does not stop at a match,
             // so it relies on Sdkhome/bdtel refusing a number that another account already has.
             for (auto& [userName, user] : account["accounts"].items()) {
                 if (user.value("phone", "") == phone) name = userName;
             }
             // A number without an account is registered on the spot as "p" plus the number, with
             // a generated password. The player learns that password from member "c" of the
             // sign-in answer.
             if (name.empty()) {
                 name = "p" + phone;
                 account["accounts"][name] = {{"password", nextId(account, "pw")},
                                              {"phone", phone},
                                              {"sid", nextId(account, "")},
                                              {"rz", 0},
                                              {"limitSeconds", 0},
                                              {"onlineSeconds", 0},
                                              {"ptb", 0},
                                              {"djq", "0.00"},
                                              {"xingbi", "0.00"},
                                              {"subAccounts", Json::array()}};
             }
             Json answer = signInAnswer(account, name, account["accounts"][name]);
             answer["url"] = account["boxUrl"];
             return answer;
         }));
    post("Login/auto_login", scrambled([](const Json& params, Json& account) -> Json {
             const std::string name = textParam(params, "z");
             Json* user = findUser(account, name);
             // An empty token is refused before the comparison, because a newly registered account
             // has no token member and would otherwise match an empty one.
             if (user == nullptr || textParam(params, "tk").empty() ||
                 user->value("token", "") != textParam(params, "tk")) {
                 return {{"z", -3}, {"x", "登录已失效，请重新登录"}};
             }
             // This replaces the token just used, so the client has to keep the new "tk" for its
             // next automatic sign-in.
             return signInAnswer(account, name, *user);
         }));
    post("login/dologin", scrambled([](const Json& params, Json& account) -> Json {
             const std::string name = textParam(params, "z");
             Json* user = findUser(account, name);
             // The result code tells an unknown account (-1) from a wrong password (-2).
             if (user == nullptr) return {{"z", -1}, {"x", "账号不存在"}};
             if (user->value("password", "") != textParam(params, "b")) return {{"z", -2}, {"x", "密码错误"}};
             Json answer = signInAnswer(account, name, *user);
             // The token is left out of this answer only; signInAnswer has already stored the new
             // one, so an older token stops working after a password sign-in.
             answer.erase("tk");
             answer["url"] = account["boxUrl"];
             return answer;
         }));
    post("login/register", scrambled([](const Json& params, Json& account) -> Json {
             const std::string name = textParam(params, "z");
             const std::string password = textParam(params, "b");
             // Both length limits count bytes here, so a Chinese character takes up three.
             if (name.size() < 4 || name.size() > 20) return {{"z", 0}, {"d", "账号长度为4-20位"}};
             if (password.size() < 6) return {{"z", 0}, {"d", "密码至少6位"}};
             // Must come before the assignment below, which would overwrite an existing account.
             if (findUser(account, name) != nullptr) return {{"z", -1}, {"d", "账号已存在"}};
             // No token is set, so Login/auto_login refuses the account until some sign-in has
             // issued one.
             account["accounts"][name] = {{"password", password},
                                          {"phone", ""},
                                          {"sid", nextId(account, "")},
                                          {"rz", 0},
                                          {"limitSeconds", 0},
                                          {"onlineSeconds", 0},
                                          {"ptb", 0},
                                          {"djq", "0.00"},
                                          {"xingbi", "0.00"},
                                          {"subAccounts", Json::array()}};
             return {{"z", 1}, {"d", "注册成功"}, {"b", name}, {"c", password}};
         }));
    post("Sdkhome/yzm", plain([](const Json& params, Json& account) -> Json {
             std::string phone = textParam(params, "sj");
             const std::string type = textParam(params, "type");
             if (type == "7") {
                 // Unbinding: the code goes to the number bound to the named account.
                 Json* user = findUser(account, textParam(params, "username"));
                 if (user == nullptr) return {{"a", 0}, {"b", "账号不存在"}};
                 phone = user->value("phone", "");
                 if (phone.empty()) return {{"a", 0}, {"b", "该账号未绑定手机"}};
             }
             // Covers both sources of the number, the one typed in and the one stored with the
             // account.
             if (!isPhone(phone)) return {{"a", 0}, {"b", "手机号码格式错误"}};
             // Type 4 is what bdtel asks for, 5 forgetpassword and 7 jiebang; a code stored under
             // another type does not pass there.
             if (type != "4" && type != "5" && type != "7" && type != "8") return {{"a", 0}, {"b", "验证码类型错误"}};
             // The modulo keeps the code at six digits, from 100000 to 999999. It depends on the
             // counter alone, so the same run of calls gives the same codes: with nextId 1 it is
             // 100000 + 7919 = 107919.
             const std::string code = std::to_string(100000 + (account["nextId"].get<std::int64_t>() * 7919) % 900000);
             // Moving the counter on gives the next request a different code.
             account["nextId"] = account["nextId"].get<std::int64_t>() + 1;
             // There is one entry per number, so a new request replaces the earlier code even when
             // that was sent for another type.
             account["smsCodes"][phone] = {{"code", code}, {"type", type}, {"username", textParam(params, "username")}};
             return {{"a", 1}, {"b", "发送成功"}};
         }));
    // ---- The user centre's phone and password forms ----
    post("Sdkhome/bdtel", scrambled([](const Json& params, Json& account) -> Json {
             Json* user = findUser(account, textParam(params, "username"));
             if (user == nullptr) return {{"a", 0}, {"b", "账号不存在"}};
             const std::string phone = textParam(params, "tel");
             if (!isPhone(phone)) return {{"a", 0}, {"b", "手机号码格式错误"}};
             // The code is used up here, before the two checks on existing bindings, so a refusal
             // by either of them means asking for a new one.
             if (!takeSmsCode(account, phone, "4", textParam(params, "newcode")))
                 return {{"a", 0}, {"b", "验证码错误"}};
             if (!user->value("phone", "").empty()) return {{"a", 0}, {"b", "该账号已绑定手机"}};
             // Keeps a number bound to one account at most, which the lookups by number in
             // telregister and forgetpassword count on.
             for (const auto& [name, other] : account["accounts"].items()) {
                 if (other.value("phone", "") == phone) return {{"a", 0}, {"b", "该手机号已绑定其他账号"}};
             }
             (*user)["phone"] = phone;
             return {{"a", 1}, {"b", "绑定成功"}, {"c", ""}};
         }));
    post("Sdkhome/jiebang", scrambled([](const Json& params, Json& account) -> Json {
             Json* user = findUser(account, textParam(params, "username"));
             if (user == nullptr) return {{"a", 0}, {"b", "账号不存在"}};
             // The code is checked against the stored number and not one from the request,
             // matching Sdkhome/yzm, which sends type 7 to that same number.
             const std::string phone = user->value("phone", "");
             if (phone.empty()) return {{"a", 0}, {"b", "该账号未绑定手机"}};
             if (!takeSmsCode(account, phone, "7", textParam(params, "code"))) return {{"a", 0}, {"b", "验证码错误"}};
             (*user)["phone"] = "";
             return {{"a", 1}, {"b", "解绑成功"}, {"c", ""}};
         }));
    post("Sdkhome/forgetpassword", scrambled([](const Json& params, Json& account) -> Json {
             const std::string phone = textParam(params, "phone");
             if (!isPhone(phone)) return {{"a", 0}, {"b", "手机号码格式错误"}};
             Json* owner = nullptr;
             for (auto& [name, user] : account["accounts"].items()) {
                 if (user.value("phone", "") == phone) owner = &user;
             }
             if (owner == nullptr) return {{"a", 0}, {"b", "该手机号未绑定账号"}};
             // Checked before the code is taken, so a password that is too short does not cost the
             // player the code. The length is in characters, not bytes.
             if (utf8Length(textParam(params, "password")) < 6) return {{"a", 0}, {"b", "密码不少于6位"}};
             if (!takeSmsCode(account, phone, "5", textParam(params, "yzm"))) return {{"a", 0}, {"b", "验证码错误"}};
             (*owner)["password"] = textParam(params, "password");
             return {{"a", 1}, {"b", "密码修改成功"}, {"c", ""}};
         }));
    // The user centre's two web tabs. The task page checks the address's signature.
    sim.route("account", "GET", base + "Agreement/rw", [](const SimRequest& request, Json& state) {
        Json& account = accountState(state);
        const std::string name = request.param("username").value_or("");
        const std::string time = request.param("logintime").value_or("");
        const Json key = clientSetting("account", "taskPageKey");
        // The signature is the MD5 of these three fields in exactly this order and spelling, built
        // from the parameter values as received. A page address signed in any other order is
        // refused.
        const std::string expected = plat::md5Hex(
            "username=" + name + "&appkey=" + (key.is_string() ? key.get<std::string>() : "") + "&logintime=" + time);
        // When no key is configured as text, each request is refused, whatever its signature.
        if (!key.is_string() || request.param("sign").value_or("") != expected) {
            return SimReply::text(accountWebPage("任务", "", "<p class=\"err\">签名错误</p>"),
                                  "text/html; charset=utf-8", 403);
        }
        // An unknown name still gets the page, only marked as not signed in. The name comes from
        // the address, so it is escaped before going into the HTML.
        const bool known = findUser(account, name) != nullptr;
        std::string body = "<p class=\"who\">" + htmlEscape(name) + (known ? "" : "（未登录）") + "</p>";
        body +=
            "<ul><li><b>每日登录</b><span>+10 积分</span></li><li><b>完成一次充值</b><span>+50 积分</span></li>"
            "<li><b>邀请好友</b><span>+100 积分</span></li></ul>"
            "<a class=\"btn\" href=\"dorvel://rw\">下载游戏盒子领取奖励</a>";
        return SimReply::text(accountWebPage("每日任务", "完成任务赚取积分，积分可兑换游戏礼包", body),
                              "text/html; charset=utf-8");
    });
    sim.route("account", "GET", base + "sdkservicesdk/sdk_kefu_index", [](const SimRequest& request, Json& state) {
        Json& account = accountState(state);
        // Read from the state on each request, so changed contact details show at the next load;
        // Service/getkefu answers from the same object.
        const Json& service = account["service"];
        std::string body = "<p class=\"who\">" + htmlEscape(request.param("username").value_or("")) + "，您好</p>";
        body += "<ul><li><b>客服QQ</b><span>" + htmlEscape(service.value("b", "")) +
                "</span></li><li><b>客服电话</b><span>" + htmlEscape(service.value("z", "")) + "</span></li></ul><p>" +
                htmlEscape(service.value("d", "")) + "</p>";
        return SimReply::text(accountWebPage("联系客服", "遇到问题？我们随时为您服务", body),
                              "text/html; charset=utf-8");
    });
    post("login/idcheck", scrambled([](const Json& params, Json& account) -> Json {
             Json* user = findUser(account, textParam(params, "i"));
             if (user == nullptr) return {{"z", -1}, {"b", "账号不存在"}};
             const std::string id = textParam(params, "id");
             const std::string name = textParam(params, "r");
             if (name.empty()) return {{"z", 0}, {"b", "请输入真实姓名"}};
             if (!isIdNumber(id)) return {{"z", 0}, {"b", "身份证号码错误"}};
             // Characters 7 to 10 of the number are the birth year. isIdNumber has made sure they
             // are digits, so std::stoi cannot throw.
             const int year = std::stoi(id.substr(6, 4));
             std::time_t now = std::time(nullptr);
             std::tm utc{};
             gmtime_r(&now, &utc);
             // Compares calendar years in UTC, not birthdays: someone born in 2010 stops counting
             // as a minor on 1 January 2028, whatever the month of birth.
             const bool minor = utc.tm_year + 1900 - year < 18;
             (*user)["rz"] = 1;
             (*user)["realName"] = name;
             (*user)["idNumber"] = id;
             (*user)["limitSeconds"] = minor ? 5400 : 0;
             // "90" is the 5400 seconds stored above in minutes. Change the two together, because
             // signInAnswer later works the figure out from the stored seconds.
             return {{"z", 1}, {"b", "认证成功"}, {"frz", 0}, {"nrz", minor ? "2" : "1"}, {"lmit", minor ? "90" : "0"}};
         }));
    post("Sdkmsg/getmsg", scrambled([](const Json&, Json& account) -> Json {
             // The first notice in list order with status 1 wins; one without a readable status
             // counts as 0 and is passed over.
             for (const auto& notice : account["notices"]) {
                 if (plat::asInt64(plat::findKey(notice, "status")).value_or(0) == 1) {
                     return {{"code", 1}, {"msg", "获取成功"}, {"data", notice}};
                 }
             }
             return {{"code", 0}, {"msg", "暂无公告"}};
         }));
    post("login/logout", scrambled([](const Json& params, Json& account) -> Json {
             // Resets only the online time and leaves the token in place. An unknown account gets
             // the same success answer.
             if (Json* user = findUser(account, textParam(params, "z"))) (*user)["onlineSeconds"] = 0;
             return {{"z", 1}, {"b", "退出成功"}};
         }));
    post("User/setRole", scrambled([](const Json& params, Json& account) -> Json {
             if (findUser(account, textParam(params, "z")) == nullptr) return {{"code", 0}, {"msg", "账号不存在"}};
             // All five fields must be filled before anything is stored, so a refused report
             // leaves no trace.
             for (const char* key : {"c", "d", "e", "f", "x"}) {
                 if (textParam(params, key).empty()) return {{"code", 0}, {"msg", "角色信息不完整"}};
             }
             // Each report is appended whole, even when "xh" matches no sub-account; the loop
             // below only updates the row the player's lists show.
             account["roles"].push_back(params);
             if (Json* user = findUser(account, textParam(params, "z"))) {
                 for (auto& sub : subAccounts(*user)) {
                     if (sub["username"] == textParam(params, "xh")) {
                         sub["rolename"] = textParam(params, "d");
                         sub["rolelevel"] = textParam(params, "e");
                         sub["zonename"] = textParam(params, "x");
                     }
                 }
             }
             return {{"code", 1}, {"msg", "上报成功"}};
         }));

    // ---- Sub-accounts and one-click registration ----
    post("login/oneRegister", scrambled([](const Json& params, Json& account) -> Json {
             if (textParam(params, "z").empty()) return {{"z", 0}, {"b", "参数错误"}};
             std::string name;
             // Repeats until the name is free, since a player may have chosen a name such as
             // "u100001" through login/register.
             do {
                 name = nextId(account, "u");
             } while (findUser(account, name) != nullptr);
             account["accounts"][name] = {{"password", nextId(account, "pw")},
                                          {"phone", ""},
                                          {"sid", nextId(account, "")},
                                          {"rz", 0},
                                          {"limitSeconds", 0},
                                          {"onlineSeconds", 0},
                                          {"ptb", 0},
                                          {"djq", "0.00"},
                                          {"xingbi", "0.00"},
                                          {"subAccounts", Json::array()}};
             // The password was generated here, so this answer is how the client gets to know it.
             return {{"z", 1}, {"b", name}, {"c", account["accounts"][name]["password"]}};
         }));
    post("login/xiaohao", scrambled([](const Json& params, Json& account) -> Json {
             Json* user = findUser(account, textParam(params, "z"));
             if (user == nullptr) return {{"data", Json::array()}, {"msg", "账号不存在"}};
             Json rows = pickerRows(*user);
             // An empty list is not an error: the rows go out empty, with a message asking the
             // player to add a sub-account.
             if (rows.empty()) return {{"data", rows}, {"msg", "暂无小号，请先添加"}};
             return {{"data", rows}, {"msg", ""}, {"headimage", "https://box.example.invalid/avatar.png"}};
         }));
    post("login/addxiaohao", scrambled([](const Json& params, Json& account) -> Json {
             const std::string name = textParam(params, "z");
             Json* user = findUser(account, name);
             if (user == nullptr) return {{"code", 0}, {"msg", "账号不存在"}};
             const std::string nickname = textParam(params, "x");
             // The limit is 8 characters, so eight Chinese characters pass although they take 24
             // bytes.
             if (nickname.empty() || utf8Length(nickname) > 8) return {{"code", 0}, {"msg", "名称不能超过8个字符"}};
             auto& subs = subAccounts(*user);
             if (subs.size() >= 10) return {{"code", 0}, {"msg", "数量已达上限"}};
             for (const auto& sub : subs) {
                 if (sub["nickname"] == nickname) return {{"code", 0}, {"msg", "名称已存在"}};
             }
             // The number is taken from the list size before the row is added: with one row
             // present, player01 gets "player01_2". The names stay unique only as long as rows are
             // never removed. lasttime "0" means that adding a sub-account does not select it.
             subs.push_back({{"nickname", nickname},
                             {"username", name + "_" + std::to_string(subs.size() + 1)},
                             {"sign", nextId(account, "sub-sign-")},
                             {"login_time", unixTime()},
                             {"lasttime", "0"},
                             {"rolename", ""},
                             {"zonename", ""},
                             {"rolelevel", ""}});
             // Returns the whole list again, so the client can redraw its picker without another
             // request.
             return {{"code", 1}, {"msg", "添加成功"}, {"data", pickerRows(*user)}};
         }));
    post("Index/adddllog", plain([](const Json& params, Json& account) -> Json {
             Json* user = findUser(account, textParam(params, "username"));
             if (user == nullptr) return {{"a", 0}, {"b", "账号不存在"}};
             auto& subs = subAccounts(*user);
             const auto chosen = std::find_if(
                 subs.begin(), subs.end(), [&](const Json& sub) { return sub["username"] == textParam(params, "xh"); });
             // Returns before any flag is touched, so an unknown sub-account leaves the earlier
             // choice in place.
             if (chosen == subs.end()) return {{"a", -1}, {"b", "小号不存在"}};
             // Clearing all flags before setting the chosen one leaves exactly one row with "1".
             // The loop changes members but not the array itself, so `chosen` stays valid.
             for (auto& sub : subs)
                 sub["lasttime"] = "0";
             (*chosen)["lasttime"] = "1";
             (*chosen)["login_time"] = unixTime();
             return {{"a", 1}, {"b", "登录成功"}};
         }));
    post("Sdkhome/myxiaohao", scrambled([](const Json& params, Json& account) -> Json {
             Json* user = findUser(account, textParam(params, "username"));
             if (user == nullptr) return {{"a", 0}, {"b", "账号不存在"}};
             // Sends the stored rows complete, with role, zone and level, where the picker's
             // answer leaves those out.
             return {{"a", 1}, {"b", ""}, {"c", subAccounts(*user)}};
         }));
    post("Sdkhome/editxiaohao", scrambled([](const Json& params, Json& account) -> Json {
             Json* user = findUser(account, textParam(params, "username"));
             if (user == nullptr) return {{"a", 0}, {"b", "账号不存在"}};
             const std::string nickname = textParam(params, "nickname");
             if (nickname.empty() || utf8Length(nickname) > 8) return {{"a", 0}, {"b", "名称不能超过8个字符"}};
             // Finds the row by its username, which stays as it is; only the nickname shown to the
             // player changes.
             for (auto& sub : subAccounts(*user)) {
                 if (sub["username"] == textParam(params, "xiaohao")) {
                     sub["nickname"] = nickname;
                     return {{"a", 1}, {"b", "修改成功"}};
                 }
             }
             return {{"a", 0}, {"b", "小号不存在"}};
         }));

    // ---- Payment ----
    post("Ttbpay/getDJQ", scrambled([](const Json& params, Json& account) -> Json {
             Json* user = findUser(account, textParam(params, "b"));
             if (user == nullptr) return {{"z", "0"}, {"c", "账号不存在"}};
             // The balance is sent as yuan text and the result code as text too, unlike the
             // numeric codes of the sign-in answers.
             return {{"z", "1"}, {"b", user->value("djq", "0.00")}, {"c", "查询成功"}};
         }));
    post("Service/getkefu", scrambled([](const Json&, Json& account) -> Json {
             return {{"code", "1"}, {"msg", "获取成功"}, {"data", account["service"]}};
         }));
    post("Sdkdetail/gamedetail", scrambled([](const Json& params, Json& account) -> Json {
             // Both parameters must be present, but their values select nothing: the answer is the
             // one stored game.
             if (textParam(params, "z").empty() || textParam(params, "b").empty())
                 return {{"code", "0"}, {"msg", "游戏不存在"}};
             return {{"code", "1"}, {"msg", "获取成功"}, {"data", account["game"]}};
         }));
    post("pay/payRecords", scrambled([](const Json& params, Json& account) -> Json {
             const std::string user = textParam(params, "z");
             const std::string status = textParam(params, "c");
             Json rows = Json::array();
             for (const auto& order : account["orders"]) {
                 // An empty "c" lists all of the player's orders; "1" keeps the paid ones and "0"
                 // the open ones. Orders are appended as they are made, so the rows run from
                 // oldest to newest.
                 if (order["user"] != user || (!status.empty() && order["status"] != status)) continue;
                 // The same time goes out under two names, "d" and "create_time".
                 rows.push_back({{"z", order["id"]},
                                 {"b", order["amount"]},
                                 {"paytype", order["way"]},
                                 {"d", order["time"]},
                                 {"create_time", order["time"]}});
             }
             return {{"code", "1"}, {"msg", "获取成功"}, {"data", rows}};
         }));
}

}  // namespace opsim

namespace opsim {

// Gives the same wrapper as scrambledAccountRoute, so a body that does not decode gets the 400
// answer here as well.
OperatorSim::Handler accountCodedRoute(std::function<Json(const Json& params, Json& account)> handler) {
    return scrambled(std::move(handler));
}

}  // namespace opsim
