#include "props/activities/cumulative/total_charge_pages.h"

#include <algorithm>
#include "kit/data_format.h"
#include "kit/scaling.h"
#include "platform/dispatch/thread_check.h"
#include "platform/ui/color.h"
#include "platform/ui/font.h"
#include "platform/ui/image.h"
#include "platform/ui/text_engine.h"

#include "props/frame/content_controllers.h"
#include "props/kit/page_parts.h"
#include "props/kit/remaining_time.h"

namespace {

constexpr const char* kActivity = "6";
constexpr const char* kClaimPath = "/getprop/cumulative";
constexpr const char* kMoneyFont = "FZCuYuan-M03S";
constexpr const char* kTabFont = "YouSheBiaoTiHei";
const plat::Rect kDayGiftOpenL{483, 307, 62, 60}, kDayGiftTakenL{478, 305, 68, 55};
const plat::Rect kDayGiftOpenP{313, 465, 62, 60}, kDayGiftTakenP{305, 470, 68, 55};

const std::vector<std::shared_ptr<TCList>>& tiersOf(const KXTotalChargeModel* model) {
    static const std::vector<std::shared_ptr<TCList>> none;
    return model && model->menu_info ? model->menu_info->list : none;
}

// A countdown that ends a tier's activity runs only with time left.
bool counts(const TCList& tier) { return tier.refresh_time > 0; }

}  // namespace

plat::AttributedString KXJHActivityEndCaption(double remaining, const plat::Font& font) {
    static const std::string prefix = "活动结束：";
    const std::string text = KXJHRemainingTimeCaption(KXJHCaptionFormat::ActivityEnd, remaining);
    return KXJHAccentedText(prefix, text.substr(prefix.size()), "", font);
}

// ---- Tier tab ----------------------------------------------------------------------------------

KXTCMenuBtn::KXTCMenuBtn(const plat::Rect& frame) : plat::Button(frame, plat::ButtonType::Custom) { drawIt(); }

void KXTCMenuBtn::drawIt() {
    setBackgroundImage(plat::Image::named("ZIDUDIRE.bundle/gifts/btn_tc_unselected"), plat::control_state::Normal);
    setBackgroundImage(plat::Image::named("ZIDUDIRE.bundle/gifts/btn_tc_selected"), plat::control_state::Selected);
    setTitleColor(plat::Color::rgb255(103, 81, 48), plat::control_state::Normal);
    setTitleColor(plat::Color::rgb255(85, 53, 61), plat::control_state::Selected);
    titleLabel().setFont(plat::Font::named(kTabFont, 12 * scaling::landscapeScale()));
}

void KXTCMenuBtn::setModel(std::shared_ptr<TCList> model) {
    model_ = std::move(model);
    setTitle(model_ ? model_->title : std::string(), plat::control_state::Normal);
}

// ---- Landscape page ------------------------------------------------------------------------

KXTotalChargeCell::KXTotalChargeCell(std::string reuseIdentifier) : KXRightViewCell(std::move(reuseIdentifier)) {}

void KXTotalChargeCell::drawIt() {
    KXRightViewCell::drawIt();
    const auto& content = contentView();
    const plat::Rect title = titleLabel()->frame();
    ruleLabel()->setFrame({title.minX(), title.maxY() + s(5), s(545) - title.minX() - s(65), s(25)});

    scrollView = std::make_shared<plat::ScrollView>();
    scrollView->setShowsHorizontalScrollIndicator(false);
    scrollView->setFrame({title.minX() + s(12), s(120), s(479), s(23)});
    scrollView->setContentSize({s(479), s(23)});
    content->addSubview(scrollView);
    menuArray.clear();
    std::weak_ptr<plat::View> weak = weak_from_this();
    for (std::size_t k = 0; k < kTabCount; ++k) {
        auto tab = std::make_shared<KXTCMenuBtn>(s(plat::Rect{78.0 * static_cast<double>(k), 0, 78, 23}));
        tab->setSelected(k == 0);
        tab->setHidden(true);
        std::weak_ptr<KXTCMenuBtn> weakTab = tab;
        tab->addTarget(plat::control_event::TouchUpInside, [weak, weakTab](plat::Control&) {
            auto self = std::static_pointer_cast<KXTotalChargeCell>(weak.lock());
            if (self) self->tapTCPropsView(weakTab.lock());
        });
        scrollView->addSubview(tab);
        menuArray.push_back(tab);
    }

    moneyBg =
        KXJHMakeCaptionBox(*content, s(plat::Rect{321, 76, 159, 20}), s(plat::Rect{0, 0, 149, 20}), s(12), moneyLabel);
    countBg = KXJHMakeCaptionBox(*content, {s(321), moneyBg->frame().maxY() + s(2), s(159), s(20)},
                                 s(plat::Rect{0, 0, 149, 20}), s(12), countLabel);

    rewards_ = KXJHRewardTable::create(s(94));
    rewards_->claim = [weak](const std::shared_ptr<TCSBList>& reward) {
        if (auto self = std::static_pointer_cast<KXTotalChargeCell>(weak.lock())) self->claim(reward);
    };
    const double x = titleLeftLine()->frame().minX();
    const double y = scrollView->frame().maxY();
    rewards_->tableView()->setFrame({x, y, s(545) - x - s(65), s(367) - y});
    content->addSubview(rewards_->tableView());
}

