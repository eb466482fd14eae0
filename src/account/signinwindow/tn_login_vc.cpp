/*
 * Runs the sign-in window from opening to hand-over. loadAlterLoginVCResultSuccess puts the
 * controller in its own window, and viewDidLoad adds the three pages and may start a stored
 * sign-in. A successful request reaches signedIn, which saves the account and starts the gates in
 * order: the rzView form when needed, the notice, then the sub-account picker. The choice ends in
 * loginSuccessLogintime, which reports to SuccessBlock_ and has goBackToPreviousWindow drop the
 * window. Registration joins the same path by signing in with the name and password it has just
 * created. Request callbacks hold the controller weakly.
 */
#include "account/signinwindow/tn_login_vc.h"

#include "account/centre/tn_navigation_controller.h"
#include "account/centre/tn_su_web_vc.h"
#include "account/centre/user_centre.h"
#include "account/core/account_session.h"
#include "account/core/account_settings.h"
#include "account/core/share_vale.h"
#include "account/core/tn_login_api.h"
#include "account/helper/dwo_helper_btn.h"
#include "account/kit/derir_scenes.h"
#include "account/kit/dwo_message.h"
#include "account/kit/rq_extention.h"
#include "account/kit/view_extension.h"
#include "account/signin/tn_notice_vc.h"
#include "platform/dispatch/clock.h"
#include "platform/dispatch/queue.h"
#include "platform/dispatch/thread_check.h"
#include "platform/dispatch/weak_call.h"
#include "platform/foundation/log.h"
#include "platform/render/render.h"
#include "platform/ui/animation.h"
#include "platform/ui/application.h"
#include "platform/ui/photo_album.h"
#include "platform/ui/progress_hud.h"
#include "platform/ui/screen.h"

namespace {

constexpr const char* kLog = "account";
constexpr const char* kTint = "#6137E7";
constexpr const char* kTabGrey = "#666666";
constexpr double kIndicatorWidth = 40;

// Turns a JSON field of any type into text: null stays absent, a string comes back as it is, and
// anything else is described, so a sid sent as a number is stored as text too.
std::optional<std::string> textOf(const plat::Json& value) {
    if (value.is_null()) return std::nullopt;
    if (value.is_string()) return value.get<std::string>();
    return plat::describe(value);
}

std::string windowText(const std::shared_ptr<plat::Window>& window) {
    if (!window) return "(null)";
    const auto f = window->frame();
    return "<" + window->className() + ": " + std::to_string(f.width()) + " x " + std::to_string(f.height()) + ">";
}

}  // namespace

void TNLoginVC::registerScenes() {
    TNUserCentre::registerScenes();
    auto& scenes = DERIRScenes::sharedInstance();
    if (scenes.hasScene(kStoryboard, kSceneIdentifier)) return;
    scenes.registerScene(kStoryboard, kSceneIdentifier, [] { return std::make_shared<TNLoginVC>(); });
}

std::shared_ptr<TNLoginVC> TNLoginVC::loadAlterLoginVCResultSuccess(SuccessBlock success, FailedBlock failed) {
    PLAT_REQUIRE_MAIN_THREAD();
    DWOHelperBtn::hide();
    registerScenes();
    auto vc =
        std::dynamic_pointer_cast<TNLoginVC>(DERIRScenes::sharedInstance().instantiate(kStoryboard, kSceneIdentifier));
    if (!vc) return nullptr;
    // Both blocks are in place before the window gets its controller, because loading the view can
    // start an automatic sign-in that reports through them.
    vc->SuccessBlock_ = std::move(success);
    vc->FailedBlock_ = std::move(failed);

    auto window = std::make_shared<plat::Window>(plat::Screen::main().bounds());
    window->setRootViewController(std::make_shared<TNNavigationController>(vc));
    // keyWindow_ keeps the window alive after this function returns, until goBackToPreviousWindow
    // resets it.
    vc->keyWindow_ = window;
    window->setBackgroundColor(plat::Color(0, 0, 0, 0));
    // Shown over the game without taking key status from it.
    window->setHidden(false);
    plat::animateWithDuration(0.5, [w = window.get()] { w->setBackgroundColor(plat::Color(0, 0, 0, 0.5)); });
    return vc;
}

