/*
 * Builds the tap game's two pop-ups and the table row that the first of them uses. In the chances
 * pop-up, both rule lists are kept side by side and the selected state of timeGetBtn decides which
 * one the table reads and which one a claim is sent for, so there is no separate tab variable to
 * keep in step. Data comes in through bindModel and later through reloadRules, and both end in
 * takeRules, which replaces the lists and reloads the table. The result pop-up only shows an
 * amount and runs its block on closing. Views are made in drawIt, so it must have run before any
 * binding or table callback.
 */
#include "props/activities/tapgame/tap_game_pops.h"

#include <cstdio>

#include "platform/dispatch/main_hold.h"
#include "platform/dispatch/queue.h"
#include "platform/dispatch/thread_check.h"
#include "platform/ui/color.h"
#include "platform/ui/font.h"
#include "platform/ui/image.h"
#include "props/core/network_manager.h"
#include "props/frame/pop_parts.h"

namespace {

constexpr const char* kTimeSelect = "ZIDUDIRE.bundle/gifts/Infinite_timeget_select";
constexpr const char* kTimeUnselect = "ZIDUDIRE.bundle/gifts/Infinite_timeget_unselect";
constexpr const char* kPaySelect = "ZIDUDIRE.bundle/gifts/Infinite_payget_select";
constexpr const char* kPayUnselect = "ZIDUDIRE.bundle/gifts/Infinite_payget_unselect";
constexpr const char* kLineArt = "ZIDUDIRE.bundle/gifts/Infinite_line_select";
// Used both to register the row class and to dequeue it; the cast in cellForRowAtIndexPath relies
// on the two being the same.
constexpr const char* kRowId = "KXJHKXJHInfiniteSubCell";
// Unscaled, and equal to the height of the row's text label, so a two-line rule fits without
// changing the row height.
constexpr double kRowHeight = 44;

// Writes two numbers into a rule sentence. The format must hold exactly two %lld, in the order a,
// b; the casts make the arguments match it on platforms where int64_t is a plain long. Text over
// 159 bytes would be cut by snprintf, but with UTF-8 sources both sentences stay near 80 bytes
// even with two 20-character numbers.
std::string formatRule(const char* format, std::int64_t a, std::int64_t b) {
    char text[160];
    std::snprintf(text, sizeof text, format, static_cast<long long>(a), static_cast<long long>(b));
    return text;
}

std::shared_ptr<plat::ImageView> lineView() { return std::make_shared<plat::ImageView>(plat::Image::named(kLineArt)); }

}  // namespace

// ---- Rule row --------------------------------------------------------------------------------------

KXJHKXJHInfiniteSubCell::KXJHKXJHInfiniteSubCell(std::string reuseIdentifier)
    : plat::TableViewCell(std::move(reuseIdentifier)) {
    setSelectionStyle(plat::TableViewCellSelectionStyle::None);
    setBackgroundColor(plat::Color::clear());
    contentView()->setBackgroundColor(plat::Color::clear());
    contentLabel = std::make_shared<plat::Label>();
    // Zero lifts the line limit, so a long rule wraps within the 220-point width.
    contentLabel->setNumberOfLines(0);
    contentLabel->setTextColor(plat::Color::rgb255(136, 98, 69));
    contentLabel->setTextAlignment(plat::TextAlignment::Left);
    contentLabel->setFont(plat::Font::named(kxjh_pop::kTextFont, 12 * kxjh_pop::scale()));
    contentLabel->setFrame(kxjh_pop::scaled({0, 0, 220, 44}));
    contentView()->addSubview(contentLabel);
    statusImage = std::make_shared<plat::ImageView>();
    statusImage->setFrame(kxjh_pop::scaled({230, 12, 65, 20}));
    contentView()->addSubview(statusImage);
}

// Any value other than 1 or 2, including negative or unknown ones, falls back to the status0
// picture, so a row has some art to ask for whatever number it is given.
std::string KXJHKXJHInfiniteSubCell::statusArt(std::int64_t isGet) {
    if (isGet == 2) return "ZIDUDIRE.bundle/gifts/Infinite_status2";
    if (isGet == 1) return "ZIDUDIRE.bundle/gifts/Infinite_status1";
    return "ZIDUDIRE.bundle/gifts/Infinite_status0";
}

void KXJHKXJHInfiniteSubCell::show(const std::string& text, std::int64_t isGet) {
    contentLabel->setText(text);
    statusImage->setImage(plat::Image::named(statusArt(isGet)));
}