void KXTotalChargeCell::showBoxes(bool shown) {
    for (const auto& v :
         std::vector<std::shared_ptr<plat::View>>{scrollView, moneyBg, countBg, rewards_->tableView()}) {
        v->setHidden(!shown);
    }
}

void KXTotalChargeCell::binDataWithEvent(const std::string& event, const KXJHActivityData& data, long) {
    PLAT_REQUIRE_MAIN_THREAD();
    if (event != kActivity) return;
    const auto it = data.find(event);
    tcmodel_ = it != data.end() ? activityModelAs<KXTotalChargeModel>(it->second) : nullptr;
    const KXTotalChargeModel model = tcmodel_ ? *tcmodel_ : KXTotalChargeModel{};
    topTipLabel()->setText(model.rule_1);
    auto title = titleLabel();
    title->setText(model.title);
    kxjh_page::queueDayGift(*this, model.day_gift_get, model.day_gift_get != 0 ? kDayGiftTakenL : kDayGiftOpenL, false);
    const plat::Size size = plat::boundingSize(model.title, title->font(), {0, 0}, true);
    title->setFrame({s(30), s(62), size.width, size.height});

    const auto& tiers = tiersOf(tcmodel_.get());
    showActivityEnded(tiers.empty());
    showBoxes(!tiers.empty());
    if (tiers.empty()) return;
    scrollView->setContentSize({s(78 * static_cast<double>(tiers.size())), s(28)});
    // A selected tab the shorter list no longer reaches gives way to the first, so the rows and
    // the claim never stay with a tier that is gone.
    const auto selected =
        std::find_if(menuArray.begin(), menuArray.end(), [](const auto& t) { return t->isSelected(); });
    if (selected == menuArray.end() || static_cast<std::size_t>(selected - menuArray.begin()) >= tiers.size()) {
        for (std::size_t k = 0; k < menuArray.size(); ++k)
            menuArray[k]->setSelected(k == 0);
    }
    std::vector<std::shared_ptr<KXTCMenuBtn>> counting;
    for (std::size_t k = 0; k < menuArray.size(); ++k) {
        const auto& tab = menuArray[k];
        if (k >= tiers.size()) {
            tab->setHidden(true);
            continue;
        }
        tab->setHidden(false);
        tab->setModel(tiers[k]);
        if (tiers[k] && counts(*tiers[k])) counting.push_back(tab);
        if (tab->isSelected()) tapTCPropsView(tab);
    }
    armCountdowns(counting);
}

void KXTotalChargeCell::tapTCPropsView(const std::shared_ptr<KXTCMenuBtn>& tab) {
    PLAT_REQUIRE_MAIN_THREAD();
    if (!tab || !tab->model()) return;
    for (const auto& t : menuArray)
        t->setSelected(t == tab);
    const auto& tier = tab->model();
    ruleLabel()->setText(tier->content);
    selectList_ = tier;
    rewards_->showTier(tier);
    moneyLabel->setAttributedText(KXJHMoneyLine(6, tier->total_money, plat::Font::named(kMoneyFont, s(12))));
    // The caption comes with the tier's next tick; until then the box shows no other tier's time.
    countLabel->setText({});
    countLabel->setHidden(!counts(*tier));
    countBg->setHidden(!counts(*tier));
}

