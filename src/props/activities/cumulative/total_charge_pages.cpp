/*
 * Builds the landscape and portrait cumulative recharge pages from one template, together with the
 * landscape tier tab and the portrait row that lists rewards. `binDataWithEvent` stores the reply,
 * asks `KXJHTotalChargeRule` what to show, and then displays one tier: through `tapTCPropsView` in
 * landscape, through `switchingData` and the panel's column and pane in portrait. `tier_` holds
 * the tier on display, which a landscape claim reads at tap time. All tiers' countdowns write to
 * one shared label, so each tick has to know whether its tier is the visible one. `drawIt` must
 * run before any bind.
 */
#include "props/activities/cumulative/total_charge_pages.h"

#include <algorithm>
#include "kit/data_format.h"
#include "kit/scaling.h"
#include "platform/dispatch/thread_check.h"
#include "platform/dispatch/weak_call.h"
#include "platform/ui/color.h"
#include "platform/ui/font.h"
#include "platform/ui/image.h"
#include "platform/ui/text_engine.h"

#include "props/activities/cumulative/total_charge_logic.h"
#include "props/frame/content_controllers.h"
#include "props/frame/mall_fonts.h"
#include "props/frame/page_layout.h"
#include "props/kit/page_parts.h"
#include "props/kit/remaining_time.h"

namespace {

// The key of these pages in the activity data; the same activity is passed as the number 6 further
// down.
constexpr const char* kActivity = "6";
constexpr const char* kClaimPath = "/getprop/cumulative";

// Gives callers a list to walk even without a model or menu. It returns a reference, either to the
// static empty list or into the model, so the model has to outlive its use.
const std::vector<std::shared_ptr<TCList>>& tiersOf(const KXTotalChargeModel* model) {
    static const std::vector<std::shared_ptr<TCList>> none;
    return model && model->menu_info ? model->menu_info->list : none;
}

}  // namespace

// Where each piece of a twin lies, in design units of its own canvas.
struct KXJHTotalChargeLayout {
    // The daily gift comes to the front even when open.
    bool dayGiftFront;
    // The rule text under the title (its frame given), at the scale `f`; landscape to the panel edge.
    plat::Rect (*rule)(const plat::Rect& title, double f);
    // The one caption frame serves both the money box and the countdown box.
    plat::Rect moneyBg, captionLabel;
    // Portrait: the countdown box; landscape puts it 2 under the money box.
    plat::Rect countBg;
    double captionFont;
    // Portrait: the tier panel's pane.
    double paneX, paneWidth;
};

namespace {

const KXJHTotalChargeLayout kLandscape{
    .dayGiftFront = false,
    .rule =
        [](const plat::Rect& title, double f) {
            // The title's rectangle is already scaled, so only the constants are multiplied by
            // `f`. At scale 1 a title starting at 30 gets a rule text 545 - 30 - 65 = 450 wide.
            return plat::Rect{title.minX(), title.maxY() + 5 * f, 545 * f - title.minX() - 65 * f, 25 * f};
        },
    .moneyBg = {321, 76, 159, 20},
    .captionLabel = {0, 0, 149, 20},
    .countBg = {},
    .captionFont = 12,
    .paneX = 0,
    .paneWidth = 0,
};

const KXJHTotalChargeLayout kPortrait{
    .dayGiftFront = true,
    .rule =
        [](const plat::Rect& title, double f) {
            // Portrait uses a fixed 200 by 40 area whatever the title's position, since the money
            // and countdown boxes start at 185 higher up on the page.
            return plat::Rect{title.minX(), title.maxY() + 12 * f, 200 * f, 40 * f};
        },
    .moneyBg = {185, 34, 159, 16},
    .captionLabel = {0, 0, 157, 16},
    .countBg = {185, 52, 159, 16},
    .captionFont = 11,
    .paneX = 45,
    .paneWidth = 275,
};

}  // namespace

// Splits the finished caption into its fixed prefix and the time, so that the time can be
// accented. Both `size()` and `substr` count bytes, 15 for this prefix in UTF-8. The caption has
// to begin with exactly this prefix: other wording would be cut in the wrong place, and a shorter
// text would throw.
plat::AttributedString KXJHActivityEndCaption(double remaining, const plat::Font& font) {
    static const std::string prefix = "活动结束：";
    const std::string text = KXJHRemainingTimeCaption(KXJHCaptionFormat::ActivityEnd, remaining);
    return KXJHAccentedText(prefix, text.substr(prefix.size()), "", font);
}

