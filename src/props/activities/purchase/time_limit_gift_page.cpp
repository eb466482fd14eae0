/*
 * Shows the time-limited packs as a table inside a gift page and carries picks and purchases
 * between the rows and the model. drawIt places the countdown label and the table once the base
 * has laid itself out; binDataWithEvent then stores the payload, and the table's data source
 * methods read their rows from it. A pick made in a row is written into the shared pack record,
 * and a reload redraws the rows from there. One template serves both orientations.
 */
#include "props/activities/purchase/time_limit_gift_page.h"

#include "kit/data_format.h"
#include "platform/dispatch/queue.h"
#include "platform/dispatch/thread_check.h"
#include "platform/ui/color.h"
#include "platform/ui/font.h"
#include "platform/ui/image.h"
#include "platform/ui/text_engine.h"
#include "props/activities/purchase/limit_buy_pop_view.h"
#include "props/activities/purchase/limit_time_pop_view.h"
#include "props/activities/purchase/pack_list_page.h"
#include "props/activities/purchase/time_limit_rows.h"
#include "props/frame/content_controllers.h"
#include "props/frame/page_layout.h"
#include "props/frame/pop_classes.h"
#include "props/kit/page_parts.h"
#include "props/kit/remaining_time.h"

// What the two pages' layouts differ in (canvas units, scaled by the page's factor).
struct KXJHTimeLimitLayout {
    plat::Rect countLabel;
    plat::Rect tableView;  // landscape: under the rule label, from the title's left line
    // Where the tip and rule texts go instead of the base's places, if they move.
    std::optional<plat::Rect> tip, rule;
};

namespace {

// Both the event the page answers to and its key in the payload map;
// KXJHRegisterTimeLimitGiftPages registers the same number.
constexpr const char* kActivityId = "2";
constexpr const char* kCountdownName = "timeLimit";
// makePackTable gets this name and cellForRowAtIndexPath dequeues by it, so both must use the same
// one.
constexpr const char* kRowClass = "KXTimeLimitChildCell";
constexpr double kRowHeight = 100;

// The empty table rect is not read: drawIt works the landscape table out from the base's own
// labels.
const KXJHTimeLimitLayout kLandscape{
    .countLabel = {280, 65, 200, 25},
    .tableView = {},
    .tip = std::nullopt,
    .rule = std::nullopt,
};
const KXJHTimeLimitLayout kPortrait{
    .countLabel = {190, 28, 158, 30},
    .tableView = {22, 95, 325, 382},
    .tip = kxjh_layout::kPurchaseTipPortrait,
    .rule = kxjh_layout::kPurchaseRulePortrait,
};

}  // namespace

template <class Base>
KXJHTimeLimitPage<Base>::KXJHTimeLimitPage(std::string reuseIdentifier)
    : Base(std::move(reuseIdentifier)), layout_(Base::kIsLandscape ? kLandscape : kPortrait) {}

// Made on first use. drawIt calls this getter and tableView() before it touches the members
// directly, and that order must stay.
template <class Base>
std::shared_ptr<plat::Label> KXJHTimeLimitPage<Base>::countLabel() {
    if (!countLabel_) {
        countLabel_ = std::make_shared<plat::Label>();
        countLabel_->setTextColor(plat::Color::rgb255(242, 66, 66));
        countLabel_->setTextAlignment(plat::TextAlignment::Right);
        countLabel_->setFont(plat::Font::named("FZCuYuan-M03S", this->s(12)));
    }
    return countLabel_;
}

template <class Base>
std::shared_ptr<plat::TableView> KXJHTimeLimitPage<Base>::tableView() {
    if (!tableView_) {
        tableView_ = kxjh_page::makePackTable(
            *this, this->s(kRowHeight), [](const std::string& id) { return KXTimeLimitChildCell::create(id); },
            kRowClass);
    }
    return tableView_;
}

template <class Base>
void KXJHTimeLimitPage<Base>::drawIt() {
    // The base has to lay out first, because the landscape branch reads the frames of its title
    // line and rule label.
    Base::drawIt();
    const auto& content = this->contentView();
    content->addSubview(countLabel());
    content->addSubview(tableView());
    countLabel_->setFrame(this->s(layout_.countLabel));
    if constexpr (Base::kIsLandscape) {
        // From the title's left line, which only the landscape base has, under the rule text.
        const double x = this->titleLeftLine()->frame().minX();
        const double y = this->ruleLabel()->frame().maxY();
        // The right edge lands at 545 - 65 = 480 units and the bottom at 367, wherever the labels
        // end. At a factor of 1, x = 20 and y = 90 give a table 460 wide and 277 high.
        tableView_->setFrame({x, y, this->s(545) - x - this->s(65), this->s(367) - y});
    } else {
        tableView_->setFrame(this->s(layout_.tableView));
    }
    if (layout_.tip) this->tipLabel()->setFrame(this->s(*layout_.tip));
    if (layout_.rule) this->ruleLabel()->setFrame(this->s(*layout_.rule));
}

