#include "props/activities/privilege/privilege_pages.h"

#include <map>

#include "kit/data_format.h"
#include "kit/overlay.h"
#include "kit/scaling.h"
#include "platform/dispatch/queue.h"
#include "platform/dispatch/thread_check.h"
#include "platform/ui/color.h"
#include "platform/ui/font.h"
#include "platform/ui/image.h"
#include "platform/ui/text_engine.h"
#include "props/activities/purchase/purchase_page_parts.h"
#include "props/activities/purchase/remaining_time.h"
#include "props/core/countdown.h"
#include "props/frame/content_controllers.h"

namespace {

constexpr const char* kTileClass = "KXPrivilegeChildCell";
constexpr const char* kNormalArt = "ZIDUDIRE.bundle/gifts/time_btn_normal";
constexpr const char* kDisabledArt = "ZIDUDIRE.bundle/gifts/time_btn_disabled";
constexpr const char* kButtonFont = "YouSheBiaoTiHei";
constexpr const char* kMoneyFont = "FZCuYuan-M03S";
constexpr const char* kThresholdFont = "FZLanTingKanHei-R-GBK";
constexpr const char* kCountFont = "FZZhengHeiS-B-GB";
const plat::Rect kDayGiftOpenL{483, 307, 62, 60}, kDayGiftTakenL{478, 305, 68, 55};
const plat::Rect kDayGiftOpenP{313, 465, 62, 60}, kDayGiftTakenP{305, 470, 68, 55};

using scaling::scaled;

const std::vector<std::shared_ptr<List>>& tiersOf(const KXJHPropsModel& model) {
    static const std::vector<std::shared_ptr<List>> none;
    return model.menu_info ? model.menu_info->list : none;
}

plat::AttributedString thresholdText(const std::string& total, const plat::Font& font) {
    return KXJHAccentedText("(累计充值", total, "元领取)", font, plat::Color::rgb255(225, 41, 87));
}

std::shared_ptr<plat::Button> makeButton(double fontSize) {
    auto button = std::make_shared<plat::Button>();
    button->titleLabel().setFont(plat::Font::named(kButtonFont, fontSize));
    button->setHidden(true);
    return button;
}

// The claim of a tier: its id as good id and remark, at the activity's path.
void claimTier(KXJHOnceGate& gate, KXJHPropsGiftsViewModel& requests, const std::string& menuId, const List& tier,
               const std::shared_ptr<KXJSuperRoleModel>& info, KXJHEventHandlerBlock send) {
    KXJHClaimProp(gate, requests, menuId, tier.ID, tier.ID, KXJHPrivilegeClaimPath(KXJHActivityNumber(menuId)), info,
                  std::move(send));
}

KXJHCellEventData buyChoice(const std::string& menuId, const List& tier) { return KXJHTierChoice{menuId, tier}; }

// The countdowns of every counting tier under "<id>-<title><ID>". Each tick shows the caption
// only while the tier on display is the counting one and has not been bought.
void armCountdowns(KXJHActivityPageCell& page, const std::string& menuId, const std::vector<std::shared_ptr<List>>& tiers,
                   const std::shared_ptr<List>& shown, const std::weak_ptr<plat::Label>& label) {
    for (const auto& tier : tiers) {
        if (!tier || !KXJHTierCounts(*tier)) continue;
        const std::string id = tier->ID;
        std::weak_ptr<List> display = shown;
        page.armCountdown(menuId, KXJHTierCountdownName(*tier), static_cast<double>(tier->refresh_time),
                          [label, display, id](double remaining) {
                              auto caption = label.lock();
                              auto onShow = display.lock();
                              if (!caption || !onShow) return;
                              if (onShow->is_buy == 1) {
                                  caption->setHidden(true);
                              } else if (remaining > 0 && onShow->ID == id) {
                                  caption->setText(KXJHRemainingTimeCaption(KXJHCaptionFormat::Privilege, remaining));
                                  caption->setHidden(false);
                              }
                          },
                          KXJHCellEventData(plat::Json{{"menu_id", menuId}}));
    }
}

// The tier column's and the pane's table: clear, no separators, no indicator, no bounce.
std::shared_ptr<plat::TableView> makeTierTable() {
    auto table = std::make_shared<plat::TableView>(plat::Rect{});
    table->setBackgroundColor(plat::Color::clear());
    table->setSeparatorStyle(plat::TableViewCellSeparatorStyle::None);
    table->setShowsVerticalScrollIndicator(false);
    table->setBounces(false);
    table->setContentInsetAdjustmentBehavior(plat::ContentInsetAdjustmentBehavior::Never);
    return table;
}

std::map<std::string, std::function<std::shared_ptr<KXJHTierContentCell>(const std::string&)>>& hostedRows() {
    static std::map<std::string, std::function<std::shared_ptr<KXJHTierContentCell>(const std::string&)>> rows;
    return rows;
}

}  // namespace

