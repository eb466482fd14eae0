/*
 * Runs the player's personal page: account card, balances, vouchers, shortcuts, account rows,
 * settings and log-out. loadView builds the controls, layoutPage places them again on each layout
 * pass, and loadData fetches one reply whose payload is kept in dic_. setUpUI fills the labels
 * from dic_, and later taps read it too, for the avatar and the account name. Taps push pages on
 * the navigation controller or put a form on one shared cover, and the forms' callbacks update the
 * rows without a new load. Logging out is left to logoutBlock_ and closing to TNUserCentre.
 */
#include "account/centre/tn_su_user_vc.h"

#include <chrono>

#include "account/centre/tn_su_bang_view.h"
#include "account/centre/tn_su_forget_view.h"
#include "account/centre/tn_su_jie_view.h"
#include "account/centre/tn_su_sub_name_vc.h"
#include "account/centre/tn_su_web_vc.h"
#include "account/centre/tn_user_msg_vc.h"
#include "account/centre/user_centre.h"
#include "account/core/account_endpoints.h"
#include "account/core/account_request.h"
#include "account/core/account_settings.h"
#include "account/core/net_work_manager.h"
#include "account/core/share_vale.h"
#include "account/kit/derir_scenes.h"
#include "account/kit/dwo_message.h"
#include "account/kit/palette.h"
#include "account/kit/rq_extention.h"
#include "account/kit/tn_color.h"
#include "account/kit/url_encode.h"
#include "account/kit/view_extension.h"
#include "account/signin/tn_login_panels.h"
#include "account/signin/tn_login_rz_view.h"
#include "platform/dispatch/queue.h"
#include "platform/dispatch/thread_check.h"
#include "platform/dispatch/weak_call.h"
#include "platform/foundation/log.h"
#include "platform/ui/alert_controller.h"
#include "platform/ui/application.h"
#include "platform/ui/gesture.h"
#include "platform/ui/navigation_controller.h"

namespace {

// The margin on both sides of the cards: a page 375 wide gives cards 345 wide.
constexpr double kUserSide = 15;
// The height of one row in the account and settings cards; buildPage and layoutPage both use it,
// so titles and values stay level.
constexpr double kRow = 48;
// The unset phone and real-name values keep the grey the page gives them.
const char* const kUnsetGrey = "#999999";

using UIColorRQExtention::hex;

using TNUserCentre::addCard;
using TNUserCentre::addLabel;
std::shared_ptr<plat::Label> label(const std::shared_ptr<plat::View>& parent, plat::Rect frame, double size,
                                   const plat::Color& color, bool bold = false) {
    return addLabel(parent, frame, size, color, bold);
}
// A text of the reply as the page shows it: nothing absent reads as empty, never "(null)".
std::string shown(const plat::Json* value) {
    // A key that is missing (null pointer) and a key holding JSON null both end up as empty text,
    // as does a value that can't be read as a string.
    if (value == nullptr || value->is_null()) return {};
    return plat::asString(value).value_or("");
}

}  // namespace

// ---- The scene ----

void TNSuUserVC::loadView() {
    plat::ViewController::loadView();
    view()->setBackgroundColor(hex("#F5F6FA"));
    // The controls have to exist before viewDidLoad, because _initUI uses scrollView_, versionL_
    // and the switches without checking them.
    buildPage();
}