// ---- Tier tab ----------------------------------------------------------------------------------

KXTCMenuBtn::KXTCMenuBtn(const plat::Rect& frame) : plat::Button(frame, plat::ButtonType::Custom) { drawIt(); }

// Artwork and title colour are both registered per control state, so `setSelected` alone switches
// the whole look.
void KXTCMenuBtn::drawIt() {
    setBackgroundImage(plat::Image::named("ZIDUDIRE.bundle/gifts/btn_tc_unselected"), plat::control_state::Normal);
    setBackgroundImage(plat::Image::named("ZIDUDIRE.bundle/gifts/btn_tc_selected"), plat::control_state::Selected);
    setTitleColor(kxjh_ink::kIdle, plat::control_state::Normal);
    setTitleColor(kxjh_ink::kTitle, plat::control_state::Selected);
    titleLabel().setFont(plat::Font::named(kxjh_font::kYouShe, 12 * scaling::landscapeScale()));
}

// The tab keeps the tier it was given, and `tapTCPropsView` reads it back from there. A null tier
// leaves an empty title.
void KXTCMenuBtn::setModel(std::shared_ptr<TCList> model) {
    model_ = std::move(model);
    setTitle(model_ ? model_->title : std::string(), plat::control_state::Normal);
}

// ---- Portrait pane row ---------------------------------------------------------------------------

KXPorTotalChargeRightCell::KXPorTotalChargeRightCell(std::string reuseIdentifier)
    : KXJHTierContentCell(std::move(reuseIdentifier)) {
    setSelectionStyle(plat::TableViewCellSelectionStyle::None);
    setBackgroundColor(plat::Color::clear());
    contentView()->setBackgroundColor(plat::Color::clear());
    drawIt();
}

// Runs from the constructor, where no shared pointer to the row exists yet; that is why `claim`
// makes its weak pointer only when it is called.
void KXPorTotalChargeRightCell::drawIt() {
    const double p = scaling::portraitScale();
    rewards_ = KXJHRewardTable::create(94 * p);
    // The row lives in a table whose cells are shared pointers to views; its table goes with it.
    rewards_->claim = [this](const std::shared_ptr<TCSBList>& reward) { claim(reward); };
    rewards_->tableView()->setFrame({0, 12 * p, 290 * p, 360 * p});
    contentView()->addSubview(rewards_->tableView());
}

// Stores the model and the tier together, because `claim` takes the menu id from one and the tier
// id from the other.
void KXPorTotalChargeRightCell::bindViewWithPropsModel(const KXJHActivityModel& model, long index) {
    PLAT_REQUIRE_MAIN_THREAD();
    tcmodel_ = activityModelAs<KXTotalChargeModel>(model);
    listobj_ = KXJHTierAt(tiersOf(tcmodel_.get()), index);
    rewards_->showTier(listobj_);
}

void KXPorTotalChargeRightCell::claim(const std::shared_ptr<TCSBList>& reward) {
    PLAT_REQUIRE_MAIN_THREAD();
    // A claim needs the reply, the tier and the reward, since each supplies one of the ids sent.
    if (!tcmodel_ || !listobj_ || !reward) return;
    // Created at the first claim and kept for later ones, so rows that are never claimed from
    // don't make one.
    if (!viewModel_) viewModel_ = KXJHPropsGiftsViewModel::create();
    std::weak_ptr<KXPorTotalChargeRightCell> weak =
        std::static_pointer_cast<KXPorTotalChargeRightCell>(shared_from_this());
    KXJHClaimProp(*claimGate_, *viewModel_, tcmodel_->menu_id, reward->full_id, listobj_->ID, kClaimPath, userInfo,
                  plat::weakly(weak, [](KXPorTotalChargeRightCell& row, long type, const KXJHCellEventData& data) {
                      // The handler is looked up when the answer arrives, not when the claim
                      // starts, so one set or cleared in between is respected.
                      if (row.eventHandlerBlock) row.eventHandlerBlock(type, data);
                  }));
}

// ---- Pages -----------------------------------------------------------------------------------

