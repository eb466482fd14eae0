// The pay sheet's seven pay routes, the result notice and the pay-result poll.
//
// How results reach the order's caller, including outcomes that look contradictory:
// - A failed attempt reports failure and leaves the sheet open, so one sheet may report several
//   failures and then a success.
// - The back item closes the sheet without a result, yet an order request already sent is not
//   called back: its answer still reports success (coin, voucher, star coin) or failure.
// - A web checkout's notice reports failure unless the poll confirms; the poll asks only whether
//   the player's last payment went through, as the server defines it, so a confirmation is not
//   bound to this order (an earlier paid order confirms it too), and a payment made after the 31
//   requests is reported as a failure. Only an answer says "not paid": while none of the polls was
//   answered the outcome is not known, and nothing is reported.
// - A coin, voucher or star-coin order whose answer was lost (or unreadable) after it went out is
//   neither failed nor offered again: the server may have charged. The order's own check reads the
//   route's balance again and reports once, from that evidence only (tn_pay_outcome_check.h).
// - Nothing is reported once the player who paid has signed out.
#include "account/centre/user_centre.h"
#include "account/core/account_endpoints.h"
#include "account/core/account_settings.h"
#include "account/core/share_vale.h"
#include "account/core/tn_pay_api.h"
#include "account/kit/dwo_message.h"
#include "account/kit/url_encode.h"
#include "account/pay/tn_new_pay_vc.h"
#include "account/pay/tn_pay_notice_view.h"
#include "account/pay/tn_pay_outcome_check.h"
#include "account/pay/tn_pay_plug.h"
#include "account/pay/tn_web_pay_vc.h"
#include "platform/dispatch/queue.h"
#include "platform/dispatch/thread_check.h"
#include "platform/foundation/log.h"
#include "platform/ui/navigation_controller.h"

