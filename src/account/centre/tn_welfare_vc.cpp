/*
 * Builds the welfare page as three cards stacked in one scroll view and keeps their heights in
 * step with what the server sent. loadView creates the views, viewDidLoad styles them and posts
 * the request, and the reply stores texts, rows and block heights. viewWillLayoutSubviews turns
 * those stored heights into frames, so the fold buttons change a height and ask for a layout
 * instead of moving views themselves. A fold button's selected state means unfolded. The welfare
 * text is measured by its own label, which needs its measuring width before its text.
 */
#include "account/centre/tn_welfare_vc.h"

#include <cmath>
#include <limits>

#include "account/centre/tn_list_cells.h"
#include "account/centre/tn_list_requests.h"
#include "account/core/dwo_hlm_net_tool.h"
#include "account/kit/rq_extention.h"
#include "account/kit/url_encode.h"
#include "account/kit/view_extension.h"
#include "platform/dispatch/thread_check.h"
#include "platform/dispatch/weak_call.h"
#include "platform/foundation/reply_list.h"
#include "platform/ui/navigation_controller.h"

namespace {
// The outer margin of a card and the padding inside it. Together they take 64 points off the page
// width, the same 64 that loadData subtracts before it measures the welfare text, so a change here
// must be made there too.
constexpr double kWelfareSide = 16;
constexpr double kPad = 16;
constexpr double kTitleH = 22;

std::shared_ptr<plat::Label> cardTitle(const char* text) {
    auto label = TNListCells::label(16, plat::FontWeight::Semibold, "#333333");
    label->setText(text);
    return label;
}

std::shared_ptr<plat::View> whiteCard() {
    auto v = std::make_shared<plat::View>();
    v->setBackgroundColor(plat::Color::whiteColor());
    return v;
}

// A fold button: "展开" folded, "收起" unfolded (selected).
std::shared_ptr<plat::Button> foldButton() {
    auto b = std::make_shared<plat::Button>();
    b->setTitle(std::string("展开全部 ∨"));
    b->setTitle(std::string("收起 ∧"), plat::control_state::Selected);
    b->setTitleColor(UIColorRQExtention::colorWithHexString("#6137E7"));
    b->titleLabel().setFont(plat::Font::systemFont(13));
    return b;
}
}  // namespace

// ---- TNShowLabel ----

void TNShowLabel::setFrame(const plat::Rect& frame) {
    // Origin and width are remembered because setText rebuilds the frame from them. The height is
    // left out, since setText replaces it.
    plat::Label::setFrame(frame);
    x_ = frame.minX();
    y_ = frame.minY();
    width_ = frame.width();
    setNumberOfLines(0);
}

double TNShowLabel::lineHeightUp() const { return std::ceil(font().lineHeight()); }

// Measures the text as it is set, so setW and the font must come first: a later change of either
// leaves maxHeight and rows as they were until the next setText.
void TNShowLabel::setText(std::string text) {
    plat::Label::setText(std::move(text));
    // The frame shrinks to one line here; the page's next layout pass gives the label its real
    // height from fuliH_.
    setFrame({x_, y_, width_, font().lineHeight()});
    // The measuring width is w_, not the frame's width_, because the reply can arrive before a
    // layout has given the label a width. The huge height leaves the text unbounded.
    const double height = sizeThatFits({w_, std::numeric_limits<float>::max()}).height;
    maxHeight_ = static_cast<std::int32_t>(std::ceil(height));
    // The division is truncated, while maxHeight_ is rounded up. With a line height of 16.5 and a
    // measured height of 49.5, rows_ is 3 and maxHeight_ is 50. A font without height gives 0 rows
    // instead of a division by zero.
    rows_ = font().lineHeight() > 0 ? static_cast<std::int32_t>(height / font().lineHeight()) : 0;
}

// ---- TNWelfareVipCell ----

TNWelfareVipCell::TNWelfareVipCell(std::string reuseIdentifier) : plat::TableViewCell(std::move(reuseIdentifier)) {
    setSelectionStyle(plat::TableViewCellSelectionStyle::None);
    // The tags are how setDic, setIsFirst and layoutSubviews find the two columns again, so the
    // numbers must agree in all four places.
    for (long tag : {10L, 11L}) {
        auto label = std::make_shared<plat::Label>();
        label->setTag(tag);
        label->setTextAlignment(plat::TextAlignment::Center);
        contentView()->addSubview(label);
    }
    // Gives a new cell the body look, so its labels have colours and a font before the table
    // configures it.
    setIsFirst(false);
}

