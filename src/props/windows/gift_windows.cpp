/*
 * Builds the gift and discount windows, in landscape and portrait, and turns menu taps and cell
 * events into page loads, orders and closes. drawIt lays out the menu and the content table and
 * then wires their blocks; showAt puts the window on screen and starts the first load. An answer
 * comes back through bindViewWithItem, which adjusts the art and the landscape tier sub-menu
 * before it binds the page. The paths share lastindex_, the picked tier, so that a reload returns
 * to the same tier until another activity resets it to 0.
 */
#include "props/windows/gift_windows.h"

#include <tuple>

#include "kit/fnu_safe.h"
#include "platform/dispatch/thread_check.h"
#include "platform/dispatch/weak_call.h"
#include "platform/ui/image.h"

namespace {

// These activities sell by tier: they get the landscape sub-menu, and only for them does a
// privilege purchase take over a picked tier.
bool isTierActivity(const std::string& menuId) {
    const long n = KXJHMenuNumber(menuId);
    return n == 3 || n == 4 || n == 5;
}

}  // namespace

std::shared_ptr<KXJHPropsGiftsView> KXJHPropsGiftsView::create() { return KXJHMakeWindow<KXJHPropsGiftsView>(); }
std::shared_ptr<KXJHPorPropsGiftsView> KXJHPorPropsGiftsView::create() {
    return KXJHMakeWindow<KXJHPorPropsGiftsView>();
}
std::shared_ptr<KXJHPropsDiscountView> KXJHPropsDiscountView::create() {
    return KXJHMakeWindow<KXJHPropsDiscountView>();
}
std::shared_ptr<KXPorPropsDiscountView> KXPorPropsDiscountView::create() {
    return KXJHMakeWindow<KXPorPropsDiscountView>();
}

// The gift windows use one picture per orientation whatever the activity; only the discount
// windows look at the menu id. For example, a portrait discount window gets bg_luckycard for
// activity 19 and bg_supergifts_dis for activity 7.
const char* KXJHGiftFrameView::backgroundArt(bool landscape, Kind kind, const std::string& menuId) {
    if (kind == Kind::Gifts)
        return landscape ? "ZIDUDIRE.bundle/gifts/bg_supergifts" : "ZIDUDIRE.bundle/portrait/bg_supergifts";
    switch (KXJHMenuNumber(menuId)) {
        case 20:
            return landscape ? "ZIDUDIRE.bundle/gifts/bg_infiniterecharge"
                             : "ZIDUDIRE.bundle/portrait/bg_infiniterecharge";
        case 19:
            return landscape ? "ZIDUDIRE.bundle/gifts/bg_luckycard" : "ZIDUDIRE.bundle/portrait/bg_luckycard";
        default:
            return landscape ? "ZIDUDIRE.bundle/gifts/bg_superdiscount" : "ZIDUDIRE.bundle/portrait/bg_supergifts_dis";
    }
}

// Needs a window already owned by a shared_ptr, because installBlocks calls shared_from_this; it
// therefore cannot move into the constructor. The blocks come last since they are set on the menu
// and content that the two draw methods create.
void KXJHGiftFrameView::drawIt() {
    PLAT_REQUIRE_MAIN_THREAD();
    setFrame(windowBox(landscape()));
    if (landscape()) {
        drawLandscape();
    } else {
        drawPortrait();
    }
    installBlocks();
}