template <class Base>
KXJHTotalChargePage<Base>::KXJHTotalChargePage(std::string reuseIdentifier)
    : Base(std::move(reuseIdentifier)), layout_(Base::kIsLandscape ? kLandscape : kPortrait) {}

// Builds the page around what the base has already made: the title's frame, the content view and,
// in landscape, the title line all come from `Base::drawIt`, which therefore runs first. Landscape
// gets a strip of tabs with a reward table below it, portrait a column and pane. The money and
// countdown boxes are common to both.
template <class Base>
void KXJHTotalChargePage<Base>::drawIt() {
    Base::drawIt();
    const KXJHTotalChargeLayout& L = layout_;
    const auto& content = this->contentView();
    const plat::Rect title = this->titleLabel()->frame();
    // Tabs and the reward table belong to the page, so their callbacks hold it weakly to avoid a
    // cycle.
    std::weak_ptr<KXJHTotalChargePage> weak =
        std::static_pointer_cast<KXJHTotalChargePage>(this->weak_from_this().lock());
    this->ruleLabel()->setFrame(L.rule(title, this->scale()));
    if constexpr (Base::kIsLandscape) {
        scrollView = std::make_shared<plat::ScrollView>();
        scrollView->setShowsHorizontalScrollIndicator(false);
        scrollView->setFrame({title.minX() + this->s(12), this->s(120), this->s(479), this->s(23)});
        scrollView->setContentSize({this->s(479), this->s(23)});
        content->addSubview(scrollView);
        // A tab's position in `menuArray` is also its tier's position in the reply, so the array
        // starts empty and is filled in order.
        menuArray.clear();
        // The number of tabs is fixed here. They start hidden, and each bind fills and shows those
        // that have a tier.
        for (std::size_t k = 0; k < kTabCount; ++k) {
            // Tabs stand edge to edge, 78 wide: tab 0 at 0, tab 1 at 78, tab 2 at 156.
            auto tab = std::make_shared<KXTCMenuBtn>(this->s(plat::Rect{78.0 * static_cast<double>(k), 0, 78, 23}));
            // The first tab starts selected, so the first bind finds a pick of 0.
            tab->setSelected(k == 0);
            tab->setHidden(true);
            std::weak_ptr<KXTCMenuBtn> weakTab = tab;
            tab->addTarget(plat::control_event::TouchUpInside, plat::weakly(weak, [weakTab](KXJHTotalChargePage& self) {
                               self.tapTCPropsView(weakTab.lock());
                           }));
            scrollView->addSubview(tab);
            menuArray.push_back(tab);
        }
        // The tier's rewards on the page, under the tabs (portrait lists them in the pane's row).
        rewards_ = KXJHRewardTable::create(this->s(94));
        rewards_->claim = plat::weakly(weak, &KXJHTotalChargePage::claim);
        const double x = this->titleLeftLine()->frame().minX();
        const double y = scrollView->frame().maxY();
        // The table runs from the tabs' lower edge, 120 + 23 = 143, to 367, which makes it 224
        // high in design units. Its right edge is at 545 - 65 = 480.
        rewards_->tableView()->setFrame({x, y, this->s(545) - x - this->s(65), this->s(367) - y});
        content->addSubview(rewards_->tableView());
    } else {
        // The callback receives the page as its base type; the cast back is valid because the
        // panel is made for this very page.
        auto panel = KXJHMakeTierPanel(*this, L.paneX, L.paneWidth, [](KXPorContentGiftCell& page, long index) {
            static_cast<KXJHTotalChargePage&>(page).chooseTier(index);
        });
        contentBg = panel.contentBg;
        propsMenuVC = panel.column;
        rightDataVC = panel.pane;
    }

    moneyBg =
        KXJHMakeCaptionBox(*content, this->s(L.moneyBg), this->s(L.captionLabel), this->s(L.captionFont), moneyLabel);
    // Landscape derives the box from the money box, which must exist by now: its top is 76 + 20 +
    // 2 = 98 design units.
    const plat::Rect countBox = Base::kIsLandscape
                                    ? plat::Rect{this->s(L.moneyBg.minX()), moneyBg->frame().maxY() + this->s(2),
                                                 this->s(L.moneyBg.width()), this->s(L.moneyBg.height())}
                                    : this->s(L.countBg);
    countBg = KXJHMakeCaptionBox(*content, countBox, this->s(L.captionLabel), this->s(L.captionFont), countLabel);
}