template <class Base>
void KXJHTimeLimitPage<Base>::showTexts(const KXTimeLimitGiftModel& model) {
    kxjh_page::showTexts<Base>(*this, model.rule_1, model.title, model.rule_2, true);
}

template <class Base>
void KXJHTimeLimitPage<Base>::binDataWithEvent(const std::string& event, const KXJHActivityData& data, long) {
    PLAT_REQUIRE_MAIN_THREAD();
    // Another event, a missing entry or a model of another type leaves the page as it was.
    if (event != kActivityId) return;
    const auto it = data.find(event);
    auto model = it != data.end() ? activityModelAs<KXTimeLimitGiftModel>(it->second) : nullptr;
    if (!model) return;
    timeLimitModel_ = model;

    // The daily gift and the texts are bound before the pack check, so a payload without packs
    // still updates them.
    const std::int64_t taken = model->day_gift_get;
    kxjh_page::queueDayGift(*this, taken, true);

    showTexts(*model);

    const auto& info = model->menu_info;
    const bool hasPacks = info && !info->list.empty();
    // Both flags are set on each accepted payload, so packs that arrive after an empty one bring
    // the table back.
    this->showActivityEnded(!hasPacks);
    tableView()->setHidden(!hasPacks);
    if (!hasPacks) return;
    tableView_->reloadData();
    const double refresh = KXJHServerSeconds(info->refresh_time);
    if (refresh > 1) {
        // Held weakly, so a running countdown does not keep the label alive.
        std::weak_ptr<plat::Label> label = countLabel();
        this->armCountdown(model->menu_id, kCountdownName, refresh, [label](double remaining) {
            if (auto shown = label.lock()) {
                shown->setText(KXJHRemainingTimeCaption(KXJHCaptionFormat::TimeLimit, remaining));
            }
        });
    }
}

template <class Base>
void KXJHTimeLimitPage<Base>::dayGiftImageClick() {
    if (!timeLimitModel_) return;
    this->claimDayGift(timeLimitModel_->menu_id, this->dayGiftFrames().taken);
}

// Gives 0 until a model with a menu_info is bound. cellForRowAtIndexPath relies on that, as it
// reads both without a null check.
template <class Base>
long KXJHTimeLimitPage<Base>::numberOfRowsInSection(plat::TableView&, long) {
    const auto& info = timeLimitModel_ ? timeLimitModel_->menu_info : nullptr;
    return info ? static_cast<long>(info->list.size()) : 0;
}

template <class Base>
std::optional<double> KXJHTimeLimitPage<Base>::heightForRowAtIndexPath(plat::TableView&, plat::IndexPath) {
    return this->s(kRowHeight);
}

template <class Base>
std::shared_ptr<plat::TableViewCell> KXJHTimeLimitPage<Base>::cellForRowAtIndexPath(plat::TableView& table,
                                                                                    plat::IndexPath indexPath) {
    auto row = std::dynamic_pointer_cast<KXTimeLimitChildCell>(table.dequeueReusableCell(kRowClass, indexPath));
    const auto& list = timeLimitModel_->menu_info->list;
    const auto index = static_cast<std::size_t>(indexPath.row);
    if (!row || index >= list.size()) return row;
    const auto pack = list[index];
    // The page holds the table and its rows, so the block keeps the page weakly to avoid a cycle.
    // The pack is held strongly: a pick goes to the pack bound here even if a newer payload has
    // replaced the list.
    std::weak_ptr<plat::View> weak = this->weak_from_this();
    row->selectBlock = [weak, pack](const KXJHPickTable& picks) {
        auto self = std::static_pointer_cast<KXJHTimeLimitPage>(weak.lock());
        if (!self) return;
        pack->temporaryDic = picks;
        self->tableView()->reloadData();
    };
    row->binData(pack);
    row->eventHandlerBlock = this->eventSender();
    return row;
}

// The member bodies live in this source file, so each base the pages use must be instantiated here
// or the link fails.
template class KXJHTimeLimitPage<KXRightViewCell>;
template class KXJHTimeLimitPage<KXPorContentGiftCell>;

void KXJHRegisterTimeLimitGiftPages() {
    KXJHPageClasses::registerTwins<KXLimiltTimeGiftCell, KXPorLimiltTimeGiftCell>({2});
}