void KXJHGiftFrameView::drawLandscape() {
    const bool discount = kind_ == Kind::Discount;
    auto menu = std::make_shared<KXJHGiftsMenuController>();
    menu_ = menu;
    content_ = std::make_shared<KXJHRightBaseController>();
    backBgView_ = makeArt(backgroundArt(true, kind_, ""), {78, 8, 570, 367});
    closeButton_ = makeCloseButton("ZIDUDIRE.bundle/gifts/main_close",
                                   discount ? plat::Rect{587, 38, 60, 60} : plat::Rect{577, 28, 60, 60});
    addSubview(backBgView_);
    // The table is a child of the background, so its x of 25 counts from the background's left
    // edge at 78, which puts it at 103 in the window's layout units.
    auto table = content_->tableView();
    table->setFrame(s(plat::Rect{25, 0, 545, 367}));
    backBgView_->addSubview(table);
    auto menuTable = menu->tableView();
    menuTable->setFrame(s(plat::Rect{10, 80, 96, 295}));
    addSubview(menuTable);
    addSubview(closeButton_);
}

void KXJHGiftFrameView::drawPortrait() {
    const bool discount = kind_ == Kind::Discount;
    auto strip = std::make_shared<KXPorGiftsMenuView>();
    // The strip must be given its collection view before collectionView() is read below for the
    // frame and the end marks.
    strip->setCollectionView(strip->makeCollectionView());
    menu_ = strip;
    content_ = std::make_shared<KXPorContentViewController>();
    auto menuView = strip->collectionView();
    // The strip runs from 22 to 22 + 325 = 347, which leaves 0 to 22 free for the left mark and
    // the space from 347 on for the right one.
    menuView->setFrame(s(plat::Rect{22, 42, 325, 36}));
    addSubview(menuView);
    // Six tabs and more do not fit the strip: a chevron beside an end tells it runs on there.
    for (const auto& [end, x, w] : {std::tuple{KXJHStripMoreMark::End::Left, 0.0, 22.0},
                                    std::tuple{KXJHStripMoreMark::End::Right, 347.0, 24.0}}) {
        auto more = std::make_shared<KXJHStripMoreMark>(menuView, end);
        more->setFrame(s(plat::Rect{x, 42, w, 36}));
        addSubview(more);
        strip->addMoreMark(more);
    }
    const plat::Rect bg{5, discount ? 75.0 : 77.0, 365, 520};
    backBgView_ = makeArt(backgroundArt(false, kind_, ""), bg);
    addSubview(backBgView_);
    auto table = content_->tableView();
    table->setFrame(s(plat::Rect{0, 77, 375, 525}));
    addSubview(table);
    // The button hangs below the background, so its place is taken from the finished frame. That
    // frame is already in final units; only the offset of 14 and the button's own measures go
    // through s().
    const double bottom = backBgView_->frame().maxY();
    closeButton_ = makeCloseButton("ZIDUDIRE.bundle/portrait/main_close_gift", {0, 0, 55, 42});
    closeButton_->setFrame({-s(5), bottom + s(14), s(55), s(42)});
    addSubview(closeButton_);
}

// The window owns the menu and the content, and they keep these blocks. Capturing the window
// weakly avoids an ownership cycle that would keep a closed window alive.
void KXJHGiftFrameView::installBlocks() {
    std::weak_ptr<KXJHGiftFrameView> weak = std::static_pointer_cast<KXJHGiftFrameView>(shared_from_this());
    menu_->setCellMenuSelectedBlock(
        plat::weakly(weak, [](KXJHGiftFrameView& self, const std::shared_ptr<KXJHMenuItem>& item, long index) {
            if (self.isClosed() || !item) return;
            self.menuSelected(item, index);
            // Choosing the same activity again keeps its tier, while another one starts at its
            // first. With tier 2 picked in activity 3, moving on to activity 4 loads tier 0.
            if (!self.lastMenu() || self.lastMenu()->menu_id != item->menu_id) self.lastindex_ = 0;
            self.loadEntry(item, self.lastindex_);
        }));
    relayEvents(*content_);
    // The cast gives null in landscape, where tiers are picked in the sub-menu of makeSubMenu
    // instead.
    if (auto portrait = std::dynamic_pointer_cast<KXPorContentViewController>(content_)) {
        // The tier a portrait page picked is kept for later reloads; nothing is rebound.
        portrait->setSelectBlock(
            plat::weakly(weak, [](KXJHGiftFrameView& self, long tier) { self.lastindex_ = tier; }));
    }
}