// Creates the controls, many with empty frames that layoutPage fills in. layoutPage finds many of
// them by tag, so the two methods must agree: 10 to 13 for shortcuts, 20 to 22 for balances, 30 to
// 33 for account rows, and small tags (1 to 3) for the parts inside an area.
void TNSuUserVC::buildPage() {
    auto weakVc = plat::weakFrom(*this);
    // Turns a method without arguments into a control handler. The page owns its controls, so the
    // handler holds the page weakly, which avoids a cycle and makes a tap after the page is gone
    // do nothing.
    auto on = [weakVc](void (TNSuUserVC::*action)()) {
        return plat::weakly(weakVc, [action](TNSuUserVC& self, plat::Control&) { (self.*action)(); });
    };
    // The same for methods that need the sender. The cast is valid because these handlers are
    // attached to plat::Button objects.
    auto onButton = [weakVc](void (TNSuUserVC::*action)(plat::Button&)) {
        return plat::weakly(weakVc, [action](TNSuUserVC& self, plat::Control& sender) {
            (self.*action)(static_cast<plat::Button&>(sender));
        });
    };
    // A whole area that runs an action when tapped.
    auto tapArea = [&](const std::shared_ptr<plat::View>& parent, plat::Rect frame, const char* id,
                       void (TNSuUserVC::*action)()) {
        // The area is itself a button, so callers can put labels inside it and have them move with
        // it. A null id leaves the accessibility identifier unset.
        auto b = std::make_shared<plat::Button>(frame);
        if (id) b->setAccessibilityIdentifier(id);
        b->addTarget(plat::control_event::TouchUpInside, on(action));
        parent->addSubview(b);
        return b;
    };

    scrollView_ = std::make_shared<plat::ScrollView>();
    view()->addSubview(scrollView_);
    onePic_ = std::make_shared<plat::ImageView>();
    scrollView_->addSubview(onePic_);
    closeBtn_ =
        TNUserCentre::barImageButton("TN_nav_back", kCloseAccessibilityId, plat::weakly(weakVc, &TNSuUserVC::goBack));
    // The back button and the title belong to the scroll view, so they scroll with the page
    // instead of staying fixed at the top.
    scrollView_->addSubview(closeBtn_);
    titleL_ = label(scrollView_, {}, 18, plat::Color::whiteColor(), true);
    titleL_->setText("个人中心");
    titleL_->setTextAlignment(plat::TextAlignment::Center);

    // Account card with the balances.
    userView_ = addCard(scrollView_);
    iconView_ = std::make_shared<plat::ImageView>(plat::Rect{15, 18, 60, 60});
    iconView_->layer().setCornerRadius(30);
    iconView_->layer().setMasksToBounds(true);
    userView_->addSubview(iconView_);
    nickL_ = label(userView_, {88, 18, 200, 24}, 17, hex("#222222"), true);
    vipPic_ = std::make_shared<plat::ImageView>(plat::Rect{88, 46, 50, 18});
    // Hidden until a reply names a VIP picture; setUpUI decides.
    vipPic_->setHidden(true);
    userView_->addSubview(vipPic_);
    // Starts on the same spot as the VIP badge. layoutPage then moves it by payPicLeft_, which
    // setUpUI chooses according to whether that badge is shown.
    payPic_ = std::make_shared<plat::ImageView>(plat::Rect{88, 46, 50, 18});
    payPic_->setUserInteractionEnabled(true);
    payPic_->addGestureRecognizer(
        std::make_shared<plat::TapGestureRecognizer>(plat::weakly(weakVc, &TNSuUserVC::goToWebVc)));
    userView_->addSubview(payPic_);
    nameL_ = label(userView_, {88, 68, 180, 20}, 13, hex("#666666"));
    // The left edge is 0 for now because it depends on the width of the account name; layoutPage
    // works it out.
    copyBtn_ = std::make_shared<plat::Button>(plat::Rect{0, 66, 44, 24});
    copyBtn_->setTitle("复制");
    copyBtn_->setTitleColor(hex("#6036E7"));
    copyBtn_->titleLabel().setFont(plat::Font::systemFont(13));
    copyBtn_->setAccessibilityIdentifier(kCopyAccessibilityId);
    copyBtn_->addTarget(plat::control_event::TouchUpInside, on(&TNSuUserVC::doCopy));
    userView_->addSubview(copyBtn_);
    // value points at the member itself, so the loop can store the label it creates in ptbL_,
    // djqL_ or xinL_.
    struct Balance {
        std::shared_ptr<plat::Label>* value;
        const char* caption;
        void (TNSuUserVC::*action)();
    };
    const Balance balances[] = {{&ptbL_, "平台币", &TNSuUserVC::goToPtbVc},
                                {&djqL_, "代金券", &TNSuUserVC::goToBillVc},
                                {&xinL_, "星币", &TNSuUserVC::goToStarsVc}};
    for (std::size_t i = 0; i < 3; ++i) {
        auto area = tapArea(userView_, {}, nullptr, balances[i].action);
        // The position in the table fixes the tag: 平台币 gets 20, 代金券 21 and 星币 22. The top-up
        // button below is attached by looking up 20, so the platform coins must stay first.
        area->setTag(static_cast<long>(20 + i));
        *balances[i].value = label(area, {}, 17, hex("#222222"), true);
        (*balances[i].value)->setTextAlignment(plat::TextAlignment::Center);
        (*balances[i].value)->setTag(1);
        auto caption = label(area, {}, 12, hex(TNPalette::kQuietText));
        caption->setText(balances[i].caption);
        caption->setTextAlignment(plat::TextAlignment::Center);
        caption->setTag(2);
    }
    // The top-up sits on the platform-coin balance, beside its caption; the rest of the area
    // stays the ledger.
    auto topUp = tapArea(userView_->viewWithTag(20), {}, kTopUpAccessibilityId, &TNSuUserVC::goToPtbTopUp);
    // Only the first balance has a child with tag 3, and layoutPage tests for it before placing
    // it.
    topUp->setTag(3);
    topUp->setTitle("充值");
    topUp->setTitleColor(plat::Color::whiteColor());
    topUp->titleLabel().setFont(plat::Font::systemFont(10));
    topUp->setBackgroundColor(hex("#6137E7"));
    topUp->layer().setCornerRadius(8);

    // Voucher summary.
    couponView_ = addCard(scrollView_);
    // This area lies beside the labels in the card, not around them. layoutPage stretches it over
    // the card's bounds by its tag 1, so the whole card opens the voucher page.
    auto couponArea = tapArea(couponView_, {}, nullptr, &TNSuUserVC::goToCouponVc);
    couponArea->setTag(1);
    auto couponTitle = label(couponView_, {15, 12, 120, 20}, 15, hex("#222222"), true);
    couponTitle->setText("我的代金券");
    couponMoneyL_ = label(couponView_, {15, 34, 160, 22}, 18, hex("#FF5A36"), true);
    couponNumL_ = label(couponView_, {}, 13, hex(TNPalette::kQuietText));
    couponNumL_->setTextAlignment(plat::TextAlignment::Right);

    // Shortcuts, tags 10 to 13.
    btnsView_ = addCard(scrollView_);
    const char* shortcutTitles[] = {"游戏盒子", "消息", "智能客服", "我的预约"};
    const char* shortcutGlyphs[] = {"盒", "信", "客", "约"};
    // Deep enough that the white glyphs read.
    const char* shortcutColours[] = {"#6036E7", "#D66E00", "#0082C8", "#108C50"};
    for (long i = 0; i < 4; ++i) {
        auto b = std::make_shared<plat::Button>();
        // The tag decides which page goToOtherVC opens, so the order of the titles, glyphs and
        // colours must match its cases. The tap handlers are not attached here but in
        // viewDidLayoutSubviews.
        b->setTag(10 + i);
        b->setTitle(shortcutTitles[i]);
        b->setTitleColor(hex("#333333"));
        b->titleLabel().setFont(plat::Font::systemFont(12));
        // The icon: a coloured disc with its glyph, the title under it.
        auto glyph = std::make_shared<plat::Label>(plat::Rect{0, 0, 36, 36});
        glyph->setText(shortcutGlyphs[i]);
        glyph->setTextColor(plat::Color::whiteColor());
        glyph->setBackgroundColor(hex(shortcutColours[i]));
        glyph->setFont(plat::Font::boldSystemFont(16));
        glyph->setTextAlignment(plat::TextAlignment::Center);
        // Half of the 36-point side, which together with the clipping turns the square label into
        // a disc.
        glyph->layer().setCornerRadius(18);
        glyph->layer().setMasksToBounds(true);
        glyph->setTag(3);
        glyph->setUserInteractionEnabled(false);
        // layoutPage puts the disc at 4 to 40 from the top, so an inset of 46 keeps the title
        // below it.
        b->setTitleEdgeInsets({46, 0, 0, 0});
        b->addSubview(glyph);
        btnsView_->addSubview(b);
    }
    // Added after the shortcut buttons so the unread count draws over the message button. The
    // radius of 8 is half the height of 16 that layoutPage gives it.
    msgNumL_ = label(btnsView_, {}, 10, plat::Color::whiteColor());
    msgNumL_->setBackgroundColor(hex("#FF3B30"));
    msgNumL_->setTextAlignment(plat::TextAlignment::Center);
    msgNumL_->layer().setCornerRadius(8);
    msgNumL_->layer().setMasksToBounds(true);
    msgNumL_->setHidden(true);

    // Account rows.
    infoView_ = addCard(scrollView_);
    struct Row {
        const char* title;
        const char* id;
        void (TNSuUserVC::*action)();
    };
    // The order carries meaning: the loop derives the tags 30 to 33 from it, takes the first row
    // for the phone and the second for the real-name state. Moving a row means changing those
    // index tests too.
    const Row rows[] = {{"手机绑定", kPhoneRowAccessibilityId, &TNSuUserVC::showBangView},
                        {"实名认证", kRzRowAccessibilityId, &TNSuUserVC::goToRz},
                        {"忘记密码", kForgetRowAccessibilityId, &TNSuUserVC::showForgetView},
                        {"小号管理", kSubNameRowAccessibilityId, &TNSuUserVC::goToSubNameVC}};
    for (std::size_t i = 0; i < 4; ++i) {
        auto area = tapArea(infoView_, {}, rows[i].id, rows[i].action);
        area->setTag(static_cast<long>(30 + i));
        auto title = label(area, {15, 0, 120, kRow}, 15, hex("#333333"));
        title->setText(rows[i].title);
        // This title is kept because setIsBang changes it when a phone is bound or unbound; the
        // other row titles stay fixed.
        if (i == 0) mobileTitleL_ = title;
        auto value = label(area, {}, 14, hex(TNPalette::kQuietText));
        value->setTextAlignment(plat::TextAlignment::Right);
        value->setTag(1);
        if (i == 0) mobileL_ = value;
        if (i == 1) rzL_ = value;
        // The last two rows have no state to show, so they carry a fixed arrow.
        if (i >= 2) value->setText("›");
    }

    // Settings.
    setView_ = addCard(scrollView_);
    // These titles stand at 0, 48 and 96. layoutPage puts the matching control at the same
    // heights, so a new order here has to be repeated there.
    const char* settingTitles[] = {"自动登录", "悬浮窗", "当前版本"};
    for (std::size_t i = 0; i < 3; ++i) {
        auto title = label(setView_, {15, kRow * static_cast<double>(i), 120, kRow}, 15, hex("#333333"));
        title->setText(settingTitles[i]);
    }
    // Makes a button that acts as a switch. Its text and colour are bound to the selected state,
    // so the handlers just change that state and the look follows.
    auto makeSwitch = [&](const char* id, void (TNSuUserVC::*action)(plat::Button&)) {
        auto b = std::make_shared<plat::Button>();
        b->setTitle("已关闭");
        b->setTitle("已开启", plat::control_state::Selected);
        b->setTitleColor(hex(TNPalette::kQuietText));
        b->setTitleColor(hex("#6036E7"), plat::control_state::Selected);
        b->titleLabel().setFont(plat::Font::systemFont(14));
        b->setAccessibilityIdentifier(id);
        b->addTarget(plat::control_event::TouchUpInside, onButton(action));
        setView_->addSubview(b);
        return b;
    };
    autoLoginBtn_ = makeSwitch(kAutoLoginAccessibilityId, &TNSuUserVC::doAutoLoginBtnClick);
    suspendStatusBtn_ = makeSwitch(kSuspendAccessibilityId, &TNSuUserVC::doShowOrHideSuspenBtn);
    versionL_ = label(setView_, {}, 14, hex(TNPalette::kQuietText));
    versionL_->setTextAlignment(plat::TextAlignment::Right);

    logoutBtn_ = std::make_shared<plat::Button>();
    logoutBtn_->setTitle("退出登录");
    logoutBtn_->setTitleColor(hex("#FF3B30"));
    logoutBtn_->titleLabel().setFont(plat::Font::systemFont(16));
    logoutBtn_->setBackgroundColor(plat::Color::whiteColor());
    logoutBtn_->layer().setCornerRadius(10);
    logoutBtn_->setAccessibilityIdentifier(kLogoutAccessibilityId);
    logoutBtn_->addTarget(plat::control_event::TouchUpInside, on(&TNSuUserVC::doLogout));
    scrollView_->addSubview(logoutBtn_);
}

