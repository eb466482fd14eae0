#pragma once
// The wallet application's client package, as the plug uses it: pay a signed order string in the
// wallet, and read the result dictionary out of the address the wallet returns with. The program
// installs the desktop package (the order goes to the system's URL opener as the wallet's
// "alipay:" address; the wallet comes back through the application's own scheme, host
// "safepay"). Main thread.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/json.h"
#include "platform/foundation/service_slot.h"

class AlipayClient {
public:
    using ResultCallback = std::function<void(const plat::Json& resultDic)>;
    virtual ~AlipayClient() = default;

    // Pays `orderString` in the wallet, which returns through `fromScheme`. `completion` gets a
    // result only when the package settles the payment itself, without the wallet.
    virtual void payOrder(const std::string& orderString, const std::string& fromScheme, ResultCallback completion) = 0;
    // The result dictionary ({"resultStatus", "memo", ...}) of a returned address; nothing when the
    // address is not a wallet result.
    virtual std::optional<plat::Json> resultFromURL(const std::string& url) = 0;

    static plat::ServiceSlot<std::shared_ptr<AlipayClient>>& slot();
    static std::shared_ptr<AlipayClient> sharedInstance() { return slot().get(); }
};

// The desktop package: opens "alipay://safepay/?fromAppUrlScheme=<scheme>&orderString=<order>"
// with the system; when nothing opens it, settles at once with "resultStatus" "6002" (the wallet
// could not be reached). Results come back as
// "<scheme>://safepay/?resultStatus=<status>&memo=<text>&result=<text>".
class DesktopAlipayClient final : public AlipayClient {
public:
    static constexpr const char* kWalletScheme = "alipay";
    static constexpr const char* kResultHost = "safepay";
    static constexpr const char* kUnreachableStatus = "6002";

    void payOrder(const std::string& orderString, const std::string& fromScheme, ResultCallback completion) override;
    std::optional<plat::Json> resultFromURL(const std::string& url) override;

    // The address of a result, as a wallet answers (the stand-in wallet of the tests uses it).
    static std::string resultURL(const std::string& scheme, const plat::Json& resultDic);
    // The order and return scheme of a wallet address; nothing when it is not one.
    struct WalletRequest {
        std::string orderString;
        std::string fromScheme;
    };
    static std::optional<WalletRequest> readWalletURL(const std::string& url);
};
