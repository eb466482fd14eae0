/*
 * Builds the props mall in its two forms and moves an entry from menu tap to screen. drawIt
 * creates the art, menu and content, and installBlocks wires the last two, so both must exist
 * before it runs. A selection is recorded and loaded through the base window; the answer reaches
 * bindViewWithItem, which gives it to the form's showActivity and to the content. Cell events come
 * back through handleSubviewEvenType as an order or a refresh.
 */
#include "props/windows/props_mall_windows.h"

#include "kit/data_format.h"
#include "platform/dispatch/thread_check.h"
#include "platform/dispatch/weak_call.h"
#include "platform/ui/font.h"
#include "platform/ui/image.h"

namespace {

// The first rule text of the activity's model, whatever its class.
std::string ruleText(const KXJHActivityData& data, const std::string& menuId) {
    const auto found = data.find(menuId);
    if (found == data.end()) return {};
    // Every class the activity data can hold needs a `rule_1`, or this won't compile. A null model
    // gives an empty text, like an id that isn't found.
    return std::visit([](const auto& model) { return model ? model->rule_1 : std::string(); }, found->second);
}

}  // namespace

void KXJHPropsMallFrame::setCloseBlock(std::function<void()> block) {
    // The int of the base's close block is dropped. An empty block has to stay empty: wrapped, it
    // would pass closeWindow's test and then throw std::bad_function_call when called.
    setCloseCode(block ? std::function<void(int)>([block = std::move(block)](int) { block(); }) : nullptr);
}

void KXJHPropsMallFrame::installBlocks() {
    std::weak_ptr<KXJHPropsMallFrame> weak = std::dynamic_pointer_cast<KXJHPropsMallFrame>(shared_from_this());
    menu_->setCellMenuSelectedBlock(
        plat::weakly(weak, [](KXJHPropsMallFrame& self, const std::shared_ptr<KXJHMenuItem>& item, long index) {
            if (self.isClosed() || !item) return;
            self.menuSelected(item, index);
            self.loadEntry(item, 0);
        }));
    relayEvents(*content_);
}

// The role and the menu list must be set before this call. The content and menu get the role
// before the first binding, and observers start last, once the first load has been requested.
void KXJHPropsMallFrame::showWithIndex(int index) {
    PLAT_REQUIRE_MAIN_THREAD();
    placeOnScreen();
    content_->setUserInfo(userInfo());
    menu_->setUserInfo(userInfo());
    bindMenuAndLoad(index, 0);
    startObserving();
}

void KXJHPropsMallFrame::bindViewWithItem(const std::shared_ptr<KXJHMenuItem>& item, const KXJHActivityData& data) {
    PLAT_REQUIRE_MAIN_THREAD();
    if (!item) return;
    showActivity(KXJHMenuNumber(item->menu_id), data, item->menu_id);
    content_->bindViewWithEvent(item->menu_id, data);
    // From here the entry counts as the last one bound, so the next loadEntry cancels its
    // countdown keys. For menu "12" that is the prefix "12-".
    entryBound(item);
}

void KXJHPropsMallFrame::refreshData() {
    if (isClosed()) return;
    // Before the menu's first report: the entry the window opened at.
    loadEntry(currentItem() ? currentItem() : entryAt(index()), 0);
}

void KXJHPropsMallFrame::handleSubviewEvenType(long type, const KXJHCellEventData& data) {
    PLAT_REQUIRE_MAIN_THREAD();
    if (type == kxjh_cell_event::kActivateTier) {
        const auto* tier = std::get_if<RPList>(&data);
        // An event without a tier is passed on as a default RPList; placeOrder sends nothing for
        // an empty good id.
        orderTier(currentItem() ? currentItem()->menu_id : std::string(), tier ? *tier : RPList{});
    } else if (type == kxjh_cell_event::kRefresh) {
        refreshEvent(0);
    }
}

// ---- Landscape --------------------------------------------------------------------------------------

std::shared_ptr<KXJHPropsMallView> KXJHPropsMallView::create() { return KXJHMakeWindow<KXJHPropsMallView>(); }

const char* KXJHPropsMallView::backgroundArt(long n) {
    if (n == 14) return "ZIDUDIRE.bundle/mall/bgcon_sponsovipr";
    if (n == 15) return "ZIDUDIRE.bundle/mall/bgcon_bugturnable";
    return "ZIDUDIRE.bundle/mall/bgcon_supermall";
}

