/*
 * Declares a controller that owns its views, forms and last account reply, and exposes them
 * through getters. From outside, only the logout block and the isBang and isRz states have
 * setters; other changes go through the actions and lifecycle methods. Outlets start as null
 * pointers, so code that reads one must first let the view load. Lifecycle calls can repeat, so
 * work done in them has to tolerate a second run.
 */
#pragma once
// TNSuUserVC: the user centre's personal page, the "我的" tab root. It shows the account from
// "sdkhome/index" (sent at set-up and on every later appearance): the account card, balances,
// voucher summary, four shortcuts, the account and settings rows and the service's version. It
// pushes the other centre pages, shows the phone, password and real-name forms over a dimming
// cover, copies the account name, and is where the player logs out or closes the centre.
// Main thread.
#include <functional>
#include <memory>
#include <string>

#include "platform/foundation/json.h"
#include "platform/ui/button.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"
#include "platform/ui/scroll_view.h"
#include "platform/ui/view_controller.h"

// Forward declarations are enough here because a shared_ptr member may point to an incomplete
// type. A source file that creates a form, calls it or passes it as a plat::View needs that form's
// full header.
class TNSuBangView;
class TNSuJieView;
class TNSuForgetView;
class TNLoginRzView;
class TNLoginWebView;

class TNSuUserVC : public plat::ViewController {
public:
    // These strings identify controls from outside the class, so changing one breaks any lookup
    // that spells out the old text.
    static constexpr const char* kCloseAccessibilityId = "TNSuUserVC.close";
    static constexpr const char* kCopyAccessibilityId = "TNSuUserVC.copy";
    static constexpr const char* kLogoutAccessibilityId = "TNSuUserVC.logout";
    static constexpr const char* kAutoLoginAccessibilityId = "TNSuUserVC.autoLogin";
    static constexpr const char* kSuspendAccessibilityId = "TNSuUserVC.suspend";
    static constexpr const char* kTopUpAccessibilityId = "TNSuUserVC.topUp";
    static constexpr const char* kPhoneRowAccessibilityId = "TNSuUserVC.phone";
    static constexpr const char* kRzRowAccessibilityId = "TNSuUserVC.rz";
    static constexpr const char* kForgetRowAccessibilityId = "TNSuUserVC.forget";
    static constexpr const char* kSubNameRowAccessibilityId = "TNSuUserVC.subName";
    // The two possible values of payPicLeft_, which starts at the second, 5. Moving from one to
    // the other shifts the badge by 55.
    static constexpr double kVipBadgeLeft = 60;
    static constexpr double kNoVipBadgeLeft = 5;

    PLAT_CLASS_NAME("TNSuUserVC")

    void setLogoutBlock(std::function<void()> block) { logoutBlock_ = std::move(block); }
    // Empty until a block is set, and calling an empty std::function throws, so test it first.
    // Copy it before the call if the call could replace the block or release this controller,
    // because the result is a reference to the field.
    const std::function<void()>& logoutBlock() const { return logoutBlock_; }

    // ---- Outlets ----
    const std::shared_ptr<plat::ScrollView>& scrollView() const { return scrollView_; }
    // The outlet getters return a const reference to the pointer: a caller can't replace the view
    // but can still change it. Copy the shared_ptr to keep the view beyond the controller's life.
    const std::shared_ptr<plat::ImageView>& iconView() const { return iconView_; }
    const std::shared_ptr<plat::Label>& nickL() const { return nickL_; }
    const std::shared_ptr<plat::Label>& nameL() const { return nameL_; }
    const std::shared_ptr<plat::ImageView>& vipPic() const { return vipPic_; }
    const std::shared_ptr<plat::ImageView>& payPic() const { return payPic_; }
    double payPicLeft() const { return payPicLeft_; }
    const std::shared_ptr<plat::Label>& ptbL() const { return ptbL_; }
    const std::shared_ptr<plat::Label>& djqL() const { return djqL_; }
    const std::shared_ptr<plat::Label>& xinL() const { return xinL_; }
    const std::shared_ptr<plat::Label>& couponMoneyL() const { return couponMoneyL_; }
    const std::shared_ptr<plat::Label>& couponNumL() const { return couponNumL_; }
    const std::shared_ptr<plat::View>& btnsView() const { return btnsView_; }
    const std::shared_ptr<plat::Label>& msgNumL() const { return msgNumL_; }
    const std::shared_ptr<plat::Label>& mobileTitleL() const { return mobileTitleL_; }
    const std::shared_ptr<plat::Label>& mobileL() const { return mobileL_; }
    const std::shared_ptr<plat::Label>& rzL() const { return rzL_; }
    const std::shared_ptr<plat::Button>& autoLoginBtn() const { return autoLoginBtn_; }
    const std::shared_ptr<plat::Button>& suspendStatusBtn() const { return suspendStatusBtn_; }
    const std::shared_ptr<plat::Label>& versionL() const { return versionL_; }