// ---- Prize tile and grid ---------------------------------------------------------------------

KXPrivilegeChildCell::KXPrivilegeChildCell(std::string reuseIdentifier)
    : plat::CollectionViewCell(std::move(reuseIdentifier)) {
    setupChilds();
}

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
    name->setFont(plat::Font::named(kButtonFont, (portrait ? 14 : 12) * f));
    iconBg->setFrame(scaled(portrait ? plat::Rect{32, 41, 60, 60} : plat::Rect{32, 35, 50, 50}, f));
    icon->setFrame(scaled(portrait ? plat::Rect{7, 7, 45, 45} : plat::Rect{7, 7, 35, 35}, f));
    num->setFrame(scaled(portrait ? plat::Rect{0, 45, 53, 10} : plat::Rect{0, 36, 43, 10}, f));
    num->setFont(plat::Font::named(kMoneyFont, (portrait ? 10 : 8) * f));
    const double bottom = iconBg->frame().maxY();
    giftContent->setFrame(portrait ? plat::Rect{6 * f, bottom, 122 * f, 154 * f - bottom - 8 * f}
                                   : plat::Rect{8 * f, bottom, 105 * f, 140 * f - bottom - 7 * f});
    giftContent->setFont(plat::Font::named(kThresholdFont, 11 * f));
}

void KXPrivilegeChildCell::binData(const std::shared_ptr<Items>& item) {
    if (!item) return;
    icon->setImageWithURL(item->icon);
    name->setText(item->name);
    num->setText(std::to_string(item->amount));
    giftContent->setText(item->desc);
}

void KXPrivilegeChildCell::binType(long type) {
    if (type == 1) place(true);
}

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

void KXJHPrizeGrid::setItems(std::vector<std::shared_ptr<Items>> items) {
    items_ = std::move(items);
    collectionView_->reloadData();
}

long KXJHPrizeGrid::numberOfItemsInSection(plat::CollectionView&, long) { return static_cast<long>(items_.size()); }

std::shared_ptr<plat::CollectionViewCell> KXJHPrizeGrid::cellForItemAtIndexPath(plat::CollectionView& view,
                                                                                plat::IndexPath path) {
    auto tile = std::dynamic_pointer_cast<KXPrivilegeChildCell>(view.dequeueReusableCell(kTileClass, path));
    const auto index = static_cast<std::size_t>(path.item());
    if (tile && index < items_.size()) {
        tile->binData(items_[index]);
        tile->binType(portrait_ ? 1 : 0);
    }
    return tile;
}

void KXJHApplyTierButton(plat::Button& button, const KXJHTierButton& state, double fontSize) {
    button.setHidden(!state.shown);
    if (!state.shown) return;
    const bool live = state.look == KXJHButtonLook::Live;
    button.setUserInteractionEnabled(live);
    button.setBackgroundImage(plat::Image::named(live ? kNormalArt : kDisabledArt));
    plat::TextAttributes title;
    title.font = plat::Font::named(kButtonFont, fontSize);
    if (live) {
        title.foregroundColor = plat::Color::whiteColor();
        title.strokeWidth = -2;
        title.strokeColor = plat::Color::rgb255(121, 94, 24);
    } else {
        title.foregroundColor = plat::Color::rgb255(121, 94, 24);
    }
    button.setAttributedTitle(plat::AttributedString(state.title, title));
}

long KXJHActivityNumber(const std::string& menuId) {
    long n = 0;
    for (const char c : menuId) {
        if (c < '0' || c > '9' || n > 1000000) break;
        n = n * 10 + (c - '0');
    }
    return n;
}

plat::AttributedString KXJHAccentedText(const std::string& prefix, const std::string& accent, const std::string& suffix,
                                        const plat::Font& font, plat::Color accentColour) {
    plat::TextAttributes plain;
    plain.font = font;
    plain.foregroundColor = plat::Color::rgb255(85, 53, 61);
    plat::TextAttributes loud = plain;
    loud.foregroundColor = accentColour;
    plat::AttributedString text(prefix, plain);
    text.append(accent, loud);
    text.append(suffix, plain);
    return text;
}

plat::AttributedString KXJHMoneyLine(long activity, const std::string& total, const plat::Font& font) {
    return KXJHAccentedText(activity == 3 ? "已经充值：" : "累计充值：", total + "元", "", font);
}

std::shared_ptr<plat::ImageView> KXJHMakeCaptionBox(plat::View& parent, const plat::Rect& frame, const plat::Rect& labelFrame,
                                                    double fontSize, std::shared_ptr<plat::Label>& label) {
    auto box = std::make_shared<plat::ImageView>(plat::Image::named("ZIDUDIRE.bundle/gifts/time_titlebg_right"));
    box->setUserInteractionEnabled(true);
    box->setFrame(frame);
    parent.addSubview(box);
    label = KXJHMakeLabel("FZCuYuan-M03S", fontSize, plat::Color::rgb255(242, 66, 66), plat::TextAlignment::Right);
    label->setFrame(labelFrame);
    box->addSubview(label);
    return box;
}