// Places the cards from the top down, with y holding the top of the next one, usually its height
// plus a gap of 12. With a top inset of 44 the cards start at 100, 282, 360, 458 and 662, and the
// log-out button at 822.
void TNSuUserVC::layoutPage() {
    const plat::Rect b = view()->bounds();
    const double w = b.width();
    const double inner = w - 2 * kUserSide;
    const double top = view()->safeAreaInsets().top;
    scrollView_->setFrame(b);
    // The coloured banner ends at top + 150 while the account card starts at top + 56, so it
    // reaches 94 points down behind the card.
    onePic_->setFrame({0, 0, w, top + 150});
    closeBtn_->setFrame({kUserSide, top + 12, 25, 25});
    titleL_->setFrame({60, top + 10, w - 120, 28});

    const double cardTop = top + 56;
    userView_->setFrame({kUserSide, cardTop, inner, 170});
    // The button follows the account name with a gap of 6, but stops where it still ends 8 points
    // inside the card. In a card 345 wide, a name of 150 puts it at 244; a name of 250 would give
    // 344 and is held at 293.
    copyBtn_->setFrame({std::min(88 + nameL_->intrinsicContentSize().width + 6, inner - 52), 66, 44, 24});
    for (long i = 0; i < 3; ++i) {
        auto area = userView_->viewWithTag(20 + i);
        const double cw = inner / 3;
        area->setFrame({cw * static_cast<double>(i), 104, cw, 56});
        area->viewWithTag(1)->setFrame({0, 4, cw, 24});
        area->viewWithTag(2)->setFrame({0, 30, cw, 18});
        // Right of the caption's centre: in a card 345 wide the area is 115 wide, and the button
        // runs from 79.5 to 109.5.
        if (auto topUp = area->viewWithTag(3)) topUp->setFrame({cw / 2 + 22, 31, 30, 16});
    }
    payPic_->setFrame({83 + payPicLeft_, 46, 50, 18});

    double y = cardTop + 182;
    couponView_->setFrame({kUserSide, y, inner, 66});
    couponView_->viewWithTag(1)->setFrame(couponView_->bounds());
    couponNumL_->setFrame({inner - 135, 22, 120, 22});
    y += 78;

    btnsView_->setFrame({kUserSide, y, inner, 86});
    const double bw = inner / 4;
    for (long i = 0; i < 4; ++i) {
        auto button = std::static_pointer_cast<plat::Button>(btnsView_->viewWithTag(10 + i));
        button->setFrame({bw * static_cast<double>(i), 8, bw, 70});
        button->viewWithTag(3)->setFrame({(bw - 36) / 2, 4, 36, 36});
    }
    // The badge sits just right of the second button's centre. It grows with its text, and the
    // minimum of 16 keeps it as wide as it is high for a short number.
    msgNumL_->setFrame({bw + bw / 2 + 8, 8, std::max(16.0, msgNumL_->intrinsicContentSize().width + 8), 16});
    y += 98;

    infoView_->setFrame({kUserSide, y, inner, 4 * kRow});
    for (long i = 0; i < 4; ++i) {
        auto area = infoView_->viewWithTag(30 + i);
        area->setFrame({0, kRow * static_cast<double>(i), inner, kRow});
        // Ends 15 points before the card's right edge (215 less 200), the same edge as the
        // switches and the version below.
        area->viewWithTag(1)->setFrame({inner - 215, 0, 200, kRow});
    }
    y += 4 * kRow + 12;

    setView_->setFrame({kUserSide, y, inner, 3 * kRow});
    autoLoginBtn_->setFrame({inner - 95, 0, 80, kRow});
    suspendStatusBtn_->setFrame({inner - 95, kRow, 80, kRow});
    versionL_->setFrame({inner - 135, 2 * kRow, 120, kRow});
    y += 3 * kRow + 16;

    logoutBtn_->setFrame({kUserSide, y, inner, 46});
    y += 46 + 24 + view()->safeAreaInsets().bottom;
    // Room for the tab bar below the last control.
    if (auto* tabs = tabBarController(); tabs && !tabs->tabBar()->isHidden()) y += tabs->tabBar()->frame().height();
    // The content is as wide as the view, so the page scrolls vertically; y now includes the
    // bottom inset and a visible tab bar.
    scrollView_->setContentSize({w, y});
}

