/*
 * Turns a TNPayOrder and the session values in ShareVale into order requests, and posts coin
 * top-ups and account queries beside them. Page orders and top-ups bring back something still to
 * be paid, an address or an AlipayInfo, so a lost answer is an ordinary failure for them. A
 * balance order may already have charged, so postBalanceOrder alone keeps an unknown outcome apart
 * from a failure. Queries share postQueryFor, except the pay ways, whose answer has to be searched
 * first. ShareVale is only read here, when a request is built.
 */
#include "account/core/tn_pay_api.h"

#include "account/core/account_endpoints.h"
#include "account/core/dwo_hlm_net_tool.h"
#include "account/core/net_work_manager.h"
#include "account/core/share_vale.h"

namespace {

namespace p = account_path;
using account_request::message;
using account_request::Params;
using account_request::status;
using account_request::statusIsTextOne;
using account_request::value;

// H5, Alipay app and official WeChat orders.
Params pageOrderParams(const TNPayOrder& order, const std::string& z) {
    // The letters do not match those of balanceOrderParams, so lines cannot be moved between the
    // two: "x" is the order number here and the role there, "c" the user name here and the
    // advertising identifier there, "f" the game here and the user name there. `z` names the way
    // to pay, such as "zfb" or "wx".
    auto store = ShareVale::sharedInstance();
    Params params;
    params.put("z", z)
        .put("p", order.money)
        .put("xx", order.discount)
        .put("b", order.realMoney)
        .put("cid", order.cid)
        .put("c", store->userName())
        .put("d", order.roleId)
        .put("e", order.serverId)
        .put("f", store->gameID())
        .put("x", order.orderNumber)
        .put("y", order.productDesc)
        .put("j", store->appID())
        .put("k", store->chanelid())
        .put("tr", store->subUserName())
        .put("h", account_request::advertisingIdentifier())
        .put("l", order.productName)
        .put("n", order.cpExtend)
        .put("os", "ios");
    return params;
}

// Platform-coin (with the discount), voucher and star-coin orders; no order number.
Params balanceOrderParams(const TNPayOrder& order, const std::string& z, bool withDiscount) {
    // `z` names the balance to charge: "ptb", "djq" or "xb". The player, game and channel come
    // from the store, while the role, server and amounts come from the order.
    auto store = ShareVale::sharedInstance();
    Params params;
    params.put("z", z).put("p", order.money);
    // Without the flag the "xx" key is left out altogether, even when the order holds a discount.
    if (withDiscount) params.put("xx", order.discount);
    params.put("b", order.realMoney)
        .put("cid", order.cid)
        .put("c", account_request::advertisingIdentifier())
        .put("d", store->appID())
        .put("e", store->chanelid())
        .put("f", store->userName())
        .put("x", order.roleId)
        .put("y", order.cpExtend)
        .put("j", store->gameID())
        .put("k", order.productName)
        .put("tr", store->subUserName())
        .put("h", order.serverId)
        .put("l", order.productDesc)
        .put("os", "ios");
    return params;
}

// A top-up buys coins for the account itself, so it needs no role, server, product or voucher,
// only the way to pay, the amount and who is paying.
Params topUpParams(const std::string& z, const std::string& amount) {
    auto store = ShareVale::sharedInstance();
    Params params;
    params.put("z", z)
        .put("b", amount)
        .put("c", store->userName())
        .put("os", "ios")
        .put("h", account_request::advertisingIdentifier())
        .put("j", store->gameID())
        .put("k", store->chanelid());
    return params;
}

// Copies just the address from "c" and the text from "b"; the rest of the model keeps its
// defaults. It serves the H5 order and the WeChat top-up, whose answers share this layout.
std::shared_ptr<NotifyServer> notifyFromZbc(const std::optional<plat::Json>& answer) {
    auto model = std::make_shared<NotifyServer>();
    model->url = value(answer, "c");
    model->messge = value(answer, "b");
    return model;
}

// Sorts a balance order into success, refusal or unknown. The unknown outcome can come from either
// handler: from the answer handler when nothing readable came back, or from the transport handler
// when the request may have arrived. Reporting either as a plain failure could lead a player to
// pay twice.
template <class Model>
void postBalanceOrder(std::string_view path, const Params& params, std::function<void(std::shared_ptr<Model>)> success,
                      AccountFailedWithCode failed, AccountOutcomeUnknown unknown) {
    // Built ahead so the transport handler can fall back on it for errors that are certain
    // failures, and for callers that gave no `unknown` block.
    const auto transportFailed = transportFailure(failed, kAccountServerErrorText);
    NetWorkManager::sharedInstance()->PostCouponURL(
        path, params.json(),
        [success, failed, unknown](std::optional<plat::Json> answer) {
            // This test has to come before the status is read, as an absent answer would otherwise
            // end up among the refusals. The `true` matches `error.answered` below: the server did
            // answer, but the result cannot be told.
            if (!answer && unknown) {
                unknown(true);
            } else if (status(answer, "z") == 1) {
                if (success) success(Model::responseWithDic(account_request::object(answer)));
            } else if (failed) {
                // A refusal carries its text under "c" and passes the raw "z" on as the code, so
                // the caller can tell one refusal from another.
                failed(message(answer, "c"), value(answer, "z"));
            }
        },
        [transportFailed, unknown](plat::URLError error) {
            // `error.answered` is passed on so the caller knows whether the server replied at all.
            if (unknown && plat::mayHaveReachedServer(error)) {
                unknown(error.answered);
            } else {
                transportFailed(std::move(error));
            }
        });
}

// Queries fill absent values with the empty text.
plat::Json queryParams(std::initializer_list<std::pair<const char*, std::optional<std::string>>> values) {
    // The values are copied into the object during the call, so the result does not depend on the
    // initializer list, which is gone once the statement ends.
    plat::Json params = plat::Json::object();
    for (const auto& [key, v] : values) {
        setObjectForField(params, v ? std::optional<plat::Json>(*v) : std::nullopt, key);
    }
    return params;
}

// A query's answer: `make` turns an accepted answer into what the success block takes.
template <class Made>
void postQueryFor(std::string_view path, const plat::Json& params, std::string_view statusKey,
                  std::string_view messageKey, Made (*make)(const std::optional<plat::Json>&),
                  std::function<void(Made)> success, AccountFailed failed) {
    // `statusKey` and `messageKey` are captured as views and must be literals, since they are read
    // when the answer comes. `make` is a plain function pointer, so it can carry no state; it runs
    // only for an accepted answer and only when there is a success block.
    NetWorkManager::sharedInstance()->PostCouponURL(
        path, params,
        [success, failed, statusKey, messageKey, make](std::optional<plat::Json> answer) {
            if (statusIsTextOne(answer, statusKey)) {
                if (success) success(make(answer));
            } else if (failed) {
                failed(message(answer, messageKey));
            }
        },
        transportFailure(failed, kAccountCannotConnectText));
}

// Gives responseWithDic the signature postQueryFor expects, so one function per model type can be
// passed as `make`.
template <class Model>
std::shared_ptr<Model> modelOf(const std::optional<plat::Json>& answer) {
    return Model::responseWithDic(account_request::object(answer));
}

// The usual form of a query, where the whole answer becomes a model. Naming the made type
// explicitly lets `&modelOf<Model>` and the success block agree on shared_ptr<Model>.
template <class Model>
void postQuery(std::string_view path, const plat::Json& params, std::string_view statusKey, std::string_view messageKey,
               std::function<void(std::shared_ptr<Model>)> success, AccountFailed failed) {
    postQueryFor<std::shared_ptr<Model>>(path, params, statusKey, messageKey, &modelOf<Model>, std::move(success),
                                         std::move(failed));
}

// The `make` for answers handed on as raw JSON: only the part under "data" goes to the caller.
plat::Json dataOf(const std::optional<plat::Json>& answer) { return value(answer, "data"); }

// A page order's answer: "z" 1 is the order, 11 is passed on as the text "11", anything else
// as the message under "b".
std::function<void(std::optional<plat::Json>)> pageOrderAnswer(
    std::function<void(const std::optional<plat::Json>&)> accepted, AccountFailed failed) {
    // `accepted` is called without a test, so it must not be empty; both callers pass a lambda
    // that checks their own success block inside.
    return [accepted = std::move(accepted), failed = std::move(failed)](std::optional<plat::Json> answer) {
        const auto z = status(answer, "z");
        if (z == 1) {
            accepted(answer);
        } else if (failed) {
            // The text "11" lets the caller recognise this case through a block that takes only a
            // message: z 11 gives "11", while z 5 gives whatever "b" says.
            failed(z == 11 ? std::optional<std::string>("11") : message(answer, "b"));
        }
    };
}

}  // namespace