// ---- Landscape page ------------------------------------------------------------------------

KXJHPrivilegeCell::KXJHPrivilegeCell(std::string reuseIdentifier) : KXRightViewCell(std::move(reuseIdentifier)) {}

void KXJHPrivilegeCell::drawIt() {
    KXRightViewCell::drawIt();
    const auto& content = contentView();
    subtitleLabel = KXJHMakeLabel(kThresholdFont, s(10), plat::Color::rgb255(85, 53, 61), plat::TextAlignment::Left);
    content->addSubview(subtitleLabel);
    contentBg = std::make_shared<plat::ImageView>(plat::Image::named("ZIDUDIRE.bundle/gifts/bg_gifts_common"));
    contentBg->setUserInteractionEnabled(true);
    contentBg->setFrame(s(plat::Rect{15, 140, 474, 227}));
    content->addSubview(contentBg);
    grid_ = KXJHPrizeGrid::create(false, s(112), s(140));
    contentBg->addSubview(grid_->collectionView());
    grid_->collectionView()->setFrame({s(10), s(5), contentBg->frame().width() - s(20), contentBg->frame().height() - s(10)});
    moneyBg = std::make_shared<plat::ImageView>(plat::Image::named("ZIDUDIRE.bundle/gifts/time_titlebg_right"));
    moneyBg->setUserInteractionEnabled(true);
    moneyBg->setFrame(s(plat::Rect{321, 114, 159, 20}));
    content->addSubview(moneyBg);
    moneyLabel = KXJHMakeLabel(kMoneyFont, s(12), plat::Color::rgb255(242, 66, 66), plat::TextAlignment::Right);
    moneyLabel->setFrame(s(plat::Rect{0, 0, 149, 20}));
    moneyBg->addSubview(moneyLabel);
    getBtn = makeButton(s(14));
    getBtn->setFrame(s(plat::Rect{404, 74, 76, 26}));
    chargeBtn = makeButton(s(14));
    chargeBtn->setFrame(s(plat::Rect{318, 74, 75, 26}));
    buyBtn = makeButton(s(14));
    buyBtn->setFrame(s(plat::Rect{405, 108, 75, 26}));
    countLabel = KXJHMakeLabel(kCountFont, s(10), plat::Color::rgb255(235, 46, 20), plat::TextAlignment::Right);
    countLabel->setFrame(s(plat::Rect{197, 74, 200, 26}));
    for (const auto& v : std::vector<std::shared_ptr<plat::View>>{getBtn, chargeBtn, buyBtn, countLabel}) content->addSubview(v);
    std::weak_ptr<plat::View> weak = weak_from_this();
    auto on = [weak](void (KXJHPrivilegeCell::*action)()) {
        return [weak, action](plat::Control&) {
            if (auto self = std::static_pointer_cast<KXJHPrivilegeCell>(weak.lock())) ((*self).*action)();
        };
    };
    getBtn->addTarget(plat::control_event::TouchUpInside, on(&KXJHPrivilegeCell::getBtnClick));
    buyBtn->addTarget(plat::control_event::TouchUpInside, on(&KXJHPrivilegeCell::buybtnClick));
    chargeBtn->addTarget(plat::control_event::TouchUpInside, on(&KXJHPrivilegeCell::ChargebtnClick));
    resetControls();
}

void KXJHPrivilegeCell::resetControls() {
    for (const auto& v : std::vector<std::shared_ptr<plat::View>>{moneyBg, moneyLabel, getBtn, buyBtn, chargeBtn, countLabel}) {
        v->setHidden(true);
    }
    subtitleLabel->setHidden(false);
}