namespace {

using namespace TNPayPrice;

std::string textOrEmpty(const plat::Json& value) { return value.is_null() ? std::string() : plat::describe(value); }

// The values every order request carries.
TNPayOrder orderOf(const TNPaySheetOrder& sheet, const std::string& money, const std::string& realMoney) {
    TNPayOrder order;
    order.money = money;
    order.realMoney = realMoney;
    order.cid = sheet.cid;
    order.roleId = sheet.roleid;
    order.serverId = sheet.ServiceID;
    order.productName = sheet.productName;
    order.productDesc = sheet.productDesc;
    order.cpExtend = sheet.cpExtend;
    return order;
}

// The page, wallet and coin orders also carry a fresh order number and the discount.
TNPayOrder numbered(TNPayOrder order, const plat::Decimal& discount) {
    order.orderNumber = NSStringURLEncode::getOrderNumber();
    order.discount = discountWireText(discount);
    return order;
}

// The page and wallet orders: the order amount and the discounted price.
TNPayOrder pageOrder(const TNPaySheetOrder& sheet, const plat::Decimal& discount) {
    return numbered(orderOf(sheet, sheet.aliPayMoney, sheet.discountedMoney), discount);
}

// The notice's paid state: no error, "支付成功".
void markPaid(TNPayNoticeView& notice) {
    notice.setPayError(std::nullopt);
    notice.setPayStatus("支付成功");
    notice.statusL()->setText("支付成功");
}

// The notice's waiting state: reported as failure unless the poll confirms.
void markWaiting(TNPayNoticeView& notice) {
    TNPayError error;
    error.domain = "支付失败";
    error.code = 1;
    notice.setPayError(error);
    notice.setPayStatus("支付失败");
    notice.statusL()->setText("支付中...");
}

// The pay-result poll: "Pay/getUserSuccess" about the player's last payment, at once and then
// every 2 s. 30 down to 0 asks, -1 runs out: 31 requests, and the tick at 62 s calls `ranOut`.
// `answered` runs for every readable answer with its "z" as text ("1": paid). Both run on the main
// queue; cancelling the timer stops the asking (an answer already on its way still arrives).
std::shared_ptr<plat::DispatchTimer> startPayResultPoll(std::shared_ptr<NetWorkManager> manager,
                                                        std::function<void(const std::string& z)> answered,
                                                        std::function<void()> ranOut) {
    auto remaining = std::make_shared<int>(30);
    auto timer = plat::DispatchTimer::create(plat::DispatchQueue::main());
    timer->setTimer(plat::Duration::zero(), plat::seconds(2), plat::Duration::zero());
    timer->setEventHandler([remaining, manager, answered, ranOut] {
        if (*remaining < 0) {
            ranOut();
            return;
        }
        plat::Json parameters = plat::Json::object();
        if (auto user = ShareVale::sharedInstance()->userName()) parameters["z"] = *user;
        manager->POST(
            AccountSettings::current().baseAddress + std::string(account_path::kPayResult), parameters,
            [answered](std::optional<plat::Json> answer) {
                const plat::Json* z = answer ? plat::findKey(*answer, "z") : nullptr;
                if (z && !z->is_null()) answered(plat::describe(*z));
            },
            [](plat::URLError error) { plat::logInfo("TNNewPayVC", "error = " + error.message); });
        --*remaining;
    });
    timer->resume();
    return timer;
}

std::string coinText(const std::string& amount) { return std::to_string(coinPrice(amount).value_or(0)); }

// A failure told to the player: a refusal without a readable message still says something.
void tellFailure(const std::optional<std::string>& text, const std::shared_ptr<plat::View>& view) {
    const bool readable = text && !text->empty();
    DWOMessage::showMessage(readable ? *text : std::string(TNNewPayVC::kFailureText), view);
}

// What a balance order takes (its realMoney, whole coins on the coin route) from the balance the
// sheet showed when it went out, and the player it is for.
TNBalanceCharge chargeOf(unsigned style, const plat::Json& balances, const TNPayOrder& order) {
    auto charge = TNBalanceCharge::forStyle(style);
    charge.before = TNPayPrice::balanceValue(plat::findKey(balances, charge.key));
    if (order.realMoney) charge.charge = plat::Decimal::parse(*order.realMoney);
    charge.user = ShareVale::sharedInstance()->userName().value_or("");
    return charge;
}

// Coin, voucher and star-coin orders: paid at once from a balance.
template <class Model>
void payFromBalance(const std::weak_ptr<plat::ViewController>& weak, const TNPayOrderResult& result,
                    const TNPayOrder& order, const TNBalanceCharge& charge,
                    void (*request)(const TNPayOrder&, std::function<void(std::shared_ptr<Model>)>,
                                    AccountFailedWithCode, AccountOutcomeUnknown)) {
    request(
        order,
        [weak, result](std::shared_ptr<Model> answer) {
            result.succeed(answer ? textOrEmpty(answer->mesage) : std::string());
            // The pay button stays off: the sheet goes.
            if (auto sheet = TNNewPayVC::shown(weak)) sheet->popAction();
        },
        [weak, result](std::optional<std::string> message, plat::Json code) {
            if (auto sheet = TNNewPayVC::shown(weak)) {
                tellFailure(message, sheet->view());
                sheet->payBtn()->setEnabled(true);
            }
            result.fail(message.value_or(""), textOrEmpty(code));
        },
        [weak, result, charge](bool answered) {
            auto check = TNPayOutcomeCheck::start(result, charge, answered, weak);
            if (auto sheet = TNNewPayVC::shown(weak)) sheet->awaitPayOutcome(check);
        });
}

// A refused page or wallet order: "11" means nothing is left to pay. The H5 routes leave the pay
// button off in that case (the notice covers the sheet anyway); the others turn it on first.
void pageOrderFailed(const std::weak_ptr<plat::ViewController>& weak, const TNPayOrderResult& result,
                     const std::optional<std::string>& text, bool enableBeforeFree) {
    auto sheet = TNNewPayVC::shown(weak);
    const bool free = text && *text == "11";
    if (sheet && (enableBeforeFree || !free)) sheet->payBtn()->setEnabled(true);
    if (free) {
        if (sheet) sheet->payWithFree();
        return;
    }
    if (sheet) tellFailure(text, sheet->view());
    result.fail("无法通知服务器", "3");
}

}  // namespace

void TNNewPayVC::startPayRoute(unsigned payStyle) {
    switch (payStyle) {
        case kStyleWxH5:
            goToPayWithType("wx", "微信支付");
            break;
        case kStyleAlipayH5:
            goToPayWithType("zfb", "支付宝支付");
            break;
        case kStylePtb:
            goToPtbPay();
            break;
        case kStyleDjq:
            goToDjqPay();
            break;
        case kStyleGFAlipay:
            goToAlipayAppPay();
            break;
        case kStyleGFWx:
            goToGFWxPay();
            break;
        case kStyleStars:
            goToXinPay();
            break;
        default:
            break;
    }
}

// ---- routes ----

