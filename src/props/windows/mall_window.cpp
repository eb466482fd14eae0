/*
 * Runs the life of a mall window, from its placement over a dimmed cover to its single close, and
 * the requests made in between. An entry picked by index or by the menu goes through loadEntry,
 * whose answer reaches the derived window's bindAnswer; notifications and refresh events take the
 * same path again. An order passes the gate in placeOrder, is completed with the server's answer
 * and goes to KXPropsSDK as text. Load, observer and failure callbacks hold the window weakly and
 * check closed_, which closeWindow sets before it runs the close block.
 */
#include "props/windows/mall_window.h"

#include <cstdlib>

#include "kit/fnu_safe.h"
#include "kit/overlay.h"
#include "kit/scaling.h"
#include "platform/dispatch/clock.h"
#include "platform/dispatch/queue.h"
#include "platform/dispatch/thread_check.h"
#include "platform/dispatch/weak_call.h"
#include "platform/foundation/log.h"
#include "platform/ui/application.h"
#include "platform/ui/font.h"
#include "platform/ui/image.h"
#include "platform/ui/screen.h"
#include "platform/ui/view_controller.h"
#include "platform/ui/visual_effect_view.h"
#include "platform/ui/window.h"
#include "props/core/countdown.h"
#include "props/core/tool.h"
#include "props/frame/content_controllers.h"
#include "props/sdk/props_sdk.h"

namespace {

constexpr const char* kOpenNotification = "KXPROPSOPENPROPSNotification";
constexpr const char* kPaySuccessNotification = "KXPROPSPAYSUCCESSNotification";
constexpr const char* kVersion = "2.3.0";
constexpr plat::Duration kLater = plat::seconds(1.0);

std::string text(const std::optional<std::string>& value) { return value.value_or(std::string()); }

}  // namespace

// Here "role_id" carries role.role_id, while the load request in loadEntry sends superrole_id
// under the same key; the two must not be swapped.
std::string KXJHPropsOrderText(const KXJHPropsOrder& order, const KXJSuperRoleModel& role) {
    const plat::Json dict{{"super_user_id", text(role.super_user_id)},
                          {"good_id", order.goodId},
                          {"good_name", order.goodName},
                          {"game_order_sn", order.orderId},
                          {"money", order.money},
                          {"service_id", text(role.service_id)},
                          {"service_name", text(role.service_name)},
                          {"role_id", text(role.role_id)},
                          {"role_name", text(role.role_name)},
                          {"remark", order.remark}};
    return plat::writeJsonPretty(dict);
}

// strtol also takes leading blanks and a minus sign, and clamps an id too long for a long to its
// limits, so nothing is thrown: "12" gives 12, "14abc" gives 14, "abc" gives 0.
long KXJHMenuNumber(const std::string& menuId) { return std::strtol(menuId.c_str(), nullptr, 10); }

KXJHMallWindow::~KXJHMallWindow() = default;

void KXJHMallWindow::relayEvents(KXJHContentController& content) {
    std::weak_ptr<KXJHMallWindow> weak = weakSelf();
    content.setEventHandlerBlock(plat::weakly(weak, [](KXJHMallWindow& self, long type, const KXJHCellEventData& data) {
        if (!self.closed_) self.handleSubviewEvenType(type, data);
    }));
}

double KXJHMallWindow::s(double x) const {
    return x * (landscape_ ? scaling::landscapeScale() : scaling::portraitScale());
}

// The origin is scaled along with the size, so a child's frame has to be relative to a parent laid
// out with the same factor.
plat::Rect KXJHMallWindow::s(const plat::Rect& r) const {
    return {s(r.origin.x), s(r.origin.y), s(r.size.width), s(r.size.height)};
}

plat::Rect KXJHMallWindow::windowBox(bool landscape) {
    const plat::Size screen = plat::Screen::main().bounds().size;
    return landscape ? scaling::landscapeBox(screen) : scaling::portraitBox(screen);
}

std::shared_ptr<plat::Label> KXJHMallWindow::sdkVersion() {
    if (!sdkVersion_) {
        sdkVersion_ = std::make_shared<plat::Label>();
        sdkVersion_->setFont(plat::Font::named("FZCuYuan-M03S", s(12)));
        sdkVersion_->setTextColor(plat::Color::whiteColor());
        sdkVersion_->setText(std::string("V") + kVersion);
        sdkVersion_->setTextAlignment(landscape_ ? plat::TextAlignment::Left : plat::TextAlignment::Right);
    }
    return sdkVersion_;
}

