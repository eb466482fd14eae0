#pragma once
// TNRefreshViewController: the base of the user centre's paged lists. It owns the table (the
// controller is its data source and delegate), the rows, the title label and the paging
// contract (TNPagedList); a list overrides the two requests, reads its replies through
// `pager()` and supplies its cells. Main thread.
#include <cstdint>
#include <memory>
#include <vector>

#include "account/centre/tn_paged_list.h"
#include "platform/foundation/json.h"
#include "platform/ui/label.h"
#include "platform/ui/table_view.h"
#include "platform/ui/view_controller.h"

class TNRefreshViewController : public plat::ViewController,
                                public plat::TableViewDataSource,
                                public plat::TableViewDelegate {
public:
    PLAT_CLASS_NAME("TNRefreshViewController")

    void viewDidLoad() override;

    bool showRefreshHeader() const { return pager().showRefreshHeader(); }
    void setShowRefreshHeader(bool show) { pager().setShowRefreshHeader(show); }
    bool showRefreshFooter() const { return pager().showRefreshFooter(); }
    void setShowRefreshFooter(bool show) { pager().setShowRefreshFooter(show); }
    bool isHeaderRefreshing() const { return pager().isHeaderRefreshing(); }
    bool isFooterRefreshing() const { return pager().isFooterRefreshing(); }
    std::int32_t page() const { return pager().page(); }
    void setPage(std::int32_t page) { pager().setPage(page); }
    std::int32_t totalPage() const { return pager().totalPage(); }
    void setTotalPage(std::int32_t total) { pager().setTotalPage(total); }

    // The list's first-page and load-more requests (empty here).
    virtual void tableViewDidTriggerHeaderRefresh() {}
    virtual void tableViewDidTriggerFooterRefresh() {}
    void tableViewDidFinishTriggerHeader(bool header, bool reload) { pager().finish(header, reload); }
    void autoTriggerHeaderRefresh();

    const std::shared_ptr<plat::Label>& navTitleL();
    void setNavTitleL(std::shared_ptr<plat::Label> label) { navTitleL_ = std::move(label); }
    const std::shared_ptr<plat::TableView>& tableView();
    void setTableView(std::shared_ptr<plat::TableView> table);
    std::vector<plat::Json>& dataSource() { return dataSource_; }
    void setDataSource(std::vector<plat::Json> rows) { dataSource_ = std::move(rows); }
    const std::shared_ptr<plat::View>& defaultFooterView();
    void setDefaultFooterView(std::shared_ptr<plat::View> view) { defaultFooterView_ = std::move(view); }

    // Table defaults: no rows, a plain cell.
    long numberOfRowsInSection(plat::TableView&, long) override { return 0; }
    std::shared_ptr<plat::TableViewCell> cellForRowAtIndexPath(plat::TableView& table, plat::IndexPath path) override;

protected:
    TNPagedList& pager() const;

private:
    mutable std::shared_ptr<TNPagedList> pager_;
    std::shared_ptr<plat::Label> navTitleL_;
    std::shared_ptr<plat::TableView> tableView_;
    std::vector<plat::Json> dataSource_;
    std::shared_ptr<plat::View> defaultFooterView_;
};