// ---- Parts ----

const std::shared_ptr<TNQuickLoginView>& TNLoginVC::quickView() {
    if (!quickView_) {
        quickView_ = UIViewExtension::ViewFromXib<TNQuickLoginView>();
        if (quickView_) quickView_->setFrame({0, 0, kPageWidth, kPageHeight});
    }
    return quickView_;
}

// Builds a page on first use and returns the kept one afterwards, so its blocks are wired once.
// The index sets its place in the scroll view: index 1 starts at one kPageWidth, index 2 at two.
// This controller owns the page, and the page calls back through a weak pointer, so the two do not
// keep each other alive. agreement adds the link to the user agreement.
template <class Page>
const std::shared_ptr<Page>& TNLoginVC::page(std::shared_ptr<Page>& slot, int index, PageAction action,
                                             bool agreement) {
    if (slot) return slot;
    slot = UIViewExtension::ViewFromXib<Page>();
    slot->setFrame({kPageWidth * index, 0, kPageWidth, kPageHeight});
    auto weak = weakSelf();
    slot->setLoginBlock(plat::weakly(weak, action));
    if (agreement) {
        slot->setProtocolBlock(plat::weakly(weak, &TNLoginVC::goToProtocalVc));
    }
    return slot;
}

const std::shared_ptr<TNPhoneLoginView>& TNLoginVC::phoneView() {
    return page(phoneView_, 0, &TNLoginVC::phoneLoginWithNumber, true);
}

const std::shared_ptr<TNPwdLoginView>& TNLoginVC::pwdView() {
    // Read before page() fills the slot; afterwards pwdView_ is set either way, and a first build
    // could not be told from a later call.
    const bool made = pwdView_ != nullptr;
    page(pwdView_, 1, &TNLoginVC::pwdLoginWithName, false);
    if (!made) pwdView_->setLoginView(loginView());
    return pwdView_;
}

const std::shared_ptr<TNRandomLoginView>& TNLoginVC::randomView() {
    return page(randomView_, 2, &TNLoginVC::doRegisterWithName, true);
}

const std::shared_ptr<TNLoginRzView>& TNLoginVC::rzView() {
    if (!rzView_) {
        rzView_ = UIViewExtension::ViewFromXib<TNLoginRzView>();
        // Tall enough to cover the tabs as well as the page, so the player cannot switch pages
        // while the form is up.
        rzView_->setFrame({0, 0, kPageWidth, kPageHeight + kTabsHeight});
    }
    return rzView_;
}

const std::shared_ptr<TNSubView>& TNLoginVC::subNameView() {
    if (!subNameView_) subNameView_ = UIViewExtension::ViewFromXib<TNSubView>();
    return subNameView_;
}

// One web view serves both goToDetailWebVc and goToReceiveWebVcWithUrl, so each has to set the
// name, the address and isShowMore; a value left out would keep what the other one set.
const std::shared_ptr<TNLoginWebView>& TNLoginVC::webView() {
    if (!webView_) webView_ = UIViewExtension::ViewFromXib<TNLoginWebView>();
    return webView_;
}

// ---- Set-up ----

void TNLoginVC::loadView() {
    auto root = std::make_shared<plat::View>(plat::Screen::main().bounds());
    auto panel = std::make_shared<plat::View>(plat::Rect{0, 0, kPageWidth, kTabsHeight + kPageHeight});
    panel->setBackgroundColor(plat::Color::whiteColor());
    root->addSubview(panel);
    loginView_ = panel;
    buildTabs(*panel);
    auto scroll = std::make_shared<plat::ScrollView>(plat::Rect{0, kTabsHeight, kPageWidth, kPageHeight});
    scroll->setShowsHorizontalScrollIndicator(false);
    panel->addSubview(scroll);
    scrollView_ = scroll;
    setView(root);
}