void TNPayAPI::doH5PayWithMoney(const TNPayOrder& order, const std::string& payType,
                                std::function<void(std::shared_ptr<NotifyServer>)> success, AccountFailed failed) {
    // The caller chooses the way to pay, and `payType` goes out unchanged as "z"; the Alipay and
    // WeChat orders below fix theirs.
    NetWorkManager::sharedInstance()->PostCouponURL(p::kH5Pay, pageOrderParams(order, payType).json(),
                                                    pageOrderAnswer(
                                                        [success](const std::optional<plat::Json>& answer) {
                                                            if (success) success(notifyFromZbc(answer));
                                                        },
                                                        failed),
                                                    transportFailure(failed, kAccountServerErrorText));
}

void TNPayAPI::doAlipayAppPayWithMoney(const TNPayOrder& order, const std::string& url,
                                       std::function<void(std::shared_ptr<AlipayInfo>)> success, AccountFailed failed) {
    // Posted through DWOHlmNetTool to the path the caller picked. The parameters and the status
    // rules are those of the H5 order; only the model made from an accepted answer differs.
    DWOHlmNetTool::sharedTool()->PostWithURLString(
        url, pageOrderParams(order, "zfb").json(),
        pageOrderAnswer(
            [success](const std::optional<plat::Json>& answer) {
                if (success) success(AlipayInfo::responseWithDic(account_request::object(answer)));
            },
            failed),
        transportFailure(failed, kAccountServerErrorText));
}

