#include "account/pay/tn_pay_plug.h"

#include "account/core/share_vale.h"
#include "account/pay/alipay_client.h"
#include "platform/dispatch/thread_check.h"
#include "platform/foundation/log.h"

namespace {

std::unique_ptr<TNPayPlug>& instanceHolder() {
    static std::unique_ptr<TNPayPlug> holder;
    return holder;
}

bool hasSchemePrefix(const std::string& url, const std::string& scheme) {
    if (url.size() < scheme.size() + 3 || url.compare(scheme.size(), 3, "://") != 0) return false;
    for (std::size_t i = 0; i < scheme.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(url[i])) != std::tolower(static_cast<unsigned char>(scheme[i]))) return false;
    }
    return true;
}

}  // namespace

TNPayPlug& TNPayPlug::sharedInstance() {
    auto& holder = instanceHolder();
    if (!holder) holder.reset(new TNPayPlug());
    return *holder;
}

void TNPayPlug::resetForTesting() { instanceHolder().reset(); }

std::string TNPayPlug::returnScheme() {
    std::string scheme = kSchemeFormat;
    scheme.replace(scheme.find("%@"), 2, ShareVale::sharedInstance()->gameID().value_or("(null)"));
    return scheme;
}

void TNPayPlug::doPay(Block block) {
    PLAT_REQUIRE_MAIN_THREAD();
    block_ = std::move(block);
    if (payWay_ != kPayWayAlipayApp) return;
    const std::string order = alipayInfo_ ? plat::describe(alipayInfo_->signStr) : std::string("(null)");
    AlipayClient::shared()->payOrder(order, returnScheme(), [](const plat::Json& result) {
        plat::logInfo("TNPayPlug", "回调 = " + plat::describe(result));
        // Settled without the wallet: the same path as a returned result, so the payer hears of it.
        TNPayPlug::sharedInstance().setAlipayResultDic(result);
    });
}

void TNPayPlug::setAlipayResultDic(const plat::Json& dic) {
    PLAT_REQUIRE_MAIN_THREAD();
    alipayResultDic_ = dic;
    // One result per payment: the block goes before it runs, so a repeated result finds none.
    Block block = std::move(block_);
    block_ = nullptr;
    const std::string status = plat::describe(plat::findKey(dic, "resultStatus"));
    if (status == "9000") {
        if (block) block(payWay_, "充值成功", std::nullopt);
        return;
    }
    TNPayError error;
    error.domain = status == "6001" ? "支付失败,用户取消支付" : "支付失败";
    error.code = plat::leadingInt64(status).value_or(0);
    const plat::Json* memo = plat::findKey(dic, "memo");
    error.userInfo["ErrorInfo"] = memo ? *memo : plat::Json(nullptr);
    if (block) block(payWay_, status == "6001" ? "取消充值" : "充值失败", error);
}

bool TNPayPlug::handleOpenURL(const std::string& url) {
    PLAT_REQUIRE_MAIN_THREAD();
    if (!hasSchemePrefix(url, returnScheme())) return false;
    auto result = AlipayClient::shared()->resultFromURL(url);
    if (!result) return false;
    setAlipayResultDic(*result);
    return true;
}
