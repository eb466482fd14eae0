#pragma once
// TNNewPayVC: the pay sheet "充值中心" for one order, in its own TNBaseNav. Opening stores the
// order, checks the amount, hides the floating helper and presents the sheet full screen; the
// sheet asks "pay/getPayWayios" which ways this player may use, collapses the rows not offered,
// shows the balances and the discount, and prices the order for the selected way and voucher.
// Amounts are decimal texts in yuan, priced by TNPayPrice. Main thread.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "account/core/net_work_manager.h"
#include "account/kit/tn_base_vc.h"
#include "account/pay/tn_coupons.h"
#include "account/pay/tn_pay_price.h"
#include "platform/dispatch/timer.h"
#include "platform/foundation/decimal.h"
#include "platform/foundation/notification_center.h"
#include "platform/ui/button.h"
#include "platform/ui/gesture.h"
#include "platform/ui/label.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/scroll_view.h"

class TNPayNoticeView;
class TNPayOutcomeCheck;
class TNWebPayVC;

enum class TNPayOutcome;

// The navigation controller that wraps only the pay sheet: white bar, rotation as its top page.
class TNBaseNav : public plat::NavigationController {
public:
    using plat::NavigationController::NavigationController;
    PLAT_CLASS_NAME("TNBaseNav")
    void viewDidLoad() override;
    bool shouldAutorotate() const override;
    // The back swipe only with a page to go back to and no transition running.
    bool gestureRecognizerShouldBegin() const;
    // Once: a one-finger pan anywhere on the sheet takes the edge swipe's place; ending it far
    // enough (or fast enough) to the right pops the page with the usual transition.
    void overrideGesture();
    const std::shared_ptr<plat::PanGestureRecognizer>& popGesture() const { return popGesture_; }

private:
    std::shared_ptr<plat::PanGestureRecognizer> popGesture_;
};

// The order a sheet works on: captured when the sheet opens and owned by that sheet, so a late
// answer or a second order can never change what an open sheet charges or whom it tells.
struct TNPaySheetOrder {
    using Success = std::function<void(const std::string& message, const std::string& money)>;
    using Failure = std::function<void(const std::string& message, const std::string& code, const std::string& money)>;
    std::string roleid, ServiceID, aliPayMoney, cpExtend, productName, productDesc;
    Success success;
    Failure faild;
    std::string discountedMoney, afterVoucherMoney;
    std::optional<std::string> cid;
};

class TNNewPayVC : public TNBaseVC {
public:
    static constexpr const char* kStoryboard = "TNNewPayVC";
    static constexpr const char* kSceneIdentifier = "TNNewPayVC";
    static constexpr const char* kTitle = "充值中心";
    static constexpr const char* kTitleIcon = "dor_pay_titleIcon";
    static constexpr double kRowHeight = 52;
    // An order that arrives while a sheet is open is refused with this text; nothing is stored.
    static constexpr const char* kBusyText = "已有订单正在支付，请稍后再试";
    static constexpr const char* kBusyCode = "-1";
    // Told for a refusal whose message is empty or unreadable.
    static constexpr const char* kFailureText = "支付失败";

    // The sheet's scenes and the picker's cell nib, registered once.
    static void registerScenes();

    static void loadToPayVCWithroleid(const std::string& roleid, const std::string& ServiceID,
                                      const std::string& aliPayMoney, const std::string& cpExtend,
                                      const std::string& productName, const std::string& productDesc,
                                      TNPaySheetOrder::Success success, TNPaySheetOrder::Failure faild);
    // The sheet on screen: presented in its TNBaseNav above the key window's root and not leaving.
    static std::shared_ptr<TNNewPayVC> openSheet();

    const TNPaySheetOrder& order() const { return order_; }
    void setOrder(TNPaySheetOrder order) { order_ = std::move(order); }

    PLAT_CLASS_NAME("TNNewPayVC")
    void loadView() override;
    void viewDidLoad() override;
    void viewDidLayoutSubviews() override;
    bool shouldAutorotate() const override { return false; }

    // Decimal texts; see TNPayPrice::calculateMoney. "0" for texts that are not numbers.
    std::string calculateMoney(const std::string& money, const std::string& money1, const std::string& way) const;
    void initUI();
    void loadNewData();
    void setPayStyle(unsigned payStyle);
    void setPayViewWithPayStyle(unsigned payStyle, const std::shared_ptr<plat::Button>& currentBtn);
    void goToCoupons();
    // What the picker's block does with a chosen voucher.
    void applyCoupon(const TNCouponsModel& model);
    // The pay button: the selected style's route, nothing without one.
    void doPay();
    void popAction() override;

    // The pay routes (tn_new_pay_routes.cpp). Each disables the pay button while its order runs.
    void goToPayWithType(const std::string& type, const std::string& title);
    void goToPtbPay();
    void goToDjqPay();
    void goToAlipayAppPay();
    void goToGFWxPay();
    void goToXinPay();
    // What a web pay page's return runs: the page goes, the notice shows "支付中..." and the poll starts.
    void webPayPageReturned(TNWebPayVC& page);
    // The one way from a weak pointer to the sheet: the sheet while it is open (on screen, or
    // under a checkout page pushed over it); a closed one is left alone (its order may be another's
    // now).
    static std::shared_ptr<TNNewPayVC> shown(const std::weak_ptr<plat::ViewController>& sheet);
    // A balance order that went out without a readable answer: the notice waits ("支付中...") on
    // `check`, which settles the order. The pay button stays off.
    void awaitPayOutcome(const std::shared_ptr<TNPayOutcomeCheck>& check);
    // The check settled, with the balances it read (null when none could be read). Paid: the notice
    // tells it. Not paid: the notice goes, the player may pay again. Unknown: the notice says where
    // to look, and the sheet lets its order go without a result.
    void payOutcomeSettled(TNPayOutcome outcome, const plat::Json& balances);
    // The text of an unknown outcome, naming the ledger to check.
    static std::string unknownOutcomeText(const std::string& ledger);
    // The same for a web checkout, naming the wallet whose bill shows the payment.
    static std::string unknownCheckoutText(const std::string& wallet);
    // The player signed out: the sheet, its notice and whatever it shows go, and nothing is reported.
    void closeForSignOut();
    const std::shared_ptr<TNPayOutcomeCheck>& payOutcome() const { return payOutcome_; }