void TNPayAPI::doWxPayWithMoney(const TNPayOrder& order, const std::string& url,
                                std::function<void(std::shared_ptr<NotifyServer>)> success, AccountFailed failed) {
    NetWorkManager::sharedInstance()->PostCouponURL(
        url, pageOrderParams(order, "wx").json(),
        [success, failed](std::optional<plat::Json> answer) {
            // This answer has a layout of its own, "code", "msg" and "data" in place of "z", "b"
            // and "c", so pageOrderAnswer cannot read it. An absent answer is caught first and
            // reported with the same text as a transport failure.
            if (!answer) {
                if (failed) failed(std::string(kAccountServerErrorText));
                return;
            }
            const auto code = status(answer, "code");
            if (code == 1) {
                auto model = std::make_shared<NotifyServer>();
                // The payment address is the value of "data" itself, and no message is set on the
                // model.
                model->url = value(answer, "data");
                if (success) success(std::move(model));
            } else if (failed) {
                failed(code == 11 ? std::optional<std::string>("11") : message(answer, "msg"));
            }
        },
        transportFailure(failed, kAccountServerErrorText));
}

void TNPayAPI::doPtbPayWithMoney(const TNPayOrder& order, std::function<void(std::shared_ptr<PtbPay>)> success,
                                 AccountFailedWithCode failed, AccountOutcomeUnknown unknown) {
    // The platform-coin order is the one balance order that sends the discount.
    postBalanceOrder<PtbPay>(p::kPtbPay, balanceOrderParams(order, "ptb", true), std::move(success), std::move(failed),
                             std::move(unknown));
}

void TNPayAPI::doDjqPayWithMoney(const TNPayOrder& order, std::function<void(std::shared_ptr<DiscountPayWay>)> success,
                                 AccountFailedWithCode failed, AccountOutcomeUnknown unknown) {
    // The kind "djq" and the path kDjqPay belong together: the shared builder and handler check
    // neither, so a mismatch would go out unnoticed.
    postBalanceOrder<DiscountPayWay>(p::kDjqPay, balanceOrderParams(order, "djq", false), std::move(success),
                                     std::move(failed), std::move(unknown));
}

void TNPayAPI::doStarsPayWithMoney(const TNPayOrder& order,
                                   std::function<void(std::shared_ptr<DiscountPayWay>)> success,
                                   AccountFailedWithCode failed, AccountOutcomeUnknown unknown) {
    // Shares the DiscountPayWay model with the voucher order; only the path and the kind "xb"
    // differ.
    postBalanceOrder<DiscountPayWay>(p::kStarCoinPay, balanceOrderParams(order, "xb", false), std::move(success),
                                     std::move(failed), std::move(unknown));
}

void TNPayAPI::doBuyPtbByAlipayWithMoney(const std::string& amount,
                                         std::function<void(std::shared_ptr<AlipayInfo>)> success,
                                         AccountFailed failed) {
    // The answer only holds what the Alipay payment needs, so there is no `unknown` block. A
    // refusal's text is under "b", where the balance orders have it under "c".
    NetWorkManager::sharedInstance()->PostCouponURL(
        p::kTopUpAlipay, topUpParams("zfb", amount).json(),
        [success, failed](std::optional<plat::Json> answer) {
            if (status(answer, "z") == 1) {
                if (success) success(AlipayInfo::responseWithDic(account_request::object(answer)));
            } else if (failed) {
                failed(message(answer, "b"));
            }
        },
        transportFailure(failed, kAccountServerErrorText));
}

