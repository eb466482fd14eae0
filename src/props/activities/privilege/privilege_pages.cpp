/*
 * Builds and fills the pages of three activities for both orientations from one class template.
 * The landscape page holds the prize grid and the buttons itself, while the portrait page has a
 * tier column and a pane whose row, `KXPorPrivilegeRightCell`, holds them. `drawIt` must come
 * first because it creates the views; `binDataWithEvent` then resets the controls, stores the
 * model and the tier index, and continues in `showPickedTier` or `showTier`. Claims go out through
 * `claimTier`, while buying and recharging leave as cell events.
 */
#include "props/activities/privilege/privilege_pages.h"

#include "kit/data_format.h"
#include "kit/overlay.h"
#include "kit/scaling.h"
#include "platform/dispatch/queue.h"
#include "platform/dispatch/thread_check.h"
#include "platform/dispatch/weak_call.h"
#include "platform/ui/color.h"
#include "platform/ui/font.h"
#include "platform/ui/image.h"
#include "platform/ui/text_engine.h"
#include "props/core/countdown.h"
#include "props/frame/content_controllers.h"
#include "props/frame/mall_fonts.h"
#include "props/frame/page_layout.h"
#include "props/kit/page_parts.h"
#include "props/kit/remaining_time.h"

namespace {

// Registering and dequeuing must name the same class, so both take it from here.
constexpr const char* kTileClass = "KXPrivilegeChildCell";

using scaling::scaled;

// Returns a reference, so the empty list is static and outlives the call. The result is otherwise
// valid only as long as the model keeps its `menu_info`.
const std::vector<std::shared_ptr<List>>& tiersOf(const KXJHPropsModel& model) {
    static const std::vector<std::shared_ptr<List>> none;
    return model.menu_info ? model.menu_info->list : none;
}

// The coloured form of `KXJHThresholdText`. The pages measure that plain text to size the label,
// so the wording of the two must stay the same.
plat::AttributedString thresholdText(const std::string& total, const plat::Font& font) {
    return KXJHAccentedText("(累计充值", total, "元领取)", font, plat::Color::rgb255(225, 41, 87));
}

// Starts hidden and without a frame; a button appears only once a tier's controls ask for it.
std::shared_ptr<plat::Button> makeButton(double fontSize) {
    auto button = std::make_shared<plat::Button>();
    button->titleLabel().setFont(plat::Font::named(kxjh_font::kYouShe, fontSize));
    button->setHidden(true);
    return button;
}

// The claim of a tier: its id as good id and remark, at the activity's path.
void claimTier(KXJHOnceGate& gate, KXJHPropsGiftsViewModel& requests, const std::string& menuId, const List& tier,
               const std::shared_ptr<KXJSuperRoleModel>& info, KXJHEventHandlerBlock send) {
    // The path follows the activity number: 4 and 5 have their own paths, and 3 takes the default
    // "/getprop/privilege".
    KXJHClaimProp(gate, requests, menuId, tier.ID, tier.ID, KXJHPrivilegeClaimPath(KXJHActivityNumber(menuId)), info,
                  std::move(send));
}

KXJHCellEventData buyChoice(const std::string& menuId, const List& tier) { return KXJHTierChoice{menuId, tier}; }

// The countdowns of every counting tier under "<id>-<title><ID>"; each tick shows or hides the
// caption by the tier on display.
void armCountdowns(KXJHActivityPageCell& page, const std::string& menuId,
                   const std::vector<std::shared_ptr<List>>& tiers, const std::shared_ptr<List>& shown,
                   const std::weak_ptr<plat::Label>& label) {
    // All tiers that count are armed, not just the one on display. The tick holds the label and
    // the displayed tier weakly and copies the counting tier's id, so a running countdown keeps
    // neither the view nor the model alive.
    for (const auto& tier : tiers) {
        if (!tier || !KXJHTierCounts(*tier)) continue;
        const std::string id = tier->ID;
        std::weak_ptr<List> display = shown;
        page.armCountdown(
            menuId, KXJHTierCountdownName(*tier), static_cast<double>(tier->refresh_time),
            [label, display, id](double remaining) {
                auto caption = label.lock();
                auto onShow = display.lock();
                if (!caption || !onShow) return;
                // With tiers A and B counting and A on display, a tick of A writes the caption and
                // a tick of B changes nothing, unless A is bought and reached: then either tick
                // hides it.
                switch (KXJHTierCountdownTick(*onShow, id, remaining)) {
                    case KXJHCountdownTick::Hide:
                        caption->setHidden(true);
                        break;
                    case KXJHCountdownTick::Show:
                        caption->setText(KXJHRemainingTimeCaption(KXJHCaptionFormat::Privilege, remaining));
                        caption->setHidden(false);
                        break;
                    case KXJHCountdownTick::Keep:
                        break;
                }
            },
            KXJHCellEventData(plat::Json{{"menu_id", menuId}}));
    }
}

}  // namespace