std::shared_ptr<KXJHPropsGiftsViewModel> KXJHMallWindow::viewModel() {
    if (!viewModel_) viewModel_ = KXJHPropsGiftsViewModel::create();
    return viewModel_;
}

std::shared_ptr<plat::ImageView> KXJHMallWindow::makeArt(const char* art, const plat::Rect& frame) const {
    auto view = std::make_shared<plat::ImageView>(plat::Image::named(art));
    view->setFrame(s(frame));
    view->setUserInteractionEnabled(true);
    return view;
}

// The target holds the window weakly, since the button ends up in the window's own view tree.
// weakSelf needs the window to be owned by a shared_ptr already, which rules out calling this from
// a constructor.
std::shared_ptr<plat::Button> KXJHMallWindow::makeCloseButton(const char* art, const plat::Rect& frame) {
    auto button = std::make_shared<plat::Button>(plat::ButtonType::Custom);
    button->setBackgroundImage(plat::Image::named(art));
    button->setFrame(s(frame));
    // Named, so what reads the screen (the road tests) finds it wherever the layout puts it.
    button->setAccessibilityIdentifier("KXJHMallWindow.close");
    std::weak_ptr<KXJHMallWindow> weak = weakSelf();
    button->addTarget(plat::control_event::TouchUpInside, plat::weakly(weak, &KXJHMallWindow::closeClick));
    return button;
}

void KXJHMallWindow::removeTimeKeyWith(const std::string& prefix) {
    // The service takes its snapshot of keys on its own queue, in step with its barrier blocks.
    KXJHCountdown::shareInstance().cancelTimersWithPrefix(prefix);
}

// The box is set before the version label because the label's position is computed from
// frame().size. The cover joins the host before the window, which keeps the dimming underneath.
// Without an application window the cover, box and label are still prepared, but nothing is put on
// the screen.
void KXJHMallWindow::placeOnScreen() {
    PLAT_REQUIRE_MAIN_THREAD();
    auto window = plat::Application::shared().delegateWindow();
    coverView_ = std::make_shared<plat::Button>();
    coverView_->setBackgroundColor(plat::Color::black().withAlpha(0.5));
    auto blur = std::make_shared<plat::VisualEffectView>(plat::BlurEffectStyle::Dark);
    blur->setAlpha(0.4);
    coverView_->addSubview(blur);
    const plat::Rect bounds = window ? window->bounds() : plat::Screen::main().bounds();
    coverView_->setFrame(bounds);
    blur->setFrame({0, 0, bounds.size.width, bounds.size.height});
    setFrame(windowBox(landscape_));

    auto label = sdkVersion();
    const plat::Size box = frame().size;
    // Both forms rest on the bottom edge with a side margin of 10 units. In portrait, at a factor
    // of 1 and a box width of 375, x is 375 - 70 = 305 and the label ends at 365.
    label->setFrame(landscape_ ? plat::Rect{s(10), box.height - s(15), s(60), s(15)}
                               : plat::Rect{box.width - s(70), box.height - s(15), s(60), s(15)});
    addSubview(label);

    if (!window) return;
    std::shared_ptr<plat::View> host = window;
    if (const auto& root = window->rootViewController()) host = root->view();
    host->addSubview(coverView_);
    host->addSubview(shared_from_this());
    host->bringSubviewToFront(this);
}

// index_ is stored before the menu is bound, so a refresh that comes before the menu reports a
// selection can still find the entry through entryAt. An index outside the list loads nothing,
// though the menu is bound with it all the same.
void KXJHMallWindow::bindMenuAndLoad(long index, long tier) {
    index_ = index;
    menu().bindMeniWithArray(menuList_, index);
    if (auto item = entryAt(index)) loadEntry(item, tier);
}

void KXJHMallWindow::startObserving() {
    auto& center = plat::NotificationCenter::defaultCenter();
    std::weak_ptr<KXJHMallWindow> weak = weakSelf();
    activeObserver_ = center.addObserver(plat::kApplicationDidBecomeActiveNotification,
                                         plat::weakly(weak, [](KXJHMallWindow& self, const plat::Notification&) {
                                             if (!self.closed_) self.refreshData();
                                         }));
    center.post(kOpenNotification, nullptr, plat::Json{{"isopen", "1"}});
    payObserver_ = center.addObserver(kPaySuccessNotification,
                                      plat::weakly(weak, [](KXJHMallWindow& self, const plat::Notification&) {
                                          if (!self.closed_) self.refreshData();
                                      }));
}

