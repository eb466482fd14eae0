#pragma once
// TNLoginVC: the account service's sign-in window. A window of its own over the dimmed game holds a
// rounded panel with the three sign-in pages under their tabs; a successful sign-in passes the
// real-name form (when asked), the login notice (when due) and the sub-account picker, and the
// caller gets the picked sub-account's login time, name and sign. A failed request leaves the
// window open and is reported at once. Main thread.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "account/core/account_request.h"
#include "account/core/tn_base_response.h"
#include "account/core/tn_login_api.h"
#include "account/kit/tn_base_vc.h"
#include "account/signin/tn_login_pages.h"
#include "account/signin/tn_login_panels.h"
#include "account/signin/tn_login_rz_view.h"
#include "account/signin/tn_sub_view.h"
#include "platform/ui/button.h"
#include "platform/ui/scroll_view.h"
#include "platform/ui/window.h"

class TNLoginVC : public TNBaseVC, public plat::ScrollViewDelegate {
public:
    // (login time, user name, sign, real-name status).
    using SuccessBlock = std::function<void(const std::string& loginTime, const std::string& userName,
                                            const std::string& sign, const std::string& rzStatus)>;
    // (message, code); the code is a text ("-8" for a refused registration).
    using FailedBlock = AccountFailedWithCode;

    static constexpr const char* kStoryboard = "TNUserShow";
    static constexpr const char* kSceneIdentifier = "TNLoginVC";
    static constexpr const char* kRegisterToast = "注册成功，已截图";
    static constexpr const char* kRegisterFailedCode = "-8";
    static constexpr const char* kScreenshotName = "账号注册";
    static constexpr double kPageWidth = 300;
    static constexpr double kPageHeight = 270;
    static constexpr double kTabsHeight = 40;
    static constexpr double kDrop = 600;
    static constexpr long kFirstTabTag = 10;

    // The scene with the sign-in screens' nibs and scenes (safe to repeat).
    static void registerScenes();
    // Opens the window (loadAlterLoginVCResultSuccess:failed:). Answers the controller, which lives
    // as long as its window is shown.
    static std::shared_ptr<TNLoginVC> loadAlterLoginVCResultSuccess(SuccessBlock success, FailedBlock failed);

    PLAT_CLASS_NAME("TNLoginVC")
    bool shouldAutorotate() const override { return false; }

    // ---- Parts (pages made on first use) ----
    const std::shared_ptr<TNQuickLoginView>& quickView();
    const std::shared_ptr<TNPhoneLoginView>& phoneView();
    const std::shared_ptr<TNPwdLoginView>& pwdView();
    const std::shared_ptr<TNRandomLoginView>& randomView();
    const std::shared_ptr<TNLoginRzView>& rzView();
    const std::shared_ptr<TNSubView>& subNameView();
    const std::shared_ptr<TNLoginWebView>& webView();
    std::shared_ptr<plat::Button> oneBtn() const { return oneBtn_.lock(); }
    std::shared_ptr<plat::Button> nowBtn() const { return nowBtn_.lock(); }
    std::shared_ptr<plat::View> indicator() const { return indicator_.lock(); }
    std::shared_ptr<plat::ScrollView> scrollView() const { return scrollView_.lock(); }
    std::shared_ptr<plat::View> btnsView() const { return btnsView_.lock(); }
    std::shared_ptr<plat::View> loginView() const { return loginView_.lock(); }
    const std::shared_ptr<LoginResult>& loginData() const { return loginData_; }
    const std::shared_ptr<plat::Window>& keyWindow() const { return keyWindow_; }
    const SuccessBlock& successBlock() const { return SuccessBlock_; }
    const FailedBlock& failedBlock() const { return FailedBlock_; }
    const std::string& name() const { return name_; }
    const std::string& pwd() const { return pwd_; }

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidLayoutSubviews() override;

    // ---- Page actions ----
    void phoneLoginWithNumber(const std::string& phone, const std::string& code);
    void pwdLoginWithName(const std::string& userName, const std::string& password);
    void doRegisterWithName(const std::string& userName, const std::string& password);
    void goToProtocalVc();
    // Password sign-in with the stored name and password (nothing calls it).
    void quickLogin();

    // ---- Gates ----
    void initGameView();
    void ShowOrHideNotice();
    void goToSuNameVC();
    void callBackLoginWithModel(const TNSubViewModel& model);
    void loginSuccessLogintime(const std::string& loginTime, const std::string& userName, const std::string& sign,
                               const std::shared_ptr<LoginResult>& data);
    void goBackToPreviousWindow();
    void loginFailedMessage(const std::optional<std::string>& message, const plat::Json& code);

    // ---- Real-name links ----
    void goToDetailWebVc();
    void goToReceiveWebVcWithUrl(const std::string& url);

    // ---- Register screenshot ----
    // Writes the screen as the player sees it to `path`.
    plat::Status captureImageFromView(const plat::View& view, const std::string& path);
    // Hides every password, then saves the picture to the album; its answer goes to the completion below.
    void loadImageFinished();
    void imageDidFinishSavingWithError(const plat::Status& status);

    // ---- Paging ----
    void doTypeBtnClick(plat::Button& sender);
    void scrollViewDidEndDecelerating(plat::ScrollView& scroll) override;
    void scrollViewDidEndScrollingAnimation(plat::ScrollView&) override {}

private:
    std::shared_ptr<TNLoginVC> self() { return std::static_pointer_cast<TNLoginVC>(shared_from_this()); }
    std::weak_ptr<TNLoginVC> weakSelf() { return self(); }
    using PageAction = void (TNLoginVC::*)(const std::string&, const std::string&);
    // A page made on first use at `index` of the scroll view, its login block sending `action`.
    template <class Page>
    const std::shared_ptr<Page>& page(std::shared_ptr<Page>& slot, int index, PageAction action, bool agreement);
    TNLoginAPI::LoginSuccess signedInBlock();
    AccountFailedWithCode failedBlockForRequest();
    void buildTabs(plat::View& panel);
    // The stored sign-in, read off the main queue (the secure store may take seconds).
    void autoLogin();
    void signedIn(const std::shared_ptr<LoginResult>& result);
    void requestFailed(const std::optional<std::string>& message, const plat::Json& code);
    void showProgress();
    void hideProgress();
    void hidePasswords();

    std::shared_ptr<TNQuickLoginView> quickView_;
    std::shared_ptr<TNPhoneLoginView> phoneView_;
    std::shared_ptr<TNPwdLoginView> pwdView_;
    std::shared_ptr<TNRandomLoginView> randomView_;
    std::shared_ptr<TNLoginRzView> rzView_;
    std::shared_ptr<TNSubView> subNameView_;
    std::shared_ptr<TNLoginWebView> webView_;
    std::weak_ptr<plat::Button> oneBtn_;
    std::weak_ptr<plat::Button> nowBtn_;
    std::weak_ptr<plat::View> indicator_;
    std::weak_ptr<plat::ScrollView> scrollView_;
    std::weak_ptr<plat::View> btnsView_;
    std::weak_ptr<plat::View> loginView_;
    std::shared_ptr<LoginResult> loginData_;
    SuccessBlock SuccessBlock_;
    FailedBlock FailedBlock_;
    std::shared_ptr<plat::Window> keyWindow_;
    std::string name_;
    std::string pwd_;
};
