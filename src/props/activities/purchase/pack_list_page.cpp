/*
 * Shows a server list of packs as table rows, with one template serving four pages whose
 * differences sit in constant layout records. The constructor picks the record by the base's
 * orientation, and `drawIt` places the views from it. Each accepted bind then replaces the model
 * and `listArray_` and reloads the table, which reads that array back through the data source
 * methods. Table and notice are made on first request, by whichever method needs them first. What
 * a row reports goes out through the page's own event sender.
 */
#include "props/activities/purchase/pack_list_page.h"

#include "kit/data_format.h"
#include "platform/dispatch/queue.h"
#include "platform/dispatch/thread_check.h"
#include "platform/ui/color.h"
#include "platform/ui/font.h"
#include "platform/ui/image.h"
#include "platform/ui/text_engine.h"
#include "props/activities/purchase/pack_rows.h"
#include "props/frame/content_controllers.h"
#include "props/frame/page_layout.h"
#include "props/kit/page_parts.h"

// What the four pages differ in (design points, scaled by the page's factor).
struct KXJHPackListLayout {
    // Serves twice: as the event a bind must carry to be accepted, and as the key under which the
    // page's model is looked up in the data.
    const char* activityId;
    // The identifier `cellForRowAtIndexPath` dequeues by, so it must be the one the table was made
    // with.
    const char* rowClass;
    // A plain function pointer lets a constant record choose the row type, so the page template
    // needs no parameter for it.
    std::shared_ptr<plat::TableViewCell> (*makeRow)(const std::string& reuseIdentifier);
    const char* emptyText;
    double rowHeight;
    plat::Rect tableView;   // landscape: x is the title's left line
    const char* bottomArt;  // null: no bar
    plat::Rect bottomBar;
    plat::Rect nolist;
    bool sizeTitleToText;  // the level-limited landscape page
    // Where the tip and rule texts go instead of the base's places, if they move.
    std::optional<plat::Rect> tip, rule;
};

namespace {

// Each instance has the signature of the record's `makeRow`, so its address can stand there for
// one row type.
template <class Row>
std::shared_ptr<plat::TableViewCell> makeRow(const std::string& id) {
    return KXJHPackRow::create<Row>(id);
}

constexpr const char* kLevelTooLow = "等级尚未达到，无法激活礼包。";
constexpr const char* kNoPacks = "暂无礼包。";

}  // namespace

struct KXJHPackKind {
    KXJHPackListLayout landscape, portrait;
};

// Pages keep a reference into this record, so it has to outlive them, as a namespace constant
// does. The tables end just above the bar: 130 + 207 = 337 against 341 in landscape, 95 + 360 =
// 455 against 460 in portrait.
const KXJHPackKind kKXJHLimitBuyPacks{
    .landscape =
        {
            .activityId = "7",
            .rowClass = "KXLimitBuyChildCell",
            .makeRow = &makeRow<KXLimitBuyChildCell>,
            .emptyText = kLevelTooLow,
            .rowHeight = 105,
            .tableView = {0, 130, 465, 207},
            .bottomArt = "ZIDUDIRE.bundle/gifts/limitbuy_bottombg",
            .bottomBar = {150, 341, 217, 8},
            .nolist = {150, 180, 480, 46},
            .sizeTitleToText = true,
            .tip = std::nullopt,
            .rule = std::nullopt,
        },
    .portrait =
        {
            .activityId = "7",
            .rowClass = "KXPorLimitBuyChildCell",
            .makeRow = &makeRow<KXPorLimitBuyChildCell>,
            .emptyText = kLevelTooLow,
            .rowHeight = 96,
            .tableView = {25, 95, 335, 360},
            .bottomArt = "ZIDUDIRE.bundle/portrait/limitbuy_bottombg",
            .bottomBar = {75, 460, 217, 8},
            .nolist = {80, 220, 260, 46},
            .sizeTitleToText = false,
            .tip = kxjh_layout::kPurchaseTipPortrait,
            .rule = kxjh_layout::kPurchaseRulePortrait,
        },
};
// Without a bar the tables reach further down than the level-limited ones. A row's background ends
// at 14 + 105 = 119, so the heights of 130 and 128 leave gaps of 11 and 9 points between packs.
const KXJHPackKind kKXJHLargeBillPacks{
    .landscape =
        {
            .activityId = "18",
            .rowClass = "KXJHLargeBillChildCell",
            .makeRow = &makeRow<KXJHLargeBillChildCell>,
            .emptyText = kNoPacks,
            .rowHeight = 130,
            .tableView = {0, 130, 465, 237},
            .bottomArt = nullptr,
            .bottomBar = {},
            .nolist = {150, 180, 480, 46},
            .sizeTitleToText = false,
            .tip = std::nullopt,
            .rule = std::nullopt,
        },
    .portrait =
        {
            .activityId = "18",
            .rowClass = "KXJHPorLargeBillChildCell",
            .makeRow = &makeRow<KXJHPorLargeBillChildCell>,
            .emptyText = kNoPacks,
            .rowHeight = 128,
            .tableView = {25, 95, 335, 370},
            .bottomArt = nullptr,
            .bottomBar = {},
            .nolist = {80, 220, 260, 46},
            .sizeTitleToText = false,
            .tip = kxjh_layout::kPurchaseTipPortrait,
            .rule = kxjh_layout::kPurchaseRulePortrait,
        },
};