// Creates the sub-menu and its art container on first need and returns the same ones afterwards.
// Neither is placed in the window here; setSubMenuViewWithItem does that.
std::shared_ptr<KXJHMenuSubView> KXJHGiftFrameView::makeSubMenu() {
    if (!subMenuView_) {
        subMenuView_ = KXJHMenuSubView::create();
        subMenuView_->setUserInteractionEnabled(true);
        std::weak_ptr<KXJHGiftFrameView> weak = std::static_pointer_cast<KXJHGiftFrameView>(shared_from_this());
        subMenuView_->setSelectBlock(plat::weakly(weak, [](KXJHGiftFrameView& self, long tier) {
            if (self.isClosed() || !self.currentItem()) return;
            // The page is rebuilt from the model already loaded.
            self.lastindex_ = tier;
            self.content_->bindViewWithEvent(self.currentItem()->menu_id, self.viewModel()->mDict(), tier);
        }));
    }
    if (!bgImage_) {
        bgImage_ = std::make_shared<plat::ImageView>();
        bgImage_->setUserInteractionEnabled(true);
    }
    return subMenuView_;
}

// Takes the container off the window together with the sub-menu inside it. Both objects are kept,
// so the next tier activity can use them again.
void KXJHGiftFrameView::removeSubMenu() {
    if (bgImage_) bgImage_->removeFromSuperview();
}

// The role record and the menu list must be set beforehand, as the façade does before it shows a
// window. The role is passed to the content and the menu before the first load starts.
void KXJHGiftFrameView::showAt(long index) {
    PLAT_REQUIRE_MAIN_THREAD();
    placeOnScreen();
    content_->setUserInfo(userInfo());
    menu_->setUserInfo(userInfo());
    lastindex_ = 0;
    bindMenuAndLoad(index, 0);
    startObserving();
}

void KXJHGiftFrameView::bindViewWithItem(const std::shared_ptr<KXJHMenuItem>& item, const KXJHActivityData& data,
                                         long tier) {
    PLAT_REQUIRE_MAIN_THREAD();
    if (!item) return;
    if (kind_ == Kind::Discount)
        backBgView_->setImage(plat::Image::named(backgroundArt(landscape(), kind_, item->menu_id)));
    if (landscape()) {
        if (isTierActivity(item->menu_id)) {
            const auto found = data.find(item->menu_id);
            const auto model = found == data.end() ? nullptr : activityModelAs<KXJHPropsModel>(found->second);
            if (model && model->menu_info && !model->menu_info->list.empty()) {
                auto sub = makeSubMenu();
                // Filled only when the activity changes. A reload of the same activity would
                // otherwise hand the sub-menu position 0 while lastindex_ still names another
                // tier.
                if (!lastMenu() || lastMenu()->menu_id != item->menu_id)
                    sub->setMenuInfoModel(model->menu_info, item, 0);
                setSubMenuViewWithItem(item, model->menu_info);
            }
        } else {
            removeSubMenu();
            lastindex_ = 0;
        }
    }
    content_->bindViewWithEvent(item->menu_id, data, tier);
    entryBound(item);
}

