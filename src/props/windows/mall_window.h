#pragma once
// What the six mall windows share: the mall window box, the dimming cover and the version label,
// the placement on the application window's root view, the activity load through the window's
// own request object with the countdown cleanup of the entry it leaves, the reloads on
// did-become-active and payment success, the close path, and the props order text.
//
// A window is closed once: the first close stops both observers at once, and every answer or
// delayed step that arrives afterwards does nothing. Main queue only.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "kit/purchase.h"
#include "kit/role_model.h"
#include "platform/foundation/json.h"
#include "platform/foundation/notification_center.h"
#include "platform/ui/button.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"
#include "platform/ui/view.h"
#include "props/core/network_manager.h"
#include "props/core/props_windows.h"
#include "props/core/records.h"
#include "props/frame/cell_event.h"
#include "props/frame/once_gate.h"
#include "props/menus/menu_contract.h"
#include "props/requests/props_gifts_view_model.h"

// The ten members of a props order text, as handed to the channel core.
struct KXJHPropsOrder {
    std::string orderId;  // "game_order_sn"
    std::string remark;
    std::string goodId;
    std::string goodName;
    std::string money;
};

// A menu id read as an integer (its leading digits; 0 when there are none).
long KXJHMenuNumber(const std::string& menuId);

// A window made and built (`drawIt`) at once, as the factory hands it out.
template <class T>
std::shared_ptr<T> KXJHMakeWindow() {
    auto window = std::make_shared<T>();
    window->drawIt();
    return window;
}

class KXJHContentController;

// The pretty-printed JSON text of an order for the role (the game's own role id as "role_id").
std::string KXJHPropsOrderText(const KXJHPropsOrder& order, const KXJSuperRoleModel& role);

class KXJHMallWindow : public plat::View {
public:
    ~KXJHMallWindow() override;

    bool landscape() const { return landscape_; }
    // The layout factor of the window's form.
    double s(double x) const;
    plat::Rect s(const plat::Rect& r) const;
    // The mall window box of the form for the main screen now.
    static plat::Rect windowBox(bool landscape);

    const std::shared_ptr<KXJSuperRoleModel>& userInfo() const { return userInfo_; }
    const KXJHMenuList& menuList() const { return menuList_; }
    const std::shared_ptr<plat::Button>& coverView() const { return coverView_; }
    std::shared_ptr<plat::Label> sdkVersion();
    std::shared_ptr<KXJHPropsGiftsViewModel> viewModel();
    const std::shared_ptr<KXJHMenuItem>& currentItem() const { return currentItem_; }
    const std::shared_ptr<KXJHMenuItem>& lastMenu() const { return lastMenu_; }
    long index() const { return index_; }
    bool isClosed() const { return closed_; }
    // Whether an order of this window waits for its answer.
    bool isOrdering() const { return !orderGate_->isIdle(); }
    // Both observers are registered (a shown window that has not closed).
    bool isObserving() const { return activeObserver_.active() && payObserver_.active(); }

    // Cancels every countdown key that begins with `prefix` (the empty prefix: every key), always
    // sparing the scheduler's four.
    static void removeTimeKeyWith(const std::string& prefix);

    // The close button's action.
    virtual void closeClick() = 0;
    // Reloads the entry shown (did-become-active, payment success).
    virtual void refreshData() = 0;
    // A cell event from the content.
    virtual void handleSubviewEvenType(long type, const KXJHCellEventData& data) = 0;

protected:
    explicit KXJHMallWindow(bool landscape) : landscape_(landscape) {}

    // The menu the window lists its entries in, and the view the menu lives in.
    virtual KXJHMenuContract& menu() = 0;
    // Binds an answer for the entry (the tier index is the gift frame's, 0 elsewhere).
    virtual void bindAnswer(const std::shared_ptr<KXJHMenuItem>& item,
                            const KXJHPropsGiftsViewModel::ActivityDict& data, long tier) = 0;

    void setUserInfoRecord(std::shared_ptr<KXJSuperRoleModel> role) { userInfo_ = std::move(role); }
    void setMenuList(const KXJHMenuList& list) { menuList_ = list; }
    void setCloseCode(std::function<void(int)> block) { closeBlock_ = std::move(block); }