    // The result notice and the pay-result poll.
    void payWithFree();
    void loadTimer();
    void pause();
    void resume();
    // The notice on its cover, over every other view of the top window.
    void showNotice();
    // Made on first use.
    const std::shared_ptr<TNPayNoticeView>& noticeView();
    const std::shared_ptr<plat::View>& coverView();
    const std::shared_ptr<plat::DispatchTimer>& timer() const { return timer_; }

    // The selection actions of the rows.
    void doPtbPay();
    void doAlipay();
    void doWXPay();
    void doDjqPay();
    void doGFAlipay();
    void doGFWxPay();
    void doStarsPay();

    const plat::Decimal& discount() const { return discount_; }
    unsigned payStyle() const { return payStyle_; }
    unsigned firstSelected() const { return firstSelected_; }
    bool isAlipayTwo() const { return isAlipayTwo_; }
    bool isWxpayTwo() const { return isWxpayTwo_; }
    std::shared_ptr<plat::Button> selectedIconBtn() const { return selectedIconBtn_.lock(); }

    // Outlets.
    std::shared_ptr<plat::Label> productNameL() const { return productNameL_; }
    std::shared_ptr<plat::Label> moneyL() const { return moneyL_; }
    std::shared_ptr<plat::Label> realMoneyL() const { return realMoneyL_; }
    std::shared_ptr<plat::Label> discountL() const { return discountL_; }
    std::shared_ptr<plat::Label> remainPtbL() const { return remainPtbL_; }
    std::shared_ptr<plat::Label> remainDjqL() const { return remainDjqL_; }
    std::shared_ptr<plat::Label> remainXinL() const { return remainXinL_; }
    std::shared_ptr<plat::Button> payBtn() const { return payBtn_; }
    std::shared_ptr<plat::Button> couponsBtn() const { return couponsBtn_; }
    std::shared_ptr<plat::ScrollView> scrollView() const { return scrollView_; }
    // The row button and row height of a pay style (null / 0 for another style).
    std::shared_ptr<plat::Button> iconBtnForStyle(unsigned style) const;
    double rowHeightForStyle(unsigned style) const;
    double infoLeft() const { return infoLeft_; }
    double typeLeft() const { return typeLeft_; }

protected:
    // The pay route of a selected style: the order requests and their outcomes.
    virtual void startPayRoute(unsigned payStyle);

private:
    struct PayRow {
        unsigned style = 0;
        std::string title, icon;
        plat::Color iconColor;
        std::shared_ptr<plat::View> view;
        std::shared_ptr<plat::Button> iconBtn;  // the selection mark
        std::shared_ptr<plat::Button> tapArea;
        std::shared_ptr<plat::Label> titleL;
        std::shared_ptr<plat::Label> remainL;  // balance, for the coin, voucher and star-coin rows
        double height = kRowHeight;            // the row's height constraint
    };
    void buildRows();
    void showBalances(const plat::Json& reply);
    void showPrice(unsigned style);
    // The two payable amounts from the order amount, the voucher and the discount.
    void reprice();
    PayRow* rowForStyle(unsigned style);
    const PayRow* rowForStyle(unsigned style) const;

    TNPaySheetOrder order_;
    plat::Json balances_;  // the last pay-ways answer shown, the balances before an order
    plat::NotificationObserver sessionEnded_;
    plat::Decimal discount_{1};
    unsigned payStyle_ = 0;
    unsigned firstSelected_ = 0;
    bool isAlipayTwo_ = false;
    bool isWxpayTwo_ = false;
    std::weak_ptr<plat::Button> selectedIconBtn_;
    std::optional<std::string> couponMoney_;  // the chosen voucher's value
    double infoLeft_ = 15, typeLeft_ = 15;

    std::shared_ptr<plat::ScrollView> scrollView_;
    std::shared_ptr<plat::View> infoView_, couponRow_, typeHeader_, waysCard_;
    std::shared_ptr<plat::Label> productCaptionL_, moneyCaptionL_, realCaptionL_, couponCaptionL_, typeCaptionL_;
    std::shared_ptr<plat::Label> productNameL_, moneyL_, realMoneyL_, discountL_;
    std::shared_ptr<plat::Label> remainPtbL_, remainDjqL_, remainXinL_;
    std::shared_ptr<plat::Button> payBtn_, couponsBtn_;
    std::vector<PayRow> rows_;

    // Routes and the notice.
    void pushWebPayPage(const std::string& url, bool isGFWXH5, const std::string& title);
    std::shared_ptr<TNPayNoticeView> noticeView_;
    std::shared_ptr<plat::View> coverView_;
    std::shared_ptr<plat::DispatchTimer> timer_;
    bool pollAnswered_ = false;   // the running poll heard from the server
    std::string checkoutWallet_;  // whose bill shows the web checkout's payment
    // The poll ran out without one answer: the checkout's outcome is not known, and not reported.
    void checkoutOutcomeUnknown();
    std::shared_ptr<NetWorkManager> manager_;
    // The unsettled balance order the notice waits on; it reports its own result.
    std::shared_ptr<TNPayOutcomeCheck> payOutcome_;
};
