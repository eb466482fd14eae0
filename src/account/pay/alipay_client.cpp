/*
 * Sends an order to the wallet as an address and turns the address that comes back into a result
 * dictionary. Both directions carry their fields as form text in the query, so payOrder pairs with
 * readWalletURL and resultURL with resultFromURL: a key renamed on one side must be renamed on the
 * other. No order is remembered between the calls, so a returned address is judged by its own
 * scheme, host and fields alone.
 */
#include "account/pay/alipay_client.h"

#include "platform/foundation/log.h"
#include "platform/net/form_encoding.h"
#include "platform/ui/application.h"

namespace {

bool sameText(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        // std::tolower is undefined for negative values other than EOF, and plain char may be
        // signed, hence the casts.
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    }
    return true;
}

}  // namespace

plat::ServiceSlot<std::shared_ptr<AlipayClient>>& AlipayClient::slot() {
    static plat::ServiceSlot<std::shared_ptr<AlipayClient>> slot{"wallet client package"};
    return slot;
}

void DesktopAlipayClient::payOrder(const std::string& orderString, const std::string& fromScheme,
                                   ResultCallback completion) {
    const std::string url =
        std::string(kWalletScheme) + "://" + kResultHost + "/?" +
        plat::formText(plat::FormFields{{"fromAppUrlScheme", fromScheme}, {"orderString", orderString}});
    plat::Application::shared().openURL(url, nullptr, [completion = std::move(completion)](bool opened) {
        if (opened || !completion) return;
        // No wallet took the order: the package settles the payment itself.
        completion(plat::Json{{"resultStatus", kUnreachableStatus}, {"memo", "未能打开钱包"}, {"result", ""}});
    });
}

std::optional<plat::Json> DesktopAlipayClient::resultFromURL(const std::string& url) {
    const auto address = plat::splitURLAddress(url);
    if (!address || !sameText(address->host, kResultHost) || sameText(address->scheme, kWalletScheme))
        return std::nullopt;
    plat::Json dic = plat::Json::object();
    for (const auto& [key, value] : plat::parseFormText(address->query))
        dic[key] = value;
    // Host and scheme alone do not make a result; the status key must be there too.
    if (!dic.contains("resultStatus")) return std::nullopt;
    return dic;
}

std::string DesktopAlipayClient::resultURL(const std::string& scheme, const plat::Json& resultDic) {
    return scheme + "://" + kResultHost + "/?" + plat::formText(resultDic);
}

std::optional<DesktopAlipayClient::WalletRequest> DesktopAlipayClient::readWalletURL(const std::string& url) {
    const auto address = plat::splitURLAddress(url);
    if (!address || !sameText(address->scheme, kWalletScheme)) return std::nullopt;
    WalletRequest request;
    for (const auto& [key, value] : plat::parseFormText(address->query)) {
        if (key == "orderString") request.orderString = value;
        if (key == "fromAppUrlScheme") request.fromScheme = value;
    }
    // An answer needs a scheme to return to; an empty order string still passes.
    if (request.fromScheme.empty()) return std::nullopt;
    return request;
}