    // ---- Other fields ----
    const plat::Json& dic() const { return dic_; }
    bool isBang() const { return isBang_; }
    // Defined outside the class, unlike setLogoutBlock, so assigning isBang_ directly bypasses
    // whatever else the setter does. The same holds for setIsRz.
    void setIsBang(bool value);
    bool isRz() const { return isRz_; }
    void setIsRz(bool value);
    // This accessor and the five after it are not const, unlike the outlet getters, so they can
    // change the field they return and can't be called through a const controller.
    const std::shared_ptr<plat::View>& coverView();
    const std::shared_ptr<TNSuBangView>& bangView();
    const std::shared_ptr<TNSuJieView>& jieView();
    const std::shared_ptr<TNSuForgetView>& forgetView();
    const std::shared_ptr<TNLoginRzView>& rzView();
    const std::shared_ptr<TNLoginWebView>& webView();

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    // Layout can run many times for one view, so this path should set frames and not add views.
    void viewDidLayoutSubviews() override;

    void loadData();
    void setUpUI();
    // The message centre read one message: the unread count goes down by one, never below none.
    void messageRead();

    // ---- Actions ----
    void goToWebVc();
    // Takes the tapped button, which lets one handler serve several shortcuts and tell them apart
    // by the sender.
    void goToOtherVC(plat::Button& sender);
    void goToCouponVc();
    void goToPtbVc();
    // The platform-coin top-up, scene "TNSuPtbVC" (registered by the pay part).
    void goToPtbTopUp();
    void goToBillVc();
    void goToStarsVc();
    void goToSubNameVC();
    void showBangView();
    void goToRz();
    void showForgetView();
    void goToDetailWebVc();
    void doCopy();
    void doAutoLoginBtnClick(plat::Button& sender);
    void doShowOrHideSuspenBtn(plat::Button& sender);
    void doShowAlterWarnUser();
    void doLogout();
    void goBack();

private:
    void _initUI();
    void buildPage();
    void layoutPage();
    void toast(const std::string& text);
    void push(const std::shared_ptr<plat::ViewController>& page);
    void pushScene(const char* identifier);
    // Accepts the base view type so that different forms can share one way of being shown; the
    // flag selects the placement.
    void showOnCover(const std::shared_ptr<plat::View>& form, bool centred);
    // Returns its own string, so the text stays valid after dic_ is replaced. The key is a view
    // and must outlive only the call.
    std::string uinfoText(std::string_view key) const;

    std::shared_ptr<plat::ScrollView> scrollView_;
    std::shared_ptr<plat::ImageView> onePic_;
    std::shared_ptr<plat::View> userView_;
    std::shared_ptr<plat::ImageView> iconView_;
    std::shared_ptr<plat::Label> nickL_, nameL_;
    std::shared_ptr<plat::ImageView> vipPic_, payPic_;
    double payPicLeft_ = kNoVipBadgeLeft;
    std::shared_ptr<plat::Label> ptbL_, djqL_, xinL_;
    std::shared_ptr<plat::View> couponView_;
    std::shared_ptr<plat::Label> couponMoneyL_, couponNumL_;
    std::shared_ptr<plat::View> btnsView_;
    std::shared_ptr<plat::Label> msgNumL_;
    std::shared_ptr<plat::View> infoView_, setView_;
    std::shared_ptr<plat::Label> mobileTitleL_, mobileL_, rzL_;
    std::shared_ptr<plat::Button> autoLoginBtn_, suspendStatusBtn_;
    std::shared_ptr<plat::Label> versionL_;
    std::shared_ptr<plat::Button> closeBtn_, copyBtn_, logoutBtn_;
    std::shared_ptr<plat::Label> titleL_;

    // Starts as an empty object and not as null, so a lookup before the first reply still meets an
    // object.
    plat::Json dic_ = plat::Json::object();
    bool isBang_ = false;
    bool isRz_ = false;
    bool isLayout_ = false;
    bool isFirst_ = false;
    // A block that captures this controller by shared_ptr would form a cycle and keep it alive;
    // capture it weakly.
    std::function<void()> logoutBlock_;
    std::shared_ptr<plat::View> coverView_;
    // The forms are held strongly as well, so a callback stored in one must not hold the
    // controller strongly in return.
    std::shared_ptr<TNSuBangView> bangView_;
    std::shared_ptr<TNSuJieView> jieView_;
    std::shared_ptr<TNSuForgetView> forgetView_;
    std::shared_ptr<TNLoginRzView> rzView_;
    std::shared_ptr<TNLoginWebView> webView_;
};