void TNSuUserVC::viewDidLoad() {
    plat::ViewController::viewDidLoad();
    _initUI();
}

// Fills in what is known without the server, then starts the first load. The labels that depend on
// the reply wait for setUpUI.
void TNSuUserVC::_initUI() {
    scrollView_->setContentInsetAdjustmentBehavior(plat::ContentInsetAdjustmentBehavior::Never);
    versionL_->setText(std::string(kAccountServiceVersion));
    onePic_->setImage(UIImageTNColor::imageWithColor(hex("#6036E7")));
    // The store keeps the negative, so the switch shows its opposite: isNotAutoLogin true means
    // switched off.
    autoLoginBtn_->setSelected(!ShareVale::sharedInstance()->isNotAutoLogin());
    // Shows the player's choice of this run: on unless switched off.
    suspendStatusBtn_->setSelected(!ShareVale::sharedInstance()->isHideSuspend());
    loadData();
}

void TNSuUserVC::viewWillAppear(bool animated) {
    plat::ViewController::viewWillAppear(animated);
    // The page draws its own back button and title, so the navigation bar is hidden while it
    // shows; viewWillDisappear brings it back for the page that follows.
    if (auto* nav = navigationController()) nav->setNavigationBarHidden(true, animated);
    // isFirst_ becomes true at the first appearance, which skips the load because _initUI has
    // already started one. Later appearances, such as a return from a pushed page, load again to
    // pick up changed balances and counts.
    if (isFirst_) {
        loadData();
    } else {
        isFirst_ = true;
    }
}