void TNLoginVC::buildTabs(plat::View& panel) {
    auto tabs = std::make_shared<plat::View>(plat::Rect{0, 0, kPageWidth, kTabsHeight});
    panel.addSubview(tabs);
    btnsView_ = tabs;
    const char* titles[] = {"验证码登录", "密码登录", "一键注册"};
    const auto tint = UIColorRQExtention::colorWithHexString(kTint);
    auto weak = weakSelf();
    for (int i = 0; i < 3; ++i) {
        auto tab = std::make_shared<plat::Button>(plat::Rect{kPageWidth / 3 * i, 0, kPageWidth / 3, kTabsHeight - 2});
        // The tag ties a tab to its page: tag minus kFirstTabTag is the page index, so the order
        // of titles has to match the indexes given in phoneView, pwdView and randomView.
        // doTypeBtnClick goes from tag to page, and scrollViewDidEndDecelerating from page to tag.
        tab->setTag(kFirstTabTag + i);
        tab->setTitle(titles[i]);
        tab->setTitleColor(UIColorRQExtention::colorWithHexString(kTabGrey));
        tab->setTitleColor(tint, plat::control_state::Selected);
        tab->titleLabel().setFont(plat::Font::systemFont(15));
        tab->addTarget(plat::control_event::TouchUpInside,
                       plat::weakly(weak, [](TNLoginVC& self, plat::Control& sender) {
                           self.doTypeBtnClick(static_cast<plat::Button&>(sender));
                       }));
        tabs->addSubview(tab);
        if (i == 0) oneBtn_ = tab;
    }
    auto bar = std::make_shared<plat::View>(plat::Rect{0, kTabsHeight - 2, kIndicatorWidth, 2});
    bar->setBackgroundColor(tint);
    tabs->addSubview(bar);
    indicator_ = bar;
    auto line = std::make_shared<plat::View>(plat::Rect{0, kTabsHeight - 0.5, kPageWidth, 0.5});
    line->setBackgroundColor(UIColorRQExtention::colorWithHexString("#EEEEEE"));
    tabs->insertSubview(line, 0);
}

void TNLoginVC::viewDidLoad() {
    PLAT_REQUIRE_MAIN_THREAD();
    TNBaseVC::viewDidLoad();
    view()->setBackgroundColor(plat::Color::clear());
    auto first = oneBtn();
    nowBtn_ = first;
    first->setSelected(true);
    indicator()->setCenter({first->center().x, indicator()->center().y});

    auto panel = loginView();
    // The panel starts kDrop above its place, and viewDidAppear springs it back to the identity
    // transform.
    panel->setTransform(plat::AffineTransform::translation(0, -kDrop));
    panel->layer().setCornerRadius(8);
    panel->setClipsToBounds(true);

    auto scroll = scrollView();
    scroll->setContentSize({3 * kPageWidth, 0});
    scroll->setPagingEnabled(true);
    scroll->setBounces(false);
    scroll->setDelegate(std::static_pointer_cast<plat::ScrollViewDelegate>(self()));
    scroll->addSubview(phoneView());
    scroll->addSubview(pwdView());
    scroll->addSubview(randomView());

    // Comes last, so that the panel and its pages exist before a sign-in can show progress on
    // them.
    autoLogin();
}

// Signs in without the player when loginStyle is 1, the value signedIn stores, automatic sign-in
// is not turned off and a user name is kept. Otherwise the pages simply wait.
void TNLoginVC::autoLogin() {
    auto store = ShareVale::sharedInstance();
    if (store->loginStyle() != 1 || store->isNotAutoLogin()) return;
    const auto userName = store->userName();
    if (!userName || userName->empty()) return;
    auto weak = weakSelf();
    // The password is read on a background queue, so a slow read does not hold up the window. The
    // result goes back to the main thread, which pwdLoginWithName requires, and is dropped if the
    // controller has gone meanwhile.
    plat::DispatchQueue::global().async([weak, userName = *userName] {
        auto password = share_vale_detail::readSecret(ShareVale::kPasswordItem);
        plat::onMainIfAlive(weak, [userName, password = std::move(password)](TNLoginVC& self) {
            // Nothing stored to sign in with: the pages wait for the player.
            if (!password || password->empty()) return;
            self.pwdLoginWithName(userName, *password);
        });
    });
}