template <class Base>
KXJHPackListPage<Base>::KXJHPackListPage(std::string reuseIdentifier, const KXJHPackKind& kind)
    : Base(std::move(reuseIdentifier)), layout_(Base::kIsLandscape ? kind.landscape : kind.portrait) {}

template <class Base>
std::shared_ptr<plat::TableView> KXJHPackListPage<Base>::tableView() {
    if (!tableView_) {
        tableView_ = kxjh_page::makePackTable(*this, this->s(layout_.rowHeight), layout_.makeRow, layout_.rowClass);
    }
    return tableView_;
}

template <class Base>
std::shared_ptr<plat::Label> KXJHPackListPage<Base>::nolistLabel() {
    if (!nolistLabel_) {
        nolistLabel_ = std::make_shared<plat::Label>();
        nolistLabel_->setTextColor(plat::Color::rgb255(136, 98, 69));
        nolistLabel_->setTextAlignment(plat::TextAlignment::Left);
        nolistLabel_->setFont(plat::Font::named("FZLanTingKanHei-R-GBK", this->s(12)));
        plat::AttributedString notice;
        // The icon is part of the text, as an attachment at its head. The offset of -20 shifts its
        // 46 points across the baseline so that the 12-point writing sits near its middle.
        notice.append(plat::AttributedString::withAttachment(plat::TextAttachment{
            plat::Image::named("ZIDUDIRE.bundle/gifts/voucher_reco_icon"), this->s(plat::Rect{0, -20, 46, 46})}));
        notice.append(layout_.emptyText);
        nolistLabel_->setAttributedText(std::move(notice));
    }
    return nolistLabel_;
}

template <class Base>
void KXJHPackListPage<Base>::drawIt() {
    // The base goes first because the landscape table takes its x from the frame of the title's
    // left line; the record's x of 0 is overwritten there.
    Base::drawIt();
    const auto& content = this->contentView();
    content->addSubview(tableView());
    plat::Rect table = this->s(layout_.tableView);
    // Landscape runs from the title's left line, which only the landscape base has.
    if constexpr (Base::kIsLandscape) table.origin.x = this->titleLeftLine()->frame().minX();
    tableView_->setFrame(table);
    if (layout_.bottomArt) {
        bottomTipBg_ = std::make_shared<plat::ImageView>(plat::Image::named(layout_.bottomArt));
        bottomTipBg_->setFrame(this->s(layout_.bottomBar));
        content->addSubview(bottomTipBg_);
    }
    content->addSubview(nolistLabel());
    nolistLabel_->setFrame(this->s(layout_.nolist));
    // Stays hidden until a bind finds no packs, so a page still waiting for data does not claim
    // that there are none.
    nolistLabel_->setHidden(true);
    if (layout_.tip) this->tipLabel()->setFrame(this->s(*layout_.tip));
    if (layout_.rule) this->ruleLabel()->setFrame(this->s(*layout_.rule));
}