// Where each piece of a twin lies, in design units of its own canvas.
struct KXJHPrivilegeLayout {
    // Landscape: the prize panel; portrait: the tier panel's pane.
    plat::Rect contentBg;
    // Used for the portrait tier panel only; the landscape table leaves both at 0.
    double paneX, paneWidth;
    plat::Rect moneyBg, moneyLabel;
    double moneyInset;  // the money line's gap to the plate's right end, so it ends on the face
    double moneyLineFont;
    plat::TextAlignment thresholdAlign;
    plat::Rect countLabel;
    plat::Rect getBtn;
    double getFont;
    plat::Rect chargeBtn, buyBtn;
    // Landscape: the second rule text; portrait: the first, for the sponsor tiers (id 4).
    plat::Rect rule;
};

namespace {

// The money label lies inside the plate, so its frame is relative to `moneyBg`. It is 149 wide on
// a plate of 159, which already keeps the text 10 units off the right end without an inset.
const KXJHPrivilegeLayout kLandscape{
    .contentBg = {15, 140, 474, 227},
    .paneX = 0,
    .paneWidth = 0,
    .moneyBg = {321, 114, 159, 20},
    .moneyLabel = {0, 0, 149, 20},
    .moneyInset = 0,
    .moneyLineFont = 12,
    .thresholdAlign = plat::TextAlignment::Left,
    .countLabel = {197, 74, 200, 26},
    .getBtn = {404, 74, 76, 26},
    .getFont = 14,
    .chargeBtn = {318, 74, 75, 26},
    .buyBtn = {405, 108, 75, 26},
    .rule = {30, 92, 280, 40},
};

// The label is 157 wide here and the inset takes 8, so the text ends at 149 of 159 as in
// landscape. The recharge and buy frames are empty because those buttons belong to the pane's row.
const KXJHPrivilegeLayout kPortrait{
    .contentBg = {},
    .paneX = 50,
    .paneWidth = 270,
    .moneyBg = {180, 36, 159, 16},
    .moneyLabel = {0, 0, 157, 16},
    .moneyInset = 8,
    .moneyLineFont = 11,
    .thresholdAlign = plat::TextAlignment::Right,
    .countLabel = {190, 35, 160, 15},
    .getBtn = {280, 50, 70, 22},
    .getFont = 13,
    .chargeBtn = {},
    .buyBtn = {},
    .rule = {22, 482, 320, 22},
};

}  // namespace

// ---- Prize tile and grid ---------------------------------------------------------------------

KXPrivilegeChildCell::KXPrivilegeChildCell(std::string reuseIdentifier)
    : plat::CollectionViewCell(std::move(reuseIdentifier)) {
    setupChilds();
}

// Creates the views once, with the colours and alignments that do not depend on the orientation.
// `place` uses all of them, so it has to come last; the tile is in its landscape form until
// `binType` says otherwise.
void KXPrivilegeChildCell::setupChilds() {
    backImg = std::make_shared<plat::ImageView>(plat::Image::named("ZIDUDIRE.bundle/gifts/frame_props_common"));
    backImg->setUserInteractionEnabled(true);
    name = std::make_shared<plat::Label>();
    name->setNumberOfLines(0);
    name->setTextColor(plat::Color::rgb255(164, 100, 36));
    name->setTextAlignment(plat::TextAlignment::Center);
    iconBg = std::make_shared<plat::ImageView>(plat::Image::named("ZIDUDIRE.bundle/gifts/time_ptopsbg"));
    iconBg->setUserInteractionEnabled(false);
    icon = std::make_shared<plat::ImageView>();
    num = std::make_shared<plat::Label>();
    num->setNumberOfLines(0);
    num->setTextColor(plat::Color::whiteColor());
    num->setTextAlignment(plat::TextAlignment::Right);
    giftContent = std::make_shared<plat::TextView>();
    giftContent->setBackgroundColor(plat::Color::clear());
    giftContent->setEditable(false);
    giftContent->setTextColor(plat::Color::rgb255(122, 91, 64));
    giftContent->setTextAlignment(plat::TextAlignment::Left);
    contentView()->addSubview(backImg);
    backImg->addSubview(name);
    backImg->addSubview(iconBg);
    iconBg->addSubview(icon);
    iconBg->addSubview(num);
    backImg->addSubview(giftContent);
    place(false);
}