// Rows are reused across both tabs, so binding a time rule clears the pay rule the row may have
// held before; at most one of the two models is set afterwards. A null rule is drawn from a
// default-made IRTime_rules, which overwrites the text and picture of the row's last use. For
// example, online_times 30 and get_nums 2 read "在线30分钟，可获得2次刷充机会。".
void KXJHKXJHInfiniteSubCell::binTimeRuleData(std::shared_ptr<IRTime_rules> rule) {
    PLAT_REQUIRE_MAIN_THREAD();
    timemodel = std::move(rule);
    paymodel.reset();
    const IRTime_rules r = timemodel ? *timemodel : IRTime_rules{};
    show(formatRule("在线%lld分钟，可获得%lld次刷充机会。", r.online_times, r.get_nums), r.is_get);
}

// The mirror of binTimeRuleData for the recharge tab: it drops the time rule, and total_money
// takes the place of the minutes in the sentence.
void KXJHKXJHInfiniteSubCell::binPayRuleData(std::shared_ptr<IRPay_rules> rule) {
    PLAT_REQUIRE_MAIN_THREAD();
    paymodel = std::move(rule);
    timemodel.reset();
    const IRPay_rules r = paymodel ? *paymodel : IRPay_rules{};
    show(formatRule("累充%lld元，可获得%lld次刷充机会。", r.total_money, r.get_nums), r.is_get);
}

// ---- Chances pop-up ----------------------------------------------------------------------------------

std::shared_ptr<KXJHInfiniteRechargePopView> KXJHInfiniteRechargePopView::create() {
    return kxjh_pop::drawn<KXJHInfiniteRechargePopView>();
}

// Calls self(), which needs a shared_ptr to own the object already, so this cannot run from a
// constructor; create() is the way in.
void KXJHInfiniteRechargePopView::drawIt() {
    PLAT_REQUIRE_MAIN_THREAD();
    using kxjh_pop::scaled;
    backBg = kxjh_pop::panel("ZIDUDIRE.bundle/portrait/frame_bgprops");
    // The same 360 by 286 is handed to the presenter in show(); change both together.
    backBg->setFrame(scaled({0, 0, 360, 286}));
    addSubview(backBg);
    closeBtn = kxjh_pop::artButton(kxjh_pop::kCloseArt, self(), &KXJHInfiniteRechargePopView::dissmiss);
    closeBtn->setFrame(scaled({315, 20, 36, 36}));

    // The pop-up owns the tab buttons and they own their handlers, so a strong pointer here would
    // form a cycle and keep the pop-up alive for good.
    std::weak_ptr<KXJHInfiniteRechargePopView> weak = self();
    // Makes one tab button and adds it to the view. The frame is given unscaled, and both tabs
    // report to turnButtonClick, which tells them apart by address.
    auto tab = [&](const char* normal, const char* selected, const plat::Rect& frame) {
        auto button = std::make_shared<plat::Button>(plat::ButtonType::Custom);
        button->setImage(plat::Image::named(normal), plat::control_state::Normal);
        button->setImage(plat::Image::named(selected), plat::control_state::Selected);
        button->setFrame(scaled(frame));
        button->addTarget(plat::control_event::TouchUpInside, [weak](plat::Control& sender) {
            if (auto pop = weak.lock()) pop->turnButtonClick(static_cast<plat::Button&>(sender));
        });
        addSubview(button);
        return button;
    };
    timeGetBtn = tab(kTimeUnselect, kTimeSelect, {90, 35, 60, 15});
    payGetBtn = tab(kPayUnselect, kPaySelect, {190, 35, 60, 15});
    // The online tab is the starting one. This must agree with the underlines below, where only
    // payline starts hidden, and it has to be set before the table asks for rows, since
    // onlineTabShown() reads this button.
    timeGetBtn->setSelected(true);
    timeline = lineView();
    timeline->setFrame(scaled({100, 56, 40, 2}));
    addSubview(timeline);
    payline = lineView();
    payline->setFrame(scaled({200, 56, 40, 2}));
    payline->setHidden(true);
    addSubview(payline);

    tableView = std::make_shared<plat::TableView>(scaled({35, 68, 295, 165}));
    tableView->setBackgroundColor(plat::Color::clear());
    tableView->setSeparatorStyle(plat::TableViewCellSeparatorStyle::None);
    tableView->setShowsVerticalScrollIndicator(false);
    tableView->setBounces(false);
    tableView->setContentInsetAdjustmentBehavior(plat::ContentInsetAdjustmentBehavior::Never);
    tableView->setRowHeight(kRowHeight * kxjh_pop::scale());
    tableView->setEstimatedRowHeight(kRowHeight * kxjh_pop::scale());
    tableView->registerClass<KXJHKXJHInfiniteSubCell>(kRowId);
    tableView->setDataSource(std::static_pointer_cast<plat::TableViewDataSource>(self()));
    tableView->setDelegate(std::static_pointer_cast<plat::TableViewDelegate>(self()));
    addSubview(tableView);

    getBtn = kxjh_pop::artButton(kxjh_pop::kSureArt, self(), &KXJHInfiniteRechargePopView::getButtonClick);
    getBtn->setAttributedTitle(kxjh_pop::caption("一键领取", 16 * kxjh_pop::scale()));
    getBtn->setFrame(scaled({140, 248, 84, 32}));
    addSubview(getBtn);
    // Added last although it was built early, so that it lies above the panel and the table.
    addSubview(closeBtn);
}