void TNWelfareVipCell::setDic(const plat::Json& dic) {
    dic_ = dic;
    for (int i = 1; i <= 2; ++i) {
        const std::string key = "item" + std::to_string(i);
        // Tag 9 + i pairs the key with its column: item1 goes to tag 10 on the left, item2 to tag
        // 11 on the right.
        if (auto label = std::dynamic_pointer_cast<plat::Label>(contentView()->viewWithTag(9 + i))) {
            label->setText(TNListCells::text(dic, key.c_str()));
        }
    }
}

// Sets both looks in full, never just the header's, because a reused cell may have served as the
// header row before.
void TNWelfareVipCell::setIsFirst(bool first) {
    isFirst_ = first;
    for (long tag : {10L, 11L}) {
        auto label = std::dynamic_pointer_cast<plat::Label>(contentView()->viewWithTag(tag));
        if (!label) continue;
        label->setBackgroundColor(UIColorRQExtention::colorWithHexString(first ? "#E2EAFD" : "#F2F3F1"));
        label->setTextColor(UIColorRQExtention::colorWithHexString(first ? "#4816CA" : "#666666"));
        label->setFont(plat::Font::systemFont(16, first ? plat::FontWeight::Semibold : plat::FontWeight::Regular));
    }
}

void TNWelfareVipCell::layoutSubviews() {
    plat::TableViewCell::layoutSubviews();
    // The columns leave a one-point gap between them and one point free at the bottom, which show
    // as grid lines. In a cell 311 wide and 44 high, the left label spans 0 to 155, the right one
    // 156 to 311, and both are 43 high.
    const double half = bounds().width() / 2;
    const double h = bounds().height();
    if (auto l = contentView()->viewWithTag(10)) l->setFrame({0, 0, half - 0.5, h - 1});
    if (auto l = contentView()->viewWithTag(11)) l->setFrame({half + 0.5, 0, half - 0.5, h - 1});
}

// ---- TNWelfareVC ----

std::shared_ptr<TNWelfareVC> TNWelfareVC::fromScene() { return std::make_shared<TNWelfareVC>(); }

void TNWelfareVC::loadView() {
    plat::ViewController::loadView();
    auto scroll = addScroll();
    auto weak = plat::weakFrom(*this);
    // Turns a page method into a button handler. The handler holds the page weakly, since the page
    // owns the view tree that holds the button and a strong reference would close a cycle.
    auto act = [weak](void (TNWelfareVC::*method)()) {
        return plat::weakly(weak, [method](TNWelfareVC& self, plat::Control&) { (self.*method)(); });
    };

    auto fanli = whiteCard();
    auto fanliTitle = cardTitle("充值返利");
    auto fanliText = TNListCells::label(14, plat::FontWeight::Regular, "#666666");
    fanliText->setNumberOfLines(0);
    auto fanliButton = std::make_shared<plat::Button>();
    fanliButton->setTitle(std::string("联系客服申请"));
    fanliButton->setTitleColor(UIColorRQExtention::colorWithHexString("#4816CA"));
    fanliButton->titleLabel().setFont(plat::Font::systemFont(13, plat::FontWeight::Medium));
    UIViewExtension::setLayerCornerRadius(*fanliButton, 15);
    fanliButton->addTarget(plat::control_event::TouchUpInside, act(&TNWelfareVC::doFanliBtnClick));
    fanli->addSubview(fanliTitle);
    fanli->addSubview(fanliText);
    fanli->addSubview(fanliButton);

    auto vip = whiteCard();
    auto vipTitle = cardTitle("VIP特权");
    auto table = makeRowsTable();
    // The cells leave their own grid gaps, so the table's separators are turned off.
    table->setSeparatorStyle(plat::TableViewCellSeparatorStyle::None);
    auto vipButton = foldButton();
    vipButton->addTarget(plat::control_event::TouchUpInside, act(&TNWelfareVC::doVipBtnClick));
    vip->addSubview(vipTitle);
    vip->addSubview(table);
    vip->addSubview(vipButton);

    auto fuli = whiteCard();
    auto fuliTitle = cardTitle("福利说明");
    auto fuliText = std::make_shared<TNShowLabel>();
    fuliText->setFont(plat::Font::systemFont(14));
    fuliText->setTextColor(UIColorRQExtention::colorWithHexString("#666666"));
    fuliText->setNumberOfLines(0);
    fuliText->setClipsToBounds(true);
    auto fuliButton = foldButton();
    fuliButton->addTarget(plat::control_event::TouchUpInside, act(&TNWelfareVC::showFuliOrClose));
    fuli->addSubview(fuliTitle);
    fuli->addSubview(fuliText);
    fuli->addSubview(fuliButton);

    scroll->addSubview(fanli);
    scroll->addSubview(vip);
    scroll->addSubview(fuli);
    // The members are weak: the view tree keeps these views alive, and the accessors lock them
    // when needed. They must be assigned before viewDidLoad, which dereferences them without a
    // check.
    fanliView_ = fanli;
    fanliTitle_ = fanliTitle;
    fanliL_ = fanliText;
    fanliBtn_ = fanliButton;
    vipView_ = vip;
    vipTitle_ = vipTitle;
    vipBtn_ = vipButton;
    fuliView_ = fuli;
    fuliTitle_ = fuliTitle;
    fuliL_ = fuliText;
    fuliBtn_ = fuliButton;
}