void KXJHPrivilegeCell::binDataWithEvent(const std::string& event, const KXJHActivityData& data, long index) {
    PLAT_REQUIRE_MAIN_THREAD();
    const auto it = data.find(event);
    auto model = it != data.end() ? activityModelAs<KXJHPropsModel>(it->second) : nullptr;
    resetControls();
    propsmodel_ = model;
    listModel_ = nullptr;
    if (!model) {
        showActivityEnded(true);
        contentBg->setHidden(true);
        subtitleLabel->setHidden(true);
        return;
    }
    const long activity = KXJHActivityNumber(event);
    const auto& tiers = tiersOf(*model);
    currentindex_ = KXJHTierIndex(tiers, index);
    topTipLabel()->setText(model->rule_1);
    ruleLabel()->setText(model->rule_2);
    ruleLabel()->setFrame(s(plat::Rect{30, 92, 280, 40}));
    kxjh_purchase::queueDayGift(*this, model->day_gift_get, model->day_gift_get != 0 ? kDayGiftTakenL : kDayGiftOpenL, true);

    const bool ended = tiers.empty();
    showActivityEnded(ended);
    contentBg->setHidden(ended);
    subtitleLabel->setHidden(ended);
    if (ended) {
        titleLabel()->setText(model->title);
        grid_->setItems({});
        return;
    }
    listModel_ = KXJHTierAt(tiers, currentindex_);
    const List& tier = *listModel_;

    const std::string title = activity == 4 ? model->title : tier.title;
    auto titleView = titleLabel();
    const plat::Size size = plat::boundingSize(title, titleView->font(), {0, 0}, true);
    titleView->setFrame({s(30), s(62), size.width, size.height});
    titleView->setText(title);

    const std::string threshold = KXJHThresholdText(tier.total_money);
    subtitleLabel->setAttributedText(thresholdText(tier.total_money, subtitleLabel->font()));
    const double width = plat::boundingSize(threshold, subtitleLabel->font(), {0, 0}, true).width;
    subtitleLabel->setFrame({size.width + s(35), titleView->frame().maxY() - s(18), width, s(15)});

    const std::string total = model->menu_info->total_money;
    moneyLabel->setAttributedText(KXJHMoneyLine(activity, total, plat::Font::named(kMoneyFont, s(12))));

    grid_->setItems(tier.items);

    const KXJHTierControls controls = KXJHPrivilegeTierControls(activity, tier, KXJHOpenRechargeSwitch());
    moneyBg->setHidden(!controls.moneyLine);
    moneyLabel->setHidden(!controls.moneyLine);
    subtitleLabel->setHidden(!controls.thresholdLine);
    KXJHApplyTierButton(*getBtn, controls.get, s(14));
    KXJHApplyTierButton(*buyBtn, controls.buy, s(14));
    KXJHApplyTierButton(*chargeBtn, controls.charge, s(14));
    if (controls.cancelCountdown) {
        // Only the tier's own countdown: another tier's must still refresh the page when it ends.
        KXJHCountdown::shareInstance().cancelTimer(KXJHPageCountdownKey(event, KXJHTierCountdownName(tier)));
    }
    if (activity == 4) armTierCountdowns(activity);
}

void KXJHPrivilegeCell::armTierCountdowns(long) {
    countLabel->setText({});
    armCountdowns(*this, propsmodel_->menu_id, tiersOf(*propsmodel_), listModel_, countLabel);
}

void KXJHPrivilegeCell::getBtnClick() {
    PLAT_REQUIRE_MAIN_THREAD();
    if (!propsmodel_) return;
    listModel_ = KXJHTierAt(tiersOf(*propsmodel_), currentindex_);
    if (!listModel_) return;
    claimTier(*claimGate(), *viewModel(), propsmodel_->menu_id, *listModel_, userInfo(), eventSender());
}

void KXJHPrivilegeCell::buybtnClick() {
    PLAT_REQUIRE_MAIN_THREAD();
    if (!propsmodel_) return;
    listModel_ = KXJHTierAt(tiersOf(*propsmodel_), currentindex_);
    if (listModel_) sendEvent(kxjh_cell_event::kBuyPrivilege, buyChoice(propsmodel_->menu_id, *listModel_));
}

void KXJHPrivilegeCell::ChargebtnClick() { sendEvent(kxjh_cell_event::kRecharge, std::string("charge")); }

void KXJHPrivilegeCell::dayGiftImageClick() {
    if (propsmodel_) claimDayGift(propsmodel_->menu_id, kDayGiftTakenL);
}

// ---- Portrait tier column ------------------------------------------------------------------

KXPorPrivilegeMenuCell::KXPorPrivilegeMenuCell(std::string reuseIdentifier)
    : plat::TableViewCell(std::move(reuseIdentifier)) {
    setBackgroundColor(plat::Color::clear());
    contentView()->setBackgroundColor(plat::Color::clear());
    setSelectionStyle(plat::TableViewCellSelectionStyle::None);
    bgImage = std::make_shared<plat::ImageView>();
    label = KXJHMakeLabel(kButtonFont, scaling::portraitScale() * 12, plat::Color::rgb255(85, 53, 61),
                      plat::TextAlignment::Center);
    label->setNumberOfLines(0);
    contentView()->addSubview(bgImage);
    contentView()->addSubview(label);
    setSelected(false);
}

void KXPorPrivilegeMenuCell::layoutSubviews() {
    plat::TableViewCell::layoutSubviews();
    const plat::Rect bounds = contentView()->bounds();
    bgImage->setFrame(bounds);
    label->setFrame({2, 2, bounds.width() - 2, bounds.height() - 2});
}

