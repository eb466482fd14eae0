/*
 * Draws one page of server openings and its rows. When the view loads, the page puts its table in
 * place, registers the row cell and sends the first-page request at once; a load-more goes to the
 * same path with the next page number. Replies go through the pager, which fills `dataSource_`,
 * and the table reads its rows from that vector. Request callbacks hold the page weakly, so a
 * reply that comes after the page is gone does nothing. The pager is made on first use and can
 * exist before the table does, so both `pager()` and `loadView` hand it the table.
 */
#include "account/centre/tn_server_vc.h"

#include "account/centre/tn_list_cells.h"
#include "account/core/dwo_hlm_net_tool.h"
#include "account/core/share_vale.h"
#include "account/kit/derir_scenes.h"
#include "account/kit/form_parts.h"
#include "account/kit/rq_extention.h"
#include "account/kit/tn_color.h"
#include "account/kit/view_extension.h"
#include "platform/dispatch/thread_check.h"
#include "platform/dispatch/weak_call.h"

namespace {
const plat::Color kOpenedGrey = plat::Color::rgb255(0xC8, 0xC8, 0xCC);
// White reads on the accent; on the light grey of an opened server the text turns dark.
const plat::Color kOpenedText = plat::Color::rgb255(0x55, 0x55, 0x55);
}  // namespace

// ---- TNServerCell ----

TNServerCell::TNServerCell(std::string reuseIdentifier) : plat::TableViewCell(std::move(reuseIdentifier)) {
    TNListCells::clearRow(*this);
    auto point = std::make_shared<plat::ImageView>();
    auto server = TNListCells::label(14, plat::FontWeight::Medium, "#333333");
    auto time = TNListCells::label(13, plat::FontWeight::Regular, "#666666");
    auto status = std::make_shared<plat::Label>();
    status->setFont(plat::Font::systemFont(12));
    status->setTextColor(plat::Color::whiteColor());
    status->setTextAlignment(plat::TextAlignment::Center);
    UIViewExtension::setLayerCornerRadius(*status, 11);
    // The list's type is spelled out because the marker is an image view and the other three are
    // labels; each converts to a plain view pointer. The content view keeps them alive, and the
    // cell's own members are weak.
    for (const std::shared_ptr<plat::View>& v :
         std::initializer_list<std::shared_ptr<plat::View>>{point, server, time, status}) {
        contentView()->addSubview(v);
    }
    pointIcon_ = point;
    serverL_ = server;
    timeL_ = time;
    statusL_ = status;
}

std::shared_ptr<TNServerCell> TNServerCell::fromNib() { return DERIRFromNib<TNServerCell>(); }

// The constructor leaves the marker without picture or colour; both come from here. A corner
// radius of 4 on the 8 by 8 frame set in `layoutSubviews` makes it a round dot.
void TNServerCell::awakeFromNib() {
    // The marker drawn in the accent colour.
    auto point = pointIcon();
    point->setImage(UIImageTNColor::imageWithColor(TNFormParts::accent()));
    point->setTintColor(TNFormParts::accent());
    UIViewExtension::setLayerCornerRadius(*point, 4);
}

void TNServerCell::setDic(const plat::Json& dic) {
    PLAT_REQUIRE_MAIN_THREAD();
    dic_ = dic;
    using TNListCells::text;
    serverL()->setText(text(dic, "servername"));
    timeL()->setText(text(dic, "day") + " " + text(dic, "hour"));
    // Cells are reused, so both branches set the text, text colour and background. Leaving one out
    // would let an opened row's grey show on a row that is not yet open.
    if (TNListCells::flag(dic, "status")) {
        statusL()->setText("已开服");
        statusL()->setTextColor(kOpenedText);
        statusL()->setBackgroundColor(kOpenedGrey);
    } else {
        statusL()->setText("未开服");
        statusL()->setTextColor(plat::Color::whiteColor());
        statusL()->setBackgroundColor(TNFormParts::accent());
    }
}

// Columns run left to right from the row width. At a width of 320 the name takes 36 to 151.2, the
// time 151.2 to 234 and the status 240 to 300, leaving 6 points before the badge and 20 after it.
// The badge is 22 high, so its radius of 11 gives fully rounded ends.
void TNServerCell::layoutSubviews() {
    plat::TableViewCell::layoutSubviews();
    const double w = bounds().width();
    const double h = bounds().height();
    pointIcon()->setFrame({20, h / 2 - 4, 8, 8});
    serverL()->setFrame({36, 0, w * 0.36, h});
    timeL()->setFrame({36 + w * 0.36, 0, w - 36 - w * 0.36 - 86, h});
    statusL()->setFrame({w - 80, h / 2 - 11, 60, 22});
}

// ---- TNServerVC ----

std::shared_ptr<TNServerVC> TNServerVC::fromScene() { return std::make_shared<TNServerVC>(); }

TNPagedList& TNServerVC::pager() const {
    if (!pager_) {
        // `pager()` is const so that the const getters can use it, but the pager needs the page
        // itself, hence the cast. Before `loadView` the weak table locks to null, and `loadView`
        // then passes the real table on.
        pager_ = TNPagedList::forList(*const_cast<TNServerVC*>(this));
        pager_->setTable(tableView_.lock());
    }
    return *pager_;
}