void TNNewPayVC::goToPayWithType(const std::string& type, const std::string& title) {
    PLAT_REQUIRE_MAIN_THREAD();
    payBtn_->setEnabled(false);
    checkoutWallet_ = type == "zfb" ? "支付宝" : "微信";
    std::weak_ptr<plat::ViewController> weak = weak_from_this();
    const TNPayOrderResult result = TNPayOrderResult::of(order_);
    TNPayAPI::doH5PayWithMoney(
        pageOrder(order_, discount_), type,
        [weak, title](std::shared_ptr<NotifyServer> answer) {
            if (auto self = TNNewPayVC::shown(weak)) self->pushWebPayPage(plat::describe(answer->url), false, title);
        },
        [weak, result](std::optional<std::string> text) { pageOrderFailed(weak, result, text, false); });
}

void TNNewPayVC::goToGFWxPay() {
    PLAT_REQUIRE_MAIN_THREAD();
    payBtn_->setEnabled(false);
    checkoutWallet_ = "微信";
    std::weak_ptr<plat::ViewController> weak = weak_from_this();
    const TNPayOrderResult result = TNPayOrderResult::of(order_);
    TNPayAPI::doWxPayWithMoney(
        pageOrder(order_, discount_), std::string(isWxpayTwo_ ? account_path::kWxH5Other : account_path::kWxH5),
        [weak](std::shared_ptr<NotifyServer> answer) {
            if (auto self = TNNewPayVC::shown(weak))
                self->pushWebPayPage(plat::describe(answer->url), true, "微信支付");
        },
        [weak, result](std::optional<std::string> text) { pageOrderFailed(weak, result, text, true); });
}

void TNNewPayVC::goToAlipayAppPay() {
    PLAT_REQUIRE_MAIN_THREAD();
    payBtn_->setEnabled(false);
    std::weak_ptr<plat::ViewController> weak = weak_from_this();
    const TNPayOrderResult result = TNPayOrderResult::of(order_);
    TNPayAPI::doAlipayAppPayWithMoney(
        pageOrder(order_, discount_),
        std::string(isAlipayTwo_ ? account_path::kAlipayAppOther : account_path::kAlipayApp),
        [weak](std::shared_ptr<AlipayInfo> info) {
            // A sheet closed meanwhile hands nothing to the wallet: nobody would hear the result.
            if (!TNNewPayVC::shown(weak)) return;
            auto& plug = TNPayPlug::sharedInstance();
            plug.setAlipayInfo(std::move(info));
            plug.setPayWay(TNPayPlug::kPayWayAlipayApp);
            // The pay button stays off while the wallet has the order; the notice settles it.
            plug.doPay([weak](unsigned, const std::string& message, const std::optional<TNPayError>& error) {
                auto self = TNNewPayVC::shown(weak);
                if (!self) return;
                auto notice = self->noticeView();
                notice->statusL()->setText(message);
                notice->setPayStatus(message);
                notice->setPayError(error);
                self->showNotice();
            });
        },
        [weak, result](std::optional<std::string> text) { pageOrderFailed(weak, result, text, true); });
}

void TNNewPayVC::goToPtbPay() {
    PLAT_REQUIRE_MAIN_THREAD();
    payBtn_->setEnabled(false);
    const auto& sheet = order_;
    // The order number is passed; the request does not send it.
    const TNPayOrder order =
        numbered(orderOf(sheet, coinText(sheet.aliPayMoney), coinText(sheet.discountedMoney)), discount_);
    payFromBalance<PtbPay>(weak_from_this(), TNPayOrderResult::of(sheet), order,
                           chargeOf(TNPayPrice::kStylePtb, balances_, order), &TNPayAPI::doPtbPayWithMoney);
}

void TNNewPayVC::goToDjqPay() {
    PLAT_REQUIRE_MAIN_THREAD();
    payBtn_->setEnabled(false);
    const auto& sheet = order_;
    const TNPayOrder order = orderOf(sheet, sheet.aliPayMoney, sheet.afterVoucherMoney);
    payFromBalance<DiscountPayWay>(weak_from_this(), TNPayOrderResult::of(sheet), order,
                                   chargeOf(TNPayPrice::kStyleDjq, balances_, order), &TNPayAPI::doDjqPayWithMoney);
}

void TNNewPayVC::goToXinPay() {
    PLAT_REQUIRE_MAIN_THREAD();
    payBtn_->setEnabled(false);
    const auto& sheet = order_;
    const TNPayOrder order = orderOf(sheet, sheet.aliPayMoney, sheet.afterVoucherMoney);
    payFromBalance<DiscountPayWay>(weak_from_this(), TNPayOrderResult::of(sheet), order,
                                   chargeOf(TNPayPrice::kStyleStars, balances_, order), &TNPayAPI::doStarsPayWithMoney);
}