void KXPorPrivilegeMenuCell::setSelected(bool selected, bool animated) {
    plat::TableViewCell::setSelected(selected, animated);
    bgImage->setImage(plat::Image::named(selected ? "ZIDUDIRE.bundle/portrait/page_submenu_selected"
                                                  : "ZIDUDIRE.bundle/portrait/page_submenu_unselected"));
    label->setTextColor(selected ? plat::Color::rgb255(85, 53, 61) : plat::Color::rgb255(157, 132, 78));
}

void KXPorPrivilegeMenuCell::binData(const std::string& title, bool open, const std::string& menuId) {
    menu_id = menuId;
    const bool privilege = menuId == "3" || menuId == "4" || menuId == "5";
    if (!privilege || open) {
        label->setText(title);
        return;
    }
    const double p = scaling::portraitScale();
    plat::AttributedString text = plat::AttributedString::withAttachment(
        {plat::Image::named("ZIDUDIRE.bundle/gifts/image_lock"), {-2 * p, 0, 10 * p, 10 * p}});
    text.append(title);
    label->setAttributedText(text);
}

std::shared_ptr<KXPorPrivilegeMenuController> KXPorPrivilegeMenuController::create() {
    auto vc = std::make_shared<KXPorPrivilegeMenuController>();
    vc->tableView_ = makeTierTable();
    auto& table = *vc->tableView_;
    table.setEstimatedRowHeight(scaling::portraitScale() * 50);
    table.registerClass([](const std::string& id) { return std::make_shared<KXPorPrivilegeMenuCell>(id); },
                        "KXPorPrivilegeMenuCell");
    table.setDataSource(std::weak_ptr<plat::TableViewDataSource>(vc));
    table.setDelegate(std::weak_ptr<plat::TableViewDelegate>(vc));
    return vc;
}

void KXPorPrivilegeMenuController::setPropsModel(std::shared_ptr<KXJHPropsModel> model, long index) {
    propsmodel_ = std::move(model);
    selectLater(index, propsmodel_ ? static_cast<long>(tiersOf(*propsmodel_).size()) : 0);
}

void KXPorPrivilegeMenuController::setTotalChargeModel(std::shared_ptr<KXTotalChargeModel> model, long index) {
    tcmodel_ = std::move(model);
    selectLater(index, tcmodel_ && tcmodel_->menu_info ? static_cast<long>(tcmodel_->menu_info->list.size()) : 0);
}

void KXPorPrivilegeMenuController::selectLater(long index, long count) {
    if (count == 0) return;
    const long row = index >= 0 && index < count ? index : 0;
    std::weak_ptr<KXPorPrivilegeMenuController> weak = weak_from_this();
    plat::DispatchQueue::main().async([weak, row] {
        auto self = weak.lock();
        if (!self) return;
        self->tableView_->reloadData();
        const plat::IndexPath path{0, row};
        self->tableView_->selectRowAtIndexPath(path, false, plat::TableViewScrollPosition::Top);
        if (auto cell = self->tableView_->cellForRowAtIndexPath(path)) cell->setSelected(true);
    });
}

long KXPorPrivilegeMenuController::numberOfRowsInSection(plat::TableView&, long) {
    if (type_ >= 3 && type_ <= 5) return propsmodel_ ? static_cast<long>(tiersOf(*propsmodel_).size()) : 0;
    if (type_ == 6) return tcmodel_ && tcmodel_->menu_info ? static_cast<long>(tcmodel_->menu_info->list.size()) : 0;
    return 0;
}

std::optional<double> KXPorPrivilegeMenuController::heightForRowAtIndexPath(plat::TableView&, plat::IndexPath) {
    return scaling::portraitScale() * 50;
}

std::shared_ptr<plat::TableViewCell> KXPorPrivilegeMenuController::cellForRowAtIndexPath(plat::TableView& table,
                                                                                        plat::IndexPath path) {
    auto cell = std::dynamic_pointer_cast<KXPorPrivilegeMenuCell>(table.dequeueReusableCell("KXPorPrivilegeMenuCell", path));
    const auto row = static_cast<std::size_t>(path.row);
    const std::string menuId = std::to_string(type_);
    if (!cell) return cell;
    if (type_ >= 3 && type_ <= 5 && propsmodel_ && row < tiersOf(*propsmodel_).size()) {
        const auto& tier = tiersOf(*propsmodel_)[row];
        cell->binData(tier->title, tier->is_open != 0, menuId);
    } else if (type_ == 6 && tcmodel_ && tcmodel_->menu_info && row < tcmodel_->menu_info->list.size()) {
        cell->binData(tcmodel_->menu_info->list[row]->title, true, menuId);
    }
    return cell;
}

void KXPorPrivilegeMenuController::didSelectRowAtIndexPath(plat::TableView& table, plat::IndexPath path) {
    selectedIndexPath = path;
    if (auto cell = table.cellForRowAtIndexPath(path)) cell->setSelected(true);
    if (selectBlock) selectBlock(path.row);
}

