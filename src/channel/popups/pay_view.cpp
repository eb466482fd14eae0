/*
 * Shows a payment sheet for one order, loads the signed pay page in a web view inside it, and asks
 * the server how the order ended. A wallet tap leads to the page load, and the page's navigations
 * come back to decidePolicyForNavigationAction. A return to the foreground raises a question; a
 * yes starts the order check, whose answer closes the sheet and reaches the pay block. checking_
 * and reported_ keep the check and the report single. binGoodname must run before a tap, because
 * order_id_ feeds both the page address and the check.
 */
#include "channel/popups/pay_view.h"

#include "channel/channel_settings.h"
#include "channel/network_manager.h"
#include "channel/popups/popup_backdrop.h"
#include "kit/data_format.h"
#include "kit/overlay.h"
#include "platform/dispatch/queue.h"
#include "platform/dispatch/session.h"
#include "platform/dispatch/weak_call.h"
#include "platform/foundation/log.h"
#include "platform/ui/alert_controller.h"
#include "platform/ui/application.h"
#include "platform/ui/color.h"
#include "platform/ui/font.h"
#include "platform/ui/gesture.h"
#include "platform/ui/window.h"

namespace {

// In seconds. It is set on the rewritten checkout request only; the request built in loadPayPage
// keeps its default.
constexpr double kRewriteTimeout = 30;

std::shared_ptr<plat::Label> makeLabel(const std::string& text, const plat::Font& font, plat::TextAlignment alignment) {
    auto label = std::make_shared<plat::Label>();
    label->setText(text);
    label->setFont(font);
    label->setTextAlignment(alignment);
    return label;
}

}  // namespace

// The result is filled by position, so the order must stay that of the KXJHPayPageSettings fields:
// base address, checkout page, signing key. All three are strings, so a swap would still compile.
// The settings are read anew on each call.
KXJHPayPageSettings KXJHPayView::pageSettings() {
    const auto settings = SKXJHChannelSettings::current();
    return {settings.serverBaseURL, settings.wechatCheckoutURL, settings.signKey};
}

// The wiring is done here and not in the constructor because the delegates and handlers need a
// weak pointer, which exists only once a shared_ptr owns the sheet. The references back to the
// sheet are weak: it owns its buttons, images and web view, so strong ones would form cycles.
std::shared_ptr<KXJHPayView> KXJHPayView::create() {
    auto sheet = std::make_shared<KXJHPayView>();
    std::weak_ptr<KXJHPayView> weak = sheet;

    auto page = plat::makeWebView();
    page->setNavigationDelegate(std::weak_ptr<plat::WebNavigationDelegate>(sheet));
    page->setUIDelegate(std::weak_ptr<plat::WebUIDelegate>(sheet));
    page->setBackgroundColor(plat::WebColor::white());
    sheet->wkWebView_ = std::make_shared<plat::WebViewNode>(page);
    sheet->wkWebView_->setBackgroundColor(plat::Color::whiteColor());
    // An empty frame keeps the page out of sight although it is part of the view tree.
    sheet->wkWebView_->setFrame({});
    sheet->contentView_->addSubview(sheet->wkWebView_);

    sheet->closeBtn_->addTarget(plat::control_event::TouchUpInside, plat::weakly(weak, &KXJHPayView::dissmiss));
    const auto settings = SKXJHChannelSettings::current();
    sheet->leftImage_->setImageWithURL(settings.walletIconLeftURL);
    sheet->rightImage_->setImageWithURL(settings.walletIconRightURL);
    sheet->leftImage_->addGestureRecognizer(
        std::make_shared<plat::TapGestureRecognizer>(plat::weakly(weak, &KXJHPayView::tapLeftImg)));
    sheet->rightImage_->addGestureRecognizer(
        std::make_shared<plat::TapGestureRecognizer>(plat::weakly(weak, &KXJHPayView::tapRightImg)));
    // Both observers are kept in members so that dissmiss can end them.
    sheet->foregroundObserver_ = plat::NotificationCenter::defaultCenter().addObserver(
        plat::kApplicationWillEnterForegroundNotification,
        plat::weakly(weak, &KXJHPayView::applicationWillEnterForeground));
    sheet->signedOutObserver_ = plat::NotificationCenter::defaultCenter().addObserver(
        plat::SignInSession::kEndedNotification, plat::weakly(weak, &KXJHPayView::closeForSignOut));
    return sheet;
}