void TNSuUserVC::viewWillDisappear(bool animated) {
    plat::ViewController::viewWillDisappear(animated);
    if (auto* nav = navigationController()) nav->setNavigationBarHidden(false, animated);
}

void TNSuUserVC::viewDidLayoutSubviews() {
    plat::ViewController::viewDidLayoutSubviews();
    layoutPage();
    // Layout runs many times, but what follows must happen once: a second run would add another
    // tap handler to the shortcuts. It comes after layoutPage, so the cards have their frames when
    // the shadows are set.
    if (isLayout_) return;
    UIViewExtension::setShadowWithCornerRadius(*userView_, 10, 3, {0, 2});
    for (auto* v : {&couponView_, &btnsView_, &infoView_, &setView_})
        UIViewExtension::setShadowWithRadius(**v, 10);
    auto weak = plat::weakFrom(*this);
    for (long tag = 10; tag <= 13; ++tag) {
        auto button = std::static_pointer_cast<plat::Button>(btnsView_->viewWithTag(tag));
        button->addTarget(plat::control_event::TouchUpInside,
                          plat::weakly(weak, [](TNSuUserVC& self, plat::Control& sender) {
                              // One handler serves the four shortcuts, so it passes the sender on
                              // for its tag.
                              self.goToOtherVC(static_cast<plat::Button&>(sender));
                          }));
    }
    isLayout_ = true;
}

// ---- Data ----

void TNSuUserVC::loadData() {
    PLAT_REQUIRE_MAIN_THREAD();
    auto store = ShareVale::sharedInstance();
    // The request identifies the player and the game by what the store holds at this moment, so a
    // later call uses the values current then.
    const plat::Json parameters = account_request::Params()
                                      .put("username", store->userName())
                                      .put("appid", store->appID())
                                      .put("gid", store->gameID())
                                      .put("cpsId", store->chanelid())
                                      .json();
    auto weak = plat::weakFrom(*this);
    NetWorkManager::sharedInstance()->PostCouponURL(
        "sdkhome/index", parameters,
        plat::weakly(weak,
                     [](TNSuUserVC& self, std::optional<plat::Json> reply) {
                         // Without an object there is no message from the server to show, so the
                         // general server error is used, as for a failed connection.
                         if (!reply || !reply->is_object()) {
                             self.toast(TNSuFormView::kServerError);
                             return;
                         }
                         const plat::Json* c = plat::findKey(*reply, "c");
                         // Success needs both "a" equal to 1 and an object in "c"; a missing "a"
                         // counts as 0 and so as a failure. On failure the text in "b" is shown,
                         // while dic_ and the labels keep what the last good reply gave them.
                         if (plat::asInt64(plat::findKey(*reply, "a")).value_or(0) == 1 && c && c->is_object()) {
                             // Stored before setUpUI runs, because setUpUI and uinfoText read from
                             // dic_ and not from the reply.
                             self.dic_ = *c;
                             self.setUpUI();
                         } else {
                             self.toast(shown(plat::findKey(*reply, "b")));
                         }
                     }),
        plat::weakly(weak, [](TNSuUserVC& self, plat::URLError) { self.toast(TNSuFormView::kServerError); }));
}

// Gives one text from the player's part of the last good reply. Before the first reply, or for a
// missing or null key, the result is empty, so callers need no check of their own.
std::string TNSuUserVC::uinfoText(std::string_view key) const {
    const plat::Json* uinfo = plat::findKey(dic_, "uinfo");
    return uinfo ? shown(plat::findKey(*uinfo, key)) : std::string();
}