// ---- the web pay page ----

void TNNewPayVC::pushWebPayPage(const std::string& url, bool isGFWXH5, const std::string& title) {
    auto* nav = navigationController();
    if (!nav) return;
    auto page = std::make_shared<TNWebPayVC>();
    page->setUrl(url);
    page->setIsGFWXH5(isGFWXH5);
    page->setTitle(title);
    std::weak_ptr<plat::ViewController> weak = weak_from_this();
    page->setWebViewCallBack([weak](TNWebPayVC& returned) {
        if (auto self = TNNewPayVC::shown(weak)) self->webPayPageReturned(returned);
    });
    nav->pushViewController(page, true);
}

void TNNewPayVC::webPayPageReturned(TNWebPayVC& page) {
    PLAT_REQUIRE_MAIN_THREAD();
    payBtn_->setEnabled(true);
    // Only the page goes: a second return of a page already popped must not take the sheet with it.
    if (auto* nav = navigationController(); nav && nav->topViewController().get() == &page)
        nav->popViewControllerAnimated(true);
    // Every return starts from failure, even after the poll confirmed an earlier return; the
    // restarted poll confirms again when the server still reports the last payment as paid.
    markWaiting(*noticeView());
    showNotice();
    loadTimer();
}

// ---- an unsettled balance order ----

std::shared_ptr<TNNewPayVC> TNNewPayVC::shown(const std::weak_ptr<plat::ViewController>& sheet) {
    auto self = std::dynamic_pointer_cast<TNNewPayVC>(sheet.lock());
    if (!self || !self->isViewLoaded()) return nullptr;
    // A checkout page pushed over the sheet takes its place in the window; the sheet is still open.
    plat::ViewController* open = self->navigationController();
    if (!open) open = self.get();
    return open->isViewLoaded() && open->view()->window() ? self : nullptr;
}

void TNNewPayVC::awaitPayOutcome(const std::shared_ptr<TNPayOutcomeCheck>& check) {
    PLAT_REQUIRE_MAIN_THREAD();
    payOutcome_ = check;
    markWaiting(*noticeView());
    showNotice();
}

std::string TNNewPayVC::unknownOutcomeText(const std::string& ledger) {
    return "支付结果暂未确认，请稍后在个人中心的" + ledger + "查看";
}

std::string TNNewPayVC::unknownCheckoutText(const std::string& wallet) {
    return "支付结果暂未确认，请稍后在" + wallet + "账单查看";
}

void TNNewPayVC::payOutcomeSettled(TNPayOutcome outcome, const plat::Json& balances) {
    PLAT_REQUIRE_MAIN_THREAD();
    if (!balances.is_null()) showBalances(balances);
    auto notice = noticeView();
    switch (outcome) {
        case TNPayOutcome::Paid:
            markPaid(*notice);
            break;
        case TNPayOutcome::NotPaid:
            // Nothing was charged: the player may choose again.
            payOutcome_.reset();
            notice->removeFromSuperview();
            if (coverView_) coverView_->removeFromSuperview();
            payBtn_->setEnabled(true);
            DWOMessage::showMessage(std::string(kFailureText), view());
            break;
        case TNPayOutcome::Unknown: {
            const std::string text = unknownOutcomeText(payOutcome_ ? payOutcome_->charge().ledger : std::string());
            notice->statusL()->setText(text);
            notice->setPayStatus(text);
            // The purchase ends here without a result; the notice's buttons only close the sheet.
            order_.success = nullptr;
            order_.faild = nullptr;
            break;
        }
    }
}

void TNNewPayVC::closeForSignOut() {
    PLAT_REQUIRE_MAIN_THREAD();
    pause();
    payOutcome_.reset();
    order_.success = nullptr;
    order_.faild = nullptr;
    if (coverView_) coverView_->removeFromSuperview();
    plat::ViewController* outer = navigationController();
    if (!outer) outer = this;
    // What the sheet shows over itself (the voucher picker) goes first, then the sheet.
    if (outer->presentedViewController()) outer->dismissViewControllerAnimated(false);
    if (auto* presenter = outer->presentingViewController()) presenter->dismissViewControllerAnimated(false);
}

// ---- the notice ----

const std::shared_ptr<plat::View>& TNNewPayVC::coverView() {
    if (!coverView_) {
        coverView_ = std::make_shared<plat::View>(view()->frame());
        coverView_->setBackgroundColor(plat::Color::black().withAlpha(0.2));
    }
    return coverView_;
}

