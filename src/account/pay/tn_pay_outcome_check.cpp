/*
 * Settles a balance order by reading the player's balance again until it tells whether the order
 * was charged. start arms a repeating timer on the main queue; each tick either asks for the
 * balances or, once the window is over, decides with what it has. read passes an answer to
 * judgeBalance, and the check ends once, through settle, which tells the sheet and then the
 * order's blocks, or through abandon, which tells nobody. The settled flag and the session
 * captured with the order guard every step against late answers and a changed player.
 */
#include "account/pay/tn_pay_outcome_check.h"

#include "account/core/account_request.h"
#include "account/core/account_session.h"
#include "account/core/share_vale.h"
#include "account/kit/dwo_message.h"
#include "account/pay/tn_pay_price.h"
#include "platform/dispatch/queue.h"
#include "platform/dispatch/thread_check.h"
#include "platform/foundation/log.h"
#include "platform/ui/view.h"

// The user comes from the caller, so a check keeps asking about the player its order belongs to;
// the other ids are read from the shared store at each call.
void TNAskPayWays(const std::optional<std::string>& user, NetWorkManager::Success success,
                  NetWorkManager::Failure failure) {
    auto store = ShareVale::sharedInstance();
    const plat::Json parameters = account_request::Params()
                                      .put("zz", user)
                                      .put("z", store->appID())
                                      .put("b", store->gameID())
                                      .put("bb", store->chanelid())
                                      .put("os", "ios")
                                      .json();
    NetWorkManager::sharedInstance()->PostCouponURL("pay/getPayWayios", parameters, std::move(success),
                                                    std::move(failure));
}

// A missing code, or one that is not an integer, counts as 0 and therefore as refused.
bool TNPayWaysAccepted(const plat::Json& reply) { return plat::asInt64(plat::findKey(reply, "code")).value_or(0) == 1; }

// ---- results ----

TNPayOrderResult TNPayOrderResult::of(const TNPaySheetOrder& order) {
    // The session is captured with the blocks, so a result that arrives after the player has
    // changed is dropped by succeed and fail.
    return {order.success, order.faild, order.aliPayMoney, TNAccountSession::current()};
}

void TNPayOrderResult::succeed(const std::string& message) const {
    if (success && TNAccountSession::isCurrent(session)) success(message, money);
}

void TNPayOrderResult::fail(const std::string& message, const std::string& code) const {
    if (faild && TNAccountSession::isCurrent(session)) faild(message, code, money);
}

// ---- balances ----

TNBalanceCharge TNBalanceCharge::forStyle(unsigned style) {
    // Sets only the reply key and the ledger name. For another style both stay as constructed, and
    // the balance before, the amount and the user are not filled in here.
    TNBalanceCharge charge;
    switch (style) {
        case TNPayPrice::kStylePtb:
            charge.key = "ttb";
            charge.ledger = "平台币明细";
            break;
        case TNPayPrice::kStyleDjq:
            charge.key = "djq";
            charge.ledger = "代金券明细";
            break;
        case TNPayPrice::kStyleStars:
            charge.key = "xingbi";
            charge.ledger = "星币明细";
            break;
        default:
            break;
    }
    return charge;
}

// Only an exact match decides. With 100 before and a charge of 30, a reading of 100 is NotPaid and
// 70 is Paid; 120, as after a top-up of 50 in between, is Unknown, because the change cannot be
// pinned on this order.
TNPayOutcome judgeBalance(const std::optional<plat::Decimal>& before, const std::optional<plat::Decimal>& charge,
                          const plat::Decimal& now) {
    // Without what was there and what the order takes, no reading tells this order's story.
    if (!before || !charge || charge->isZero() || charge->isNegative()) return TNPayOutcome::Unknown;
    if (now == *before) return TNPayOutcome::NotPaid;
    const auto after = before->minus(*charge);
    if (after.ok() && now == *after) return TNPayOutcome::Paid;
    return TNPayOutcome::Unknown;
}

// ---- the check ----

std::shared_ptr<TNPayOutcomeCheck> TNPayOutcomeCheck::start(TNPayOrderResult result, TNBalanceCharge charge,
                                                            bool serverAnswered,
                                                            std::weak_ptr<plat::ViewController> sheet) {
    PLAT_REQUIRE_MAIN_THREAD();
    std::shared_ptr<TNPayOutcomeCheck> check(new TNPayOutcomeCheck());
    check->result_ = std::move(result);
    check->charge_ = std::move(charge);
    check->serverAnswered_ = serverAnswered;
    check->sheet_ = std::move(sheet);
    // The check owns itself, so it outlives the route and the sheet that started it. settle and
    // abandon break this cycle; a new way to end must do so too, or the object leaks. The
    // callbacks below hold it weakly for the same reason.
    check->keepAlive_ = check;
    std::weak_ptr<TNPayOutcomeCheck> weak = check;
    check->sessionEnded_ = plat::NotificationCenter::defaultCenter().addObserver(TNAccountSession::kEndedNotification,
                                                                                 [weak](const plat::Notification&) {
                                                                                     if (auto me = weak.lock())
                                                                                         me->abandon();
                                                                                 });
    // The first read comes from the queue, never inside the route that lost its answer.
    check->timer_ = plat::DispatchTimer::create(plat::DispatchQueue::main());
    check->timer_->setTimer(plat::Duration::zero(), kReadEvery, plat::Duration::zero());
    check->timer_->setEventHandler([weak] {
        if (auto me = weak.lock()) me->tick();
    });
    check->timer_->resume();
    return check;
}