void KXPorPrivilegeMenuController::didDeselectRowAtIndexPath(plat::TableView& table, plat::IndexPath path) {
    if (auto cell = table.cellForRowAtIndexPath(path)) cell->setSelected(false);
}

// ---- Portrait pane ---------------------------------------------------------------------------

void KXPorPrivilegeRightVc::registerHostedRow(const std::string& reuseIdentifier,
                                              std::function<std::shared_ptr<KXJHTierContentCell>(const std::string&)> make) {
    hostedRows()[reuseIdentifier] = std::move(make);
}

std::shared_ptr<KXPorPrivilegeRightVc> KXPorPrivilegeRightVc::create() {
    auto vc = std::make_shared<KXPorPrivilegeRightVc>();
    vc->tableView_ = makeTierTable();
    auto& table = *vc->tableView_;
    table.setEstimatedRowHeight(scaling::portraitScale() * 378);
    table.registerClass([](const std::string& id) { return std::make_shared<KXPorPrivilegeRightCell>(id); },
                        "KXPorPrivilegeRightCell");
    for (const auto& [id, make] : hostedRows()) table.registerClass(make, id);
    table.setDataSource(std::weak_ptr<plat::TableViewDataSource>(vc));
    table.setDelegate(std::weak_ptr<plat::TableViewDelegate>(vc));
    return vc;
}

void KXPorPrivilegeRightVc::bindViewWithPropsModel(KXJHActivityModel model, long type, long index) {
    model_ = std::move(model);
    type_ = type;
    currentindex_ = index;
    tableView_->reloadData();
}

std::optional<double> KXPorPrivilegeRightVc::heightForRowAtIndexPath(plat::TableView&, plat::IndexPath) {
    return scaling::portraitScale() * 378;
}

std::shared_ptr<plat::TableViewCell> KXPorPrivilegeRightVc::cellForRowAtIndexPath(plat::TableView& table,
                                                                                 plat::IndexPath path) {
    const std::string id = type_ >= 3 && type_ <= 5 ? "KXPorPrivilegeRightCell" : "KXPorTotalChargeRightCell";
    auto cell = std::dynamic_pointer_cast<KXJHTierContentCell>(table.dequeueReusableCell(id, path));
    if (!cell) return std::make_shared<plat::TableViewCell>(id);
    cell->userInfo = userInfo_;
    if (model_) cell->bindViewWithPropsModel(*model_, currentindex_);
    std::weak_ptr<KXPorPrivilegeRightVc> weak = weak_from_this();
    cell->eventHandlerBlock = [weak](long type, const KXJHCellEventData& data) {
        auto self = weak.lock();
        if (self && self->eventHandlerBlock) self->eventHandlerBlock(type, data);
    };
    return cell;
}

KXJHTierPanel KXJHMakeTierPanel(KXPorContentGiftCell& page, double paneX, double paneWidth,
                                std::function<void(KXPorContentGiftCell& page, long index)> choose) {
    KXJHTierPanel panel;
    panel.contentBg = std::make_shared<plat::ImageView>(plat::Image::named("ZIDUDIRE.bundle/portrait/bg_privilegift"));
    panel.contentBg->setUserInteractionEnabled(true);
    panel.contentBg->setFrame(page.s(plat::Rect{25, 95, 320, 378}));
    page.contentView()->addSubview(panel.contentBg);

    std::weak_ptr<plat::View> weak = page.weak_from_this();
    panel.column = KXPorPrivilegeMenuController::create();
    panel.column->selectBlock = [weak, choose = std::move(choose)](long index) {
        if (auto self = std::static_pointer_cast<KXPorContentGiftCell>(weak.lock())) choose(*self, index);
    };
    panel.pane = KXPorPrivilegeRightVc::create();
    panel.pane->eventHandlerBlock = page.eventSender();
    auto holder = std::make_shared<plat::View>();
    holder->setFrame(page.s(plat::Rect{3, 3, 43, 378}));
    holder->layer().setMask(plat::RoundedRectMask{page.s(plat::Rect{0, 0, 43, 372}), page.s(22),
                                                  plat::corner::TopLeft | plat::corner::BottomLeft});
    panel.contentBg->addSubview(holder);
    holder->addSubview(panel.column->tableView());
    panel.column->tableView()->setFrame(page.s(plat::Rect{0, 0, 43, 378}));
    panel.contentBg->addSubview(panel.pane->tableView());
    panel.pane->tableView()->setFrame(page.s(plat::Rect{paneX, 0, paneWidth, 378}));
    return panel;
}