KXJHPayView::KXJHPayView() {
    contentView_ = std::make_shared<plat::View>();
    contentView_->setBackgroundColor(plat::Color::whiteColor());
    contentView_->layer().setCornerRadius(10);
    addSubview(contentView_);

    titleLabel_ = makeLabel("充值中心", plat::Font::boldSystemFont(18), plat::TextAlignment::Center);
    closeBtn_ = std::make_shared<plat::Button>();
    closeBtn_->setTitle("x");
    closeBtn_->titleLabel().setFont(plat::Font::boldSystemFont(25));
    closeBtn_->setTitleColor(plat::Color::black());
    nameLabel_ = makeLabel("购买道具:", plat::Font::boldSystemFont(17), plat::TextAlignment::Left);
    payMoneyLabel_ = makeLabel("应付金额:", plat::Font::boldSystemFont(17), plat::TextAlignment::Left);
    name_ = makeLabel("", plat::Font::boldSystemFont(17), plat::TextAlignment::Right);
    payMoney_ = makeLabel("", plat::Font::boldSystemFont(18), plat::TextAlignment::Right);
    payMoney_->setTextColor(plat::Color::red());
    line_ = std::make_shared<plat::View>();
    line_->setBackgroundColor(plat::Color::lightGray());
    payTipLabel_ = makeLabel("支付方式:", plat::Font::boldSystemFont(17), plat::TextAlignment::Left);
    leftImage_ = std::make_shared<plat::ImageView>();
    // create() hangs tap recognizers on the two images, so they have to accept touches.
    leftImage_->setUserInteractionEnabled(true);
    rightImage_ = std::make_shared<plat::ImageView>();
    rightImage_->setUserInteractionEnabled(true);
    leftLabel_ = makeLabel("微信", plat::Font::systemFont(15), plat::TextAlignment::Left);
    rightLabel_ = makeLabel("支付宝", plat::Font::systemFont(15), plat::TextAlignment::Left);

    for (const std::shared_ptr<plat::View>& part : std::initializer_list<std::shared_ptr<plat::View>>{
             titleLabel_, closeBtn_, nameLabel_, payMoneyLabel_, name_, payMoney_, line_, payTipLabel_, leftImage_,
             rightImage_, leftLabel_, rightLabel_}) {
        contentView_->addSubview(part);
    }
    layoutParts();
}

// Numbers are design units inside a 320 by 280 card. The value labels start where the captions end
// (15 + 80 = 95). At a factor of 1.5 the card becomes 480 by 420.
void KXJHPayView::layoutParts() {
    contentView_->setFrame(scaled(0, 0, 320, 280));
    titleLabel_->setFrame(scaled(40, 8, 240, 30));
    closeBtn_->setFrame(scaled(280, 0, 36, 36));
    nameLabel_->setFrame(scaled(15, 60, 80, 30));
    payMoneyLabel_->setFrame(scaled(15, 90, 80, 30));
    name_->setFrame(scaled(95, 60, 208, 30));
    payMoney_->setFrame(scaled(95, 90, 208, 30));
    line_->setFrame(scaled(12, 150, 296, 0.5));
    payTipLabel_->setFrame(scaled(15, 170, 120, 20));
    leftImage_->setFrame(scaled(75, 205, 36, 36));
    rightImage_->setFrame(scaled(195, 205, 36, 36));
    leftLabel_->setFrame(scaled(77, 240, 60, 30));
    rightLabel_->setFrame(scaled(192, 240, 60, 30));
}

// The amount is shown as given with the unit appended, so "6.00" reads "6.00元"; nothing here
// parses or rounds it.
void KXJHPayView::binGoodname(const std::string& goodName, const std::string& money, const std::string& orderId) {
    order_id_ = orderId;
    name_->setText(goodName);
    payMoney_->setText(money + "元");
}

void KXJHPayView::show() {
    // The constructor laid the parts out with the factor of that moment; the orientation may have
    // changed since, so the frames are computed again to match the size given to the backdrop.
    layoutParts();
    coverView_ = KXJHPopupBackdrop::present(shared_from_this(), {320, 280});
}

// The observers go first, so a later return to the foreground no longer asks about this order. The
// views go on a later turn of the main queue, and the list passed along holds the sheet until
// then. coverView_ may be null here, which dismiss skips.
void KXJHPayView::dissmiss() {
    foregroundObserver_.remove();
    signedOutObserver_.remove();
    KXJHPopupBackdrop::dismiss({coverView_, closeBtn_, shared_from_this()});
}

