/*
 * Shows a pop-up where the player claims tokens for minutes spent online and buys two kinds of
 * token, singly or by ten. The rules go into `listArray_`, which the table reads; `show` reloads
 * it, so rules are set before showing. A claim tap runs from the row's event block to the shop's
 * `claim`, which asks the server and, on success, swaps the list entry for a claimed copy and
 * reloads. Purchases are not made here: a buy tap only passes a button index to `buyBlock_`.
 * Handlers hold the shop weakly, so a late answer finds either a living shop or nothing to update.
 */
#include "props/activities/luckycard/buy_luck_flop_view.h"

#include <cstdio>

#include "kit/overlay.h"
#include "kit/scaling.h"
#include "platform/dispatch/queue.h"
#include "platform/dispatch/thread_check.h"
#include "platform/dispatch/weak_call.h"
#include "platform/ui/color.h"
#include "platform/ui/font.h"
#include "platform/ui/image.h"
#include "props/core/network_manager.h"
#include "props/core/props_windows.h"
#include "props/frame/mall_fonts.h"
#include "props/frame/page_layout.h"
#include "props/frame/pop_parts.h"

namespace {

constexpr const char* kPanelArt = "ZIDUDIRE.bundle/portrait/frame_luckflop";
constexpr const char* kLiveArt = "ZIDUDIRE.bundle/gifts/time_btn_normal";
constexpr const char* kDeadArt = "ZIDUDIRE.bundle/gifts/time_btn_disabled";

// A white caption with a brown outline, as on the mall's gold buttons.
plat::AttributedString embossed(const std::string& text, double size) {
    plat::TextAttributes a;
    a.font = plat::Font::named(kxjh_font::kYouShe, size);
    a.foregroundColor = plat::Color::whiteColor();
    a.strokeWidth = -2;
    a.strokeColor = kxjh_ink::kButtonBrown;
    plat::AttributedString s;
    s.append(text, a);
    return s;
}

// The caption for buttons that cannot be tapped: same font as the live one, but flat brown without
// an outline.
plat::AttributedString plain(const std::string& text, double size) {
    plat::TextAttributes a;
    a.font = plat::Font::named(kxjh_font::kYouShe, size);
    a.foregroundColor = kxjh_ink::kButtonBrown;
    plat::AttributedString s;
    s.append(text, a);
    return s;
}

// The kind's token icon and name over a pair of buy buttons.
plat::AttributedString kindCaption(const char* icon, const char* name, double size) {
    plat::AttributedString s =
        plat::AttributedString::withAttachment({plat::Image::named(icon), {0, -3, size + 2, size + 2}});
    plat::TextAttributes a;
    a.font = plat::Font::boldSystemFont(size);
    a.foregroundColor = plat::Color::rgb255(136, 98, 69);
    s.append(std::string(" ") + name, a);
    return s;
}

std::string rowText(const LFTime_rules& rule) {
    // The buffer has room to spare: 14 Chinese characters take 42 bytes in UTF-8 and two 64-bit
    // numbers at most 20 each, so 83 bytes with the terminator. `snprintf` would cut a longer text
    // instead of overrunning.
    char text[160];
    std::snprintf(text, sizeof text, "在线%lld分钟，可获得%lld个白金令牌。", static_cast<long long>(rule.online_times),
                  static_cast<long long>(rule.get_nums));
    return text;
}

}  // namespace

// ---- Row ----------------------------------------------------------------------------------------

KXJHLuckFlopSubViewCell::KXJHLuckFlopSubViewCell(std::string reuseIdentifier)
    : plat::TableViewCell(std::move(reuseIdentifier)) {
    setSelectionStyle(plat::TableViewCellSelectionStyle::None);
    setBackgroundColor(plat::Color::clear());
    contentView()->setBackgroundColor(plat::Color::clear());
    // The scale is read once here, so the frames and the label's font keep the value from the
    // row's creation.
    const double f = scaling::currentScale();
    contentLabel = std::make_shared<plat::Label>();
    contentLabel->setFrame({0, 5 * f, 220 * f, 40 * f});
    contentLabel->setFont(plat::Font::named("FZLanTingKanHei-R-GBK", 12 * f));
    // Zero lifts the line limit, letting a long rule wrap within the 220-wide label instead of
    // being cut to one line.
    contentLabel->setNumberOfLines(0);
    contentLabel->setTextColor(plat::Color::rgb255(136, 98, 69));
    contentLabel->setTextAlignment(plat::TextAlignment::Left);
    contentView()->addSubview(contentLabel);
    getBtn = std::make_shared<plat::Button>(plat::Rect{220 * f, 12 * f, 60 * f, 26 * f}, plat::ButtonType::Custom);
    // No weak pointer to the row can be had inside its constructor, so the handler captures
    // `this`. The button must therefore not send taps after the row is gone, which matters to
    // anyone keeping `getBtn` elsewhere.
    getBtn->addTarget(plat::control_event::TouchUpInside, [this](plat::Control&) { getBtnClick(); });
    contentView()->addSubview(getBtn);
}