void TNLoginVC::viewWillAppear(bool animated) {
    TNBaseVC::viewWillAppear(animated);
    hiddenNavBar(true);
}

void TNLoginVC::viewDidAppear(bool animated) {
    TNBaseVC::viewDidAppear(animated);
    auto panel = loginView();
    plat::animateWithSpring(0.5, 0, 0.6, 0.8, 0, [panel] { panel->setTransform(plat::AffineTransform::identity()); });
}

void TNLoginVC::viewWillDisappear(bool animated) {
    TNBaseVC::viewWillDisappear(animated);
    hiddenNavBar(false);
}

void TNLoginVC::viewDidLayoutSubviews() {
    TNBaseVC::viewDidLayoutSubviews();
    const auto b = view()->bounds();
    loginView()->setCenter({b.width() / 2, b.height() / 2});
}

// ---- Requests ----

void TNLoginVC::showProgress() { plat::ProgressHUD::showHUDAddedTo(*loginView(), true); }

void TNLoginVC::hideProgress() { plat::ProgressHUD::hideHUDForView(*loginView(), true); }

TNLoginAPI::LoginSuccess TNLoginVC::signedInBlock() { return plat::weakly(weakSelf(), &TNLoginVC::signedIn); }

AccountFailedWithCode TNLoginVC::failedBlockForRequest() { return plat::weakly(weakSelf(), &TNLoginVC::requestFailed); }

void TNLoginVC::phoneLoginWithNumber(const std::string& phone, const std::string& code) {
    PLAT_REQUIRE_MAIN_THREAD();
    showProgress();
    TNLoginAPI::doPhoneYzmLoginWithNumber(phone, code, signedInBlock(), failedBlockForRequest());
}

void TNLoginVC::pwdLoginWithName(const std::string& userName, const std::string& password) {
    PLAT_REQUIRE_MAIN_THREAD();
    showProgress();
    TNLoginAPI::LonginWithUsername(userName, password, signedInBlock(), failedBlockForRequest());
}

void TNLoginVC::quickLogin() {
    PLAT_REQUIRE_MAIN_THREAD();
    auto store = ShareVale::sharedInstance();
    pwdLoginWithName(store->userName().value_or(""), store->passWord().value_or(""));
}

void TNLoginVC::signedIn(const std::shared_ptr<LoginResult>& result) {
    if (!result) return;
    auto store = ShareVale::sharedInstance();
    // Another player's sign-in ends what the last one left pending.
    TNAccountSession::signedIn(textOf(result->userName).value_or(""));
    store->setUserName(textOf(result->userName));
    store->setPassWord(textOf(result->urserPwd));
    store->setSid(textOf(result->sid));
    store->setIsRz(textOf(result->isck));
    store->setLoginStyle(1);
    // Kept because the gates are asynchronous: the rzView form takes it a second later, and the
    // helper button gets it at the very end.
    loginData_ = result;
    // The overlay stays up until the notice gate.
    initGameView();
}

// Shared end of a failed phone or password sign-in. The overlay goes first, so the player can read
// the message and try again, and then FailedBlock_ is told.
void TNLoginVC::requestFailed(const std::optional<std::string>& message, const plat::Json& code) {
    hideProgress();
    DWOMessage::showMessage(message, loginView());
    loginFailedMessage(message, code);
}

void TNLoginVC::loginFailedMessage(const std::optional<std::string>& message, const plat::Json& code) {
    if (FailedBlock_) FailedBlock_(message, code);
}

