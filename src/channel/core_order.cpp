// Role report and order: the signed "/role/index" and "/order/index", the role record handed to
// the props façade and the account service, and the routing of an accepted order to the channel
// web pay sheet or the account pay sheet, with the pay results for the host.
#include <algorithm>
#include <mutex>

#include "channel/channel_settings.h"
#include "channel/channel_sign.h"
#include "channel/core_entity.h"
#include "channel/network_manager.h"
#include "kit/data_format.h"
#include "kit/overlay.h"
#include "platform/dispatch/dispatch.h"
#include "platform/dispatch/session.h"
#include "platform/dispatch/thread_check.h"
#include "platform/dispatch/weak_call.h"
#include "platform/foundation/log.h"
#include "platform/foundation/model.h"
#include "platform/ui/button.h"

namespace {

// Orders handed to the account pay sheet that have not been paid; a sheet may report several
// failures before its success, and one closed without paying would otherwise stay for good.
constexpr std::size_t kKeptAccountOrders = 8;

plat::Json parseObject(const std::string& text) {
    auto parsed = KXJHVeyDataFormat::dictionaryWithJsonString(text);
    return parsed && parsed->is_object() ? std::move(*parsed) : plat::Json::object();
}

std::string text(const std::optional<std::string>& value) { return value.value_or(""); }

// The purchase as the channel order's blocks hold it: taken by the first of them to run, so a
// transport that keeps its blocks (or calls one twice) cannot hold the purchase open.
class HeldPurchase {
public:
    explicit HeldPurchase(std::shared_ptr<KXJHPurchase> purchase) : purchase_(std::move(purchase)) {}
    std::shared_ptr<KXJHPurchase> take() {
        std::lock_guard lock(mutex_);
        return std::move(purchase_);
    }

private:
    std::mutex mutex_;
    std::shared_ptr<KXJHPurchase> purchase_;
};

}  // namespace

// ---- Role report ------------------------------------------------------------------------------------

void ZIRCoreEntity::kxjh_superRoleUpdate(const std::string& roleText) {
    PLAT_REQUIRE_MAIN_THREAD();
    if (ageBtn_) ageBtn_->removeFromSuperview();
    if (!enterGuard(&ZIRCoreEntity::isRoleReport, std::chrono::seconds(1))) return;
    observeAction("role", roleText);

    auto role = plat::modelFromJson<KXJSuperRoleModel>(parseObject(roleText));
    role.super_user_id = super_user_id;
    role.game_id = KXJHVeyDataFormat::KXJHGetGameID();
    role.platform_id = platform_id;
    if (detect_.kx_detectContainsEmptyString(role)) return;
    detect_.kx_handleRoleParam(role);

    auto channel = SKXJHTool::transport();
    if (!channel) {
        plat::logError("channel", "no channel transport installed");
        return;
    }
    const plat::Json params =
        SKXJHRoleParams(role, super_user_id, *role.game_id, KXJHVeyDataFormat::KXJHMD5GetRandomStr(),
                        SKXJHChannelSettings::current().signKey);
    std::weak_ptr<ZIRCoreEntity> weak = weak_from_this();
    // A report answered after a sign-out belongs to nobody: the mall is not booted for it and the
    // core keeps nothing of it. Checked on the reply queue and again on the main queue.
    const auto session = plat::SignInSession::current();
    channel->post(
        SKXJHChannelURL("/role/index"), params,
        plat::inSession(session, plat::weakly(weak,
                                              [role, params, session, weak](ZIRCoreEntity&, const plat::Json& reply) {
                                                  KXJSuperRoleModel accepted = role;
                                                  if (plat::describeAt(reply, "code") == "200") {
                                                      accepted.superrole_id = plat::describeAt(reply, "data.role_id");
                                                      if (auto props = propsSDK())
                                                          props->props_roleUpdateWithRoleModel(accepted);
                                                  }
                                                  plat::onMainIfAlive(
                                                      weak, plat::inSession(session, [reply, accepted,
                                                                                      params](ZIRCoreEntity& core) {
                                                          core.rolesurperdic = reply;
                                                          core.handleRoleReply(reply, accepted, params);
                                                      }));
                                              })),
        [](const std::string& failure) { plat::logWarning("channel", "/role/index failed: " + failure); });
}

void ZIRCoreEntity::handleRoleReply(const plat::Json& reply, KXJSuperRoleModel role, const plat::Json& params) {
    if (plat::describeAt(reply, "code") != "200") return;
    roleLevel = role.role_level;
    roleModel = role;
    KXJHChannelRoleInfo info;
    info.serviceId = text(role.service_id);
    info.serviceName = text(role.service_name);
    info.roleId = text(role.superrole_id);
    info.roleName = text(role.role_name);
    info.roleLevel = text(role.role_level);
    info.powerValue = text(role.power_value);
    info.params = params;
    info.responseObject = loginResponse;
    lightChannel()->kxjhChannel_superRoleUpdate(info);
}