void TNServerVC::loadView() {
    plat::ViewController::loadView();
    // The scene's table fills the page; its data source and delegate are the page.
    auto table = TNListCells::tableOf(*this);
    table->setSeparatorStyle(plat::TableViewCellSeparatorStyle::None);
    table->setTableFooterView(std::make_shared<plat::View>());
    view()->addSubview(table);
    // The view now owns the table and the page keeps only a weak reference. `tableView()` is null
    // until this has run, and `_initUI` dereferences it without a check.
    tableView_ = table;
    if (pager_) pager_->setTable(table);
}

void TNServerVC::viewDidLoad() {
    plat::ViewController::viewDidLoad();
    _initUI();
}

void TNServerVC::_initUI() {
    view()->setBackgroundColor(plat::Color::clear());
    auto table = tableView();
    TNListCells::registerNib<TNServerCell>(*table, TNServerCell::kNibName, "TNServerCell");
    table->setBackgroundColor(plat::Color::clear());
    table->setRowHeight(44);
    // The request goes last, after the cell is registered and the table styled.
    tableViewDidTriggerHeaderRefresh();
}

void TNServerVC::viewWillLayoutSubviews() {
    plat::ViewController::viewWillLayoutSubviews();
    const plat::Rect b = view()->bounds();
    tableView()->setFrame({0, 0, b.width(), b.height()});
}

void TNServerVC::tableViewDidTriggerHeaderRefresh() {
    PLAT_REQUIRE_MAIN_THREAD();
    plat::Json p = plat::Json::object();
    setObjectForField(p, ShareVale::sharedInstance()->gameID(), "gid");
    p["pagecode"] = 1;
    auto weak = plat::weakFrom(*this);
    DWOHlmNetTool::sharedTool()->PostWithURLString(
        kPath, p,
        plat::weakly(weak,
                     [](TNServerVC& self, std::optional<plat::Json> reply) {
                         // `flag` is read only after the status was accepted, because `&&` stops
                         // at a refused reply. The value is taken before the pager handles the
                         // reply and is used only if the page is taken.
                         const bool dynamic = TNPagedList::statusAccepted(reply) && TNListCells::flag(*reply, "auto");
                         if (!self.pager().takeFirstPage(reply, self.dataSource_, {}, self.view())) return;
                         // A new first page decides the header afresh: without "auto" the null
                         // pointer removes one left by an earlier reply. When `takeFirstPage`
                         // returns false, this line is not reached and the header stays as it was.
                         self.tableView()->setTableHeaderView(dynamic ? self.headView() : nullptr);
                     }),
        plat::weakly(weak, [](TNServerVC& self, plat::URLError) { self.pager().failFirstPage(); }));
}

void TNServerVC::tableViewDidTriggerFooterRefresh() {
    PLAT_REQUIRE_MAIN_THREAD();
    plat::Json p = plat::Json::object();
    setObjectForField(p, ShareVale::sharedInstance()->gameID(), "gid");
    // The page counter moves before the request leaves, so a failed request has to be reported
    // through `failNextPage` in the error callback.
    p["pagecode"] = pager().advanceForMore();
    auto weak = plat::weakFrom(*this);
    DWOHlmNetTool::sharedTool()->PostWithURLString(
        kPath, p,
        plat::weakly(weak,
                     [](TNServerVC& self, std::optional<plat::Json> reply) {
                         self.pager().takeNextPage(reply, self.dataSource_, {});
                     }),
        plat::weakly(weak, [](TNServerVC& self, plat::URLError) { self.pager().failNextPage(); }));
}

std::shared_ptr<plat::TableViewCell> TNServerVC::cellForRowAtIndexPath(plat::TableView& table, plat::IndexPath path) {
    auto cell = std::dynamic_pointer_cast<TNServerCell>(table.dequeueReusableCell("TNServerCell", path));
    if (!cell) cell = TNServerCell::fromNib();
    // `at` throws on a row outside the vector. The row count is the size of the same vector, so
    // the table must be reloaded whenever the rows change.
    cell->setDic(dataSource_.at(static_cast<std::size_t>(path.row)));
    return cell;
}

// Built on the first call, at the page's width at that time, and then reused. Of the 80 points of
// height the title takes 10 to 26 and the explanation 36 to 76, wrapping as needed since its line
// count is 0.
const std::shared_ptr<plat::View>& TNServerVC::headView() {
    if (!headView_) {
        const double w = view()->bounds().width();
        auto head = std::make_shared<plat::View>(plat::Rect{0, 0, w, 80});
        auto title = std::make_shared<plat::Label>(plat::Rect{0, 10, w, 16});
        title->setText(kHeadTitle);
        title->setTextColor(plat::Color::black());
        title->setFont(plat::Font::systemFont(15, plat::FontWeight::Medium));
        title->setTextAlignment(plat::TextAlignment::Center);
        auto text = std::make_shared<plat::Label>(plat::Rect{0, 36, w, 40});
        text->setText(kHeadText);
        text->setFont(plat::Font::systemFont(14));
        text->setTextColor(plat::Color::darkGray());
        text->setNumberOfLines(0);
        text->setTextAlignment(plat::TextAlignment::Center);
        head->addSubview(title);
        head->addSubview(text);
        headView_ = head;
    }
    return headView_;
}