const std::shared_ptr<TNPayNoticeView>& TNNewPayVC::noticeView() {
    if (!noticeView_) {
        noticeView_ = TNPayNoticeView::fromNib();
        const plat::Rect bounds = view()->bounds();
        noticeView_->setCenter({bounds.width() / 2, bounds.height() / 2});
        std::weak_ptr<plat::ViewController> weak = weak_from_this();
        auto finish = [weak](const std::optional<TNPayError>& error, const std::string& status) {
            auto self = TNNewPayVC::shown(weak);
            if (!self) return;
            const TNPayOrderResult result = TNPayOrderResult::of(self->order_);
            // An unsettled balance order reports through its own check, once.
            const bool checked = self->payOutcome_ != nullptr;
            // Leaving a checkout whose poll has heard nothing yet: the payment may have gone through.
            const bool unheard = error && self->timer_ && !self->pollAnswered_;
            const std::string wallet = self->checkoutWallet_;
            if (unheard) {
                self->order_.success = nullptr;
                self->order_.faild = nullptr;
            }
            if (self->coverView_) self->coverView_->removeFromSuperview();
            self->popAction();
            if (checked) return;
            if (unheard) {
                DWOMessage::showMessage(TNNewPayVC::unknownCheckoutText(wallet));
                return;
            }
            if (error) {
                result.fail(status, "1");
            } else {
                result.succeed(status);
            }
        };
        noticeView_->setGoToGameBlock(finish);
        noticeView_->setGoToApplyBlock([finish](const std::optional<TNPayError>& error, const std::string& status) {
            finish(error, status);
            TNUserCentre::openWithSystem(ShareVale::sharedInstance()->iosWapBoxUrl());
        });
    }
    return noticeView_;
}

void TNNewPayVC::showNotice() {
    PLAT_REQUIRE_MAIN_THREAD();
    auto cover = coverView();
    auto notice = noticeView();
    auto window = DWOWindowManager::topWindow();
    // Over the whole window as it is turned now (a checkout page may have turned it since the
    // cover was made), centred, and following the next turn.
    if (window) cover->setFrame(window->bounds());
    cover->setAutoresizingMask(plat::autoresizing::FlexibleWidth | plat::autoresizing::FlexibleHeight);
    const plat::Rect b = cover->bounds();
    notice->setCenter({b.width() / 2, b.height() / 2});
    notice->setAutoresizingMask(plat::autoresizing::FlexibleLeftMargin | plat::autoresizing::FlexibleRightMargin |
                                plat::autoresizing::FlexibleTopMargin | plat::autoresizing::FlexibleBottomMargin);
    cover->addSubview(notice);
    if (window) window->addSubview(cover);
}

void TNNewPayVC::payWithFree() {
    PLAT_REQUIRE_MAIN_THREAD();
    markPaid(*noticeView());
    showNotice();
}

// ---- the poll ----

void TNNewPayVC::loadTimer() {
    PLAT_REQUIRE_MAIN_THREAD();
    pause();
    pollAnswered_ = false;
    if (!manager_) manager_ = NetWorkManager::sharedInstance();
    std::weak_ptr<plat::ViewController> weak = weak_from_this();
    timer_ = startPayResultPoll(
        manager_,
        [weak](const std::string& z) {
            auto sheet = TNNewPayVC::shown(weak);
            if (!sheet || !sheet->timer_) return;
            sheet->pollAnswered_ = true;
            if (z != "1") return;
            markPaid(*sheet->noticeView());
            sheet->pause();
        },
        [weak] {
            auto sheet = TNNewPayVC::shown(weak);
            if (!sheet) return;
            const bool heard = sheet->pollAnswered_;
            sheet->pause();
            if (!heard) sheet->checkoutOutcomeUnknown();
        });
}

void TNNewPayVC::checkoutOutcomeUnknown() {
    PLAT_REQUIRE_MAIN_THREAD();
    const std::string text = unknownCheckoutText(checkoutWallet_);
    auto notice = noticeView();
    notice->statusL()->setText(text);
    notice->setPayStatus(text);
    // The purchase ends here without a result; the notice's buttons only close the sheet.
    order_.success = nullptr;
    order_.faild = nullptr;
}

void TNNewPayVC::pause() {
    if (!timer_) return;
    timer_->cancel();
    timer_.reset();
}

void TNNewPayVC::resume() { loadTimer(); }