void ZIRCoreEntity::kxjhChannel_getUpdateRoleCallBack(const plat::Json&) {
    std::weak_ptr<ZIRCoreEntity> weak = weak_from_this();
    plat::onMainIfAlive(weak, plat::inSession([](ZIRCoreEntity& self) {
                            if (auto host = self.delegate()) host->getUpdateRoleCallBack(self.rolesurperdic);
                        }));
}

// ---- Order ------------------------------------------------------------------------------------------

void ZIRCoreEntity::props_order(const std::string& orderText, KXJHPurchase::Ended ended) {
    std::weak_ptr<ZIRCoreEntity> weak = weak_from_this();
    plat::DispatchQueue::main().asyncUnlessCurrent(
        plat::weakly(weak, [orderText, ended](ZIRCoreEntity& self) { self.kxjh_superOrder(orderText, ended); }));
}

void ZIRCoreEntity::kxjh_superOrder(const std::string& orderText, KXJHPurchase::Ended ended) {
    PLAT_REQUIRE_MAIN_THREAD();
    // Every return below that sends nothing ends the purchase as this holder goes.
    auto purchase = KXJHPurchase::make(std::move(ended));
    if (!enterGuard(&ZIRCoreEntity::isPayData, std::chrono::seconds(1))) return;
    observeAction("order", orderText);
    if (auto pending = purchase_.lock(); pending && !pending->isEnded()) {
        // A second channel order now would stay unpaid: the open sheet refuses it anyway.
        plat::logWarning("channel", "an order arrived while another purchase is under way; refused");
        KXJHShowErrorToast(kPurchaseBusyText);
        const auto refused = plat::modelFromJson<KXJVeyPayModel>(parseObject(orderText));
        reportPay(false, {{"order_id", ""}, {"cpOrder", text(refused.game_order_sn)}});
        return;
    }

    auto order = plat::modelFromJson<KXJVeyPayModel>(parseObject(orderText));
    const KXJSuperRoleModel role = roleModel.value_or(KXJSuperRoleModel{});
    order.super_user_id = super_user_id;
    order.superrole_id = role.superrole_id;
    order.platform_id = role.platform_id;
    order.role_id = role.role_id;
    order.role_name = role.role_name;
    order.service_id = role.service_id;
    order.service_name = role.service_name;
    if (detect_.kx_detectPayContainsEmptyString(order)) return;
    detect_.kx_handlePayParam(order, &role);

    auto channel = SKXJHTool::transport();
    if (!channel) {
        plat::logError("channel", "no channel transport installed");
        return;
    }
    const plat::Json params =
        SKXJHOrderParams(order, role, SKXJHNetworkManager::packageName(), super_user_id,
                         KXJHVeyDataFormat::KXJHMD5GetRandomStr(), SKXJHChannelSettings::current().signKey);
    purchase_ = purchase;
    auto held = std::make_shared<HeldPurchase>(std::move(purchase));
    std::weak_ptr<ZIRCoreEntity> weak = weak_from_this();
    // An order answered after a sign-out is neither paid nor told for the next player; the
    // purchase it held ends as its blocks go.
    const auto session = plat::SignInSession::current();
    channel->post(
        lightChannel()->orderUrl(), params,
        [weak, order, params, session, held](const plat::Json& reply) {
            auto taken = held->take();
            if (!taken) return;
            plat::onMainIfAlive(weak,
                                plat::inSession(session, [order, params, reply, purchase = taken](ZIRCoreEntity& self) {
                                    self.handleOrderReply(reply, order, params, purchase);
                                }));
        },
        [held, session](const std::string& failure) {
            auto taken = held->take();
            if (!taken) return;
            plat::logWarning("channel", "/order/index failed: " + failure);
            // The order may exist on the server: the player is told, and the mall shows it again.
            plat::DispatchQueue::main().asyncUnlessCurrent(plat::inSession(session, [taken, failure] {
                KXJHShowErrorToast(KXJHVeyDataFormat::isBlankString(failure) ? kOrderFailedText : failure);
                taken->end(true);
            }));
        });
}

