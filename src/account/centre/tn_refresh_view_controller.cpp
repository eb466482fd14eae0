/*
 * Gives list pages a title label, a table and a pager, each created on first use. The table and
 * the pager may come in either order: pager() hands over a table that already exists, and
 * setTableView passes a later one to an existing pager. viewDidLoad resets the page counts and
 * then puts the table on the page.
 */
#include "account/centre/tn_refresh_view_controller.h"

#include "account/centre/tn_list_cells.h"
#include "platform/dispatch/thread_check.h"
#include "platform/ui/navigation_controller.h"

TNPagedList& TNRefreshViewController::pager() const {
    if (!pager_) {
        // The cast lets const callers create the pager, which takes this page as a mutable list.
        pager_ = TNPagedList::forList(*const_cast<TNRefreshViewController*>(this));
        if (tableView_) pager_->setTable(tableView_);
    }
    return *pager_;
}

void TNRefreshViewController::viewDidLoad() {
    PLAT_REQUIRE_MAIN_THREAD();
    plat::ViewController::viewDidLoad();
    auto title = navTitleL();
    title->setFont(plat::Font::systemFont(18, plat::FontWeight::Medium));
    title->setTextColor(plat::Color::black());
    title->sizeToFit();
    navigationItem().titleView = title;
    // Straight to the fields: no control is made or removed here.
    pager().setPage(0);
    pager().setTotalPage(0);
    view()->setBackgroundColor(plat::Color::whiteColor());
    // If no table was set earlier, this call builds one and connects it to the pager used just
    // above.
    view()->addSubview(tableView());
    // The title view has been replaced, so the navigation controller is told; a page without one
    // skips this.
    if (auto* nav = navigationController()) nav->navigationItemDidChange(*this);
}

void TNRefreshViewController::autoTriggerHeaderRefresh() {
    // Runs the page's own refresh override directly, and does nothing when the header is turned
    // off.
    if (showRefreshHeader()) tableViewDidTriggerHeaderRefresh();
}

const std::shared_ptr<plat::Label>& TNRefreshViewController::navTitleL() {
    if (!navTitleL_) navTitleL_ = std::make_shared<plat::Label>();
    return navTitleL_;
}

const std::shared_ptr<plat::TableView>& TNRefreshViewController::tableView() {
    if (!tableView_) {
        auto table = TNListCells::tableOf(*this);
        table->setSeparatorStyle(plat::TableViewCellSeparatorStyle::None);
        table->setShowsVerticalScrollIndicator(false);
        table->setTableFooterView(defaultFooterView());
        // Handed over last, so the pager receives a table that is already configured.
        setTableView(table);
    }
    return tableView_;
}

void TNRefreshViewController::setTableView(std::shared_ptr<plat::TableView> table) {
    tableView_ = std::move(table);
    if (pager_) pager_->setTable(tableView_);
}

const std::shared_ptr<plat::View>& TNRefreshViewController::defaultFooterView() {
    if (!defaultFooterView_) defaultFooterView_ = std::make_shared<plat::View>();
    return defaultFooterView_;
}

std::shared_ptr<plat::TableViewCell> TNRefreshViewController::cellForRowAtIndexPath(plat::TableView& table,
                                                                                    plat::IndexPath path) {
    auto cell = table.dequeueReusableCell("UITableViewCell", path);
    // An empty reuse queue gives a new plain cell, so the result is not null even in a page
    // without its own override.
    return cell ? cell : std::make_shared<plat::TableViewCell>("UITableViewCell");
}