void TNWelfareVC::viewDidLoad() {
    plat::ViewController::viewDidLoad();
    _initUI();
}

// The request goes out last, after the cell class is registered and the fold buttons are hidden,
// so that the reply finds the page ready and has the final word on both buttons.
void TNWelfareVC::_initUI() {
    view()->setBackgroundColor(plat::Color::clear());
    UIViewExtension::setLayerBorderWidth(*fanliBtn(), 1, UIColorRQExtention::colorWithHexString("#4816CA"));
    UIViewExtension::setLayerBorderWidth(*vipView(), 1, UIColorRQExtention::colorWithHexString("#F08726"));
    UIViewExtension::setLayerCornerRadius(*vipView(), 10);
    tableView()->registerClass<TNWelfareVipCell>("TNWelfareVipCell");
    tableView()->setRowHeight(kRowHeight);
    // Nothing to fold until the reply.
    vipBtn()->setHidden(true);
    fuliBtn()->setHidden(true);
    loadData();
}

// Lays the cards out from top to bottom, with y carrying the top of the next card. On a page 375
// wide, cw is 343 and inner is 311.
void TNWelfareVC::viewWillLayoutSubviews() {
    plat::ViewController::viewWillLayoutSubviews();
    const plat::Rect b = view()->bounds();
    auto scroll = layOutScroll();
    const double cw = b.width() - 2 * kWelfareSide;
    const double inner = cw - 2 * kPad;
    double y = 12;

    fanliTitle_.lock()->setFrame({kPad, kPad, inner, kTitleH});
    auto fanliText = fanliL();
    // An empty text counts as 0 high. The rebate card is then 46 + 0 + 12 + 30 + 16 = 104 high,
    // runs from y 12 to 116, and the VIP card starts at 132.
    const double fanliH = fanliText->text().empty() ? 0 : std::ceil(fanliText->sizeThatFits({inner, 1e6}).height);
    fanliText->setFrame({kPad, kPad + kTitleH + 8, inner, fanliH});
    fanliBtn()->setFrame({cw - kPad - 110, kPad + kTitleH + 8 + fanliH + 12, 110, 30});
    fanliView()->setFrame({kWelfareSide, y, cw, fanliBtn()->frame().maxY() + kPad});
    y = fanliView()->frame().maxY() + 16;

    vipTitle_.lock()->setFrame({kPad, kPad, inner, kTitleH});
    tableView()->setFrame({kPad, kPad + kTitleH + 10, inner, tableViewH_});
    const double tableBottom = tableView()->frame().maxY();
    vipBtn()->setFrame({cw / 2 - 60, tableBottom + 6, 120, 30});
    // tableViewBottom_ is the button's room and the padding comes on top. A folded table of 176
    // ends at 224, which makes the card 224 + 44 + 16 = 284 high; without a button it would be
    // 240.
    vipView()->setFrame({kWelfareSide, y, cw, tableBottom + tableViewBottom_ + kPad});
    y = vipView()->frame().maxY() + 16;

    fuliTitle_.lock()->setFrame({kPad, kPad, inner, kTitleH});
    fuliL()->setFrame({kPad, kPad + kTitleH + 8, inner, fuliH_});
    const double textBottom = kPad + kTitleH + 8 + fuliH_;
    fuliBtn()->setFrame({cw / 2 - 60, textBottom + 6, 120, 30});
    // No padding is added here, unlike in the VIP card, because fuliBottom_ covers it:
    // kNoButtonSpace is itself 16. A text 51 high ends at 97, so the card is 141 high with a
    // button and 113 without.
    fuliView()->setFrame({kWelfareSide, y, cw, textBottom + fuliBottom_});
    scroll->setContentSize({b.width(), fuliView()->frame().maxY() + 16});

    UIViewExtension::setShadowWithRadius(*fanliView(), 10);
    UIViewExtension::setShadowWithRadius(*fuliView(), 10);
}