void TNSuUserVC::setUpUI() {
    const plat::Json* uinfo = plat::findKey(dic_, "uinfo");
    const plat::Json empty = plat::Json::object();
    // When uinfo is missing or not an object, u refers to the empty object, and the reads below
    // fall back to their defaults. empty is a named local because u is a reference and must not
    // outlive it.
    const plat::Json& u = uinfo && uinfo->is_object() ? *uinfo : empty;
    UIImageViewTNExtension::setGameIconWithUrlStr(*iconView_, uinfoText("avatar"), "tn_noPic.png");
    const std::string vip = uinfoText("vippic");
    if (!vip.empty()) {
        vipPic_->setHidden(false);
        UIImageViewTNExtension::setGameIconWithUrlStr(*vipPic_, vip, "");
        // Only stored here; the payment picture moves at the layout requested at the end.
        payPicLeft_ = kVipBadgeLeft;
    } else {
        vipPic_->setHidden(true);
        payPicLeft_ = kNoVipBadgeLeft;
    }
    UIImageViewTNExtension::setGameIconWithUrlStr(*payPic_, uinfoText("paypic"), "");
    const std::string nick = uinfoText("nicename");
    nickL_->setText(nick.empty() ? "昵称" : nick);
    nameL_->setText("账号：" + uinfoText("user_login"));
    ptbL_->setText(uinfoText("money"));
    djqL_->setText(uinfoText("djq"));
    xinL_->setText(uinfoText("starcoin"));
    // An absent flag counts as not bound. With true, setIsBang takes the number from dic_, so dic_
    // has to be current by now.
    setIsBang(plat::asBool(plat::findKey(u, "ismobile")).value_or(false));
    setIsRz(plat::asBool(plat::findKey(u, "id_card")).value_or(false));
    const plat::Json* coupon = plat::findKey(dic_, "coupon");
    const std::string couponMoney = coupon ? shown(plat::findKey(*coupon, "money")) : std::string();
    couponMoneyL_->setAttributedText(
        NSStringURLEncode::getPriceAttribute("￥" + couponMoney, plat::Font::systemFont(14, plat::FontWeight::Medium)));
    couponNumL_->setText("共" + (coupon ? shown(plat::findKey(*coupon, "count")) : std::string()) + "张");
    const std::int64_t unread = plat::asInt64(plat::findKey(u, "weidu")).value_or(0);
    // A count below 1, or none at all, hides the badge.
    msgNumL_->setHidden(unread < 1);
    if (unread >= 1) msgNumL_->setText(std::to_string(unread));
    // The copy button, the payment picture and the unread badge are placed by the new texts and
    // offset, so the page has to be laid out again.
    view()->setNeedsLayout();
}

// Keeps the flag and the phone row together. showBangView picks its form by the flag, so changing
// one without the other would open the wrong form for what the row says.
void TNSuUserVC::setIsBang(bool value) {
    isBang_ = value;
    if (value) {
        mobileTitleL_->setText("更换手机号");
        mobileL_->setText(uinfoText("mobile"));
        mobileL_->setTextColor(plat::Color::darkGray());
    } else {
        mobileTitleL_->setText("手机绑定");
        // showForgetView compares the row with this exact text to tell that no phone is bound;
        // change both together.
        mobileL_->setText("去绑定");
        mobileL_->setTextColor(hex(kUnsetGrey));
    }
}

// Besides the wording, this decides whether the row still reacts: goToRz does nothing once the
// flag is true.
void TNSuUserVC::setIsRz(bool value) {
    isRz_ = value;
    rzL_->setText(value ? "已认证" : "未认证");
    rzL_->setTextColor(value ? plat::Color::darkGray() : hex(kUnsetGrey));
}

// The message page calls this through its refresh block. The count lives in the badge's text: "3"
// becomes "2", while "1" hides the badge and leaves "0". Text that is no number counts as 0. The
// next good reply sets the count anew.
void TNSuUserVC::messageRead() {
    PLAT_REQUIRE_MAIN_THREAD();
    const std::int64_t n = plat::asInt64(plat::Json(msgNumL_->text())).value_or(0);
    // A count that is already gone stays gone.
    if (n <= 1) {
        msgNumL_->setHidden(true);
        msgNumL_->setText("0");
        return;
    }
    msgNumL_->setText(std::to_string(n - 1));
}

void TNSuUserVC::toast(const std::string& text) { DWOMessage::showMessage(text, view()); }

// ---- Pages ----

void TNSuUserVC::push(const std::shared_ptr<plat::ViewController>& page) {
    // Callers may pass the result of a failed cast or scene lookup straight in; a null page is
    // ignored.
    if (!page) return;
    if (auto* nav = navigationController()) nav->pushViewController(page, true);
}

void TNSuUserVC::pushScene(const char* identifier) {
    push(DERIRScenes::sharedInstance().instantiate(TNUserCentre::kStoryboard, identifier));
}

void TNSuUserVC::goToWebVc() {
    PLAT_REQUIRE_MAIN_THREAD();
    auto page = TNSuWebVC::fromScene();
    page->setName("用户头衔等级说明");
    // The base address and the path are joined as they are, with no slash added between them.
    page->setUrl(AccountSettings::current().baseAddress + std::string(account_path::kPageTitles));
    page->setIsShowSuperVc(true);
    push(page);
}