void KXPrivilegeChildCell::place(bool portrait) {
    const double f = portrait ? scaling::portraitScale() : scaling::landscapeScale();
    backImg->setFrame(scaled(portrait ? plat::Rect{0, 0, 130, 154} : plat::Rect{0, 0, 112, 140}, f));
    name->setFrame(scaled(portrait ? plat::Rect{0, 5, 130, 25} : plat::Rect{0, 5, 112, 20}, f));
    name->setFont(plat::Font::named(kxjh_font::kYouShe, (portrait ? 14 : 12) * f));
    iconBg->setFrame(scaled(portrait ? plat::Rect{32, 41, 60, 60} : plat::Rect{32, 35, 50, 50}, f));
    icon->setFrame(scaled(portrait ? plat::Rect{7, 7, 45, 45} : plat::Rect{7, 7, 35, 35}, f));
    num->setFrame(scaled(portrait ? plat::Rect{0, 45, 53, 10} : plat::Rect{0, 36, 43, 10}, f));
    num->setFont(plat::Font::named(kxjh_font::kCuYuan, (portrait ? 10 : 8) * f));
    // `bottom` comes from a frame that is already scaled, so it is not multiplied by the factor
    // again. The description gets the height left under the icon: 140 - 85 - 7 = 48 units in
    // landscape and 154 - 101 - 8 = 45 in portrait.
    const double bottom = iconBg->frame().maxY();
    giftContent->setFrame(portrait ? plat::Rect{6 * f, bottom, 122 * f, 154 * f - bottom - 8 * f}
                                   : plat::Rect{8 * f, bottom, 105 * f, 140 * f - bottom - 7 * f});
    giftContent->setFont(plat::Font::named(kxjh_font::kKanHei, 11 * f));
}

void KXPrivilegeChildCell::binData(const std::shared_ptr<Items>& item) {
    if (!item) return;
    icon->setImageWithURL(item->icon);
    name->setText(item->name);
    num->setText(std::to_string(item->amount));
    giftContent->setText(item->desc);
}

// Only type 1 changes the layout. Any other value leaves the tile as it stands, which for a new
// tile is landscape.
void KXPrivilegeChildCell::binType(long type) {
    if (type == 1) place(true);
}

// A factory and not a constructor, because the collection view takes weak pointers to the grid as
// data source and delegate, and those need a shared pointer that exists. The owner has to keep the
// grid itself: holding just the collection view would leave it without data.
std::shared_ptr<KXJHPrizeGrid> KXJHPrizeGrid::create(bool portrait, double itemWidth, double itemHeight) {
    auto grid = std::make_shared<KXJHPrizeGrid>(portrait);
    plat::FlowLayout layout;
    layout.itemSize = {itemWidth, itemHeight};
    layout.minimumLineSpacing = 0;
    layout.minimumInteritemSpacing = 0;
    grid->collectionView_ = std::make_shared<plat::CollectionView>(plat::Rect{}, layout);
    auto& view = *grid->collectionView_;
    view.setShowsVerticalScrollIndicator(false);
    view.setShowsHorizontalScrollIndicator(false);
    view.setBackgroundColor(plat::Color::clear());
    view.registerClass([](const std::string& id) { return std::make_shared<KXPrivilegeChildCell>(id); }, kTileClass);
    view.setDataSource(std::weak_ptr<plat::CollectionViewDataSource>(grid));
    view.setDelegate(std::weak_ptr<plat::CollectionViewDelegate>(grid));
    return grid;
}

// The list is replaced before the reload, since the reload asks this object for the new count and
// tiles. An empty list clears the grid.
void KXJHPrizeGrid::setItems(std::vector<std::shared_ptr<Items>> items) {
    items_ = std::move(items);
    collectionView_->reloadData();
}

long KXJHPrizeGrid::numberOfItemsInSection(plat::CollectionView&, long) { return static_cast<long>(items_.size()); }

std::shared_ptr<plat::CollectionViewCell> KXJHPrizeGrid::cellForItemAtIndexPath(plat::CollectionView& view,
                                                                                plat::IndexPath path) {
    auto tile = std::dynamic_pointer_cast<KXPrivilegeChildCell>(view.dequeueReusableCell(kTileClass, path));
    const auto index = static_cast<std::size_t>(path.item());
    // An index beyond the list gives a tile that is not filled, instead of a read past the end.
    if (tile && index < items_.size()) {
        tile->binData(items_[index]);
        tile->binType(portrait_ ? 1 : 0);
    }
    return tile;
}

// ---- Portrait pane row ----------------------------------------------------------------------------

KXPorPrivilegeRightCell::KXPorPrivilegeRightCell(std::string reuseIdentifier)
    : KXJHTierContentCell(std::move(reuseIdentifier)) {
    setSelectionStyle(plat::TableViewCellSelectionStyle::None);
    setBackgroundColor(plat::Color::clear());
    contentView()->setBackgroundColor(plat::Color::clear());
    drawIt();
}