    // Steps of showing: cover with its blur, the box, the version label, placement on the root
    // view (or the window) and to the front.
    void placeOnScreen();
    // The menu and the first load at `index` (selected then reported by the menu as well).
    void bindMenuAndLoad(long index, long tier);
    // Observers and "isopen" "1".
    void startObserving();

    // Requests the entry's data; the answer binds while the window is open. The countdowns of the
    // last bound entry are cancelled without waiting for it.
    void loadEntry(const std::shared_ptr<KXJHMenuItem>& item, long tier);
    void entryBound(const std::shared_ptr<KXJHMenuItem>& item) { lastMenu_ = item; }
    // The content's cell events reach `handleSubviewEvenType` while the window is open.
    void relayEvents(KXJHContentController& content);
    void menuSelected(const std::shared_ptr<KXJHMenuItem>& item, long index);
    std::shared_ptr<KXJHMenuItem> entryAt(long index) const;

    // The close path: close block with `code`, every countdown but the scheduler's cancelled,
    // observers gone, and on the main queue "isopen" "0" and the views off the screen; with
    // `scheduler`, the scheduler's step 1.0 s later. Only the first close counts.
    void closeWindow(int code, bool scheduler);

    // Event 1: load now, give the menu its list again 1.0 s later (which loads once more).
    void refreshEvent(long tier);
    // Asks the props server for an order and hands the text to the props façade on the main
    // queue. An order without a good id is not sent, nor one while the window's last purchase is
    // under way (from the tap until the purchase ends: paid, refused, failed, its sheet closed or
    // never started); a refused or lost order is told and the entry reloads.
    void orderPack(const std::string& menuId, const std::string& goodId, const std::string& remark,
                   const std::string& name, const std::string& money);
    void orderTier(const std::string& menuId, const RPList& tier);

    std::weak_ptr<KXJHMallWindow> weakSelf() { return std::static_pointer_cast<KXJHMallWindow>(shared_from_this()); }

    std::shared_ptr<plat::ImageView> makeArt(const char* art, const plat::Rect& frame) const;
    std::shared_ptr<plat::Button> makeCloseButton(const char* art, const plat::Rect& frame);

private:
    // Asks the server through `send` for an order of `good` (its id, name and price) for a copy of
    // the role record, when the good has an id (else logs `noGood`) and the gate lets the order
    // through; the answer's order id and remark complete the order text (empty until then).
    using OrderRequest =
        std::function<void(const KXJSuperRoleModel& role, KXJHJsonBlock answered, KXJHFailureBlock failed)>;
    void placeOrder(const std::string& menuId, KXJHPropsOrder good, const char* noGood, const OrderRequest& send);
    // Builds the props order text and hands it to the props façade on the main queue, through the
    // hop of the order's request (nothing once its player has signed out). `ended` hears when the
    // purchase is over.
    static void chargeWithOrderID(KXJHPropsOrder order, const std::shared_ptr<KXJSuperRoleModel>& role,
                                  KXJHPurchase::Ended ended, const KXJHAnswerHop& hop);
    KXJHFailureBlock orderFailed(std::shared_ptr<KXJHOnceTicket> ticket, const KXJHAnswerHop& hop);
    // The window's gate opens when the purchase ends; a lost channel order reloads the entry.
    KXJHPurchase::Ended purchaseEnded(std::shared_ptr<KXJHOnceTicket> ticket);

    bool landscape_;
    std::shared_ptr<KXJSuperRoleModel> userInfo_;
    KXJHMenuList menuList_;
    std::function<void(int)> closeBlock_;
    std::shared_ptr<plat::Button> coverView_;
    std::shared_ptr<plat::Label> sdkVersion_;
    std::shared_ptr<KXJHPropsGiftsViewModel> viewModel_;
    std::shared_ptr<KXJHMenuItem> currentItem_;
    std::shared_ptr<KXJHMenuItem> lastMenu_;
    long index_ = 0;
    bool closed_ = false;
    plat::NotificationObserver activeObserver_;
    plat::NotificationObserver payObserver_;
    std::shared_ptr<KXJHOnceGate> orderGate_ = KXJHOnceGate::create();
};
