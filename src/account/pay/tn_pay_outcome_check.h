#pragma once
// What a pay route's order hears, and how a balance order whose answer was lost is settled.
//
// Coin, voucher and star-coin orders charge a balance at once and carry no order number the server
// could answer for ("Pay/getUserSuccess" answers for the player's last order, whichever it is). So
// when such an order went out and no readable answer came back, the evidence is the player's own
// balance on that route, read again: fallen by exactly what this order charges, the order was paid;
// as shown before the tap, nothing was charged, but only once the server is done with the order;
// anything else (moved by another amount, or not readable within `kReadFor`) is not known, and
// nothing is reported for the order.
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "account/core/net_work_manager.h"
#include "account/pay/tn_new_pay_vc.h"
#include "platform/dispatch/timer.h"
#include "platform/foundation/decimal.h"
#include "platform/foundation/json.h"
#include "platform/foundation/notification_center.h"
#include "platform/ui/view_controller.h"

// "pay/getPayWayios" for `user`: the ways this player may use, the balances and the discount.
void TNAskPayWays(const std::optional<std::string>& user, NetWorkManager::Success success,
                  NetWorkManager::Failure failure);
bool TNPayWaysAccepted(const plat::Json& reply);

// How a balance order whose answer was lost turned out.
enum class TNPayOutcome { Paid, NotPaid, Unknown };

// The order's result blocks and amount, taken when a route starts, and the player's session they
// belong to: an answer that comes after the sheet closed still reaches its order, and nothing
// reaches anyone once the player who paid has signed out.
struct TNPayOrderResult {
    TNPaySheetOrder::Success success;
    TNPaySheetOrder::Failure faild;
    std::string money;
    std::uint64_t session = 0;

    static TNPayOrderResult of(const TNPaySheetOrder& order);
    void succeed(const std::string& message) const;
    void fail(const std::string& message, const std::string& code) const;
};

// What a balance order takes, and from which balance.
struct TNBalanceCharge {
    std::string key;                      // the balance's key in the pay-ways answer: "ttb", "djq" or "xingbi"
    std::string ledger;                   // where the player reads that balance's movements
    std::optional<plat::Decimal> before;  // as the sheet showed it when the order went out
    std::optional<plat::Decimal> charge;  // what this order takes from it
    std::string user;                     // the player who paid

    // The route's balance for a pay style (coins, vouchers, star coins), with its ledger.
    static TNBalanceCharge forStyle(unsigned style);
};

// The reading of a balance read again after a lost answer.
TNPayOutcome judgeBalance(const std::optional<plat::Decimal>& before, const std::optional<plat::Decimal>& charge,
                          const plat::Decimal& now);

// A balance order that went out without a readable answer. It lives with its order, not the sheet:
// it reads the route's balance at once and then every `kReadEvery`, one read at a time, as the
// player who paid, and settles once. Paid reports success ("支付成功") at the first reading that
// shows it. An unchanged balance is not paid (failure "支付失败", "1") at once when the server
// answered the order (`serverAnswered`: a status line came); after a time-out or a connection lost
// before any answer the server may still be running the order, so an unchanged balance decides only
// when it is still the last reading at the tick at `kReadFor`. Unknown (a balance moved by another
// amount, or no decisive reading by that tick) reports nothing. The sheet, while it is open, shows
// the outcome; an unknown outcome without the sheet is told by a toast over the game. The player's
// sign-out ends the check silently.
class TNPayOutcomeCheck : public std::enable_shared_from_this<TNPayOutcomeCheck> {
public:
    static constexpr auto kReadEvery = std::chrono::seconds(2);
    static constexpr auto kReadFor = std::chrono::seconds(30);

    static std::shared_ptr<TNPayOutcomeCheck> start(TNPayOrderResult result, TNBalanceCharge charge,
                                                    bool serverAnswered, std::weak_ptr<plat::ViewController> sheet);
    bool isSettled() const { return settled_; }
    const TNBalanceCharge& charge() const { return charge_; }

private:
    TNPayOutcomeCheck() = default;
    void tick();
    void read(const std::optional<plat::Json>& answer);
    void settle(TNPayOutcome outcome, const plat::Json& balances);
    // Stops without a word: the player who paid has gone.
    void abandon();
    void stop();

    TNPayOrderResult result_;
    TNBalanceCharge charge_;
    std::weak_ptr<plat::ViewController> sheet_;
    std::shared_ptr<plat::DispatchTimer> timer_;
    plat::NotificationObserver sessionEnded_;
    std::shared_ptr<TNPayOutcomeCheck> keepAlive_;  // until settled
    bool serverAnswered_ = false;
    // The last reading, when it showed the balance unchanged while the server may still be at work.
    plat::Json unchanged_;
    int ticks_ = 0;
    bool reading_ = false;
    bool settled_ = false;
};