// Each load takes the current settings and a new random string, so two taps for the same order and
// wallet do not reuse the earlier random value.
void KXJHPayView::loadPayPage(const std::string& payType) {
    const std::string url =
        KXJHPayPageURL(pageSettings(), order_id_, payType, KXJHVeyDataFormat::KXJHMD5GetRandomStr());
    wkWebView_->webView()->loadRequest(plat::WebRequest(url));
}

void KXJHPayView::tapLeftImg() {
    auto& app = plat::Application::shared();
    // One answering scheme of the two is enough; the toast appears only when both are refused, and
    // then no page is loaded.
    if (!app.canOpenURL("weixin://") && !app.canOpenURL("Whatapp://")) {
        KXJHShowErrorToast("您暂未安装微信");
        return;
    }
    loadPayPage(kKXJHPayTypeWeChat);
}

void KXJHPayView::tapRightImg() {
    auto& app = plat::Application::shared();
    if (app.canOpenURL("alipay:")) {
        // One by one in plain units, not run through scaled(). Only this branch changes the frame
        // that create() left empty.
        wkWebView_->setFrame({0, 0, 1, 1});
        loadPayPage(kKXJHPayTypeAlipay);
        return;
    }
    // Without the wallet application the same signed page is opened through the system. Its
    // navigations then do not pass through decidePolicyForNavigationAction, but the sheet stays up
    // and asks its question on return.
    app.openURL(
        KXJHPayPageURL(pageSettings(), order_id_, kKXJHPayTypeAlipay, KXJHVeyDataFormat::KXJHMD5GetRandomStr()));
}

// Each branch answers the decision handler exactly once. The settings are read once, so the
// decision and the "Referer" of a rewritten request come from the same values.
void KXJHPayView::decidePolicyForNavigationAction(plat::WebView&, const plat::NavigationAction& action,
                                                  plat::NavigationDecisionHandler decisionHandler) {
    const KXJHPayPageSettings settings = pageSettings();
    const KXJHPayNavigation decision = KXJHPayDecideNavigation(action.request.url, settings);
    switch (decision.kind) {
        case KXJHPayNavigation::Kind::Allow:
            decisionHandler(plat::NavigationDecision::allow());
            return;
        case KXJHPayNavigation::Kind::Rewrite: {
            // Starting from a copy keeps whatever else the page put into its request; only
            // address, time-out and "Referer" are replaced. The new address ends with the return
            // marker, so by the first rule it is not rewritten a second time when it comes through
            // here.
            plat::WebRequest request = action.request;
            request.url = decision.url;
            request.timeoutInterval = kRewriteTimeout;
            request.setHeader("Referer", settings.serverBaseURL);
            decisionHandler(plat::NavigationDecision::cancelAndLoad(std::move(request)));
            return;
        }
        case KXJHPayNavigation::Kind::Open:
            // The page's own navigation is cancelled before the address goes to the system, so the
            // web view does not try to load a wallet scheme itself.
            decisionHandler(plat::NavigationDecision::cancel());
            plat::Application::shared().openURL(decision.url);
            return;
        case KXJHPayNavigation::Kind::Cancel:
            plat::logInfo("channel", "pay page navigation to an unexpected scheme cancelled");
            decisionHandler(plat::NavigationDecision::cancel());
            return;
    }
}

void KXJHPayView::applicationWillEnterForeground() {
    std::weak_ptr<KXJHPayView> weak = std::static_pointer_cast<KXJHPayView>(shared_from_this());
    // Only a weak pointer crosses the queues, so a sheet that is gone by the time the main queue
    // gets to it asks nothing.
    plat::globalQueue().async([weak] { plat::onMainIfAlive(weak, &KXJHPayView::presentReturnPrompt); });
}

