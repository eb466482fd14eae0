#pragma once
// The account server's endpoints: every path with its transport, its parameter keys and the
// answer keys the client reads. Paths are appended to the base address as plain text.
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// S: the scrambled transport (NetWorkManager); P: the plain transport (DWOHlmNetTool).
enum class AccountTransport { Scrambled, Plain };

enum class AccountAnswerShape {
    StatusZ,         // "z" status with "b", "c", "d" or "x" beside it
    CodeMsgData,     // "code", "msg", "data"
    Envelope,        // a/b/c reply envelope
    PagedList,       // paged list reply at the top level ("lists", "now_page", "total_page")
    EnvelopePaged,   // a/b/c envelope whose "c" is a paged list
    BareList,        // the answer itself is a list
    SubAccountList,  // "data" list, "msg", "headimage"
    None,            // nothing read
};

struct AccountEndpoint {
    std::string_view path;
    AccountTransport transport;
    std::string_view postedBy;
    // Parameter keys, space-separated, in the order they are sent; "?" marks a key sent only
    // by some callers.
    std::string_view parameters;
    AccountAnswerShape answer;
    // Answer keys the client reads, space-separated (key paths with ".").
    std::string_view answerKeys;

    std::vector<std::string> parameterKeys() const;
};

namespace account_path {
// Sign-in, identity and sub-accounts.
inline constexpr std::string_view kTelRegister = "Login/telregister";
inline constexpr std::string_view kAutoLogin = "Login/auto_login";
inline constexpr std::string_view kDoLogin = "login/dologin";
inline constexpr std::string_view kRegister = "login/register";
inline constexpr std::string_view kOneRegister = "login/oneRegister";
inline constexpr std::string_view kYzm = "Sdkhome/yzm";
inline constexpr std::string_view kIdCheck = "login/idcheck";
inline constexpr std::string_view kGetMsg = "Sdkmsg/getmsg";
inline constexpr std::string_view kXiaohao = "login/xiaohao";
inline constexpr std::string_view kAddXiaohao = "login/addxiaohao";
inline constexpr std::string_view kAddDlLog = "Index/adddllog";
inline constexpr std::string_view kMyXiaohao = "Sdkhome/myxiaohao";
inline constexpr std::string_view kEditXiaohao = "Sdkhome/editxiaohao";
inline constexpr std::string_view kLogout = "login/logout";
inline constexpr std::string_view kSetRole = "User/setRole";
inline constexpr std::string_view kSetTime = "login/setTime";
inline constexpr std::string_view kForgetPassword = "Sdkhome/forgetpassword";
inline constexpr std::string_view kBindTel = "Sdkhome/bdtel";
inline constexpr std::string_view kUnbindTel = "Sdkhome/jiebang";
// Payment.
inline constexpr std::string_view kPayWays = "pay/getPayWayios";
inline constexpr std::string_view kCoupons = "pay/getcoupons";
inline constexpr std::string_view kH5Pay = "H5pay/pay";
inline constexpr std::string_view kAlipayApp = "Alipayapp/apppayios";
inline constexpr std::string_view kAlipayAppOther = "Alipayappother/apppayios";
inline constexpr std::string_view kWxH5 = "wxh5/h5pay";
inline constexpr std::string_view kWxH5Other = "Wxh5other/h5pay";
inline constexpr std::string_view kPtbPay = "Ttbpaynew/ttbnew";
inline constexpr std::string_view kDjqPay = "Ttbpaynew/djqpay";
inline constexpr std::string_view kStarCoinPay = "Ttbpaynew/starcoinpay";
inline constexpr std::string_view kPayResult = "Pay/getUserSuccess";
inline constexpr std::string_view kTopUpAlipay = "Alipay/alipay";
inline constexpr std::string_view kTopUpWx = "Wxh5ptb/wxpay";
inline constexpr std::string_view kGetTTB = "Ttbpay/getTTB";
inline constexpr std::string_view kGetDJQ = "Ttbpay/getDJQ";
inline constexpr std::string_view kGetKefu = "Service/getkefu";
inline constexpr std::string_view kPayRecords = "pay/payRecords";
inline constexpr std::string_view kGameDetail = "Sdkdetail/gamedetail";
// User centre.
inline constexpr std::string_view kSdkHome = "sdkhome/index";
inline constexpr std::string_view kListNews = "Mynews/listnews";
inline constexpr std::string_view kNews = "Mynews/news";
inline constexpr std::string_view kGetPtbLog = "Userexpand/getptblog";
inline constexpr std::string_view kPayPtbLog = "Userexpand/payptblog";
inline constexpr std::string_view kGetDjqLog = "Sdkhome/getdjqlog";
inline constexpr std::string_view kPayDjqLog = "Sdkhome/paydjqlog";
inline constexpr std::string_view kGetStarCoinLog = "Sdkhome/getstarcoinlog";
inline constexpr std::string_view kPayStarCoinLog = "Sdkhome/paystarcoinlog";
inline constexpr std::string_view kBookingList = "Sdkhome/bookinglist";
inline constexpr std::string_view kMyBookingList = "Sdkhome/mybookinglist";
inline constexpr std::string_view kCouponLists = "Sdkdetail/couponlists";
inline constexpr std::string_view kMyCoupon = "Sdkhome/mycoupon";
inline constexpr std::string_view kGetCoupon = "Sdkdetail/getcoupon";
inline constexpr std::string_view kGetCouponAll = "Sdkdetail/getcouponall";
inline constexpr std::string_view kFuli = "Sdkdetail/fuli";
inline constexpr std::string_view kGameActivity = "Sdkdetail/gameActivity";
inline constexpr std::string_view kCard = "Sdkdetail/card";
inline constexpr std::string_view kCardReceive = "Card/receive";
inline constexpr std::string_view kServerLists = "Server/lists2";
inline constexpr std::string_view kGonglue = "Sdkdetail/gonglue";
inline constexpr std::string_view kCommentsGet = "Sdkcomments/get";
inline constexpr std::string_view kCommentsReplies = "Sdkcomments/listscomments";
inline constexpr std::string_view kCommentsCommit = "Sdkcomments/commit";
inline constexpr std::string_view kCommentsGood = "Sdkcomments/good";
// Web pages (not posted).
inline constexpr std::string_view kPageAgreement = "Agreement/xieyi";
inline constexpr std::string_view kPageAntiAddiction = "Agreement/Information2";
inline constexpr std::string_view kPageTitles = "Agreement/tx";
inline constexpr std::string_view kPageCommentRules = "Agreement/yz";
inline constexpr std::string_view kPageTaskFormat =
    "%@Agreement/rw?username=%@&device=ios&imel=%@&gameid=%@&logintime=%@&sign=%@";
inline constexpr std::string_view kPageServiceFormat =
    "%@sdkservicesdk/sdk_kefu_index?username=%@&type=ios&cpsId=%@&appid=%@";
}  // namespace account_path

// Other constants kept beside the paths.
inline constexpr std::string_view kAccountServiceVersion = "V2.71";
inline constexpr std::string_view kCompanionBoxScheme = "tosaBox://";

// Every posted endpoint (sixty-two), in the order of the catalogue.
const std::array<AccountEndpoint, 62>& accountEndpoints();
// The endpoint of a path, if it is one.
const AccountEndpoint* findAccountEndpoint(std::string_view path);

struct AccountWebPage {
    std::string_view address;
    std::string_view title;
};
const std::array<AccountWebPage, 6>& accountWebPages();