// The content of the register reply is not used. The name and password are kept in name_ and pwd_,
// since the screenshot and the pause after it outlast this callback, and pwdLoginWithName then
// signs in with them. A failure brings only a message, so kRegisterFailedCode is passed as its
// code.
void TNLoginVC::doRegisterWithName(const std::string& userName, const std::string& password) {
    PLAT_REQUIRE_MAIN_THREAD();
    showProgress();
    auto weak = weakSelf();
    TNLoginAPI::registerNewWithUsername(
        userName, password,
        plat::weakly(weak,
                     [userName, password](TNLoginVC& self, std::shared_ptr<RegisterResult>) {
                         self.hideProgress();
                         self.name_ = userName;
                         self.pwd_ = password;
                         self.loadImageFinished();
                     }),
        plat::weakly(weak, [](TNLoginVC& self, std::optional<std::string> message) {
            self.hideProgress();
            DWOMessage::showMessage(message, self.loginView());
            self.loginFailedMessage(message, plat::Json(kRegisterFailedCode));
        }));
}

// ---- Register screenshot ----

void TNLoginVC::hidePasswords() {
    if (pwdView_) pwdView_->hidePassword();
    if (randomView_) randomView_->hidePassword();
}

plat::Status TNLoginVC::captureImageFromView(const plat::View& view, const std::string& path) {
    (void)view;
    // What the player sees: the game with this window over it, at the screen's scale.
    return plat::render::writeScreenPng(path);
}

void TNLoginVC::loadImageFinished() {
    // The picture keeps the new account's name, never a password in the clear.
    hidePasswords();
    auto top = DWOWindowManager::topWindow();
    auto weak = weakSelf();
    plat::writeImageToSavedPhotosAlbum(
        kScreenshotName,
        [weak, top](const std::string& path) -> plat::Status {
            auto self = weak.lock();
            // This runs when the album has a path to write to, which can be after the controller
            // has gone; the error then takes the place of a picture.
            if (!self) return plat::Error{1, "the window is gone"};
            if (top) return self->captureImageFromView(*top, path);
            return self->captureImageFromView(*self->view(), path);
        },
        plat::weakly(weak, &TNLoginVC::imageDidFinishSavingWithError));
}

void TNLoginVC::imageDidFinishSavingWithError(const plat::Status& status) {
    if (!status.ok()) {
        // A picture that could not be saved, for instance because album access was refused, does
        // not stop the sign-in.
        pwdLoginWithName(name_, pwd_);
        return;
    }
    DWOMessage::showMessage(std::string(kRegisterToast), view());
    auto weak = weakSelf();
    // The sign-in waits one second, so the toast can be read before the progress overlay appears.
    plat::DispatchQueue::main().asyncAfter(
        plat::seconds(1), plat::weakly(weak, [](TNLoginVC& self) { self.pwdLoginWithName(self.name_, self.pwd_); }));
}

// ---- Gates ----

void TNLoginVC::initGameView() {
    auto weak = weakSelf();
    plat::DispatchQueue::main().asyncAfter(
        plat::seconds(1), plat::weakly(weak, [weak](TNLoginVC& self) {
            const auto& data = self.loginData_;
            // Only an rz that reads as 1 brings up the form; a missing or unreadable value counts
            // as 0 and goes straight on to the notice. With the form up the chain stops here,
            // until the form runs the block given to setRzBlock.
            if (data && plat::asInt64(data->rz).value_or(0) == 1) {
                auto form = self.rzView();
                form->setLoginData(data);
                form->setRzBlock(plat::weakly(weak, &TNLoginVC::ShowOrHideNotice));
                form->setGoToDetail(plat::weakly(weak, &TNLoginVC::goToDetailWebVc));
                form->setGoToReceive(plat::weakly(weak, &TNLoginVC::goToReceiveWebVcWithUrl));
                self.loginView()->addSubview(form);
                return;
            }
            self.ShowOrHideNotice();
        }));
}