void KXPorPrivilegeRightCell::drawIt() {
    const double p = scaling::portraitScale();
    grid_ = KXJHPrizeGrid::create(true, 130 * p, 154 * p);
    // Without spacing, two tiles of 130 fill 260 of the 262 units of width, and two rows of 154
    // take 308 of the 330 units of height; further prizes need scrolling.
    grid_->collectionView()->setFrame(scaled({0, 5, 262, 330}, p));
    contentView()->addSubview(grid_->collectionView());
    getBtn = makeButton(14 * p);
    getBtn->setFrame(scaled({140, 342, 76, 26}, p));
    chargeBtn = makeButton(14 * p);
    chargeBtn->setFrame(scaled({45, 342, 76, 26}, p));
    buyBtn = makeButton(14 * p);
    buyBtn->setFrame(scaled({95, 342, 76, 26}, p));
    for (const auto& b : {getBtn, chargeBtn, buyBtn})
        contentView()->addSubview(b);
    // The row lives in a table whose cells are shared pointers to views.
    auto on = [this](void (KXPorPrivilegeRightCell::*action)()) {
        // `drawIt` runs inside the constructor, before any shared pointer to the row exists, so a
        // weak pointer to it cannot be made here and the targets capture `this`.
        return [this, action](plat::Control&) { (this->*action)(); };
    };
    getBtn->addTarget(plat::control_event::TouchUpInside, on(&KXPorPrivilegeRightCell::getBtnClick));
    buyBtn->addTarget(plat::control_event::TouchUpInside, on(&KXPorPrivilegeRightCell::buybtnClick));
    chargeBtn->addTarget(plat::control_event::TouchUpInside, on(&KXPorPrivilegeRightCell::ChargebtnClick));
}

// Binds one tier of the model to the row. The buttons are hidden before anything else, so a reused
// row shows none of the previous tier's even when the bind stops early.
void KXPorPrivilegeRightCell::bindViewWithPropsModel(const KXJHActivityModel& model, long index) {
    PLAT_REQUIRE_MAIN_THREAD();
    propsmodel_ = activityModelAs<KXJHPropsModel>(model);
    for (const auto& b : {getBtn, chargeBtn, buyBtn})
        b->setHidden(true);
    listModel_ = propsmodel_ ? KXJHTierAt(tiersOf(*propsmodel_), index) : nullptr;
    // No model of the right type or no tier: the grid is emptied, and the null `listModel_` makes
    // the claim and buy taps do nothing.
    if (!listModel_) {
        grid_->setItems({});
        return;
    }
    currentindex_ = KXJHTierIndex(tiersOf(*propsmodel_), index);
    grid_->setItems(listModel_->items);
    const long activity = KXJHActivityNumber(propsmodel_->menu_id);
    // For a sponsor tier neither reached nor bought the rules return two buttons, a spent claim
    // and a live buy.
    KXJHTierControls controls = KXJHPrivilegeTierControls(activity, *listModel_, KXJHOpenRechargeSwitch());
    // The marker for a tier still to buy belongs to the page header; the row offers the buy.
    if (controls.buy.shown) controls.get = {};
    const double p = scaling::portraitScale();
    KXJHApplyTierButton(*getBtn, controls.get, 14 * p);
    KXJHApplyTierButton(*buyBtn, controls.buy, 13 * p);
    KXJHApplyTierButton(*chargeBtn, controls.charge, 14 * p);
    // Beside the recharge button, which covers 45 to 121, the claim button starts at 140. Alone it
    // moves to 95, the place of the buy button; the two cannot collide because a shown buy has
    // cleared the claim above.
    getBtn->setFrame(scaled({controls.charge.shown ? 140.0 : 95.0, 342, 76, 26}, p));
}

void KXPorPrivilegeRightCell::getBtnClick() {
    PLAT_REQUIRE_MAIN_THREAD();
    if (!propsmodel_ || !listModel_) return;
    // A row that was given no request model makes its own on the first claim and keeps it for
    // later ones.
    if (!viewModel_) viewModel_ = KXJHPropsGiftsViewModel::create();
    std::weak_ptr<KXPorPrivilegeRightCell> weak = std::static_pointer_cast<KXPorPrivilegeRightCell>(shared_from_this());
    // The reply can arrive after the row is gone, so the block holds it weakly.
    // `eventHandlerBlock` is looked up when the event comes, not at the tap, and a row without a
    // handler drops the event.
    claimTier(*claimGate_, *viewModel_, propsmodel_->menu_id, *listModel_, userInfo,
              plat::weakly(weak, [](KXPorPrivilegeRightCell& row, long type, const KXJHCellEventData& d) {
                  if (row.eventHandlerBlock) row.eventHandlerBlock(type, d);
              }));
}

// Sends no request: the menu id and the tier go to the handler, which has to carry out the
// purchase.
void KXPorPrivilegeRightCell::buybtnClick() {
    if (propsmodel_ && listModel_ && eventHandlerBlock) {
        eventHandlerBlock(kxjh_cell_event::kBuyPrivilege, buyChoice(propsmodel_->menu_id, *listModel_));
    }
}