void KXJHPropsMallView::drawIt() {
    PLAT_REQUIRE_MAIN_THREAD();
    setFrame(windowBox(true));
    auto menu = std::make_shared<KXJHPropsMenuController>();
    menu_ = menu;
    content_ = std::make_shared<KXPropsMallRightBaseController>();
    backBgView_ = makeArt("ZIDUDIRE.bundle/mall/bgcon_supermall", {0, 0, 667, 375});
    addSubview(backBgView_);
    backBgView_->addSubview(makeArt("ZIDUDIRE.bundle/mall/image_sash", {48, 215, 190, 160}));
    auto menuTable = menu->tableView();
    menuTable->setFrame(s(plat::Rect{28, 66, 75, 260}));
    backBgView_->addSubview(menuTable);
    auto table = content_->tableView();
    table->setFrame(s(plat::Rect{105, 0, 562, 375}));
    backBgView_->addSubview(table);
    // Added after the table because the two overlap: the button covers x 539 to 599 and y 30 to
    // 90, inside the table's 105 to 667 by 0 to 375. In the other order the table would lie over
    // the button.
    closeButton_ = makeCloseButton("ZIDUDIRE.bundle/mall/main_close", {539, 30, 60, 60});
    backBgView_->addSubview(closeButton_);
    installBlocks();
}

void KXJHPropsMallView::showActivity(long n, const KXJHActivityData&, const std::string&) {
    backBgView_->setImage(plat::Image::named(backgroundArt(n)));
}

// ---- Portrait ---------------------------------------------------------------------------------------

std::shared_ptr<KXPorPropsMallView> KXPorPropsMallView::create() { return KXJHMakeWindow<KXPorPropsMallView>(); }

const char* KXPorPropsMallView::titleArt(long n) {
    if (n == 14) return "ZIDUDIRE.bundle/portrait/por_tqtitlebg";
    if (n == 15) return "ZIDUDIRE.bundle/portrait/por_bugtitlebg";
    return "ZIDUDIRE.bundle/portrait/por_shoptitlebg";
}

void KXPorPropsMallView::drawIt() {
    PLAT_REQUIRE_MAIN_THREAD();
    setFrame(windowBox(false));
    auto strip = std::make_shared<KXPorMallMenuView>();
    strip->setCollectionView(strip->makeCollectionView());
    menu_ = strip;
    content_ = std::make_shared<KXPorMallContentController>();
    mainBg_ = makeArt("ZIDUDIRE.bundle/portrait/bgcon_supermall", {0, 42, 375, 545});
    addSubview(mainBg_);
    titleBg_ = makeArt("ZIDUDIRE.bundle/portrait/por_shoptitlebg", {0, 12, 215, 86});
    mainBg_->addSubview(titleBg_);
    auto table = content_->tableView();
    table->setFrame(s(plat::Rect{0, 118, 375, 445}));
    mainBg_->addSubview(table);
    auto menuView = strip->collectionView();
    menuView->setFrame(s(plat::Rect{36, 77, 309, 41}));
    mainBg_->addSubview(menuView);
    topTipLabel_ = std::make_shared<plat::Label>();
    topTipLabel_->setFrame(s(plat::Rect{210, 42, 140, 45}));
    topTipLabel_->setFont(plat::Font::named("FZLanTingHeiS-H-GB", s(8)));
    topTipLabel_->setNumberOfLines(0);
    topTipLabel_->setTextColor(plat::Color::rgb255(218, 214, 211));
    topTipLabel_->setTextAlignment(plat::TextAlignment::Left);
    mainBg_->addSubview(topTipLabel_);
    closeButton_ = makeCloseButton("ZIDUDIRE.bundle/portrait/main_hallclose", {0, 601, 66, 66});
    // Goes on the window, not on mainBg_: the art spans y 42 to 587 and the button 601 to 667, so
    // it lies below the art.
    addSubview(closeButton_);
    installBlocks();
}

void KXPorPropsMallView::showActivity(long n, const KXJHActivityData& data, const std::string& menuId) {
    titleBg_->setImage(plat::Image::named(titleArt(n)));
    // Numbers outside 11 to 15 leave the previous tip in place, though the title falls back to the
    // shop plate: 16 changes the title only.
    if (n >= 11 && n <= 15) topTipLabel_->setAttributedText(KXJHDataFormat::attContentText(ruleText(data, menuId)));
}