void TNPayAPI::doBuyPtbByWxWithMoney(const std::string& amount,
                                     std::function<void(std::shared_ptr<NotifyServer>)> success, AccountFailed failed) {
    // Same request as the Alipay top-up with "wx" as the way to pay, but the result is an address
    // to open, read by notifyFromZbc.
    NetWorkManager::sharedInstance()->PostCouponURL(
        p::kTopUpWx, topUpParams("wx", amount).json(),
        [success, failed](std::optional<plat::Json> answer) {
            if (status(answer, "z") == 1) {
                if (success) success(notifyFromZbc(answer));
            } else if (failed) {
                failed(message(answer, "b"));
            }
        },
        transportFailure(failed, kAccountServerErrorText));
}

void TNPayAPI::GetMyPtbMoneyWithsuccess(std::function<void(std::shared_ptr<GetMyPtbResult>)> success,
                                        AccountFailed failed) {
    auto store = ShareVale::sharedInstance();
    // "z" is the application and "b" the user name here, the reverse of payRecordsWithStatus. The
    // last two texts are the answer's status key and message key.
    postQuery<GetMyPtbResult>(p::kGetTTB, queryParams({{"z", store->appID()}, {"b", store->userName()}}), "z", "c",
                              std::move(success), std::move(failed));
}

void TNPayAPI::GetMyDiscountMoneyWithsuccess(std::function<void(std::shared_ptr<GetMyDiscountResult>)> success,
                                             AccountFailed failed) {
    auto store = ShareVale::sharedInstance();
    // Adds the game to what the coin query sends, so this balance is asked for one game.
    postQuery<GetMyDiscountResult>(
        p::kGetDJQ, queryParams({{"z", store->appID()}, {"b", store->userName()}, {"c", store->gameID()}}), "z", "c",
        std::move(success), std::move(failed));
}

void TNPayAPI::GetServiceQQAndPhonesuccess(std::function<void(std::shared_ptr<HelpQQAndTel>)> success,
                                           AccountFailed failed) {
    auto store = ShareVale::sharedInstance();
    // Depends on the application alone, so it needs no signed-in player.
    postQuery<HelpQQAndTel>(p::kGetKefu, queryParams({{"z", store->appID()}}), "code", "msg", std::move(success),
                            std::move(failed));
}

void TNPayAPI::payRecordsWithStatus(const std::string& status, const std::string& page,
                                    std::function<void(std::shared_ptr<OrderRecords>)> success, AccountFailed failed) {
    auto store = ShareVale::sharedInstance();
    // The parameter `status` hides the helper of the same name inside this method; here it is the
    // filter sent as "c". `page` goes out as the text the caller gave.
    postQuery<OrderRecords>(p::kPayRecords,
                            queryParams({{"z", store->userName()}, {"b", store->appID()}, {"c", status}, {"d", page}}),
                            "code", "msg", std::move(success), std::move(failed));
}

void TNPayAPI::GetPayWayssuccess(std::function<void(plat::Json)> success, AccountFailed failed) {
    auto store = ShareVale::sharedInstance();
    const auto params = queryParams({{"z", store->appID()},
                                     {"b", store->gameID()},
                                     {"h", account_request::advertisingIdentifier()},
                                     {"os", "ios"}});
    // postQueryFor calls success for every accepted answer, while here success depends on finding
    // an entry, so the handler is written out.
    NetWorkManager::sharedInstance()->PostCouponURL(
        p::kPayWays, params,
        [success, failed](std::optional<plat::Json> answer) {
            if (!statusIsTextOne(answer, "code")) {
                if (failed) failed(message(answer, "msg"));
                return;
            }
            for (const auto& way : plat::arrayAt(*answer, "data")) {
                // The first match wins: for ways with "z" 1, 2 and 2, the second entry's "d" is
                // passed on and the third is not looked at. The return inside the loop is what
                // keeps success from running twice.
                if (plat::asInt64(plat::findKey(way, "z")) == 2) {
                    const plat::Json* d = plat::findKey(way, "d");
                    // A matching way without a "d" still counts as success, with a null JSON
                    // value, so the block has to accept null.
                    if (success) success(d != nullptr ? *d : plat::Json());
                    return;
                }
            }
        },
        transportFailure(failed, kAccountCannotConnectText));
}

void TNPayAPI::getGameDetailInfosuccess(std::function<void(plat::Json)> success, AccountFailed failed) {
    auto store = ShareVale::sharedInstance();
    // Made is plat::Json itself here, so dataOf takes the place of a model and the caller picks
    // the details apart.
    postQueryFor<plat::Json>(p::kGameDetail, queryParams({{"z", store->appID()}, {"b", store->gameID()}}), "code",
                             "msg", &dataOf, std::move(success), std::move(failed));
}