// An expanded item shows the tiers under its row. A collapsed item that is also the last menu only
// hides them, keeping the picked tier; any other collapsed item removes them and goes back to tier
// 0.
void KXJHGiftFrameView::setSubMenuViewWithItem(const std::shared_ptr<KXJHMenuItem>& item,
                                               const std::shared_ptr<Menu_Info>& info) {
    if (!item || !info) return;
    auto sub = makeSubMenu();
    if (item->isExpand) {
        bgImage_->setHidden(false);
        // The container starts 5 units above the row's lower edge, so touchRect has to be in the
        // window's coordinates. Each tier takes 30 units, cut to the room left: at a scale of 1,
        // five tiers want 150, but with 90 left below y the height becomes 90.
        const double y = item->touchRect.y + item->touchRect.height - s(5);
        const double rows = s(30) * static_cast<double>(info->list.size());
        const double room = frame().size.height - y;
        const double height = room > rows ? rows : room;
        bgImage_->setFrame({s(18), y, s(78), height});
        sub->setFrame({0, 0, s(78), height});
        addSubview(bgImage_);
        bgImage_->addSubview(sub);
        const std::string& id = item->menu_id;
        bgImage_->setImage(plat::Image::named(id == "2" || id == "4" || id == "7"
                                                  ? "ZIDUDIRE.bundle/gifts/bg_dis_expand"
                                                  : "ZIDUDIRE.bundle/gifts/bg_expand"));
    } else if (lastMenu() && lastMenu()->menu_id == item->menu_id) {
        bgImage_->setHidden(true);
    } else {
        removeSubMenu();
        lastindex_ = 0;
    }
}

// Does nothing once the window is closed. Passing lastindex_ lets the picked tier survive the
// reload.
void KXJHGiftFrameView::refreshData() {
    if (isClosed()) return;
    if (currentItem()) {
        loadEntry(currentItem(), lastindex_);
    } else {
        // Before the menu's first report: the landscape discount window its opening entry.
        const bool atIndex = kind_ == Kind::Discount && landscape();
        loadEntry(entryAt(atIndex ? index() : 0), lastindex_);
    }
}

// Code 0 is a plain close; the façade asks for the recharge page only on code 1. The second
// argument requests the pop-up scheduler, which the gift windows never do here.
void KXJHGiftFrameView::closeClick() { closeWindow(0, kind_ == Kind::Discount); }

void KXJHGiftFrameView::closeFromOutside() { closeWindow(0, kind_ == Kind::Discount && !landscape()); }

void KXJHGiftFrameView::handleSubviewEvenType(long type, const KXJHCellEventData& data) {
    PLAT_REQUIRE_MAIN_THREAD();
    const bool landscapeDiscount = kind_ == Kind::Discount && landscape();
    // This must precede the reading of menuId, which comes from currentItem() and is empty when
    // there is none.
    if (landscapeDiscount && !currentItem() && lastMenu()) menuSelected(lastMenu(), index());
    const std::string menuId = currentItem() ? currentItem()->menu_id : std::string();
    switch (type) {
        case kxjh_cell_event::kBuyPack: {
            // Event data of another kind gives a null pointer here and is then read as an empty
            // object.
            const plat::Json* dict = std::get_if<plat::Json>(&data);
            const plat::Json empty = plat::Json::object();
            const plat::Json& d = dict != nullptr ? *dict : empty;
            orderPack(menuId, fnu_safeStringForKeyPath(d, "good_id"), fnu_safeStringForKeyPath(d, "remarks"),
                      fnu_safeStringForKeyPath(d, "title"), fnu_safeStringForKeyPath(d, "money"));
            break;
        }
        case kxjh_cell_event::kBuyPrivilege: {
            std::string id, title, money;
            const auto* choice = std::get_if<KXJHTierChoice>(&data);
            // A choice counts only if it belongs to the activity now selected. One made for
            // activity 4 while 5 is selected leaves the id, title and price empty.
            if (isTierActivity(menuId) && choice != nullptr && choice->menuId == menuId) {
                id = choice->tier.ID;
                title = choice->tier.title;
                money = choice->tier.total_money;
            }
            // The tier's id serves both as the goods id and as the remarks.
            orderPack(menuId, id, id, title, money);
            break;
        }
        case kxjh_cell_event::kRefresh:
            refreshEvent(lastindex_);
            break;
        case kxjh_cell_event::kRecharge:
            // Closed with the code that asks for the recharge page; no scheduler, so no advert
            // pops up over that page.
            closeWindow(1, false);
            break;
        default:
            break;
    }
}