// Chooses the target by the tags buildPage gave the shortcuts. 10 hands an address to the system
// instead of pushing a page, 11 opens the messages, 12 the smart service page, and the remaining
// tag, 13, falls to the default and opens the orders.
void TNSuUserVC::goToOtherVC(plat::Button& sender) {
    PLAT_REQUIRE_MAIN_THREAD();
    switch (sender.tag()) {
        case 10:
            TNUserCentre::openWithSystem(ShareVale::sharedInstance()->iosWapBoxUrl());
            break;
        case 11: {
            auto page = std::dynamic_pointer_cast<TNUserMsgVC>(
                DERIRScenes::sharedInstance().instantiate(TNUserCentre::kStoryboard, TNUserMsgVC::kSceneIdentifier));
            // The block is set before the push, so the page has it from the start; it holds this
            // page weakly.
            if (page) page->setRefreshBlock(plat::weakly(this, &TNSuUserVC::messageRead));
            push(page);
            break;
        }
        case 12: {
            auto page = TNSuWebVC::fromScene();
            page->setName("智能客服");
            page->setUrl(AccountSettings::current().smartServicePage);
            page->setIsShowSuperVc(true);
            push(page);
            break;
        }
        default:
            pushScene("TNSuOrderVC");
            break;
    }
}

void TNSuUserVC::goToCouponVc() { pushScene("TNSuCouponVC"); }
// The three balance ledgers differ only in their scene identifier: ".ptb" for 平台币, ".stars" for 星币
// and no suffix for 代金券.
void TNSuUserVC::goToPtbVc() { pushScene("TNSuBillVC.ptb"); }
void TNSuUserVC::goToPtbTopUp() { pushScene("TNSuPtbVC"); }
void TNSuUserVC::goToBillVc() { pushScene("TNSuBillVC"); }
void TNSuUserVC::goToStarsVc() { pushScene("TNSuBillVC.stars"); }

void TNSuUserVC::goToSubNameVC() {
    PLAT_REQUIRE_MAIN_THREAD();
    auto page = std::dynamic_pointer_cast<TNSuSubNameVC>(
        DERIRScenes::sharedInstance().instantiate(TNUserCentre::kStoryboard, TNSuSubNameVC::kSceneIdentifier));
    if (!page) return;
    page->setIconUrl(uinfoText("avatar"));
    // Reads logoutBlock_ when it is called, not when the page is pushed, so a block set in the
    // meantime is the one that runs. It does nothing if this page is gone or no block is set.
    page->setLogoutBlock(plat::weakly(this, [](TNSuUserVC& self) {
        if (self.logoutBlock_) self.logoutBlock_();
    }));
    push(page);
}

// ---- Forms over the cover ----

const std::shared_ptr<plat::View>& TNSuUserVC::coverView() {
    // Made at first use, when the view already has its frame, and then shared by the forms this
    // page shows.
    if (!coverView_) {
        coverView_ = std::make_shared<plat::View>(view()->frame());
        coverView_->setBackgroundColor(plat::Color(0, 0, 0, 0.2));
    }
    return coverView_;
}

const std::shared_ptr<TNSuBangView>& TNSuUserVC::bangView() {
    if (!bangView_) {
        bangView_ = UIViewExtension::ViewFromXib<TNSuBangView>();
        bangView_->setBackBlock(plat::weakly(this, [](TNSuUserVC& self, const std::string& masked) {
            self.toast("绑定成功");
            // The order matters: setIsBang writes the number from dic_, which was loaded before
            // this binding, and the next line replaces it with the masked number the form hands
            // over.
            self.setIsBang(true);
            self.mobileL_->setText(masked);
        }));
    }
    return bangView_;
}

const std::shared_ptr<TNSuJieView>& TNSuUserVC::jieView() {
    if (!jieView_) {
        jieView_ = UIViewExtension::ViewFromXib<TNSuJieView>();
        jieView_->setBackBlock(plat::weakly(this, [](TNSuUserVC& self) {
            self.toast("解绑成功");
            // The row goes back to 去绑定, so the next tap on it opens the binding form.
            self.setIsBang(false);
        }));
    }
    return jieView_;
}

const std::shared_ptr<TNSuForgetView>& TNSuUserVC::forgetView() {
    if (!forgetView_) {
        // Like the other forms, built at first use and kept, so opening it again shows the same
        // object.
        forgetView_ = UIViewExtension::ViewFromXib<TNSuForgetView>();
        forgetView_->setIsShowCover(true);
    }
    return forgetView_;
}

const std::shared_ptr<TNLoginRzView>& TNSuUserVC::rzView() {
    if (!rzView_) {
        rzView_ = UIViewExtension::ViewFromXib<TNLoginRzView>();
        rzView_->setIsShowCover(true);
        auto weak = plat::weakFrom(*this);
        rzView_->setRzBlock(plat::weakly(weak, [](TNSuUserVC& self) {
            self.toast("认证成功");
            // Marks the row at once, without waiting for a reload, and keeps goToRz from opening
            // the form again.
            self.setIsRz(true);
        }));
        rzView_->setGoToDetail(plat::weakly(weak, &TNSuUserVC::goToDetailWebVc));
    }
    return rzView_;
}

const std::shared_ptr<TNLoginWebView>& TNSuUserVC::webView() {
    // Kept bare here; goToDetailWebVc sets its title, address and size each time it is shown.
    if (!webView_) webView_ = UIViewExtension::ViewFromXib<TNLoginWebView>();
    return webView_;
}