// Draws the row from the record's `is_get`: 1 can be claimed, 2 is already claimed, and other
// values read as not reached. A null rule is drawn from a default record.
void KXJHLuckFlopSubViewCell::binRuleData(const std::shared_ptr<LFTime_rules>& rule) {
    PLAT_REQUIRE_MAIN_THREAD();
    model_ = rule;
    const LFTime_rules r = rule ? *rule : LFTime_rules{};
    contentLabel->setText(rowText(r));
    // Touches are turned off first and back on only for state 1, so a reused row cannot keep the
    // live button of the record it showed before.
    getBtn->setUserInteractionEnabled(false);
    if (r.is_get == 1) {
        getBtn->setAttributedTitle(embossed("领 取", 14 * scaling::currentScale()), plat::control_state::Normal);
        getBtn->setBackgroundImage(plat::Image::named(kLiveArt), plat::control_state::Normal);
        getBtn->setUserInteractionEnabled(true);
    } else {
        getBtn->setAttributedTitle(plain(r.is_get == 2 ? "已领取" : "未达成", 14 * scaling::currentScale()),
                                   plat::control_state::Normal);
        getBtn->setBackgroundImage(plat::Image::named(kDeadArt), plat::control_state::Normal);
    }
}

// Changes only the button; `model_` keeps its `is_get`, so the next `binRuleData` draws whatever
// its record says.
void KXJHLuckFlopSubViewCell::showClaimed() {
    getBtn->setUserInteractionEnabled(false);
    getBtn->setBackgroundImage(plat::Image::named(kDeadArt), plat::control_state::Normal);
    getBtn->setAttributedTitle(plain("已领取", 14 * scaling::currentScale()), plat::control_state::Normal);
}

void KXJHLuckFlopSubViewCell::getBtnClick() {
    PLAT_REQUIRE_MAIN_THREAD();
    if (!eventHandlerBlock_) return;
    // The minutes double as the reward's id: a rule for 30 minutes sends "30", and a row without a
    // model sends "0".
    const long long minutes = model_ ? static_cast<long long>(model_->online_times) : 0;
    eventHandlerBlock_(kClaimEvent, plat::Json{{"good_id", std::to_string(minutes)}});
}

// ---- Shop ---------------------------------------------------------------------------------------

std::shared_ptr<KXJHBuyLuckFlopView> KXJHBuyLuckFlopView::create() { return kxjh_pop::drawn<KXJHBuyLuckFlopView>(); }