// ---- Portrait row ----------------------------------------------------------------------------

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
    grid_->collectionView()->setFrame(scaled({0, 5, 262, 330}, p));
    contentView()->addSubview(grid_->collectionView());
    getBtn = makeButton(14 * p);
    getBtn->setFrame(scaled({140, 342, 76, 26}, p));
    chargeBtn = makeButton(14 * p);
    chargeBtn->setFrame(scaled({45, 342, 76, 26}, p));
    buyBtn = makeButton(14 * p);
    buyBtn->setFrame(scaled({95, 342, 76, 26}, p));
    for (const auto& b : {getBtn, chargeBtn, buyBtn}) contentView()->addSubview(b);
    // The row lives in a table whose cells are shared pointers to views.
    auto on = [this](void (KXPorPrivilegeRightCell::*action)()) {
        return [this, action](plat::Control&) { (this->*action)(); };
    };
    getBtn->addTarget(plat::control_event::TouchUpInside, on(&KXPorPrivilegeRightCell::getBtnClick));
    buyBtn->addTarget(plat::control_event::TouchUpInside, on(&KXPorPrivilegeRightCell::buybtnClick));
    chargeBtn->addTarget(plat::control_event::TouchUpInside, on(&KXPorPrivilegeRightCell::ChargebtnClick));
}

void KXPorPrivilegeRightCell::bindViewWithPropsModel(const KXJHActivityModel& model, long index) {
    PLAT_REQUIRE_MAIN_THREAD();
    propsmodel_ = activityModelAs<KXJHPropsModel>(model);
    for (const auto& b : {getBtn, chargeBtn, buyBtn}) b->setHidden(true);
    listModel_ = propsmodel_ ? KXJHTierAt(tiersOf(*propsmodel_), index) : nullptr;
    if (!listModel_) {
        grid_->setItems({});
        return;
    }
    currentindex_ = KXJHTierIndex(tiersOf(*propsmodel_), index);
    grid_->setItems(listModel_->items);
    const long activity = KXJHActivityNumber(propsmodel_->menu_id);
    KXJHTierControls controls = KXJHPrivilegeTierControls(activity, *listModel_, KXJHOpenRechargeSwitch());
    // The marker for a tier still to buy belongs to the page header; the row offers the buy.
    if (controls.buy.shown) controls.get = {};
    const double p = scaling::portraitScale();
    KXJHApplyTierButton(*getBtn, controls.get, 14 * p);
    KXJHApplyTierButton(*buyBtn, controls.buy, 13 * p);
    KXJHApplyTierButton(*chargeBtn, controls.charge, 14 * p);
    getBtn->setFrame(scaled({controls.charge.shown ? 140.0 : 95.0, 342, 76, 26}, p));
}

void KXPorPrivilegeRightCell::getBtnClick() {
    PLAT_REQUIRE_MAIN_THREAD();
    if (!propsmodel_ || !listModel_) return;
    if (!viewModel_) viewModel_ = KXJHPropsGiftsViewModel::create();
    auto self = std::static_pointer_cast<KXPorPrivilegeRightCell>(shared_from_this());
    std::weak_ptr<KXPorPrivilegeRightCell> weak = self;
    claimTier(*claimGate_, *viewModel_, propsmodel_->menu_id, *listModel_, userInfo, [weak](long type, const KXJHCellEventData& d) {
        auto row = weak.lock();
        if (row && row->eventHandlerBlock) row->eventHandlerBlock(type, d);
    });
}

void KXPorPrivilegeRightCell::buybtnClick() {
    if (propsmodel_ && listModel_ && eventHandlerBlock) {
        eventHandlerBlock(kxjh_cell_event::kBuyPrivilege, buyChoice(propsmodel_->menu_id, *listModel_));
    }
}

void KXPorPrivilegeRightCell::ChargebtnClick() {
    if (eventHandlerBlock) eventHandlerBlock(kxjh_cell_event::kRecharge, std::string("charge"));
}

// ---- Portrait page ---------------------------------------------------------------------------

KXPorPrivilegeCell::KXPorPrivilegeCell(std::string reuseIdentifier) : KXPorContentGiftCell(std::move(reuseIdentifier)) {}

void KXPorPrivilegeCell::drawIt() {
    KXPorContentGiftCell::drawIt();
    const auto& content = contentView();
    auto panel = KXJHMakeTierPanel(*this, 50, 270, [](KXPorContentGiftCell& page, long index) {
        static_cast<KXPorPrivilegeCell&>(page).showTier(index);
    });
    contentBg = panel.contentBg;
    propsMenuVC = panel.column;
    rightDataVC = panel.pane;

    moneyBg = std::make_shared<plat::ImageView>(plat::Image::named("ZIDUDIRE.bundle/gifts/time_titlebg_right"));
    moneyBg->setUserInteractionEnabled(true);
    moneyBg->setFrame(s(plat::Rect{180, 36, 159, 16}));
    content->addSubview(moneyBg);
    moneyLabel = KXJHMakeLabel(kMoneyFont, s(12), plat::Color::rgb255(242, 66, 66), plat::TextAlignment::Right);
    moneyLabel->setFrame(s(plat::Rect{0, 0, 157, 16}));
    moneyBg->addSubview(moneyLabel);
    subtitleLabel = KXJHMakeLabel(kThresholdFont, s(10), plat::Color::rgb255(85, 53, 61), plat::TextAlignment::Right);
    content->addSubview(subtitleLabel);
    countLabel = KXJHMakeLabel(kCountFont, s(10), plat::Color::rgb255(235, 46, 20), plat::TextAlignment::Right);
    countLabel->setFrame(s(plat::Rect{190, 35, 160, 15}));
    content->addSubview(countLabel);
    getBtn = makeButton(s(13));
    getBtn->setFrame(s(plat::Rect{280, 50, 70, 22}));
    content->addSubview(getBtn);
    resetControls();
}