// Needs no tier, unlike the other two buttons. The landscape page sends the same event with the
// same text.
void KXPorPrivilegeRightCell::ChargebtnClick() {
    if (eventHandlerBlock) eventHandlerBlock(kxjh_cell_event::kRecharge, std::string("charge"));
}

// ---- Pages -----------------------------------------------------------------------------------

template <class Base>
KXJHPrivilegePage<Base>::KXJHPrivilegePage(std::string reuseIdentifier)
    : Base(std::move(reuseIdentifier)), layout_(Base::kIsLandscape ? kLandscape : kPortrait) {}

template <class Base>
void KXJHPrivilegePage<Base>::drawIt() {
    // The base draws first, so the views added below lie over its own.
    Base::drawIt();
    const KXJHPrivilegeLayout& L = layout_;
    const auto& content = this->contentView();
    // The threshold line, the tier countdown and the claim button (portrait: the free-claim
    // marker) are alike in both; each orientation puts them on the page in its own order.
    subtitleLabel = KXJHMakeLabel(kxjh_font::kKanHei, this->s(10), kxjh_ink::kTitle, L.thresholdAlign);
    countLabel =
        KXJHMakeLabel(kxjh_font::kZhengHei, this->s(10), plat::Color::rgb255(235, 46, 20), plat::TextAlignment::Right);
    countLabel->setFrame(this->s(L.countLabel));
    getBtn = makeButton(this->s(L.getFont));
    getBtn->setFrame(this->s(L.getBtn));
    if constexpr (Base::kIsLandscape) {
        content->addSubview(subtitleLabel);
        contentBg = std::make_shared<plat::ImageView>(plat::Image::named("ZIDUDIRE.bundle/gifts/bg_gifts_common"));
        contentBg->setUserInteractionEnabled(true);
        contentBg->setFrame(this->s(L.contentBg));
        content->addSubview(contentBg);
        // The panel of 474 by 227 units leaves the grid 454 by 217, enough for four tiles of 112
        // (448) side by side.
        grid_ = KXJHPrizeGrid::create(false, this->s(112), this->s(140));
        contentBg->addSubview(grid_->collectionView());
        grid_->collectionView()->setFrame({this->s(10), this->s(5), contentBg->frame().width() - this->s(20),
                                           contentBg->frame().height() - this->s(10)});
    } else {
        // The panel hands back the page as its base type. The cast holds because this panel was
        // made for this very object. A tapped tier arrives in `showTier` as an index of 0 or more.
        auto panel = KXJHMakeTierPanel(*this, L.paneX, L.paneWidth, [](KXPorContentGiftCell& page, long index) {
            static_cast<KXJHPrivilegePage&>(page).showTier(index);
        });
        contentBg = panel.contentBg;
        propsMenuVC = panel.column;
        rightDataVC = panel.pane;
    }
    moneyBg = std::make_shared<plat::ImageView>(plat::Image::named("ZIDUDIRE.bundle/gifts/time_titlebg_right"));
    moneyBg->setUserInteractionEnabled(true);
    moneyBg->setFrame(this->s(L.moneyBg));
    content->addSubview(moneyBg);
    moneyLabel = std::make_shared<KXJHInsetLabel>(0, this->s(L.moneyInset));
    moneyLabel->setFont(plat::Font::named(kxjh_font::kCuYuan, this->s(12)));
    moneyLabel->setTextColor(plat::Color::rgb255(242, 66, 66));
    moneyLabel->setTextAlignment(plat::TextAlignment::Right);
    moneyLabel->setFrame(this->s(L.moneyLabel));
    moneyBg->addSubview(moneyLabel);
    if constexpr (Base::kIsLandscape) {
        // These two exist on the landscape page only and stay null in portrait, so shared code has
        // to check them before use.
        chargeBtn = makeButton(this->s(14));
        chargeBtn->setFrame(this->s(L.chargeBtn));
        buyBtn = makeButton(this->s(14));
        buyBtn->setFrame(this->s(L.buyBtn));
        for (const auto& v : std::vector<std::shared_ptr<plat::View>>{getBtn, chargeBtn, buyBtn, countLabel})
            content->addSubview(v);
        // Unlike the row, the page takes its taps through a weak pointer, so `drawIt` must run
        // once a shared pointer holds the page. Before that `lock()` gives null and the targets
        // would have no page to call.
        std::weak_ptr<KXJHPrivilegePage> weak =
            std::static_pointer_cast<KXJHPrivilegePage>(this->weak_from_this().lock());
        getBtn->addTarget(plat::control_event::TouchUpInside, plat::weakly(weak, &KXJHPrivilegePage::getBtnClick));
        buyBtn->addTarget(plat::control_event::TouchUpInside, plat::weakly(weak, &KXJHPrivilegePage::buybtnClick));
        chargeBtn->addTarget(plat::control_event::TouchUpInside,
                             plat::weakly(weak, &KXJHPrivilegePage::ChargebtnClick));
    } else {
        // Added after the tier panel and the money plate, so that they are drawn on top of them.
        // The claim button gets no target here: in portrait it is a marker, and claims start in
        // the pane's row.
        for (const auto& v : std::vector<std::shared_ptr<plat::View>>{subtitleLabel, countLabel, getBtn})
            content->addSubview(v);
    }
    resetControls();
}