void KXJHBuyLuckFlopView::drawIt() {
    PLAT_REQUIRE_MAIN_THREAD();
    const bool landscape = KXJHIsLandscapeNow();
    const double f = kxjh_pop::scale();
    // The portrait panel is 5 narrower and its content sits 10 further left.
    const double dx = landscape ? 0 : -10;
    // Maps design coordinates to the panel, shifting x before scaling. The first buy button at x
    // 63 stays at 63 in landscape and lands at 53 in portrait, times `f`.
    const auto at = [f, dx](double x, double y, double w, double h) {
        return plat::Rect{(x + dx) * f, y * f, w * f, h * f};
    };

    backBg = kxjh_pop::panel(kPanelArt);
    backBg->setFrame(at(0, 0, 360, 286));
    addSubview(backBg);
    closeBtn = kxjh_pop::artButton(kxjh_pop::kCloseArt, self(), &KXJHBuyLuckFlopView::dissmiss);
    closeBtn->setFrame(at(345, 10, 36, 36));
    addSubview(closeBtn);

    std::weak_ptr<KXJHBuyLuckFlopView> weak = self();
    // Builds one buy button at the given x, all on one line at y 253. The handler hands the tapped
    // button itself to `buyButtonClick`, which works out which of the four it is, so one handler
    // body serves them all.
    const auto buy = [&](const char* title, double x) {
        auto b = kxjh_pop::artButton(kLiveArt);
        b->setFrame(at(x, 253, 62, 30));
        b->setAttributedTitle(embossed(title, 16 * f), plat::control_state::Normal);
        b->addTarget(plat::control_event::TouchUpInside, [weak](plat::Control& sender) {
            auto me = weak.lock();
            auto* button = dynamic_cast<plat::Button*>(&sender);
            if (me && button) me->buyButtonClick(*button);
        });
        addSubview(b);
        return b;
    };
    baijin_one = buy("买1个", 63);
    baijin_ten = buy("买10个", 130);
    zhizun_one = buy("买1个", 218);
    zhizun_ten = buy("买10个", 285);

    // Which pair buys which kind: the token's icon and name above each pair.
    const auto caption = [&](const char* icon, const char* name, double x) {
        // Each caption is 129 wide from the x of its pair's left button, which centres it over the
        // pair: the left pair runs from 63 to 192 (130 + 62).
        auto l = std::make_shared<plat::Label>();
        l->setFrame(at(x, 231, 129, 18));
        l->setTextAlignment(plat::TextAlignment::Center);
        l->setAttributedText(kindCaption(icon, name, 11 * f));
        addSubview(l);
        return l;
    };
    baijinCaption = caption("ZIDUDIRE.bundle/gifts/card_count_baijin", "白金令牌", 63);
    zhizunCaption = caption("ZIDUDIRE.bundle/gifts/card_count_zhizun", "至尊令牌", 218);

    tableView = std::make_shared<plat::TableView>();
    tableView->setFrame(at(65, 50, 290, 160));
    tableView->setBackgroundColor(plat::Color::clear());
    tableView->setSeparatorStyle(plat::TableViewCellSeparatorStyle::None);
    tableView->setShowsVerticalScrollIndicator(false);
    tableView->setBounces(false);
    tableView->setContentInsetAdjustmentBehavior(plat::ContentInsetAdjustmentBehavior::Never);
    tableView->setEstimatedRowHeight(50 * f);
    // The same identifier is used for dequeuing in `cellForRowAtIndexPath`, where the result is
    // cast statically to this class; the two must change together.
    tableView->registerClass<KXJHLuckFlopSubViewCell>("KXJHLuckFlopSubViewCell");
    tableView->setDataSource(std::static_pointer_cast<plat::TableViewDataSource>(self()));
    tableView->setDelegate(std::static_pointer_cast<plat::TableViewDelegate>(self()));
    addSubview(tableView);
    // The close button lies above the table.
    addSubview(closeBtn);
}

// Keeps the rules as given in `ruleArray_` and a working list in `listArray_`. Both hold the same
// record objects at first; `markClaimed` later replaces entries in the working list only. Nothing
// is redrawn here.
void KXJHBuyLuckFlopView::setRuleArray(KXJHTimeRules rules) {
    ruleArray_ = std::move(rules);
    listArray_ = ruleArray_;
}

void KXJHBuyLuckFlopView::show() {
    PLAT_REQUIRE_MAIN_THREAD();
    const double width = KXJHIsLandscapeNow() ? 380 : 375;
    // The table is reloaded only when the presenter reports success, and this is what brings in
    // rules set since the last reload.
    if (presenter_.show(shared_from_this(), kxjh_pop::scaled({0, 0, width, 286}).size)) tableView->reloadData();
}

void KXJHBuyLuckFlopView::dissmiss() {
    PLAT_REQUIRE_MAIN_THREAD();
    presenter_.close(shared_from_this(), {closeBtn}, {}, KXJHPopPresenter::BlockOrder::AfterRemoval);
}

void KXJHBuyLuckFlopView::buyButtonClick(const plat::Button& sender) {
    PLAT_REQUIRE_MAIN_THREAD();
    // The order is the contract with `buyBlock_`: 0 and 1 are one and ten of the first kind, 2 and
    // 3 one and ten of the second. Reordering the list would change what a tap buys.
    const std::vector<plat::Button*> buttons = {baijin_one.get(), baijin_ten.get(), zhizun_one.get(), zhizun_ten.get()};
    for (std::size_t index = 0; index < buttons.size(); ++index) {
        // Compares addresses, so a button that is not one of the four does nothing.
        if (buttons[index] == &sender) {
            if (buyBlock_) buyBlock_(static_cast<long>(index));
            return;
        }
    }
}

long KXJHBuyLuckFlopView::numberOfRowsInSection(plat::TableView&, long) { return static_cast<long>(listArray_.size()); }

