/*
 * Holds the account requests and web pages as compile-time tables and offers lookups over them. A
 * request row ties a path to its transport, a short description, the parameter names it sends, the
 * shape of its answer and the answer fields that are read. The name lists are single strings
 * separated by spaces, and parameterKeys splits one into separate keys when needed. The tables are
 * constant and live as long as the program, so callers get references and pointers into them
 * rather than copies.
 */
#include "account/core/account_endpoints.h"

namespace {

// Short names for the table; not T and A, which the models' field tables use inside functions
// (a unity batch would have those shadow these).
using Via = AccountTransport;
using Shape = AccountAnswerShape;
namespace p = account_path;

// The row count is part of the type and is repeated in accountEndpoints, so adding a row means
// changing both. Too many rows do not compile, but too few do: the remainder would be blank
// entries with an empty path. A "?" after a parameter is a mark, not part of its name, and a dot
// in the answer fields steps into a nested object. The welfare row, for instance, lists c.fanli,
// c.vipList and c.box_content, the values TNWelfareVC::loadData takes from "c".
constexpr std::array<AccountEndpoint, 62> kEndpoints{{
    // Sign-in, identity and sub-accounts.
    {p::kTelRegister, Via::Scrambled, "phone-code sign-in", "z c d e f x h i", Shape::StatusZ,
     "z x tk url b c d e rz ic sid isck frz nrz lmit"},
    {p::kAutoLogin, Via::Scrambled, "token sign-in", "z b c d e f x tk", Shape::StatusZ,
     "z x tk b c d e rz ic sid isck frz nrz lmit"},
    {p::kDoLogin, Via::Scrambled, "password sign-in", "z b c d e f x", Shape::StatusZ,
     "z x url b c d e rz ic sid isck frz nrz lmit"},
    {p::kRegister, Via::Scrambled, "registration", "z b c d e f x h", Shape::StatusZ, "z d b c"},
    {p::kOneRegister, Via::Scrambled, "one-click registration form", "z", Shape::StatusZ, "z b"},
    {p::kYzm, Via::Plain, "SMS code", "sj username type", Shape::Envelope, "a b"},
    {p::kIdCheck, Via::Scrambled, "real-name check", "id r i g", Shape::StatusZ, "z b frz nrz lmit"},
    {p::kGetMsg, Via::Scrambled, "login notice", "z b c", Shape::CodeMsgData,
     "code msg data.content data.status data.id"},
    {p::kXiaohao, Via::Scrambled, "sub-account list after sign-in", "z c e f t", Shape::SubAccountList,
     "data msg headimage"},
    {p::kAddXiaohao, Via::Scrambled, "add a sub-account", "z c e f x t?", Shape::CodeMsgData, "code data msg"},
    {p::kAddDlLog, Via::Plain, "confirm the chosen sub-account", "username cpsId gid xh login_device imeil",
     Shape::Envelope, "a b"},
    {p::kMyXiaohao, Via::Scrambled, "sub-account management list", "username gid cpsId appid", Shape::Envelope,
     "a b c"},
    {p::kEditXiaohao, Via::Scrambled, "rename a sub-account", "username gid appid xiaohao nickname", Shape::Envelope,
     "a b"},
    {p::kLogout, Via::Scrambled, "log-out report", "z b c e f h d", Shape::None, ""},
    {p::kSetRole, Via::Scrambled, "role report", "z b c d e f x h i xh", Shape::CodeMsgData, "code"},
    {p::kSetTime, Via::Scrambled, "online-time heartbeat", "n g", Shape::StatusZ, "z b"},
    {p::kForgetPassword, Via::Scrambled, "forgotten password", "phone yzm password", Shape::Envelope, "a b"},
    {p::kBindTel, Via::Scrambled, "bind a phone number", "username tel newcode cpsId appid", Shape::Envelope, "a b"},
    {p::kUnbindTel, Via::Scrambled, "unbind the phone number", "code username cpsId appid", Shape::Envelope, "a b"},
    // Payment.
    {p::kPayWays, Via::Scrambled, "pay ways", "zz z b bb os", Shape::CodeMsgData,
     "code data ttb djq xingbi discount msg"},
    {p::kCoupons, Via::Scrambled, "voucher picker", "z b e f mm", Shape::CodeMsgData, "code data"},
    {p::kH5Pay, Via::Scrambled, "H5 order", "z p xx b cid c d e f x y j k tr h l n os", Shape::StatusZ, "z b c"},
    {p::kAlipayApp, Via::Plain, "Alipay app order", "z p xx b cid c d e f x y j k tr h l n os", Shape::StatusZ,
     "z b c"},
    {p::kAlipayAppOther, Via::Plain, "Alipay app order (other)", "z p xx b cid c d e f x y j k tr h l n os",
     Shape::StatusZ, "z b c"},
    {p::kWxH5, Via::Scrambled, "official WeChat H5 order", "z p xx b cid c d e f x y j k tr h l n os",
     Shape::CodeMsgData, "code msg data"},
    {p::kWxH5Other, Via::Scrambled, "official WeChat H5 order (other)", "z p xx b cid c d e f x y j k tr h l n os",
     Shape::CodeMsgData, "code msg data"},
    {p::kPtbPay, Via::Scrambled, "platform-coin order", "z p xx b cid c d e f x y j k tr h l os", Shape::StatusZ,
     "z c b"},
    {p::kDjqPay, Via::Scrambled, "voucher order", "z p b cid c d e f x y j k tr h l os", Shape::StatusZ, "z c b"},
    {p::kStarCoinPay, Via::Scrambled, "star-coin order", "z p b cid c d e f x y j k tr h l os", Shape::StatusZ,
     "z c b"},
    {p::kPayResult, Via::Scrambled, "pay-result poll", "z", Shape::StatusZ, "z"},
    {p::kTopUpAlipay, Via::Scrambled, "coin top-up through Alipay", "z b c os h j k", Shape::StatusZ, "z b c"},
    {p::kTopUpWx, Via::Scrambled, "coin top-up through WeChat H5", "z b c os h j k", Shape::StatusZ, "z b c"},
    {p::kGetTTB, Via::Scrambled, "coin balance", "z b", Shape::StatusZ, "z b c"},
    {p::kGetDJQ, Via::Scrambled, "voucher balance", "z b c", Shape::StatusZ, "z b c"},
    {p::kGetKefu, Via::Scrambled, "service contacts", "z", Shape::CodeMsgData, "code msg data"},
    {p::kPayRecords, Via::Scrambled, "payment records", "z b c d", Shape::CodeMsgData, "code msg data"},
    {p::kGameDetail, Via::Scrambled, "game details", "z b", Shape::CodeMsgData, "code msg data"},
    // User centre.
    {p::kSdkHome, Via::Scrambled, "personal page", "username appid gid cpsId", Shape::Envelope, "a b c"},
    {p::kListNews, Via::Plain, "message centre", "username channel pagecode", Shape::Envelope, "a b c nowpage allnum"},
    {p::kNews, Via::Plain, "mark one message read", "id username", Shape::Envelope, "a"},
    {p::kGetPtbLog, Via::Plain, "ledger: platform coins received", "username appid type screen pagecode",
     Shape::EnvelopePaged, "a b c"},
    {p::kPayPtbLog, Via::Plain, "ledger: platform coins spent", "username appid type screen pagecode",
     Shape::EnvelopePaged, "a b c"},
    {p::kGetDjqLog, Via::Plain, "ledger: vouchers received", "username appid type screen pagecode",
     Shape::EnvelopePaged, "a b c"},
    {p::kPayDjqLog, Via::Plain, "ledger: vouchers spent", "username appid type screen pagecode", Shape::EnvelopePaged,
     "a b c"},
    {p::kGetStarCoinLog, Via::Plain, "ledger: star coins received", "username appid type screen pagecode",
     Shape::EnvelopePaged, "a b c"},
    {p::kPayStarCoinLog, Via::Plain, "ledger: star coins spent", "username appid type screen pagecode",
     Shape::EnvelopePaged, "a b c"},
    {p::kBookingList, Via::Plain, "game bookings", "username type cpsId pagecode", Shape::PagedList,
     "lists now_page total_page"},
    {p::kMyBookingList, Via::Plain, "my bookings", "username type cpsId pagecode", Shape::PagedList,
     "lists now_page total_page"},
    {p::kCouponLists, Via::Plain, "voucher claim page", "username type cpsId gid", Shape::Envelope, "a b c.data"},
    {p::kMyCoupon, Via::Plain, "my vouchers", "username gid cpsId appid status pagecode", Shape::PagedList,
     "lists now_page total_page"},
    {p::kGetCoupon, Via::Scrambled, "claim one voucher", "cid username", Shape::Envelope, "a b"},
    {p::kGetCouponAll, Via::Scrambled, "claim all vouchers", "gid username", Shape::Envelope, "a b"},
    {p::kFuli, Via::Plain, "welfare page", "username gid cpsId appid", Shape::Envelope,
     "a b c.fanli c.vipList c.box_content"},
    {p::kGameActivity, Via::Plain, "game activities", "username gid cpsId appid type pagecode", Shape::PagedList,
     "lists now_page total_page"},
    {p::kCard, Via::Plain, "gift codes", "appid gid username lx", Shape::BareList, ""},
    {p::kCardReceive, Via::Scrambled, "claim one gift", "cardid username", Shape::Envelope, "a b"},
    {p::kServerLists, Via::Plain, "server openings", "gid pagecode", Shape::PagedList,
     "lists now_page total_page auto"},
    {p::kGonglue, Via::Plain, "guides", "username gid cpsId type appid pagecode", Shape::PagedList,
     "lists now_page total_page"},
    {p::kCommentsGet, Via::Plain, "game reviews", "appid gid username cpsId px pagecode", Shape::EnvelopePaged,
     "a b c"},
    {p::kCommentsReplies, Via::Plain, "review replies", "appid gid username cpsId comments_id pagecode",
     Shape::EnvelopePaged, "a b c"},
    {p::kCommentsCommit, Via::Plain, "post a review or a reply", "gid username appid content cpsId pid?",
     Shape::Envelope, "b"},
    {p::kCommentsGood, Via::Plain, "like a review", "username appid comments_id", Shape::Envelope, "a"},
}};

// Pairs a page path with its Chinese caption. As with the requests, the count is repeated in the
// accessor below and has to change with the rows.
constexpr std::array<AccountWebPage, 6> kWebPages{{
    {p::kPageAgreement, "用户协议"},
    {p::kPageAntiAddiction, "防沉迷系统详情"},
    {p::kPageTitles, "用户头衔等级说明"},
    {p::kPageCommentRules, "评论规则"},
    {p::kPageTaskFormat, "任务"},
    {p::kPageServiceFormat, "客服"},
}};

}  // namespace

