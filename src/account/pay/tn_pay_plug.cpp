/*
 * Sends an Alipay order to the wallet and brings its result back to the block that asked for the
 * payment. doPay stores the block and starts the wallet; the result returns either through the
 * callback given to payOrder or as an address through handleOpenURL, and both ways end in
 * setAlipayResultDic. The pay way and the order info must be set before doPay, which reads them at
 * once.
 */
#include "account/pay/tn_pay_plug.h"

#include "account/core/share_vale.h"
#include "account/pay/alipay_client.h"
#include "platform/dispatch/thread_check.h"
#include "platform/foundation/log.h"
#include "platform/foundation/service_slot.h"

namespace {

// Made on first use (by `sharedInstance`, which may reach the private constructor).
plat::ServiceSlot<std::shared_ptr<TNPayPlug>> instanceSlot{"wallet pay plug", {}, plat::StandIn::RealDefault};

// The length test comes first so that the compare and the loop stay inside `url`; 3 is the length
// of "://". Letter case is ignored, as URL schemes require.
bool hasSchemePrefix(const std::string& url, const std::string& scheme) {
    if (url.size() < scheme.size() + 3 || url.compare(scheme.size(), 3, "://") != 0) return false;
    for (std::size_t i = 0; i < scheme.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(url[i])) != std::tolower(static_cast<unsigned char>(scheme[i])))
            return false;
    }
    return true;
}

}  // namespace

TNPayPlug& TNPayPlug::sharedInstance() {
    auto plug = instanceSlot.get();
    if (!plug) {
        plug.reset(new TNPayPlug());
        instanceSlot.install(plug);
    }
    return *plug;
}

void TNPayPlug::resetForTesting() { instanceSlot.reset(); }

std::string TNPayPlug::returnScheme() {
    std::string scheme = kSchemeFormat;
    // The format has to keep its "%@": without it find returns npos and replace throws.
    scheme.replace(scheme.find("%@"), 2, ShareVale::sharedInstance()->gameID().value_or("(null)"));
    return scheme;
}

void TNPayPlug::doPay(Block block) {
    PLAT_REQUIRE_MAIN_THREAD();
    block_ = std::move(block);
    if (payWay_ != kPayWayAlipayApp) return;
    const std::string order = alipayInfo_ ? plat::describe(alipayInfo_->signStr) : std::string("(null)");
    AlipayClient::sharedInstance()->payOrder(order, returnScheme(), [](const plat::Json& result) {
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
    // A moved-from std::function has an unspecified state, so it is emptied by hand. The block may
    // then start another payment itself, since its new block is not overwritten here.
    block_ = nullptr;
    const std::string status = plat::describe(plat::findKey(dic, "resultStatus"));
    if (status == "9000") {
        if (block) block(payWay_, "充值成功", std::nullopt);
        return;
    }
    TNPayError error;
    error.domain = status == "6001" ? "支付失败,用户取消支付" : "支付失败";
    // A status without a leading number gives code 0.
    error.code = plat::leadingInt64(status).value_or(0);
    const plat::Json* memo = plat::findKey(dic, "memo");
    error.userInfo["ErrorInfo"] = memo ? *memo : plat::Json(nullptr);
    if (block) block(payWay_, status == "6001" ? "取消充值" : "充值失败", error);
}

bool TNPayPlug::handleOpenURL(const std::string& url) {
    PLAT_REQUIRE_MAIN_THREAD();
    if (!hasSchemePrefix(url, returnScheme())) return false;
    auto result = AlipayClient::sharedInstance()->resultFromURL(url);
    if (!result) return false;
    setAlipayResultDic(*result);
    return true;
}