// The negative test has to come before the cast, where -1 would turn into a huge size_t. With
// three entries, 0 to 2 give an item, while -1 and 3 give null, which callers treat as nothing to
// load.
std::shared_ptr<KXJHMenuItem> KXJHMallWindow::entryAt(long index) const {
    if (index < 0 || index >= static_cast<long>(menuList_.size())) return nullptr;
    return menuList_[static_cast<std::size_t>(index)];
}

void KXJHMallWindow::menuSelected(const std::shared_ptr<KXJHMenuItem>& item, long index) {
    currentItem_ = item;
    index_ = index;
}

// A null item is ignored, so callers can pass currentItem_ or an entryAt result unchecked. Without
// a role record the request still goes out, with empty role fields. On failure nothing is bound.
void KXJHMallWindow::loadEntry(const std::shared_ptr<KXJHMenuItem>& item, long tier) {
    PLAT_REQUIRE_MAIN_THREAD();
    if (closed_ || !item) return;
    const KXJSuperRoleModel role = userInfo_ ? *userInfo_ : KXJSuperRoleModel{};
    const plat::Json params{{"game_id", text(role.game_id)},
                            {"server_id", text(role.service_id)},
                            {"role_id", text(role.superrole_id)},
                            {"menu_id", item->menu_id},
                            {"super_user_id", text(role.super_user_id)}};
    std::weak_ptr<KXJHMallWindow> weak = weakSelf();
    viewModel()->loadMenuDataWithDic(
        params,
        plat::weakly(weak,
                     [item, tier](KXJHMallWindow& self, const KXJHPropsGiftsViewModel::ActivityDict* dict) {
                         // The item and tier are captured from the request, so the answer is bound
                         // under the entry it was asked for, even when currentItem_ has moved on.
                         if (self.closed_ || dict == nullptr) return;
                         self.bindAnswer(item, *dict, tier);
                     }),
        [](const std::optional<std::string>&) {});
    // The hyphen closes the id, so leaving menu "1" cancels keys such as "1-a" but not "11-a". On
    // a reload of the entry shown, its own countdowns are cancelled too.
    if (lastMenu_) removeTimeKeyWith(lastMenu_->menu_id + "-");
}

// closed_ is set before the close block runs, so a close called from inside that block returns at
// once. The observers are gone by then as well, leaving no notification that could start a reload.
void KXJHMallWindow::closeWindow(int code, bool scheduler) {
    PLAT_REQUIRE_MAIN_THREAD();
    if (closed_) return;
    closed_ = true;
    activeObserver_.remove();
    payObserver_.remove();
    if (closeBlock_) closeBlock_(code);
    removeTimeKeyWith("");
    // The queued step holds the window and its cover strongly, so both outlive a release by their
    // owner in the close block until they have left the screen.
    auto self = shared_from_this();
    plat::DispatchQueue::main().async([self, cover = coverView_] {
        plat::NotificationCenter::defaultCenter().post(kOpenNotification, nullptr, plat::Json{{"isopen", "0"}});
        if (cover) cover->removeFromSuperview();
        self->removeFromSuperview();
    });
    if (scheduler) {
        plat::DispatchQueue::main().asyncAfter(kLater, [] { KXJHTool::sharedInstance().popLogic(); });
    }
}

void KXJHMallWindow::refreshEvent(long tier) {
    loadEntry(currentItem_, tier);
    std::weak_ptr<KXJHMallWindow> weak = weakSelf();
    plat::DispatchQueue::main().asyncAfter(kLater, plat::weakly(weak, [](KXJHMallWindow& self) {
                                               if (self.closed_) return;
                                               self.menu().bindMeniWithArray(self.menuList_, self.index_);
                                           }));
}

void KXJHMallWindow::orderPack(const std::string& menuId, const std::string& goodId, const std::string& remark,
                               const std::string& name, const std::string& money) {
    // The order id and remark start empty and are filled from the answer. The remark argument goes
    // into the server request only, not into this record.
    placeOrder(menuId, {.orderId = {}, .remark = {}, .goodId = goodId, .goodName = name, .money = money},
               "the purchase names no pack",
               [&](const KXJSuperRoleModel& role, KXJHJsonBlock answered, KXJHFailureBlock failed) {
                   viewModel()->commonChargeWithMenuID(menuId, goodId, remark, role, std::move(answered),
                                                       std::move(failed));
               });
}