// Shows the notice if it is due and otherwise moves on to the picker. A missing notice, a missing
// page and a failed request also lead to goToSuNameVC, so a notice that cannot be shown does not
// block the sign-in.
void TNLoginVC::ShowOrHideNotice() {
    PLAT_REQUIRE_MAIN_THREAD();
    auto weak = weakSelf();
    TNLoginAPI::GetNoticeWithSuccess(
        plat::weakly(weak,
                     [weak](TNLoginVC& self, std::shared_ptr<GetNotice> notice) {
                         auto panel = self.loginView();
                         // Hidden so that the panel does not show behind the notice; goToSuNameVC
                         // makes it visible again.
                         panel->setHidden(true);
                         plat::ProgressHUD::hideHUDForView(*panel, true);
                         auto store = ShareVale::sharedInstance();
                         if (!notice || !TNNoticeVC::shouldShow(*notice, store->noticeId())) {
                             self.goToSuNameVC();
                             return;
                         }
                         // Stored as the same text shouldShow compares with, so this id is not due
                         // again unless its status is 1.
                         store->setNoticeId(plat::describe(notice->noticeId));
                         auto page = std::dynamic_pointer_cast<TNNoticeVC>(DERIRScenes::sharedInstance().instantiate(
                             TNNoticeVC::kStoryboard, TNNoticeVC::kSceneIdentifier));
                         if (!page) {
                             self.goToSuNameVC();
                             return;
                         }
                         page->setNoticeHiddenBlock([weak](TNNoticeVC& shown) {
                             // The running block belongs to the page, and taking the page off its
                             // parent can release the last owner. keep holds both until the block
                             // has finished.
                             auto keep = shown.shared_from_this();
                             shown.view()->removeFromSuperview();
                             shown.removeFromParentViewController();
                             if (auto me = weak.lock()) me->goToSuNameVC();
                         });
                         // Asking for view() loads the page and creates its text view, so this has
                         // to come before textView() is used.
                         self.view()->addSubview(page->view());
                         page->view()->setFrame(self.view()->bounds());
                         page->textView()->setText(textOf(notice->content).value_or(""));
                         self.addChildViewController(page);
                     }),
        plat::weakly(weak, [](TNLoginVC& self, std::optional<std::string>, plat::Json) {
            plat::ProgressHUD::hideHUDForView(*self.loginView(), true);
            self.goToSuNameVC();
        }));
}

// Prepares the picker before showing it: without setMyVC its dialogs do nothing, and without the
// login block a choice leads nowhere. The picker is kept between calls, so loadData asks for a
// fresh list each time.
void TNLoginVC::goToSuNameVC() {
    PLAT_REQUIRE_MAIN_THREAD();
    auto picker = subNameView();
    picker->setMyVC(self());
    auto weak = weakSelf();
    picker->setLoginBlock(plat::weakly(weak, &TNLoginVC::callBackLoginWithModel));
    picker->loadData();
    auto panel = loginView();
    panel->addSubview(picker);
    panel->setHidden(false);
}

void TNLoginVC::callBackLoginWithModel(const TNSubViewModel& model) {
    PLAT_REQUIRE_MAIN_THREAD();
    ShareVale::sharedInstance()->setSubUserName(model.username);
    auto panel = loginView();
    auto weak = weakSelf();
    // The hand-over waits until the panel has slid down by kDrop. The callback has its own copy of
    // model, so it does not depend on the picker's list during the animation.
    plat::animateWithSpring(
        0.3, 0, 0.75, 0, plat::animation_option::CurveEaseIn,
        [panel] { panel->setTransform(plat::AffineTransform::translation(0, kDrop)); },
        plat::weakly(weak, [model](TNLoginVC& self, bool) {
            self.loginSuccessLogintime(model.login_time, model.username, model.sign, self.loginData_);
        }));
}

void TNLoginVC::loginSuccessLogintime(const std::string& loginTime, const std::string& userName,
                                      const std::string& sign, const std::shared_ptr<LoginResult>& data) {
    PLAT_REQUIRE_MAIN_THREAD();
    // SuccessBlock_ is the caller's code and may release the last outside reference to this
    // controller, so keep holds it through the steps that follow.
    auto keep = self();
    const auto rzStatus = data ? textOf(data->rzStatus) : std::nullopt;
    auto store = ShareVale::sharedInstance();
    // Replaces the isck value that signedIn stored, and comes before SuccessBlock_, so a caller
    // that reads the store inside its block finds the new one. Without data the value is absent
    // here and goes to the block as an empty string.
    store->setIsRz(rzStatus);
    if (SuccessBlock_) SuccessBlock_(loginTime, userName, sign, rzStatus.value_or(""));
    if (!store->isHideSuspend()) DWOHelperBtn::show();
    auto helper = DWOHelperBtn::sharedInstance();
    helper->setFailedBlock(FailedBlock_);
    helper->setLoginData(data);
    helper->startTimer();
    goBackToPreviousWindow();
}