// Brings the page back to a state without tier controls, at the end of `drawIt` and at the start
// of each bind, so what follows only has to switch things on.
template <class Base>
void KXJHPrivilegePage<Base>::resetControls() {
    for (const auto& v : std::vector<std::shared_ptr<plat::View>>{moneyBg, moneyLabel, subtitleLabel, countLabel,
                                                                  getBtn, buyBtn, chargeBtn}) {
        if (v) v->setHidden(true);
    }
    // Landscape keeps the threshold line under the title until a tier says otherwise.
    if constexpr (Base::kIsLandscape) subtitleLabel->setHidden(false);
}

template <class Base>
void KXJHPrivilegePage<Base>::binDataWithEvent(const std::string& event, const KXJHActivityData& data, long index) {
    PLAT_REQUIRE_MAIN_THREAD();
    const auto it = data.find(event);
    auto model = it != data.end() ? activityModelAs<KXJHPropsModel>(it->second) : nullptr;
    // Comes before the model is checked, so that a page without a model shows no buttons or money
    // line from its last bind. Clearing `listModel_` below likewise drops the old tier.
    resetControls();
    propsmodel_ = model;
    listModel_ = nullptr;
    // No entry under the event, or one of another type, shows the ended notice and hides the
    // panel.
    if (!model) {
        this->showActivityEnded(true);
        contentBg->setHidden(true);
        subtitleLabel->setHidden(true);
        return;
    }
    const long activity = KXJHActivityNumber(event);
    if constexpr (Base::kIsLandscape) {
        currentindex_ = KXJHTierIndex(tiersOf(*model), index);
        this->topTipLabel()->setText(model->rule_1);
        this->ruleLabel()->setText(model->rule_2);
        this->ruleLabel()->setFrame(this->s(layout_.rule));
    } else {
        kxjh_page::showTexts<Base>(*this, model->rule_1, model->title, model->rule_2, false);
        if (KXJHActivityNumber(model->menu_id) == 4) this->bottomTipLabel()->setFrame(this->s(layout_.rule));
    }
    // Placed ahead of the check for tiers, so the day gift is handled for an activity with an
    // empty list too.
    kxjh_page::queueDayGift(*this, model->day_gift_get, true);

    const auto& tiers = tiersOf(*model);
    // A missing `menu_info` also counts as ended, because `tiersOf` then returns the empty list.
    // Past the early returns below, `menu_info` is therefore set, and the money line can read it
    // without a check.
    const bool ended = tiers.empty();
    this->showActivityEnded(ended);
    contentBg->setHidden(ended);
    if constexpr (Base::kIsLandscape) {
        subtitleLabel->setHidden(ended);
        // The activity's own title stands in for a tier's, and the grid is emptied so that the
        // prizes of the last bind do not remain in it.
        if (ended) {
            this->titleLabel()->setText(model->title);
            grid_->setItems({});
            return;
        }
        showPickedTier(event);
    } else {
        if (ended) return;
        currentindex_ = KXJHTierIndex(tiers, index);
        propsMenuVC->setDataType(activity);
        propsMenuVC->setPropsModel(model, currentindex_);
        rightDataVC->setUserInfo(this->userInfo());
        rightDataVC->bindViewWithPropsModel(model, activity, currentindex_);
        // For activity 4 the money line stays hidden, as `resetControls` left it.
        if (activity != 4) {
            moneyBg->setHidden(false);
            moneyLabel->setHidden(false);
            moneyLabel->setAttributedText(
                KXJHMoneyLine(activity, model->menu_info->total_money,
                              plat::Font::named(kxjh_font::kCuYuan, this->s(layout_.moneyLineFont))));
        }
        // A negative index means that nobody tapped: the header is drawn for the current tier, but
        // the pane, bound just above, is not bound again and `selectBlock` is not told of a
        // choice.
        showTier(-1);
    }
}

