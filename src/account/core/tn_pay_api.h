#pragma once
// The payment request set: orders paid through an H5 page, the Alipay application, the official
// WeChat H5 page, platform coins, vouchers or star coins; coin top-ups; and the account queries
// no screen uses. Blocks run on the main queue, exactly one per request.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "account/core/account_request.h"
#include "account/core/tn_base_response.h"

// What the pay sheet passes to every order request.
struct TNPayOrder {
    std::optional<std::string> money;        // order amount, yuan
    std::optional<std::string> realMoney;    // to pay after discount and voucher
    std::optional<std::string> cid;          // voucher id; absent when none is chosen
    std::optional<std::string> orderNumber;  // the client's order number
    std::optional<std::string> discount;     // factor with two decimals
    std::optional<std::string> roleId, serverId, productName, productDesc, cpExtend;
};

struct TNPayAPI {
    static void doH5PayWithMoney(const TNPayOrder& order, const std::string& payType,
                                 std::function<void(std::shared_ptr<NotifyServer>)> success, AccountFailed failed);
    // `url`: "Alipayapp/apppayios" or "Alipayappother/apppayios".
    static void doAlipayAppPayWithMoney(const TNPayOrder& order, const std::string& url,
                                        std::function<void(std::shared_ptr<AlipayInfo>)> success, AccountFailed failed);
    // `url`: "wxh5/h5pay" or "Wxh5other/h5pay".
    static void doWxPayWithMoney(const TNPayOrder& order, const std::string& url,
                                 std::function<void(std::shared_ptr<NotifyServer>)> success, AccountFailed failed);
    // The balance orders charge on the server at once, and carry no order number the server could
    // refuse a repeat by. So an answer that never came, or came unreadable, after the request went
    // out is not a failure: `unknown` runs (`failed` when none is given). A request that never
    // left fails with "服务器错误", "501".
    static void doPtbPayWithMoney(const TNPayOrder& order, std::function<void(std::shared_ptr<PtbPay>)> success,
                                  AccountFailedWithCode failed, AccountOutcomeUnknown unknown = {});
    static void doDjqPayWithMoney(const TNPayOrder& order, std::function<void(std::shared_ptr<DiscountPayWay>)> success,
                                  AccountFailedWithCode failed, AccountOutcomeUnknown unknown = {});
    static void doStarsPayWithMoney(const TNPayOrder& order,
                                    std::function<void(std::shared_ptr<DiscountPayWay>)> success,
                                    AccountFailedWithCode failed, AccountOutcomeUnknown unknown = {});

    static void doBuyPtbByAlipayWithMoney(const std::string& amount,
                                          std::function<void(std::shared_ptr<AlipayInfo>)> success,
                                          AccountFailed failed);
    static void doBuyPtbByWxWithMoney(const std::string& amount,
                                      std::function<void(std::shared_ptr<NotifyServer>)> success, AccountFailed failed);

    // Queries: statuses compared with the text "1"; a transport failure is "无法连接服务器".
    static void GetMyPtbMoneyWithsuccess(std::function<void(std::shared_ptr<GetMyPtbResult>)> success,
                                         AccountFailed failed);
    static void GetMyDiscountMoneyWithsuccess(std::function<void(std::shared_ptr<GetMyDiscountResult>)> success,
                                              AccountFailed failed);
    static void GetServiceQQAndPhonesuccess(std::function<void(std::shared_ptr<HelpQQAndTel>)> success,
                                            AccountFailed failed);
    static void payRecordsWithStatus(const std::string& status, const std::string& page,
                                     std::function<void(std::shared_ptr<OrderRecords>)> success, AccountFailed failed);
    // Success with the "d" of the first way whose "z" is 2; no block when there is none.
    static void GetPayWayssuccess(std::function<void(plat::Json)> success, AccountFailed failed);
    // Success with the answer's "data" (the game's details) as it stands.
    static void getGameDetailInfosuccess(std::function<void(plat::Json)> success, AccountFailed failed);
    static void getGiffCodeForInfoid(const std::string&, const std::function<void(plat::Json)>&, const AccountFailed&) {
    }
    static void GetGamePresentHtmlsuccess(const std::function<void(plat::Json)>&, const AccountFailed&) {}
};