// Shows or hides everything that belongs to a running activity. Pieces the orientation doesn't
// have are null and are skipped, such as the tabs and the reward table in portrait.
template <class Base>
void KXJHTotalChargePage<Base>::showBoxes(bool shown) {
    // What the page has of the tabs and rewards (landscape) or the tier panel (portrait).
    for (const auto& v : std::vector<std::shared_ptr<plat::View>>{contentBg, scrollView, moneyBg, countBg,
                                                                  rewards_ ? rewards_->tableView() : nullptr}) {
        if (v) v->setHidden(!shown);
    }
}

// Takes a reply and puts one tier on display, keeping the earlier choice where the list still
// reaches it. Landscape takes that choice from its selected tab and ignores `index`; portrait
// takes it from `index`, where a negative value means no choice.
template <class Base>
void KXJHTotalChargePage<Base>::binDataWithEvent(const std::string& event, const KXJHActivityData& data, long index) {
    PLAT_REQUIRE_MAIN_THREAD();
    if (event != kActivity) return;
    const auto it = data.find(event);
    // A reply without this activity clears the stored model. The list is then empty, which leads
    // to the ended notice.
    tcmodel_ = it != data.end() ? activityModelAs<KXTotalChargeModel>(it->second) : nullptr;
    // A default model stands in for a missing one, so the texts below can be set without null
    // checks.
    const KXTotalChargeModel model = tcmodel_ ? *tcmodel_ : KXTotalChargeModel{};
    if constexpr (Base::kIsLandscape) {
        // The landscape rule text is the tier's, shown with the tier.
        this->topTipLabel()->setText(model.rule_1);
        auto title = this->titleLabel();
        title->setText(model.title);
        const plat::Size size = plat::boundingSize(model.title, title->font(), {0, 0}, true);
        title->setFrame({this->s(30), this->s(62), size.width, size.height});
    } else {
        kxjh_page::showTexts<Base>(*this, model.rule_1, model.title, "", false);
    }
    kxjh_page::queueDayGift(*this, model.day_gift_get, layout_.dayGiftFront);

    const auto& tiers = tiersOf(tcmodel_.get());
    // Left empty when there is no earlier choice, which the rule answers with the first tier.
    std::optional<std::size_t> picked;
    if constexpr (Base::kIsLandscape) {
        const auto selected =
            std::find_if(menuArray.begin(), menuArray.end(), [](const auto& t) { return t->isSelected(); });
        if (selected != menuArray.end()) picked = static_cast<std::size_t>(selected - menuArray.begin());
    } else {
        if (index >= 0) picked = static_cast<std::size_t>(index);
    }
    const KXJHTotalChargeShow show = KXJHTotalChargeRule(tiers, picked);
    this->showActivityEnded(show.ended);
    // Has to come before the tier is shown: this reveals the countdown box, and showing a tier
    // without time left hides it again.
    showBoxes(!show.ended);
    if constexpr (Base::kIsLandscape) {
        if (show.ended) return;
        // The strip's content follows the tier count, so three tiers give 234 units, which fit the
        // 479-wide strip without scrolling.
        scrollView->setContentSize({this->s(78 * static_cast<double>(tiers.size())), this->s(28)});
        // True when the rule replaced the pick or there was none. If tab 2 was selected and the
        // new list has two tiers, `shown` is 0 and the selection moves to tab 0.
        if (picked != show.shown) {
            for (std::size_t k = 0; k < menuArray.size(); ++k)
                menuArray[k]->setSelected(k == show.shown);
        }
        std::vector<std::shared_ptr<KXTCMenuBtn>> counting;
        for (std::size_t k = 0; k < menuArray.size(); ++k) {
            const auto& tab = menuArray[k];
            // Tabs without a tier in this reply are only hidden, ready for a longer list later.
            if (k >= tiers.size()) {
                tab->setHidden(true);
                continue;
            }
            tab->setHidden(false);
            // The tier goes in before the tab is tapped below, because the tap reads it from the
            // tab.
            tab->setModel(tiers[k]);
            // A true entry also means the tier isn't null, which lets `armCountdowns` dereference
            // it unchecked.
            if (show.counting[k]) counting.push_back(tab);
            if (tab->isSelected()) tapTCPropsView(tab);
        }
        // Armed last, after the selected tab has cleared the caption, so that the clearing can't
        // wipe out a tick's text.
        armCountdowns(counting);
    } else {
        // The column and the pane are left as they are, since `showBoxes` has already hidden their
        // panel.
        if (show.ended) {
            tier_ = nullptr;
            return;
        }
        // The column, the pane and the header show the same tier.
        const auto k = static_cast<long>(show.shown);
        // `shown` is always inside a list that isn't empty, so this subscript needs no further
        // check.
        tier_ = tiers[show.shown];
        switchingData(tier_);
        propsMenuVC->setDataType(6);
        propsMenuVC->setTotalChargeModel(tcmodel_, k);
        rightDataVC->setUserInfo(this->userInfo());
        rightDataVC->bindViewWithPropsModel(tcmodel_, 6, k);
    }
}