std::optional<double> KXJHBuyLuckFlopView::heightForRowAtIndexPath(plat::TableView&, plat::IndexPath) {
    // The 160-high table shows a little over three rows at 50 in landscape, and more at 44 in
    // portrait.
    return (KXJHIsLandscapeNow() ? 50 : 44) * kxjh_pop::scale();
}

std::shared_ptr<plat::TableViewCell> KXJHBuyLuckFlopView::cellForRowAtIndexPath(plat::TableView& table,
                                                                                plat::IndexPath path) {
    auto row =
        std::static_pointer_cast<KXJHLuckFlopSubViewCell>(table.dequeueReusableCell("KXJHLuckFlopSubViewCell", path));
    const auto index = static_cast<std::size_t>(path.row);
    // An index beyond the list gives a null rule, which is drawn as a default record and which
    // `claim` ignores.
    const auto rule = index < listArray_.size() ? listArray_[index] : nullptr;
    row->binRuleData(rule);
    std::weak_ptr<KXJHBuyLuckFlopView> weak = self();
    // The row owns the block set below, so holding the row strongly in it would keep the row alive
    // for good. The rule is captured by value and renewed at each bind, so a reused row claims the
    // record it shows.
    std::weak_ptr<KXJHLuckFlopSubViewCell> weakRow = row;
    row->setEventHandlerBlock(
        plat::weakly(weak, [weakRow, rule](KXJHBuyLuckFlopView& me) { me.claim(weakRow.lock(), rule); }));
    return row;
}

void KXJHBuyLuckFlopView::claim(const std::shared_ptr<KXJHLuckFlopSubViewCell>& row,
                                const std::shared_ptr<LFTime_rules>& rule) {
    PLAT_REQUIRE_MAIN_THREAD();
    if (!row || !rule) return;
    // Created at the first claim and kept for later ones.
    if (!viewModel_) viewModel_ = KXJHPropsGiftsViewModel::create();
    const std::string goodId = std::to_string(static_cast<long long>(rule->online_times));
    // The gate is keyed by the minutes, so claims for different rows can run side by side while a
    // second tap on the same one is dropped until its ticket ends.
    auto ticket = claimGate_->begin(goodId);
    if (!ticket) return;  // this row's last tap is not answered yet
    // The blocks hold the shop weakly (the shop must not end on the transport's queue); the shop
    // stays open, and on screen, until the player closes it.
    std::weak_ptr<KXJHBuyLuckFlopView> weak = self();
    // Created before the request so that both answer blocks can carry a copy; the shop, the gate
    // ticket and the toast are touched only inside `hop.async`.
    const KXJHAnswerHop hop;
    viewModel_->getLuckflopWithMenuID(
        kLuckyCardActivity, goodId, "1", userInfo_ ? *userInfo_ : KXJSuperRoleModel{},
        [weak, rule, ticket, hop](const plat::Json&) {
            hop.async([weak, rule, ticket] {
                // The ticket ends before the shop is checked, so the key is released even when the
                // shop has gone in the meantime.
                ticket->end();
                auto me = weak.lock();
                if (!me) return;
                me->markClaimed(rule);
                if (me->getBlock_) me->getBlock_();
            });
        },
        [weak, ticket, hop](const std::optional<std::string>& text) {
            hop.async([weak, ticket, told = KXJHFailureText(text)] {
                ticket->end();
                // The toast does not need the shop, so a failure is reported even after the shop
                // has ended. `getBlock_` runs after failures as well as successes, so its owner
                // must not take it as proof of a grant.
                KXJHOverlay::sharedInstance()->showErrorToast(told);
                auto me = weak.lock();
                if (me && me->getBlock_) me->getBlock_();
            });
        });
}

void KXJHBuyLuckFlopView::markClaimed(const std::shared_ptr<LFTime_rules>& rule) {
    // The shop's own copy of the record says claimed, so a row that scrolls out and back (or is
    // reused for another record meanwhile) shows what the server granted.
    for (auto& entry : listArray_) {
        // Matches by pointer, not by minutes. If `setRuleArray` has put in other record objects
        // since the tap, nothing matches and the newer data stays as it is.
        if (entry != rule) continue;
        // A copy is changed instead of the record, because the same object is also held by
        // `ruleArray_` and possibly by whoever supplied it.
        auto claimed = std::make_shared<LFTime_rules>(*rule);
        claimed->is_get = 2;
        entry = claimed;
    }
    // The reload rebinds the visible rows, which gives each its new look and a handler holding the
    // replaced record.
    tableView->reloadData();
}