void KXPorPrivilegeCell::resetControls() {
    for (const auto& v : std::vector<std::shared_ptr<plat::View>>{moneyBg, moneyLabel, subtitleLabel, countLabel, getBtn}) {
        v->setHidden(true);
    }
}

void KXPorPrivilegeCell::binDataWithEvent(const std::string& event, const KXJHActivityData& data, long index) {
    PLAT_REQUIRE_MAIN_THREAD();
    const auto it = data.find(event);
    auto model = it != data.end() ? activityModelAs<KXJHPropsModel>(it->second) : nullptr;
    resetControls();
    propsmodel_ = model;
    if (!model) {
        showActivityEnded(true);
        contentBg->setHidden(true);
        return;
    }
    kxjh_purchase::showTexts<KXPorContentGiftCell>(*this, model->rule_1, model->title, model->rule_2, false);
    if (KXJHActivityNumber(model->menu_id) == 4) bottomTipLabel()->setFrame(s(plat::Rect{22, 482, 320, 22}));
    kxjh_purchase::queueDayGift(*this, model->day_gift_get, model->day_gift_get != 0 ? kDayGiftTakenP : kDayGiftOpenP, true);

    const auto& tiers = tiersOf(*model);
    showActivityEnded(tiers.empty());
    contentBg->setHidden(tiers.empty());
    if (tiers.empty()) return;
    currentindex_ = KXJHTierIndex(tiers, index);
    const long activity = KXJHActivityNumber(event);
    propsMenuVC->setDataType(activity);
    propsMenuVC->setPropsModel(model, currentindex_);
    rightDataVC->setUserInfo(userInfo());
    rightDataVC->bindViewWithPropsModel(model, activity, currentindex_);
    if (activity != 4) {
        moneyBg->setHidden(false);
        moneyLabel->setHidden(false);
        moneyLabel->setAttributedText(KXJHMoneyLine(activity, model->menu_info->total_money, plat::Font::named(kMoneyFont, s(11))));
    }
    showTier(-1);
}

// The header for the tier at `index` (-1: the bound one); a tap also rebinds the pane and tells
// the window.
void KXPorPrivilegeCell::showTier(long index) {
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
    if (selectBlock()) selectBlock()(currentindex_);
}

// The threshold line, right-aligned under the money plate.
void KXPorPrivilegeCell::setsubtitleLabelText(const std::string& total) {
    const plat::Font font = plat::Font::named(kThresholdFont, s(9));
    subtitleLabel->setHidden(false);
    subtitleLabel->setAttributedText(thresholdText(total, font));
    const double w = plat::boundingSize(KXJHThresholdText(total), font, {0, 0}, true).width;
    subtitleLabel->setFrame({moneyBg->frame().maxX() - w, moneyBg->frame().maxY() + s(2), w, s(12)});
}

// Id 4: the counting caption and the free-claim marker; the live buy button is in the pane.
void KXPorPrivilegeCell::sponsorLogicWithListModel(const std::shared_ptr<List>& tier) {
    if (!propsmodel_ || !tier) return;
    subtitleLabel->setHidden(true);
    countLabel->setHidden(true);
    countLabel->setText({});
    getBtn->setHidden(true);
    armCountdowns(*this, propsmodel_->menu_id, tiersOf(*propsmodel_), tier, countLabel);
    if (tier->is_open == 0 && tier->is_buy == 0) KXJHApplyTierButton(*getBtn, {true, KXJHButtonLook::Spent, "免费领取"}, s(14));
    if (tier->is_buy == 1) {
        KXJHCountdown::shareInstance().cancelTimer(KXJHPageCountdownKey(propsmodel_->menu_id, KXJHTierCountdownName(*tier)));
        countLabel->setHidden(true);
    }
}

void KXPorPrivilegeCell::dayGiftImageClick() {
    if (propsmodel_) claimDayGift(propsmodel_->menu_id, kDayGiftTakenP);
}

void KXJHRegisterPrivilegePages() {
    KXJHPageClasses::registerPage<KXJHPrivilegeCell>("KXJHPrivilegeCell");
    KXJHPageClasses::registerPage<KXPorPrivilegeCell>("KXPorPrivilegeCell");
}