// Replaces both lists, whichever tab is shown. A missing model, menu_info or config gives two
// empty lists, not the old rows. Only the pointers are copied, so the rule records stay shared
// with the model and live on if the model goes away.
void KXJHInfiniteRechargePopView::takeRules(const KXJHInfiniteRechargeModel* model) {
    const IRConfig* config = model && model->menu_info ? model->menu_info->config.get() : nullptr;
    timeruleArray_ = config ? config->online_time_rules : std::vector<std::shared_ptr<IRTime_rules>>{};
    payruleArray_ = config ? config->pay_rules : std::vector<std::shared_ptr<IRPay_rules>>{};
    // Null entries are dropped here so that the row count covers real rules only.
    std::erase(timeruleArray_, nullptr);
    std::erase(payruleArray_, nullptr);
    tableView->reloadData();
}

void KXJHInfiniteRechargePopView::bindModel(std::shared_ptr<KXJHInfiniteRechargeModel> model) {
    PLAT_REQUIRE_MAIN_THREAD();
    model_ = std::move(model);
    takeRules(model_.get());
}

void KXJHInfiniteRechargePopView::show() {
    PLAT_REQUIRE_MAIN_THREAD();
    // The box is the panel's width: a wider box would sit the panel off centre, and on a narrow
    // portrait screen past its left edge.
    presenter_.show(shared_from_this(), kxjh_pop::scaled({0, 0, 360, 286}).size);
}

// The selected states must change before reloadData, because the row count and the rows are both
// chosen through onlineTabShown(). Pressing the tab already shown changes nothing but still
// reloads.
void KXJHInfiniteRechargePopView::turnButtonClick(const plat::Button& sender) {
    PLAT_REQUIRE_MAIN_THREAD();
    const bool online = &sender == timeGetBtn.get();
    timeGetBtn->setSelected(online);
    payGetBtn->setSelected(!online);
    timeline->setHidden(!online);
    payline->setHidden(online);
    tableView->reloadData();
}

// Sends one claim for the tab shown. Without a view model or user info it does nothing. The tab is
// read at the press, so switching tabs while the request runs does not change what is claimed.
void KXJHInfiniteRechargePopView::getButtonClick() {
    PLAT_REQUIRE_MAIN_THREAD();
    if (!viewModel_ || !userInfo_) return;
    const std::string remark = onlineTabShown() ? "1" : "2";
    // The answer keeps the pop-up alive: one closed meanwhile still refreshes its page.
    const plat::MainHold<KXJHInfiniteRechargePopView> hold(self());
    viewModel_->getAllInfinitebrushWithMenuID(
        kKXJHTapGameActivity, "1", remark, *userInfo_,
        [hold, hop = KXJHAnswerHop()](const plat::Json&) {
            // The block runs as soon as reloadRules returns; it is not tied to the answer of that
            // load. A failed claim runs neither of them.
            hop.async([pop = hold.get()] {
                pop->reloadRules();
                if (pop->getBlock_) pop->getBlock_();
            });
        },
        [](const std::optional<std::string>&) {});
}

void KXJHInfiniteRechargePopView::reloadRules() {
    if (!viewModel_ || !userInfo_) return;
    const KXJSuperRoleModel& role = *userInfo_;
    const plat::Json query = {{"game_id", role.game_id.value_or("")},
                              {"server_id", role.service_id.value_or("")},
                              {"role_id", role.superrole_id.value_or("")},
                              {"menu_id", kKXJHTapGameActivity},
                              {"super_user_id", role.super_user_id.value_or("")}};
    // Held weakly, unlike the claim: fresh rows are of no use to a pop-up that has gone.
    std::weak_ptr<KXJHInfiniteRechargePopView> weak = self();
    viewModel_->loadMenuDataWithDic(
        query,
        [weak](const KXJHPropsGiftsViewModel::ActivityDict* dict) {
            auto pop = weak.lock();
            // A null reply or one without this activity leaves the present rows in place.
            if (!pop || !dict) return;
            const auto it = dict->find(kKXJHTapGameActivity);
            if (it == dict->end()) return;
            // The temporary model pointer lives until takeRules returns, and the lists then hold
            // the rules themselves, so the raw pointer is not used after its owner. model_ is left
            // as bindModel set it.
            pop->takeRules(activityModelAs<KXJHInfiniteRechargeModel>(it->second).get());
        },
        [](const std::optional<std::string>&) {});
}