// The orientation-only members keep their bodies under `if constexpr` as well: clang instantiates
// constrained members with the class even when their constraints fail.
template <class Base>
void KXJHPrivilegePage<Base>::showPickedTier(const std::string& event) requires Base::kIsLandscape {
    if constexpr (Base::kIsLandscape) {
        const long activity = KXJHActivityNumber(event);
        // Relies on the bind having set `propsmodel_` and `currentindex_` and having ruled out an
        // empty list.
        listModel_ = KXJHTierAt(tiersOf(*propsmodel_), currentindex_);
        const List& tier = *listModel_;

        // The sponsor activity carries one title for all its tiers; in the others the title
        // changes with the tier.
        const std::string title = activity == 4 ? propsmodel_->title : tier.title;
        auto titleView = this->titleLabel();
        // The title is measured because the threshold line follows it on the page: the title
        // starts at 30 units and the line at its width plus 35, which leaves a gap of 5.
        const plat::Size size = plat::boundingSize(title, titleView->font(), {0, 0}, true);
        titleView->setFrame({this->s(30), this->s(62), size.width, size.height});
        titleView->setText(title);

        const std::string threshold = KXJHThresholdText(tier.total_money);
        subtitleLabel->setAttributedText(thresholdText(tier.total_money, subtitleLabel->font()));
        // The measured width goes through the factor once more; on a screen below the canvas that
        // would cut the amount off, so the label is never narrower than its text.
        const double width = plat::boundingSize(threshold, subtitleLabel->font(), {0, 0}, true).width;
        // At a factor of 0.8 a text 100 wide keeps its 100, and at 1.2 the label gets 120.
        subtitleLabel->setFrame({size.width + this->s(35), titleView->frame().maxY() - this->s(18),
                                 std::max(width, this->s(width)), this->s(15)});

        const std::string total = propsmodel_->menu_info->total_money;
        moneyLabel->setAttributedText(
            KXJHMoneyLine(activity, total, plat::Font::named(kxjh_font::kCuYuan, this->s(layout_.moneyLineFont))));

        grid_->setItems(tier.items);

        // From here the tier's rules have the last word on what is visible. For activity 4 this
        // hides the threshold line that the bind has just shown.
        const KXJHTierControls controls = KXJHPrivilegeTierControls(activity, tier, KXJHOpenRechargeSwitch());
        moneyBg->setHidden(!controls.moneyLine);
        moneyLabel->setHidden(!controls.moneyLine);
        subtitleLabel->setHidden(!controls.thresholdLine);
        KXJHApplyTierButton(*getBtn, controls.get, this->s(14));
        KXJHApplyTierButton(*buyBtn, controls.buy, this->s(14));
        KXJHApplyTierButton(*chargeBtn, controls.charge, this->s(14));
        if (controls.cancelCountdown) {
            // Only the tier's own countdown: another tier's must still refresh the page when it ends.
            KXJHCountdown::shareInstance().cancelTimer(KXJHPageCountdownKey(event, KXJHTierCountdownName(tier)));
        }
        // The countdown cancelled above is not started again by this call: `cancelCountdown`
        // requires `is_open` 1, while `KXJHTierCounts` accepts only tiers with `is_open` 0.
        if (activity == 4) armTierCountdowns();
    }
}

template <class Base>
void KXJHPrivilegePage<Base>::armTierCountdowns() requires Base::kIsLandscape {
    if constexpr (Base::kIsLandscape) {
        // Removes the time of the tier shown before. The label itself has been hidden since
        // `resetControls` and comes back with the first tick that answers `Show`.
        countLabel->setText({});
        armCountdowns(*this, propsmodel_->menu_id, tiersOf(*propsmodel_), listModel_, countLabel);
    }
}

template <class Base>
void KXJHPrivilegePage<Base>::getBtnClick() requires Base::kIsLandscape {
    if constexpr (Base::kIsLandscape) {
        PLAT_REQUIRE_MAIN_THREAD();
        if (!propsmodel_) return;
        // The tier is looked up again from the bound model at the tap, and without one no claim is
        // sent.
        listModel_ = KXJHTierAt(tiersOf(*propsmodel_), currentindex_);
        if (!listModel_) return;
        claimTier(*this->claimGate(), *this->viewModel(), propsmodel_->menu_id, *listModel_, this->userInfo(),
                  this->eventSender());
    }
}

template <class Base>
void KXJHPrivilegePage<Base>::buybtnClick() requires Base::kIsLandscape {
    if constexpr (Base::kIsLandscape) {
        PLAT_REQUIRE_MAIN_THREAD();
        if (!propsmodel_) return;
        listModel_ = KXJHTierAt(tiersOf(*propsmodel_), currentindex_);
        // As in the portrait row, a purchase is only announced with the menu id and the tier; the
        // page requests nothing.
        if (listModel_) this->sendEvent(kxjh_cell_event::kBuyPrivilege, buyChoice(propsmodel_->menu_id, *listModel_));
    }
}