void TNLoginVC::goBackToPreviousWindow() {
    PLAT_REQUIRE_MAIN_THREAD();
    auto window = keyWindow_;
    if (!window) return;
    auto keep = self();
    plat::animateWithDuration(
        0.3, [window] { window->setBackgroundColor(plat::Color::clear()); },
        [keep](bool) {
            // The window is hidden, then dropped, and only then logged, so the log lists the
            // windows the game is left with. A later call finds keyWindow_ empty and returns at
            // once.
            if (keep->keyWindow_) keep->keyWindow_->setHidden(true);
            keep->keyWindow_.reset();
            plat::logInfo(kLog, "SDK登录后的游戏显示window = " + windowText(DWOWindowManager::topWindow()));
            std::string all;
            for (const auto& w : plat::Application::shared().windows())
                all += (all.empty() ? "" : ", ") + windowText(w);
            plat::logInfo(kLog, "登录完成的windows = (" + all + ")");
        });
}

// ---- Links ----

void TNLoginVC::goToProtocalVc() {
    PLAT_REQUIRE_MAIN_THREAD();
    auto page = TNSuWebVC::fromScene();
    if (!page) return;
    page->setName("用户协议");
    page->setUrl(AccountSettings::current().baseAddress + "Agreement/xieyi");
    page->setIsShowSuperVc(true);
    if (auto* nav = navigationController()) nav->pushViewController(page, true);
}

void TNLoginVC::goToDetailWebVc() {
    PLAT_REQUIRE_MAIN_THREAD();
    auto web = webView();
    web->setName("防沉迷系统详情");
    web->setUrl(AccountSettings::current().baseAddress + "Agreement/Information2");
    web->setIsShowMore(false);
    // Laid over the form instead of pushed, so the form stays in place underneath.
    rzView()->addSubview(web);
}

void TNLoginVC::goToReceiveWebVcWithUrl(const std::string& url) {
    PLAT_REQUIRE_MAIN_THREAD();
    auto web = webView();
    web->setName("实名奖励领取");
    web->setUrl(url);
    web->setIsShowMore(true);
    rzView()->addSubview(web);
}

// ---- Paging ----

void TNLoginVC::doTypeBtnClick(plat::Button& sender) {
    PLAT_REQUIRE_MAIN_THREAD();
    auto current = nowBtn();
    // A tap on the current tab changes nothing, and neither does a swipe that settles back on the
    // page it started from.
    if (current.get() == &sender) return;
    auto bar = indicator();
    bar->setCenter({sender.center().x, bar->center().y});
    sender.setSelected(true);
    if (current) current->setSelected(false);
    nowBtn_ = std::static_pointer_cast<plat::Button>(sender.shared_from_this());
    auto scroll = scrollView();
    // The third tab has the tag kFirstTabTag + 2, so in a scroll view 300 points wide the offset
    // becomes 600. After a swipe the page is already there, and this only confirms the position.
    scroll->setContentOffset(
        {scroll->bounds().width() * static_cast<double>(sender.tag() - kFirstTabTag), scroll->contentOffset().y},
        false);
}

void TNLoginVC::scrollViewDidEndDecelerating(plat::ScrollView& scroll) {
    const double width = scroll.bounds().width();
    if (width <= 0) return;
    // Paging stops on whole pages: offset 600 at width 300 gives 2, the third tab. An index
    // without a tab finds no button and is ignored.
    const long index = static_cast<long>(scroll.contentOffset().x / width);
    auto tab = std::dynamic_pointer_cast<plat::Button>(btnsView()->viewWithTag(index + kFirstTabTag));
    if (tab) doTypeBtnClick(*tab);
}
