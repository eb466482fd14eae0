#pragma once
// The channel's own web pay sheet: product, amount and two wallets (WeChat left, Alipay right).
// A wallet tap loads the signed "/pay/index" page in a web view the player does not see; the
// sheet rewrites the WeChat checkout so the wallet returns to the application and hands wallet
// addresses to the wallet applications. Back in the foreground it asks "您是否成功支付?"; on
// "已支付" it asks "/checkorder/index" and reports "1" (paid) or "0" (not paid) once.
//
// An order check that gets no answer (transport failure, or a reply that is not the server's
// JSON) reports nothing and keeps the sheet open, so the player can ask again: one order never
// reports failure and then success.
#include <functional>
#include <memory>
#include <string>

#include "channel/channel_interfaces.h"
#include "channel/popups/pay_rules.h"
#include "platform/foundation/notification_center.h"
#include "platform/ui/button.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"
#include "platform/ui/view.h"
#include "platform/ui/view_controller.h"
#include "platform/ui/web_view_node.h"
#include "platform/web/web_view.h"

class KXJHPayView : public plat::View, public plat::WebNavigationDelegate, public plat::WebUIDelegate {
public:
    using PayBlock = std::function<void(const std::string& result)>;

    // Builds the parts and the hidden web view, loads the wallet icons and starts observing the
    // return to the foreground.
    static std::shared_ptr<KXJHPayView> create();
    KXJHPayView();

    void binGoodname(const std::string& goodName, const std::string& money, const std::string& orderId);
    void setPayBlock(PayBlock block) { payBlock_ = std::move(block); }
    const PayBlock& payBlock() const { return payBlock_; }
    void show();
    // Removes backdrop, close button and sheet on the main queue and stops observing the foreground.
    void dissmiss();

    void tapLeftImg();
    void tapRightImg();
    // The return prompt (through a global queue back to the main queue).
    void applicationWillEnterForeground();
    void checkOrderWithOrderID(const std::string& orderId);

    void decidePolicyForNavigationAction(plat::WebView& webView, const plat::NavigationAction& action,
                                         plat::NavigationDecisionHandler decisionHandler) override;

    const std::string& order_id() const { return order_id_; }
    const std::shared_ptr<plat::Button>& coverView() const { return coverView_; }
    const std::shared_ptr<plat::Button>& closeBtn() const { return closeBtn_; }
    const std::shared_ptr<plat::View>& contentView() const { return contentView_; }
    const std::shared_ptr<plat::Label>& titleLabel() const { return titleLabel_; }
    const std::shared_ptr<plat::Label>& name() const { return name_; }
    const std::shared_ptr<plat::Label>& payMoney() const { return payMoney_; }
    const std::shared_ptr<plat::Label>& payTipLabel() const { return payTipLabel_; }
    const std::shared_ptr<plat::Label>& nameLabel() const { return nameLabel_; }
    const std::shared_ptr<plat::Label>& payMoneyLabel() const { return payMoneyLabel_; }
    const std::shared_ptr<plat::Label>& leftLabel() const { return leftLabel_; }
    const std::shared_ptr<plat::Label>& rightLabel() const { return rightLabel_; }
    const std::shared_ptr<plat::ImageView>& leftImage() const { return leftImage_; }
    const std::shared_ptr<plat::ImageView>& rightImage() const { return rightImage_; }
    const std::shared_ptr<plat::View>& line() const { return line_; }
    const std::shared_ptr<plat::WebViewNode>& wkWebView() const { return wkWebView_; }

    // The rules' view of the channel settings.
    static KXJHPayPageSettings pageSettings();

    // The channel core's pay presenter: create, bind, set the result block, show.
    static KXJHPayPresenter presenter();

private:
    void layoutParts();
    void loadPayPage(const std::string& payType);
    void presentReturnPrompt();
    void report(const std::string& result);
    // The player signed out: the sheet and its question go, and it reports nothing.
    void closeForSignOut();
    void closeReturnPrompt();

    std::string order_id_;
    std::shared_ptr<plat::Button> coverView_;
    std::shared_ptr<plat::Button> closeBtn_;
    std::shared_ptr<plat::View> contentView_;
    std::shared_ptr<plat::Label> titleLabel_, name_, payMoney_, payTipLabel_, nameLabel_, payMoneyLabel_, leftLabel_,
        rightLabel_;
    std::shared_ptr<plat::ImageView> leftImage_, rightImage_;
    std::shared_ptr<plat::View> line_;
    std::shared_ptr<plat::WebViewNode> wkWebView_;
    PayBlock payBlock_;
    plat::NotificationObserver foregroundObserver_;
    plat::NotificationObserver signedOutObserver_;
    // The "您是否成功支付?" question's host while it is on screen.
    std::weak_ptr<plat::ViewController> promptHost_;
    bool checking_ = false;
    bool reported_ = false;
};