template <class Base>
void KXJHPackListPage<Base>::showTexts(const KXJHPropsModel& model) {
    kxjh_page::showTexts<Base>(*this, model.rule_1, model.title, model.rule_2, layout_.sizeTitleToText);
}

template <class Base>
void KXJHPackListPage<Base>::binDataWithEvent(const std::string& event, const KXJHActivityData& data, long) {
    PLAT_REQUIRE_MAIN_THREAD();
    // Data for another menu leaves the page as it is, rows and texts included.
    if (event != layout_.activityId) return;
    const auto it = data.find(event);
    // No entry clears the model instead of keeping the last one, which also turns off the daily
    // gift's tap.
    model_ = it != data.end() ? activityModelAs<KXJHPropsModel>(it->second) : nullptr;
    // A missing model is replaced by a blank one, so texts and rows are reset by the same path
    // that fills them.
    const KXJHPropsModel shown = model_ ? *model_ : KXJHPropsModel{};

    if (model_) {
        const std::int64_t taken = model_->day_gift_get;
        kxjh_page::queueDayGift(*this, taken, !Base::kIsLandscape);
    }
    showTexts(shown);

    // Emptied before the test, so a reply without packs cannot leave the earlier ones behind.
    listArray_.clear();
    if (shown.menu_info && !shown.menu_info->list.empty()) {
        nolistLabel()->setHidden(true);
        listArray_ = shown.menu_info->list;
    } else {
        nolistLabel()->setHidden(false);
    }
    // Needed in both cases: after the list has become empty, the table would otherwise keep
    // showing its old rows.
    tableView()->reloadData();
}

template <class Base>
void KXJHPackListPage<Base>::dayGiftImageClick() {
    // Without a model there is no menu id to claim the gift for, so the tap is dropped.
    if (!model_) return;
    this->claimDayGift(model_->menu_id, this->dayGiftFrames().taken);
}

template <class Base>
long KXJHPackListPage<Base>::numberOfRowsInSection(plat::TableView&, long) {
    return static_cast<long>(listArray_.size());
}

template <class Base>
std::optional<double> KXJHPackListPage<Base>::heightForRowAtIndexPath(plat::TableView&, plat::IndexPath) {
    return this->s(layout_.rowHeight);
}

template <class Base>
std::shared_ptr<plat::TableViewCell> KXJHPackListPage<Base>::cellForRowAtIndexPath(plat::TableView& table,
                                                                                   plat::IndexPath indexPath) {
    auto row = std::dynamic_pointer_cast<KXJHPackRow>(table.dequeueReusableCell(layout_.rowClass, indexPath));
    const auto index = static_cast<std::size_t>(indexPath.row);
    // A row number past the list returns the row unbound instead of reading outside the array. A
    // negative number turns into a huge one in the unsigned cast and is caught as well.
    if (!row || index >= listArray_.size()) return row;
    row->binData(listArray_[index]);
    // Set on each request, since a dequeued row may be new or reused. The row reads the block when
    // it is tapped or its time runs out, so setting it after the bind is early enough.
    row->eventHandlerBlock = this->eventSender();
    return row;
}

// The member bodies live in this source file, so both bases are instantiated here for the twins to
// link against. A page on a new base needs its own line.
template class KXJHPackListPage<KXRightViewCell>;
template class KXJHPackListPage<KXPorContentGiftCell>;

void KXJHRegisterPackListPages() {
    // The landscape twin comes first, the portrait one second. The menu number has to agree with
    // the record's `activityId`, since the page ignores binds under another id.
    KXJHPageClasses::registerTwins<KXJHLimitBuyCell, KXPorJHLimitBuyCell>({7});
    KXJHPageClasses::registerTwins<KXJHLargeBillCell, KXJHPorLargeBillCell>({18});
}