void ZIRCoreEntity::handleOrderReply(const plat::Json& reply, KXJVeyPayModel order, const plat::Json& params,
                                     const std::shared_ptr<KXJHPurchase>& purchase) {
    order.superOrderID = plat::describeAt(reply, "data.order_id");
    payModel = order;
    const std::string code = plat::describeAt(reply, "code");
    if (code == "200") {
        if (KXJHVeyDataFormat::isBlankString(order.superOrderID)) {
            plat::logWarning("channel", "/order/index answered 200 without an order id");
            KXJHShowErrorToast(kOrderFailedText);
            purchase->end(true);
            return;
        }
        routeOrder(order, plat::describeAt(reply, "data.extend_status"), reply, params, purchase);
        return;
    }
    // For a "400" the transport has shown the message already; the order shows it too. An answer
    // that is no reply at all (a server error's page) is lost: the mall reloads.
    const std::string msg = plat::describeAt(reply, "msg");
    KXJHShowErrorToast(KXJHVeyDataFormat::isBlankString(msg) ? kOrderFailedText : msg);
    purchase->end(!reply.is_object() || plat::findKey(reply, "code") == nullptr);
}

void ZIRCoreEntity::routeOrder(const KXJVeyPayModel& order, const std::string& extendStatus, const plat::Json& reply,
                               const plat::Json& params, const std::shared_ptr<KXJHPurchase>& purchase) {
    const std::string orderId = text(order.superOrderID);
    // The ids travel with the order from here on, whatever is ordered later.
    const plat::Json payResult = {{"order_id", orderId}, {"cpOrder", text(order.game_order_sn)}};

    if (extendStatus == "1") {
        auto present = payPresenter();
        if (!present) {
            plat::logError("channel", "channel pay sheet asked for but none is installed");
            return;
        }
        std::weak_ptr<ZIRCoreEntity> weak = weak_from_this();
        // The sheet holds the purchase until it reports or goes; a player who signed out hears
        // nothing, and the purchase ends as the sheet lets its block go.
        const auto session = plat::SignInSession::current();
        present(text(order.good_name), text(order.money), orderId,
                plat::inSession(session, [weak, payResult, purchase, session](const std::string& result) {
                    plat::onMainIfAlive(
                        weak, plat::inSession(session, [payResult, paid = result == "1"](ZIRCoreEntity& self) {
                            self.reportPay(paid, payResult);
                        }));
                    purchase->end();
                }));
        return;
    }

    accountPayResults_.emplace_back(orderId, payResult);
    while (accountPayResults_.size() > kKeptAccountOrders)
        accountPayResults_.pop_front();
    const KXJSuperRoleModel role = roleModel.value_or(KXJSuperRoleModel{});
    KXJHChannelOrderInfo info;
    info.goodID = text(order.good_id);
    info.payMoney = text(order.money);
    info.goodName = text(order.good_name);
    info.gameOrderSn = orderId;
    info.serviceId = text(order.service_id);
    info.serviceName = text(order.service_name);
    info.roleName = text(order.role_name);
    info.remark = text(order.remark);
    info.roleId = text(role.superrole_id);
    info.powerValue = text(role.power_value);
    info.params = params;
    info.responseObject = reply;
    info.purchase = purchase;
    lightChannel()->kxjhChannel_superOrder(info);
}

// ---- Pay results ------------------------------------------------------------------------------------

void ZIRCoreEntity::kxjhChannel_getPaySuccessCallBack(const plat::Json& dic) { takeAccountPayResult(true, dic); }

void ZIRCoreEntity::kxjhChannel_getPayFailCallBack(const plat::Json& dic) { takeAccountPayResult(false, dic); }

void ZIRCoreEntity::takeAccountPayResult(bool paid, const plat::Json& dic) {
    if (accountPayResults_.empty()) {
        plat::logWarning("channel", "account pay result without a routed order; dropped");
        return;
    }
    auto entry = std::prev(accountPayResults_.end());
    const std::string orderId = plat::describe(plat::findKey(dic, "order_id"));
    if (!KXJHVeyDataFormat::isBlankString(orderId)) {
        entry = std::find_if(accountPayResults_.begin(), accountPayResults_.end(),
                             [&](const auto& e) { return e.first == orderId; });
        if (entry == accountPayResults_.end()) {
            plat::logWarning("channel", "account pay result for an unknown order; dropped");
            return;
        }
    }
    const plat::Json payResult = entry->second;
    // A failure leaves the sheet open for another try, so the order stays until it is paid.
    if (paid) accountPayResults_.erase(entry);
    std::weak_ptr<ZIRCoreEntity> weak = weak_from_this();
    plat::onMainIfAlive(weak,
                        plat::inSession([paid, payResult](ZIRCoreEntity& self) { self.reportPay(paid, payResult); }));
}

void ZIRCoreEntity::reportPay(bool paid, const plat::Json& payResult) {
    auto host = delegate();
    if (paid) {
        if (host) host->getPaySuccessCallBack(payResult);
        if (auto props = propsSDK()) props->postOrderNotification();
    } else if (host) {
        host->getPayFailCallBack(payResult);
    }
}