void KXJHInfiniteRechargePopView::dissmiss() {
    PLAT_REQUIRE_MAIN_THREAD();
    presenter_.close(shared_from_this(), {closeBtn}, nullptr, KXJHPopPresenter::BlockOrder::AfterRemoval);
}

long KXJHInfiniteRechargePopView::numberOfRowsInSection(plat::TableView&, long) {
    return static_cast<long>(onlineTabShown() ? timeruleArray_.size() : payruleArray_.size());
}

std::optional<double> KXJHInfiniteRechargePopView::heightForRowAtIndexPath(plat::TableView&, plat::IndexPath) {
    return kRowHeight * kxjh_pop::scale();
}

// An index past the end of the list, or a negative one, which the cast turns into a huge number,
// binds a null rule, and the row then draws its defaults.
std::shared_ptr<plat::TableViewCell> KXJHInfiniteRechargePopView::cellForRowAtIndexPath(plat::TableView& table,
                                                                                        plat::IndexPath indexPath) {
    auto row = std::static_pointer_cast<KXJHKXJHInfiniteSubCell>(table.dequeueReusableCell(kRowId, indexPath));
    const auto i = static_cast<std::size_t>(indexPath.row);
    if (onlineTabShown()) {
        row->binTimeRuleData(i < timeruleArray_.size() ? timeruleArray_[i] : nullptr);
    } else {
        row->binPayRuleData(i < payruleArray_.size() ? payruleArray_[i] : nullptr);
    }
    return row;
}

// ---- Result pop-up ---------------------------------------------------------------------------------

std::shared_ptr<KXJHInfiniteSuccessView> KXJHInfiniteSuccessView::create() {
    return kxjh_pop::drawn<KXJHInfiniteSuccessView>();
}

void KXJHInfiniteSuccessView::drawIt() {
    PLAT_REQUIRE_MAIN_THREAD();
    using kxjh_pop::scaled;
    backBg = kxjh_pop::panel("ZIDUDIRE.bundle/gifts/Infinite_successbg");
    // Must match the size show() gives the presenter.
    backBg->setFrame(scaled({0, 0, 300, 280}));
    addSubview(backBg);
    moneyLabel = std::make_shared<plat::Label>();
    moneyLabel->setTextColor(plat::Color::black());
    moneyLabel->setFont(plat::Font::boldSystemFont(18 * kxjh_pop::scale()));
    moneyLabel->setTextAlignment(plat::TextAlignment::Center);
    moneyLabel->setFrame(scaled({0, 150, 288, 30}));
    addSubview(moneyLabel);
    sureBtn = kxjh_pop::artButton("ZIDUDIRE.bundle/gifts/Infinite_sure", self(), &KXJHInfiniteSuccessView::dissmiss);
    sureBtn->setFrame(scaled({120, 225, 60, 25}));
    sureBtn->setAccessibilityIdentifier("KXJHInfiniteSuccessView.sure");
    addSubview(sureBtn);
    closeBtn =
        kxjh_pop::artButton("ZIDUDIRE.bundle/gifts/Infinite_successclose", self(), &KXJHInfiniteSuccessView::dissmiss);
    closeBtn->setFrame(scaled({230, 5, 26, 26}));
    addSubview(closeBtn);
}

// Needs the label made in drawIt, so call it on a view that came from create().
void KXJHInfiniteSuccessView::bindModel(const std::string& amount) { moneyLabel->setText("￥" + amount); }

void KXJHInfiniteSuccessView::show() {
    PLAT_REQUIRE_MAIN_THREAD();
    presenter_.show(shared_from_this(), kxjh_pop::scaled({0, 0, 300, 280}).size);
}

// Both buttons lead here. The block runs before the pop-up is removed, where the chances pop-up
// passes no block and asks for the opposite order.
void KXJHInfiniteSuccessView::dissmiss() {
    PLAT_REQUIRE_MAIN_THREAD();
    presenter_.close(shared_from_this(), {closeBtn}, closeBlock_, KXJHPopPresenter::BlockOrder::BeforeRemoval);
}