void KXJHPayView::presentReturnPrompt() {
    auto window = plat::Application::shared().keyWindow();
    if (!window) return;
    // Two returns in a row must not stack two questions, so the earlier one is taken down first.
    closeReturnPrompt();
    // The sheet is a view and cannot present an alert itself; this controller, with its view in
    // the key window, exists only to do that.
    auto host = std::make_shared<plat::ViewController>();
    window->addSubview(host->view());
    promptHost_ = host;
    auto alert = plat::AlertController::alertControllerWithTitle(std::string(), std::string("您是否成功支付?"),
                                                                 plat::AlertControllerStyle::Alert);
    std::weak_ptr<KXJHPayView> weak = std::static_pointer_cast<KXJHPayView>(shared_from_this());
    // The handlers hold the host strongly because promptHost_ is weak and the window is given only
    // its view. The sheet is held weakly and may be gone when the button is tapped; the host's
    // view is removed either way.
    alert->addAction(
        plat::AlertAction::actionWithTitle("已支付", plat::AlertActionStyle::Default, [weak, host](plat::AlertAction&) {
            if (auto self = weak.lock()) self->checkOrderWithOrderID(self->order_id_);
            host->view()->removeFromSuperview();
        }));
    // This answer sends no check and reports nothing; the sheet stays open for another try.
    alert->addAction(plat::AlertAction::actionWithTitle(
        "未支付", plat::AlertActionStyle::Cancel, [host](plat::AlertAction&) { host->view()->removeFromSuperview(); }));
    host->presentViewController(alert, true);
}

void KXJHPayView::closeReturnPrompt() {
    auto host = promptHost_.lock();
    promptHost_.reset();
    if (!host) return;
    // The alert is dismissed while its host's view is still in the window, and without animation,
    // so a new question can follow at once.
    if (host->presentedViewController()) host->dismissViewControllerAnimated(false);
    host->view()->removeFromSuperview();
}

void KXJHPayView::checkOrderWithOrderID(const std::string& orderId) {
    // One check at a time, and none once the order has its answer.
    if (checking_ || reported_) return;
    checking_ = true;
    std::weak_ptr<KXJHPayView> weak = std::static_pointer_cast<KXJHPayView>(shared_from_this());
    plat::Json params = plat::Json::object();
    params["order_id"] = orderId;
    // The check belongs to the player who ordered: after a sign-out its answer tells no one.
    SKXJHNetworkManager::getWithURL(
        SKXJHChannelSettings::current().serverBaseURL + "/checkorder/index", params,
        plat::inSession(plat::weakly(weak,
                                     [](KXJHPayView& self, const plat::Json& reply) {
                                         // Cleared before the reply is looked at, so that a reply
                                         // without a code still leaves the next check possible.
                                         self.checking_ = false;
                                         // A body that is not the server's answer says nothing about the order.
                                         if (!reply.is_object() || plat::findKey(reply, "code") == nullptr) {
                                             plat::logWarning("channel", "order check answered without a code");
                                             return;
                                         }
                                         // A code that reads "200" gives "1"; any other code, such
                                         // as "404", gives "0" and is final as well, since the
                                         // report sets reported_.
                                         const std::string result =
                                             plat::describeAt(reply, "code") == "200" ? "1" : "0";
                                         // dissmiss only queues the removal, so the pay block runs
                                         // while the views are still attached.
                                         self.dissmiss();
                                         self.report(result);
                                     })),
        plat::inSession(plat::weakly(weak, [](KXJHPayView& self, const std::optional<std::string>& text) {
            self.checking_ = false;
            // Unknown outcome: the sheet stays and the next return asks again.
            if (text) KXJHShowErrorToast(*text);
        })));
}

// The flag is set before the block runs, so a call back into report or checkOrderWithOrderID from
// inside the block does nothing.
void KXJHPayView::report(const std::string& result) {
    if (reported_) return;
    reported_ = true;
    if (payBlock_) payBlock_(result);
}

void KXJHPayView::closeForSignOut() {
    // The core's block is bound to the ended session and tells nothing; the sheet goes with its
    // question, and the block (with the purchase it holds) goes with the sheet.
    reported_ = true;
    // Loading stops first, so the page cannot go on to open a wallet for a player who has left.
    if (wkWebView_ && wkWebView_->webView()) wkWebView_->webView()->stopLoading();
    closeReturnPrompt();
    dissmiss();
}

// The order and the block are set before show(), so both are in place at the first tap. The local
// pointer ends with the call; from then on the view tree keeps the sheet alive.
KXJHPayPresenter KXJHPayView::presenter() {
    return [](const std::string& goodName, const std::string& money, const std::string& orderId,
              std::function<void(const std::string&)> payBlock) {
        auto sheet = KXJHPayView::create();
        sheet->binGoodname(goodName, money, orderId);
        sheet->setPayBlock(std::move(payBlock));
        sheet->show();
    };
}