// Splits the parameter string at spaces and returns the names in table order, without their marks.
// "z c e f x t?" gives z, c, e, f, x and t, so a caller that needs to know which keys carry a mark
// must look at parameters itself. An empty string gives an empty list.
std::vector<std::string> AccountEndpoint::parameterKeys() const {
    // The keys are copied into strings of their own, so the result does not depend on the table's
    // text.
    std::vector<std::string> keys;
    std::size_t start = 0;
    // The bound is tested before each search, so an empty string never enters the loop.
    while (start < parameters.size()) {
        auto end = parameters.find(' ', start);
        // The last name has no space after it, so it runs to the end of the string.
        if (end == std::string_view::npos) end = parameters.size();
        std::string key(parameters.substr(start, end - start));
        // The mark is removed before the test for emptiness, so a lone "?" is dropped as well and
        // does not become an empty key.
        if (!key.empty() && key.back() == '?') key.pop_back();
        // Two spaces in a row, or one at the start, produce an empty piece, which is skipped here.
        // The key is moved, so it must not be used after this line.
        if (!key.empty()) keys.push_back(std::move(key));
        // Steps over the space. After the last name this lands one past the size, which ends the
        // loop: in the 12-character example above, "t?" starts at 10, end is 12 and start becomes
        // 13.
        start = end + 1;
    }
    return keys;
}

// Returns the table itself, in the order written above, so its rows can be walked without copying.
const std::array<AccountEndpoint, 62>& accountEndpoints() { return kEndpoints; }

// Finds a request by its exact path; letter case and a leading slash count. The result points into
// the constant table, so it stays valid and must not be deleted.
const AccountEndpoint* findAccountEndpoint(std::string_view path) {
    // A plain scan from the top is enough for 62 rows. If two rows shared a path, the earlier one
    // would be returned and the later one would never be found.
    for (const auto& endpoint : kEndpoints) {
        if (endpoint.path == path) return &endpoint;
    }
    // An unknown path is an ordinary outcome, reported as null, so callers must test the pointer
    // before using it.
    return nullptr;
}

// The web pages have no lookup by path; a caller walks this array and compares for itself.
const std::array<AccountWebPage, 6>& accountWebPages() { return kWebPages; }