void KXJHMallWindow::orderTier(const std::string& menuId, const RPList& tier) {
    // The request block captures by reference, which holds only because placeOrder calls it before
    // returning; storing or queueing it would leave menuId and tier dangling.
    placeOrder(menuId, {.orderId = {}, .remark = {}, .goodId = tier.ID, .goodName = tier.title, .money = tier.money},
               "the activation tier has no id",
               [&](const KXJSuperRoleModel& role, KXJHJsonBlock answered, KXJHFailureBlock failed) {
                   viewModel()->postInfiniteOrderMenuID(menuId, tier, role, std::move(answered), std::move(failed));
               });
}

void KXJHMallWindow::placeOrder(const std::string& menuId, KXJHPropsOrder good, const char* noGood,
                                const OrderRequest& send) {
    PLAT_REQUIRE_MAIN_THREAD();
    if (good.goodId.empty()) {
        plat::logWarning("props", "no order for menu " + menuId + ": " + noGood);
        return;
    }
    auto ticket = orderGate_->begin();
    if (!ticket) return;  // the last tap's order is not answered yet
    // The request and the later order text share this copy, so a role record changed after the tap
    // can't alter the order.
    auto role = std::make_shared<KXJSuperRoleModel>(userInfo_ ? *userInfo_ : KXJSuperRoleModel{});
    // The transport drops an answer of an ended session where it arrives; the hop to the main
    // queue checks the same session again, where the order is handed over.
    const KXJHAnswerHop hop;
    // The success and failure blocks each get a copy of the ticket. On success it travels on
    // inside `ended` until the purchase is over; on failure orderFailed ends it.
    send(
        *role,
        [good = std::move(good), role, ended = purchaseEnded(ticket), hop](const plat::Json& answer) {
            KXJHPropsOrder order = good;
            order.orderId = fnu_safeStringForKeyPath(answer, "order_id");
            order.remark = fnu_safeStringForKeyPath(answer, "remark");
            chargeWithOrderID(std::move(order), role, ended, hop);
        },
        orderFailed(ticket, hop));
}

KXJHFailureBlock KXJHMallWindow::orderFailed(std::shared_ptr<KXJHOnceTicket> ticket, const KXJHAnswerHop& hop) {
    // Lost or unreadable: the player is told and the entry reloads, so whatever the server did is
    // on the screen before the next tap can order again. Nobody is told once that player has gone
    // (the ticket's last copy opens the gate as the block goes).
    std::weak_ptr<KXJHMallWindow> weak = weakSelf();
    return [weak, ticket = std::move(ticket), hop](const std::optional<std::string>& text) {
        // The toast shows even if the window has closed meanwhile; only the reload asks for a
        // live, open window. The message is worked out before the hop, so the queued block doesn't
        // depend on `text`.
        hop.asyncUnlessCurrent([weak, ticket, told = KXJHFailureText(text)] {
            KXJHOverlay::sharedInstance()->showErrorToast(told);
            if (auto self = weak.lock(); self && !self->closed_) self->refreshData();
            ticket->end();
        });
    };
}

// With `lost` false the ticket simply ends, without a reload from here; a successful payment has
// its own notification, observed in startObserving.
KXJHPurchase::Ended KXJHMallWindow::purchaseEnded(std::shared_ptr<KXJHOnceTicket> ticket) {
    std::weak_ptr<KXJHMallWindow> weak = weakSelf();
    // Dropped without a call (the purchase never reached the channel core), the ticket's last copy
    // opens the gate by itself.
    return [weak, ticket = std::move(ticket)](bool lost) {
        if (auto self = weak.lock(); lost && self && !self->closed_) self->refreshData();
        ticket->end();
    };
}

void KXJHMallWindow::chargeWithOrderID(KXJHPropsOrder order, const std::shared_ptr<KXJSuperRoleModel>& role,
                                       KXJHPurchase::Ended ended, const KXJHAnswerHop& hop) {
    // The answer comes on the transport's queue; the text is built and handed over on the main
    // queue. A window closed meanwhile still pays what the player bought, but an order answered
    // after that player signed out goes nowhere: the channel core would pay it under the next one.
    hop.asyncUnlessCurrent([order = std::move(order), role, ended = std::move(ended)] {
        KXPropsSDK::sharedInstance()->props_order(KXJHPropsOrderText(order, *role), ended);
    });
}