template <class Base>
void KXJHPrivilegePage<Base>::ChargebtnClick() requires Base::kIsLandscape {
    if constexpr (Base::kIsLandscape) {
        this->sendEvent(kxjh_cell_event::kRecharge, std::string("charge"));
    }
}

template <class Base>
void KXJHPrivilegePage<Base>::dayGiftImageClick() {
    // Needs just the bound model, so it works without any tier.
    if (propsmodel_) this->claimDayGift(propsmodel_->menu_id, this->dayGiftFrames().taken);
}

// Draws the header lines for a tier, either the current one (negative index) or one tapped in the
// column. A tap on the second tier arrives as 1, updates `currentindex_`, redraws the header,
// binds the pane to that tier and then reports the index.
template <class Base>
void KXJHPrivilegePage<Base>::showTier(long index) requires(!Base::kIsLandscape) {
    if constexpr (!Base::kIsLandscape) {
        if (!propsmodel_) return;
        const auto& tiers = tiersOf(*propsmodel_);
        const bool tapped = index >= 0;
        if (tapped) currentindex_ = KXJHTierIndex(tiers, index);
        auto tier = KXJHTierAt(tiers, currentindex_);
        if (!tier) return;
        const long activity = KXJHActivityNumber(propsmodel_->menu_id);
        if (activity == 4) {
            sponsorLogicWithListModel(tier);
        } else {
            setsubtitleLabelText(tier->total_money);
        }
        if (!tapped) return;
        rightDataVC->bindViewWithPropsModel(propsmodel_, activity, currentindex_);
        // Reports the index that `KXJHTierIndex` returned and not the raw tap, so the listener and
        // the pane agree on the tier. The block is optional.
        if (this->selectBlock()) this->selectBlock()(currentindex_);
    }
}

template <class Base>
void KXJHPrivilegePage<Base>::setsubtitleLabelText(const std::string& total) requires(!Base::kIsLandscape) {
    if constexpr (!Base::kIsLandscape) {
        const plat::Font font = plat::Font::named(kxjh_font::kKanHei, this->s(9));
        // Needed on the first draw after a bind, because `resetControls` has hidden the label.
        subtitleLabel->setHidden(false);
        subtitleLabel->setAttributedText(thresholdText(total, font));
        const double w = plat::boundingSize(KXJHThresholdText(total), font, {0, 0}, true).width;
        // The text ends flush with the right edge of the money plate and sits 2 units below it. At
        // a scale of 1 the plate ends at 339 across and 52 down, so a text 120 wide starts at 219,
        // 54.
        subtitleLabel->setFrame({moneyBg->frame().maxX() - w, moneyBg->frame().maxY() + this->s(2), w, this->s(12)});
    }
}

template <class Base>
void KXJHPrivilegePage<Base>::sponsorLogicWithListModel(const std::shared_ptr<List>& tier) requires(
    !Base::kIsLandscape) {
    if (!propsmodel_ || !tier) return;
    // A tap on another tier gets here without `resetControls`, so whatever the previous tier
    // showed has to be hidden first.
    subtitleLabel->setHidden(true);
    countLabel->setHidden(true);
    countLabel->setText({});
    getBtn->setHidden(true);
    // Armed again for each tier shown, because the ticks compare against the displayed tier they
    // were given; without this they would go on serving the previous choice.
    armCountdowns(*this, propsmodel_->menu_id, tiersOf(*propsmodel_), tier, countLabel);
    if (tier->is_open == 0 && tier->is_buy == 0)
        KXJHApplyTierButton(*getBtn, {true, KXJHButtonLook::Spent, "免费领取"}, this->s(14));
    // Has to follow the arming above. `KXJHTierCounts` does not look at `is_buy`, so a bought tier
    // that is not yet reached has just been started there, and cancelling earlier would have no
    // effect on it.
    if (tier->is_buy == 1) {
        KXJHCountdown::shareInstance().cancelTimer(
            KXJHPageCountdownKey(propsmodel_->menu_id, KXJHTierCountdownName(*tier)));
        countLabel->setHidden(true);
    }
}

// The member bodies live in this source file, so other sources can link only against the two
// instances made here. A page on a further base class needs its own line.
template class KXJHPrivilegePage<KXRightViewCell>;
template class KXJHPrivilegePage<KXPorContentGiftCell>;

// Must run before the content tables ask for these pages. The three ids are the ones
// `KXJHPrivilegeTierControls` has rules for; another id would get a page with no buttons.
void KXJHRegisterPrivilegePages() {
    // The pane of the tier panel makes the portrait row by its class name.
    KXPorPrivilegeRightVc::registerHostedRow(
        "KXPorPrivilegeRightCell", [](const std::string& id) { return std::make_shared<KXPorPrivilegeRightCell>(id); });
    KXJHPageClasses::registerTwins<KXJHPrivilegeCell, KXPorPrivilegeCell>({3, 4, 5});
}