void TNSuUserVC::showOnCover(const std::shared_ptr<plat::View>& form, bool centred) {
    if (!form) return;
    auto& cover = coverView();
    const plat::Rect c = cover->bounds();
    // Both choices give the same point while the cover's bounds start at zero: a cover of 375 by
    // 667 gives 187.5 and 333.5.
    form->setCenter(centred ? plat::Point{c.midX(), c.midY()} : plat::Point{c.width() / 2, c.height() / 2});
    cover->addSubview(form);
    // The cover goes on the page's view, not into the scroll view, so it doesn't scroll with the
    // content beneath.
    view()->addSubview(cover);
}

void TNSuUserVC::showBangView() {
    PLAT_REQUIRE_MAIN_THREAD();
    // A bound phone gets the unbinding form first. Changing the number therefore takes two steps:
    // unbinding sets the flag to false, and the next tap on the row opens the binding form.
    if (isBang_) {
        showOnCover(jieView(), true);
    } else {
        showOnCover(bangView(), true);
    }
}

void TNSuUserVC::goToRz() {
    PLAT_REQUIRE_MAIN_THREAD();
    if (isRz_) return;
    showOnCover(rzView(), false);
}

void TNSuUserVC::showForgetView() {
    PLAT_REQUIRE_MAIN_THREAD();
    // Judged by the row's text, which setIsBang writes, and not by isBang_. Without a bound phone
    // the player gets a hint instead of the form.
    if (mobileL_->text() == "去绑定") {
        toast("请先绑定手机号");
        return;
    }
    showOnCover(forgetView(), true);
}

void TNSuUserVC::goToDetailWebVc() {
    PLAT_REQUIRE_MAIN_THREAD();
    auto& web = webView();
    // Tests the member rzView_ instead of calling rzView(), which would build the form; the
    // details need a form that already exists to lie in.
    if (!web || !rzView_) return;
    web->setName("防沉迷系统详情");
    web->setUrl(AccountSettings::current().baseAddress + std::string(account_path::kPageAntiAddiction));
    web->setIsShowMore(false);
    // Takes the form's bounds, so the details cover the form exactly and go wherever it goes.
    web->setFrame(rzView_->bounds());
    rzView_->addSubview(web);
}

// ---- Controls ----

void TNSuUserVC::doCopy() {
    PLAT_REQUIRE_MAIN_THREAD();
    // Copies the bare account name, without the 账号： that nameL_ shows before it.
    plat::Pasteboard::general().setString(uinfoText("user_login"));
    // The message follows a tenth of a second later; the weak call drops it if the page has gone
    // by then.
    plat::DispatchQueue::main().asyncAfter(std::chrono::milliseconds(100),
                                           plat::weakly(this, [](TNSuUserVC& self) { self.toast("账号复制成功"); }));
}

// Flips the switch first and then stores the opposite of its new state: a tap that turns it on
// saves isNotAutoLogin as false.
void TNSuUserVC::doAutoLoginBtnClick(plat::Button& sender) {
    PLAT_REQUIRE_MAIN_THREAD();
    sender.setSelected(!sender.isSelected());
    ShareVale::sharedInstance()->setIsNotAutoLogin(!sender.isSelected());
}

void TNSuUserVC::doShowOrHideSuspenBtn(plat::Button& sender) {
    PLAT_REQUIRE_MAIN_THREAD();
    // Switching off needs the player's consent, so the switch stays on and nothing is stored until
    // the alert is confirmed.
    if (sender.isSelected()) {
        doShowAlterWarnUser();
        return;
    }
    // Switched back on: the helper shows again when the centre closes, as the switch now says.
    sender.setSelected(true);
    ShareVale::sharedInstance()->setIsHideSuspend(false);
}

void TNSuUserVC::doShowAlterWarnUser() {
    auto alert = plat::AlertController::alertControllerWithTitle(
        "温馨提示", "确定关闭悬浮窗？关闭后需要重新启动游戏才能显示悬浮窗", plat::AlertControllerStyle::Alert);
    alert->addAction(plat::AlertAction::actionWithTitle(
        "确定", plat::AlertActionStyle::Default, plat::weakly(this, [](TNSuUserVC& self, plat::AlertAction&) {
            // The switch goes off before the next line reads it: not selected gives isHideSuspend
            // true. The other way round, false would be stored.
            self.suspendStatusBtn_->setSelected(false);
            ShareVale::sharedInstance()->setIsHideSuspend(!self.suspendStatusBtn_->isSelected());
        })));
    // Has no handler, so cancelling leaves both the switch and the stored choice as they were.
    alert->addAction(plat::AlertAction::actionWithTitle("取消", plat::AlertActionStyle::Cancel));
    presentViewController(alert, true);
}

void TNSuUserVC::doLogout() {
    PLAT_REQUIRE_MAIN_THREAD();
    // The page clears nothing itself; the sign-out is whatever the block does, and without a block
    // the tap has no effect.
    if (logoutBlock_) logoutBlock_();
}

void TNSuUserVC::goBack() {
    PLAT_REQUIRE_MAIN_THREAD();
    // Closes the user centre as a whole, since this page is the root of its tab and has nothing to
    // go back to.
    TNUserCentre::closeFromPage(*this);
}