void KXTotalChargeCell::armCountdowns(const std::vector<std::shared_ptr<KXTCMenuBtn>>& counting) {
    std::weak_ptr<plat::Label> label = countLabel;
    std::weak_ptr<plat::ImageView> box = countBg;
    const double fontSize = s(12);
    for (const auto& tab : counting) {
        const TCList& tier = *tab->model();
        std::weak_ptr<KXTCMenuBtn> weakTab = tab;
        armCountdown(
            tcmodel_->menu_id, tier.ID + tier.title, static_cast<double>(tier.refresh_time),
            [weakTab, label, box, id = tier.ID, fontSize](double remaining) {
                auto caption = label.lock();
                auto shownTab = weakTab.lock();
                if (!caption || !shownTab) return;
                if (remaining <= 0) {
                    caption->setHidden(true);
                    if (auto b = box.lock()) b->setHidden(true);
                } else if (shownTab->isSelected() && shownTab->model() && shownTab->model()->ID == id) {
                    caption->setAttributedText(
                        KXJHActivityEndCaption(remaining, plat::Font::named(kMoneyFont, fontSize)));
                }
            },
            tier.ID);
    }
}

void KXTotalChargeCell::claim(const std::shared_ptr<TCSBList>& reward) {
    PLAT_REQUIRE_MAIN_THREAD();
    if (!tcmodel_ || !reward || !selectList_) return;
    KXJHClaimProp(*claimGate(), *viewModel(), tcmodel_->menu_id, reward->full_id, selectList_->ID, kClaimPath,
                  userInfo(), eventSender());
}

void KXTotalChargeCell::dayGiftImageClick() {
    if (tcmodel_) claimDayGift(tcmodel_->menu_id, kDayGiftTakenL);
}

// ---- Portrait pane row ---------------------------------------------------------------------------

KXPorTotalChargeRightCell::KXPorTotalChargeRightCell(std::string reuseIdentifier)
    : KXJHTierContentCell(std::move(reuseIdentifier)) {
    setSelectionStyle(plat::TableViewCellSelectionStyle::None);
    setBackgroundColor(plat::Color::clear());
    contentView()->setBackgroundColor(plat::Color::clear());
    drawIt();
}

void KXPorTotalChargeRightCell::drawIt() {
    const double p = scaling::portraitScale();
    rewards_ = KXJHRewardTable::create(94 * p);
    // The row lives in a table whose cells are shared pointers to views; its table goes with it.
    rewards_->claim = [this](const std::shared_ptr<TCSBList>& reward) { claim(reward); };
    rewards_->tableView()->setFrame({0, 12 * p, 290 * p, 360 * p});
    contentView()->addSubview(rewards_->tableView());
}

void KXPorTotalChargeRightCell::bindViewWithPropsModel(const KXJHActivityModel& model, long index) {
    PLAT_REQUIRE_MAIN_THREAD();
    tcmodel_ = activityModelAs<KXTotalChargeModel>(model);
    listobj_ = KXJHTierAt(tiersOf(tcmodel_.get()), index);
    rewards_->showTier(listobj_);
}

void KXPorTotalChargeRightCell::claim(const std::shared_ptr<TCSBList>& reward) {
    PLAT_REQUIRE_MAIN_THREAD();
    if (!tcmodel_ || !listobj_ || !reward) return;
    if (!viewModel_) viewModel_ = KXJHPropsGiftsViewModel::create();
    std::weak_ptr<KXPorTotalChargeRightCell> weak =
        std::static_pointer_cast<KXPorTotalChargeRightCell>(shared_from_this());
    KXJHClaimProp(*claimGate_, *viewModel_, tcmodel_->menu_id, reward->full_id, listobj_->ID, kClaimPath, userInfo,
                  [weak](long type, const KXJHCellEventData& data) {
                      auto self = weak.lock();
                      if (self && self->eventHandlerBlock) self->eventHandlerBlock(type, data);
                  });
}

// ---- Portrait page ---------------------------------------------------------------------------

KXPorTotalChargeCell::KXPorTotalChargeCell(std::string reuseIdentifier)
    : KXPorContentGiftCell(std::move(reuseIdentifier)) {}

void KXPorTotalChargeCell::drawIt() {
    KXPorContentGiftCell::drawIt();
    const auto& content = contentView();
    auto panel = KXJHMakeTierPanel(*this, 45, 275, [](KXPorContentGiftCell& page, long index) {
        static_cast<KXPorTotalChargeCell&>(page).chooseTier(index);
    });
    contentBg = panel.contentBg;
    propsMenuVC = panel.column;
    rightDataVC = panel.pane;

    moneyBg =
        KXJHMakeCaptionBox(*content, s(plat::Rect{185, 34, 159, 16}), s(plat::Rect{0, 0, 157, 16}), s(11), moneyLabel);
    countBg =
        KXJHMakeCaptionBox(*content, s(plat::Rect{185, 52, 159, 16}), s(plat::Rect{0, 0, 157, 16}), s(11), countLabel);
    const plat::Rect title = titleLabel()->frame();
    ruleLabel()->setFrame({title.minX(), title.maxY() + s(12), s(200), s(40)});
}

