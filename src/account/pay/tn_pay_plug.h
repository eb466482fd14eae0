#pragma once
// TNPayPlug: holds the pending wallet payment's result block from the hand-over to the wallet
// until its result returns. One shared plug for the process. Main thread.
//
// A result runs the pending block once and clears it, so a second result of the same payment (or
// a result with no payment pending) only replaces `alipayResultDic`. A payment the package settles
// itself reaches the same handler as a returned one.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "account/core/tn_base_response.h"
#include "platform/foundation/json.h"

// The error a wallet result carries: its domain, the status as a number and {"ErrorInfo": memo}.
struct TNPayError {
    std::string domain;
    std::int64_t code = 0;
    plat::Json userInfo = plat::Json::object();
};

class TNPayPlug {
public:
    using Block =
        std::function<void(unsigned payWay, const std::string& message, const std::optional<TNPayError>& error)>;
    static constexpr unsigned kPayWayAlipayApp = 0;
    // The return scheme; "%@" is the game id.
    static constexpr const char* kSchemeFormat = "RhilneDnyMihLwlqni%@";

    static TNPayPlug& sharedInstance();
    // Tests: back to a fresh plug.
    static void resetForTesting();

    unsigned payWay() const { return payWay_; }
    void setPayWay(unsigned way) { payWay_ = way; }
    const std::shared_ptr<AlipayInfo>& alipayInfo() const { return alipayInfo_; }
    void setAlipayInfo(std::shared_ptr<AlipayInfo> info) { alipayInfo_ = std::move(info); }
    const plat::Json& alipayResultDic() const { return alipayResultDic_; }
    bool hasPendingBlock() const { return static_cast<bool>(block_); }

    // The application's return scheme for the current game id.
    static std::string returnScheme();

    void doPay(Block block);
    void setAlipayResultDic(const plat::Json& dic);
    // A returned address: when it is this application's wallet result, hands its dictionary to
    // setAlipayResultDic and answers true; anything else is left to other handlers.
    bool handleOpenURL(const std::string& url);

private:
    TNPayPlug() = default;
    unsigned payWay_ = kPayWayAlipayApp;
    std::shared_ptr<AlipayInfo> alipayInfo_;
    Block block_;
    plat::Json alipayResultDic_;
};