// The orientation-only members keep their bodies under `if constexpr` as well: clang instantiates
// constrained members with the class even when their constraints fail.
template <class Base>
void KXJHTotalChargePage<Base>::tapTCPropsView(const std::shared_ptr<KXTCMenuBtn>& tab) requires Base::kIsLandscape {
    if constexpr (Base::kIsLandscape) {
        PLAT_REQUIRE_MAIN_THREAD();
        // The tab comes from a weak pointer and may be gone, or its tier may be null; in both
        // cases the page keeps the tier it shows.
        if (!tab || !tab->model()) return;
        // Selects the tapped tab and clears the others, so one tab at most is selected; the next
        // bind and the countdown ticks rely on this.
        for (const auto& t : menuArray)
            t->setSelected(t == tab);
        const auto& tier = tab->model();
        this->ruleLabel()->setText(tier->content);
        // Rewards and `tier_` change together, so a claim from the table sends the id of the tier
        // whose rewards are listed.
        tier_ = tier;
        rewards_->showTier(tier);
        moneyLabel->setAttributedText(
            KXJHMoneyLine(6, tier->total_money, plat::Font::named(kxjh_font::kCuYuan, this->s(layout_.captionFont))));
        // The caption comes with the tier's next tick; until then the box shows no other tier's time.
        countLabel->setText({});
        // Landscape ticks never unhide the caption or its box, so both are brought back here when
        // the new tier has time left.
        countLabel->setHidden(!KXJHTotalChargeCounts(*tier));
        countBg->setHidden(!KXJHTotalChargeCounts(*tier));
    }
}

template <class Base>
void KXJHTotalChargePage<Base>::armCountdowns(
    const std::vector<std::shared_ptr<KXTCMenuBtn>>& counting) requires Base::kIsLandscape {
    if constexpr (Base::kIsLandscape) {
        // The callbacks hold the views weakly and not the page itself, so a running countdown
        // keeps none of them alive.
        std::weak_ptr<plat::Label> label = countLabel;
        std::weak_ptr<plat::ImageView> box = countBg;
        // Scaled in advance, because the callback has no page from which to get the scale.
        const double fontSize = this->s(12);
        for (const auto& tab : counting) {
            const TCList& tier = *tab->model();
            std::weak_ptr<KXTCMenuBtn> weakTab = tab;
            this->armCountdown(
                tcmodel_->menu_id, tier.ID + tier.title, static_cast<double>(tier.refresh_time),
                [weakTab, label, box, id = tier.ID, fontSize](double remaining) {
                    // Tabs are reused from reply to reply, so a tick writes only if its tab is
                    // selected and still carries the tier it was armed for. A countdown left from
                    // an earlier reply fails the id test and leaves the caption alone.
                    auto caption = label.lock();
                    auto shownTab = weakTab.lock();
                    if (!caption || !shownTab) return;
                    if (remaining <= 0) {
                        caption->setHidden(true);
                        if (auto b = box.lock()) b->setHidden(true);
                    } else if (shownTab->isSelected() && shownTab->model() && shownTab->model()->ID == id) {
                        caption->setAttributedText(
                            KXJHActivityEndCaption(remaining, plat::Font::named(kxjh_font::kCuYuan, fontSize)));
                    }
                },
                tier.ID);
        }
    }
}