void KXPorTotalChargeCell::showBoxes(bool shown) {
    for (const auto& v : std::vector<std::shared_ptr<plat::View>>{contentBg, moneyBg, countBg})
        v->setHidden(!shown);
}

void KXPorTotalChargeCell::binDataWithEvent(const std::string& event, const KXJHActivityData& data, long index) {
    PLAT_REQUIRE_MAIN_THREAD();
    if (event != kActivity) return;
    const auto it = data.find(event);
    tcmodel_ = it != data.end() ? activityModelAs<KXTotalChargeModel>(it->second) : nullptr;
    const KXTotalChargeModel model = tcmodel_ ? *tcmodel_ : KXTotalChargeModel{};
    kxjh_page::showTexts<KXPorContentGiftCell>(*this, model.rule_1, model.title, "", false);
    kxjh_page::queueDayGift(*this, model.day_gift_get, model.day_gift_get != 0 ? kDayGiftTakenP : kDayGiftOpenP, true);

    const auto& tiers = tiersOf(tcmodel_.get());
    showActivityEnded(tiers.empty());
    showBoxes(!tiers.empty());
    if (tiers.empty()) {
        listModel_ = nullptr;
        return;
    }
    // A remembered index past a list that shrank shows the first tier, in the column, the pane
    // and the header alike.
    const long k = KXJHTierIndex(tiers, index);
    listModel_ = tiers[static_cast<std::size_t>(k)];
    switchingData(listModel_);
    propsMenuVC->setDataType(6);
    propsMenuVC->setTotalChargeModel(tcmodel_, k);
    rightDataVC->setUserInfo(userInfo());
    rightDataVC->bindViewWithPropsModel(tcmodel_, 6, k);
}

void KXPorTotalChargeCell::switchingData(const std::shared_ptr<TCList>& tier) {
    PLAT_REQUIRE_MAIN_THREAD();
    if (!tier || !tcmodel_) return;
    ruleLabel()->setAttributedText(KXJHDataFormat::attContentText(tier->content));
    moneyLabel->setAttributedText(KXJHMoneyLine(6, tier->total_money, plat::Font::named(kMoneyFont, s(11))));
    countLabel->setText({});
    countLabel->setHidden(!counts(*tier));
    countBg->setHidden(!counts(*tier));

    std::weak_ptr<plat::Label> label = countLabel;
    std::weak_ptr<plat::ImageView> box = countBg;
    const double fontSize = s(12);
    for (const auto& other : tiersOf(tcmodel_.get())) {
        if (!other || !counts(*other)) continue;
        const bool shown = other->ID == tier->ID;
        armCountdown(
            tcmodel_->menu_id, other->title + other->ID, static_cast<double>(other->refresh_time),
            [label, box, shown, fontSize](double remaining) {
                auto caption = label.lock();
                if (!caption) return;
                if (remaining <= 0) {
                    caption->setHidden(true);
                    if (auto b = box.lock()) b->setHidden(true);
                } else if (shown) {
                    caption->setHidden(false);
                    caption->setAttributedText(
                        KXJHActivityEndCaption(remaining, plat::Font::named(kMoneyFont, fontSize)));
                }
            },
            tier->ID);
    }
}

void KXPorTotalChargeCell::chooseTier(long index) {
    if (!tcmodel_) return;
    const auto& tiers = tiersOf(tcmodel_.get());
    if (tiers.empty()) return;
    const long k = KXJHTierIndex(tiers, index);
    listModel_ = tiers[static_cast<std::size_t>(k)];
    switchingData(listModel_);
    rightDataVC->bindViewWithPropsModel(tcmodel_, 6, k);
    if (selectBlock()) selectBlock()(k);
}

void KXPorTotalChargeCell::dayGiftImageClick() {
    if (tcmodel_) claimDayGift(tcmodel_->menu_id, kDayGiftTakenP);
}

void KXJHRegisterTotalChargePages() {
    KXJHPageClasses::registerPage<KXTotalChargeCell>("KXTotalChargeCell");
    KXJHPageClasses::registerPage<KXPorTotalChargeCell>("KXPorTotalChargeCell");
    KXPorPrivilegeRightVc::registerHostedRow("KXPorTotalChargeRightCell", [](const std::string& id) {
        return std::make_shared<KXPorTotalChargeRightCell>(id);
    });
}