void TNWelfareVC::loadData() {
    PLAT_REQUIRE_MAIN_THREAD();
    auto weak = plat::weakFrom(*this);
    DWOHlmNetTool::sharedTool()->PostWithURLString(
        kPath, TNListRequests::gameParams(),
        plat::weakly(weak,
                     [](TNWelfareVC& self, std::optional<plat::Json> reply) {
                         // A refused reply shows its message and leaves the rows, texts and
                         // heights as they were.
                         if (!TNListRequests::accepted(reply)) {
                             return TNListRequests::showRefusal(reply, self.view(), TNListRequests::kServerError);
                         }
                         const plat::Json& c = plat::objectAt(*reply, "c");
                         self.fanliL()->setText(TNListCells::text(c, "fanli"));
                         // The rows are replaced, not extended, so loading again does not repeat
                         // them. The header is row 0 of the same list, which is the row
                         // cellForRowAtIndexPath styles as first.
                         self.dataSource_ = {plat::Json{{"item1", "等级"}, {"item2", "充值"}}};
                         if (const auto* list = plat::findKey(c, "vipList"))
                             plat::appendReplyList(*list, self.dataSource_);
                         auto text = self.fuliL();
                         // Must precede setText, which measures with this width; it equals the
                         // inner width the layout uses.
                         text->setW(self.view()->bounds().width() - 64);
                         text->setText(
                             NSStringURLEncode::trimmedWhitespaceAndNewlineString(TNListCells::text(c, "box_content")));
                         // Up to three rows are shown whole. Four rows of 16.5 measure 66 but
                         // start folded at 3 × 17 = 51, the line height being rounded up so that
                         // the third line is not cut.
                         if (text->rows() < 4) {
                             self.fuliH_ = text->maxHeight();
                             self.fuliBtn()->setHidden(true);
                             self.fuliBottom_ = kNoButtonSpace;
                         } else {
                             self.fuliH_ = 3 * text->lineHeightUp();
                             self.fuliBtn()->setHidden(false);
                             self.fuliBtn()->setSelected(false);
                             self.fuliBottom_ = kFoldButtonSpace;
                         }
                         // The count includes the header row, so the fold button appears once at
                         // least three rows were appended from vipList.
                         const auto n = self.dataSource_.size();
                         self.fitTableToRows(kRowHeight);
                         if (n < 4) {
                             self.tableViewBottom_ = 0;
                             self.vipBtn()->setHidden(true);
                         } else {
                             self.tableViewBottom_ = kFoldButtonSpace;
                             self.vipBtn()->setHidden(false);
                             // The VIP table starts unfolded, since its height was just fitted to
                             // the rows, whereas a long welfare text starts folded.
                             self.vipBtn()->setSelected(true);
                         }
                         // The heights above are just numbers until a layout pass applies them,
                         // and reloadData brings in the new rows.
                         self.view()->setNeedsLayout();
                         self.tableView()->reloadData();
                     }),
        plat::weakly(weak, [](TNWelfareVC& self, plat::URLError) { TNListRequests::showServerError(self.view()); }));
}

void TNWelfareVC::doFanliBtnClick() {
    PLAT_REQUIRE_MAIN_THREAD();
    // The index is zero-based, so this is the fifth tab. Outside a tab bar controller the tap does
    // nothing.
    if (auto* tabs = tabBarController()) tabs->setSelectedIndex(4);
}

void TNWelfareVC::doVipBtnClick() {
    PLAT_REQUIRE_MAIN_THREAD();
    auto b = vipBtn();
    // The state is flipped first and then read, so the height follows the new state. The button's
    // room under the table stays, as the button remains visible either way.
    b->setSelected(!b->isSelected());
    if (b->isSelected()) {
        fitTableToRows(kRowHeight);
    } else {
        tableViewH_ = kFoldedTable;
    }
    view()->setNeedsLayout();
}

void TNWelfareVC::showFuliOrClose() {
    PLAT_REQUIRE_MAIN_THREAD();
    auto b = fuliBtn();
    b->setSelected(!b->isSelected());
    // Unfolding reuses the height measured by the last setText, so no new measurement is needed.
    fuliH_ = b->isSelected() ? fuliL()->maxHeight() : 3 * fuliL()->lineHeightUp();
    view()->setNeedsLayout();
}

std::shared_ptr<plat::TableViewCell> TNWelfareVC::cellForRowAtIndexPath(plat::TableView& table, plat::IndexPath path) {
    auto cell = std::dynamic_pointer_cast<TNWelfareVipCell>(table.dequeueReusableCell("TNWelfareVipCell", path));
    if (!cell) cell = std::make_shared<TNWelfareVipCell>();
    // Set for every row, since a dequeued cell keeps the look of its last use.
    cell->setIsFirst(path.row == 0);
    cell->setDic(dataSource_.at(static_cast<std::size_t>(path.row)));
    return cell;
}