void TNPayOutcomeCheck::tick() {
    if (settled_) return;
    if (!TNAccountSession::isCurrent(result_.session)) {
        abandon();
        return;
    }
    // The window is counted in ticks, not answers: if kReadFor were five times kReadEvery, ticks 0
    // to 4 could read and the next would decide. Without a balance before or an amount, the first
    // tick settles as Unknown and sends no request.
    if (ticks_ * kReadEvery >= kReadFor || !charge_.before || !charge_.charge) {
        // Unchanged to the end of the window, with no reading still on its way: the server did not
        // charge this order.
        if (!unchanged_.is_null() && !reading_) {
            settle(TNPayOutcome::NotPaid, unchanged_);
        } else {
            settle(TNPayOutcome::Unknown, nullptr);
        }
        return;
    }
    ++ticks_;
    // One request at a time, so answers cannot overtake each other. A slow one still uses up the
    // window, since the tick was already counted.
    if (reading_) return;
    reading_ = true;
    std::weak_ptr<TNPayOutcomeCheck> weak = weak_from_this();
    TNAskPayWays(
        charge_.user,
        [weak](std::optional<plat::Json> answer) {
            if (auto me = weak.lock()) me->read(answer);
        },
        [weak](plat::URLError error) {
            plat::logInfo("TNNewPayVC", "balance not read: " + error.message);
            if (auto me = weak.lock()) me->reading_ = false;
        });
}

void TNPayOutcomeCheck::read(const std::optional<plat::Json>& answer) {
    reading_ = false;
    // A late answer, a second one, or one for a player who has gone tells nothing more.
    if (settled_ || !TNAccountSession::isCurrent(result_.session)) return;
    // A refused or unreadable answer decides nothing; with the reading flag cleared, the next tick
    // asks again.
    if (!answer || !TNPayWaysAccepted(*answer)) return;
    const auto now = TNPayPrice::balanceValue(plat::findKey(*answer, charge_.key));
    if (!now) return;
    const TNPayOutcome outcome = judgeBalance(charge_.before, charge_.charge, *now);
    // If the server did answer the order, an unchanged balance is final at once. Otherwise it is
    // kept, and becomes NotPaid only when the window closes without a reading that settles it.
    if (outcome == TNPayOutcome::NotPaid && !serverAnswered_) {
        // Nothing yet: an order the server has not finished may still charge.
        unchanged_ = *answer;
        return;
    }
    settle(outcome, *answer);
}

// The flag goes up before anything else, so a tick or answer already under way finds the check
// finished.
void TNPayOutcomeCheck::stop() {
    settled_ = true;
    if (timer_) timer_->cancel();
    timer_.reset();
    sessionEnded_.remove();
}

void TNPayOutcomeCheck::settle(TNPayOutcome outcome, const plat::Json& balances) {
    if (settled_) return;
    stop();
    // Holds the object to the end of the function: the ledger name is still read below, and the
    // balances may refer to its own stored answer.
    auto keep = std::move(keepAlive_);
    // The blocks go with the check: an unknown outcome ends the purchase without a result.
    const TNPayOrderResult result = std::move(result_);
    result_ = {};
    // The sheet is updated before the order's block runs, so whatever that block does meets a
    // sheet already out of its waiting state.
    if (auto sheet = TNNewPayVC::shown(sheet_)) {
        sheet->payOutcomeSettled(outcome, balances);
    } else if (outcome == TNPayOutcome::Unknown) {
        // The player left the notice: the outcome is still theirs to hear, over the game.
        DWOMessage::showMessage(TNNewPayVC::unknownOutcomeText(charge_.ledger));
    }
    if (outcome == TNPayOutcome::Paid) {
        result.succeed("支付成功");
    } else if (outcome == TNPayOutcome::NotPaid) {
        result.fail("支付失败", "1");
    }
}

// Ends the check for a player whose session is over: the blocks are released uncalled and the
// sheet is not told.
void TNPayOutcomeCheck::abandon() {
    if (settled_) return;
    stop();
    auto keep = std::move(keepAlive_);
    result_ = {};
}
