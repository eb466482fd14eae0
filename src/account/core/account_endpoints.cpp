#include "account/core/account_endpoints.h"

namespace {

using T = AccountTransport;
using A = AccountAnswerShape;
namespace p = account_path;

constexpr std::array<AccountEndpoint, 62> kEndpoints{{
    // Sign-in, identity and sub-accounts.
    {p::kTelRegister, T::Scrambled, "phone-code sign-in", "z c d e f x h i", A::StatusZ,
     "z x tk url b c d e rz ic sid isck frz nrz lmit"},
    {p::kAutoLogin, T::Scrambled, "token sign-in", "z b c d e f x tk", A::StatusZ,
     "z x tk b c d e rz ic sid isck frz nrz lmit"},
    {p::kDoLogin, T::Scrambled, "password sign-in", "z b c d e f x", A::StatusZ,
     "z x url b c d e rz ic sid isck frz nrz lmit"},
    {p::kRegister, T::Scrambled, "registration", "z b c d e f x h", A::StatusZ, "z d b c"},
    {p::kOneRegister, T::Scrambled, "one-click registration form", "z", A::StatusZ, "z b"},
    {p::kYzm, T::Plain, "SMS code", "sj username type", A::Envelope, "a b"},
    {p::kIdCheck, T::Scrambled, "real-name check", "id r i g", A::StatusZ, "z b frz nrz lmit"},
    {p::kGetMsg, T::Scrambled, "login notice", "z b c", A::CodeMsgData, "code msg data.content data.status data.id"},
    {p::kXiaohao, T::Scrambled, "sub-account list after sign-in", "z c e f t", A::SubAccountList, "data msg headimage"},
    {p::kAddXiaohao, T::Scrambled, "add a sub-account", "z c e f x t?", A::CodeMsgData, "code data msg"},
    {p::kAddDlLog, T::Plain, "confirm the chosen sub-account", "username cpsId gid xh login_device imeil", A::Envelope,
     "a b"},
    {p::kMyXiaohao, T::Scrambled, "sub-account management list", "username gid cpsId appid", A::Envelope, "a b c"},
    {p::kEditXiaohao, T::Scrambled, "rename a sub-account", "username gid appid xiaohao nickname", A::Envelope, "a b"},
    {p::kLogout, T::Scrambled, "log-out report", "z b c e f h d", A::None, ""},
    {p::kSetRole, T::Scrambled, "role report", "z b c d e f x h i xh", A::CodeMsgData, "code"},
    {p::kSetTime, T::Scrambled, "online-time heartbeat", "n g", A::StatusZ, "z b"},
    {p::kForgetPassword, T::Scrambled, "forgotten password", "phone yzm password", A::Envelope, "a b"},
    {p::kBindTel, T::Scrambled, "bind a phone number", "username tel newcode cpsId appid", A::Envelope, "a b"},
    {p::kUnbindTel, T::Scrambled, "unbind the phone number", "code username cpsId appid", A::Envelope, "a b"},
    // Payment.
    {p::kPayWays, T::Scrambled, "pay ways", "zz z b bb os", A::CodeMsgData, "code data ttb djq xingbi discount msg"},
    {p::kCoupons, T::Scrambled, "voucher picker", "z b e f mm", A::CodeMsgData, "code data"},
    {p::kH5Pay, T::Scrambled, "H5 order", "z p xx b cid c d e f x y j k tr h l n os", A::StatusZ, "z b c"},
    {p::kAlipayApp, T::Plain, "Alipay app order", "z p xx b cid c d e f x y j k tr h l n os", A::StatusZ, "z b c"},
    {p::kAlipayAppOther, T::Plain, "Alipay app order (other)", "z p xx b cid c d e f x y j k tr h l n os", A::StatusZ,
     "z b c"},
    {p::kWxH5, T::Scrambled, "official WeChat H5 order", "z p xx b cid c d e f x y j k tr h l n os", A::CodeMsgData,
     "code msg data"},
    {p::kWxH5Other, T::Scrambled, "official WeChat H5 order (other)", "z p xx b cid c d e f x y j k tr h l n os",
     A::CodeMsgData, "code msg data"},
    {p::kPtbPay, T::Scrambled, "platform-coin order", "z p xx b cid c d e f x y j k tr h l os", A::StatusZ, "z c b"},
    {p::kDjqPay, T::Scrambled, "voucher order", "z p b cid c d e f x y j k tr h l os", A::StatusZ, "z c b"},
    {p::kStarCoinPay, T::Scrambled, "star-coin order", "z p b cid c d e f x y j k tr h l os", A::StatusZ, "z c b"},
    {p::kPayResult, T::Scrambled, "pay-result poll", "z", A::StatusZ, "z"},
    {p::kTopUpAlipay, T::Scrambled, "coin top-up through Alipay", "z b c os h j k", A::StatusZ, "z b c"},
    {p::kTopUpWx, T::Scrambled, "coin top-up through WeChat H5", "z b c os h j k", A::StatusZ, "z b c"},
    {p::kGetTTB, T::Scrambled, "coin balance", "z b", A::StatusZ, "z b c"},
    {p::kGetDJQ, T::Scrambled, "voucher balance", "z b c", A::StatusZ, "z b c"},
    {p::kGetKefu, T::Scrambled, "service contacts", "z", A::CodeMsgData, "code msg data"},
    {p::kPayRecords, T::Scrambled, "payment records", "z b c d", A::CodeMsgData, "code msg data"},
    {p::kGameDetail, T::Scrambled, "game details", "z b", A::CodeMsgData, "code msg data"},
    // User centre.
    {p::kSdkHome, T::Scrambled, "personal page", "username appid gid cpsId", A::Envelope, "a b c"},
    {p::kListNews, T::Plain, "message centre", "username channel pagecode", A::Envelope, "a b c nowpage allnum"},
    {p::kNews, T::Plain, "mark one message read", "id username", A::Envelope, "a"},
    {p::kGetPtbLog, T::Plain, "ledger: platform coins received", "username appid type screen pagecode",
     A::EnvelopePaged, "a b c"},
    {p::kPayPtbLog, T::Plain, "ledger: platform coins spent", "username appid type screen pagecode", A::EnvelopePaged,
     "a b c"},
    {p::kGetDjqLog, T::Plain, "ledger: vouchers received", "username appid type screen pagecode", A::EnvelopePaged,
     "a b c"},
    {p::kPayDjqLog, T::Plain, "ledger: vouchers spent", "username appid type screen pagecode", A::EnvelopePaged,
     "a b c"},
    {p::kGetStarCoinLog, T::Plain, "ledger: star coins received", "username appid type screen pagecode",
     A::EnvelopePaged, "a b c"},
    {p::kPayStarCoinLog, T::Plain, "ledger: star coins spent", "username appid type screen pagecode", A::EnvelopePaged,
     "a b c"},
    {p::kBookingList, T::Plain, "game bookings", "username type cpsId pagecode", A::PagedList,
     "lists now_page total_page"},
    {p::kMyBookingList, T::Plain, "my bookings", "username type cpsId pagecode", A::PagedList,
     "lists now_page total_page"},
    {p::kCouponLists, T::Plain, "voucher claim page", "username type cpsId gid", A::Envelope, "a b c.data"},
    {p::kMyCoupon, T::Plain, "my vouchers", "username gid cpsId appid status pagecode", A::PagedList,
     "lists now_page total_page"},
    {p::kGetCoupon, T::Scrambled, "claim one voucher", "cid username", A::Envelope, "a b"},
    {p::kGetCouponAll, T::Scrambled, "claim all vouchers", "gid username", A::Envelope, "a b"},
    {p::kFuli, T::Plain, "welfare page", "username gid cpsId appid", A::Envelope,
     "a b c.fanli c.vipList c.box_content"},
    {p::kGameActivity, T::Plain, "game activities", "username gid cpsId appid type pagecode", A::PagedList,
     "lists now_page total_page"},
    {p::kCard, T::Plain, "gift codes", "appid gid username lx", A::BareList, ""},
    {p::kCardReceive, T::Scrambled, "claim one gift", "cardid username", A::Envelope, "a b"},
    {p::kServerLists, T::Plain, "server openings", "gid pagecode", A::PagedList, "lists now_page total_page auto"},
    {p::kGonglue, T::Plain, "guides", "username gid cpsId type appid pagecode", A::PagedList,
     "lists now_page total_page"},
    {p::kCommentsGet, T::Plain, "game reviews", "appid gid username cpsId px pagecode", A::EnvelopePaged, "a b c"},
    {p::kCommentsReplies, T::Plain, "review replies", "appid gid username cpsId comments_id pagecode", A::EnvelopePaged,
     "a b c"},
    {p::kCommentsCommit, T::Plain, "post a review or a reply", "gid username appid content cpsId pid?", A::Envelope,
     "b"},
    {p::kCommentsGood, T::Plain, "like a review", "username appid comments_id", A::Envelope, "a"},
}};

constexpr std::array<AccountWebPage, 6> kWebPages{{
    {p::kPageAgreement, "用户协议"},
    {p::kPageAntiAddiction, "防沉迷系统详情"},
    {p::kPageTitles, "用户头衔等级说明"},
    {p::kPageCommentRules, "评论规则"},
    {p::kPageTaskFormat, "任务"},
    {p::kPageServiceFormat, "客服"},
}};

}  // namespace

std::vector<std::string> AccountEndpoint::parameterKeys() const {
    std::vector<std::string> keys;
    std::size_t start = 0;
    while (start < parameters.size()) {
        auto end = parameters.find(' ', start);
        if (end == std::string_view::npos) end = parameters.size();
        std::string key(parameters.substr(start, end - start));
        if (!key.empty() && key.back() == '?') key.pop_back();
        if (!key.empty()) keys.push_back(std::move(key));
        start = end + 1;
    }
    return keys;
}

const std::array<AccountEndpoint, 62>& accountEndpoints() { return kEndpoints; }

const AccountEndpoint* findAccountEndpoint(std::string_view path) {
    for (const auto& endpoint : kEndpoints) {
        if (endpoint.path == path) return &endpoint;
    }
    return nullptr;
}

const std::array<AccountWebPage, 6>& accountWebPages() { return kWebPages; }