template <class Base>
void KXJHTotalChargePage<Base>::claim(const std::shared_ptr<TCSBList>& reward) requires Base::kIsLandscape {
    if constexpr (Base::kIsLandscape) {
        PLAT_REQUIRE_MAIN_THREAD();
        // Needs a reply, a reward and a tier on display. Portrait has no such method on the page,
        // because the row in its pane makes the claim.
        if (!tcmodel_ || !reward || !tier_) return;
        KXJHClaimProp(*this->claimGate(), *this->viewModel(), tcmodel_->menu_id, reward->full_id, tier_->ID, kClaimPath,
                      this->userInfo(), this->eventSender());
    }
}

template <class Base>
void KXJHTotalChargePage<Base>::switchingData(const std::shared_ptr<TCList>& tier) requires(!Base::kIsLandscape) {
    if constexpr (!Base::kIsLandscape) {
        PLAT_REQUIRE_MAIN_THREAD();
        // Without a tier or a reply the header keeps what it shows.
        if (!tier || !tcmodel_) return;
        this->ruleLabel()->setAttributedText(KXJHDataFormat::attContentText(tier->content));
        moneyLabel->setAttributedText(
            KXJHMoneyLine(6, tier->total_money, plat::Font::named(kxjh_font::kCuYuan, this->s(layout_.captionFont))));
        // Cleared at once so that the previous tier's time isn't read as this one's; the next tick
        // of the shown tier fills it.
        countLabel->setText({});
        countLabel->setHidden(!KXJHTotalChargeCounts(*tier));
        countBg->setHidden(!KXJHTotalChargeCounts(*tier));

        std::weak_ptr<plat::Label> label = countLabel;
        std::weak_ptr<plat::ImageView> box = countBg;
        const double fontSize = this->s(12);
        // Arms every tier that has time left, not just the one on display; tiers without time are
        // skipped.
        for (const auto& other : tiersOf(tcmodel_.get())) {
            if (!other || !KXJHTotalChargeCounts(*other)) continue;
            // Fixed when the countdown is armed, unlike landscape, where each tick looks at the
            // tab. A change of tier must therefore come through here again, as `binDataWithEvent`
            // and `chooseTier` both do.
            const bool shown = other->ID == tier->ID;
            this->armCountdown(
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
                            KXJHActivityEndCaption(remaining, plat::Font::named(kxjh_font::kCuYuan, fontSize)));
                    }
                },
                tier->ID);
        }
    }
}

template <class Base>
void KXJHTotalChargePage<Base>::chooseTier(long index) requires(!Base::kIsLandscape) {
    if constexpr (!Base::kIsLandscape) {
        // A choice made in the column before any reply, or with an empty list, changes nothing.
        if (!tcmodel_) return;
        const auto& tiers = tiersOf(tcmodel_.get());
        if (tiers.empty()) return;
        // The result is used directly as a subscript, so it has to lie inside the list; the empty
        // list was ruled out above.
        const long k = KXJHTierIndex(tiers, index);
        tier_ = tiers[static_cast<std::size_t>(k)];
        switchingData(tier_);
        // Only the header and the pane are refreshed, since the choice came from the column
        // itself.
        rightDataVC->bindViewWithPropsModel(tcmodel_, 6, k);
        // Reports the resolved index, not the requested one, so the listener learns which tier is
        // really on display.
        if (this->selectBlock()) this->selectBlock()(k);
    }
}

template <class Base>
void KXJHTotalChargePage<Base>::dayGiftImageClick() {
    // Without a reply there is no menu id to claim with, so the tap does nothing.
    if (tcmodel_) this->claimDayGift(tcmodel_->menu_id, this->dayGiftFrames().taken);
}

// The template's member bodies are defined in this source file, so both pages have to be
// instantiated here for other sources to link against them.
template class KXJHTotalChargePage<KXRightViewCell>;
template class KXJHTotalChargePage<KXPorContentGiftCell>;

// Registers both pages for activity 6, and the portrait row under its name with a factory that
// passes on the reuse id. This has to run before the pages are looked up there.
void KXJHRegisterTotalChargePages() {
    KXJHPageClasses::registerTwins<KXTotalChargeCell, KXPorTotalChargeCell>({6});
    KXPorPrivilegeRightVc::registerHostedRow("KXPorTotalChargeRightCell", [](const std::string& id) {
        return std::make_shared<KXPorTotalChargeRightCell>(id);
    });
}
