#pragma once
// A welfare hub page of cards (the gift codes, the welfare page): a vertical scroll over the page,
// one card holding a table of reply rows that shows every row at once, so the table does not
// scroll and its height follows the row count. Main thread.
#include <memory>
#include <vector>

#include "account/centre/tn_list_cells.h"
#include "platform/foundation/json.h"
#include "platform/ui/scroll_view.h"
#include "platform/ui/table_view.h"
#include "platform/ui/view_controller.h"

class TNCardTablePage : public plat::ViewController, public plat::TableViewDataSource, public plat::TableViewDelegate {
public:
    std::shared_ptr<plat::TableView> tableView() const { return tableView_.lock(); }
    double tableViewH() const { return tableViewH_; }
    const std::vector<plat::Json>& dataSource() const { return dataSource_; }

    long numberOfRowsInSection(plat::TableView&, long) override { return static_cast<long>(dataSource_.size()); }

protected:
    // The page's scroll, in the page's view.
    std::shared_ptr<plat::ScrollView> addScroll() {
        auto scroll = std::make_shared<plat::ScrollView>();
        scroll->setShowsVerticalScrollIndicator(false);
        scroll->setAlwaysBounceVertical(true);
        view()->addSubview(scroll);
        scroll_ = scroll;
        return scroll;
    }
    // The rows' table (this page its data source and delegate), for the caller's card.
    std::shared_ptr<plat::TableView> makeRowsTable() {
        auto table = TNListCells::tableOf(*this);
        table->setScrollEnabled(false);
        tableView_ = table;
        return table;
    }
    // The scroll over the whole page, for the caller to lay its cards in.
    std::shared_ptr<plat::ScrollView> layOutScroll() {
        auto scroll = scroll_.lock();
        scroll->setFrame({0, 0, view()->bounds().width(), view()->bounds().height()});
        return scroll;
    }
    // The table tall enough for every row.
    void fitTableToRows(double rowHeight) { tableViewH_ = static_cast<double>(dataSource_.size()) * rowHeight; }

    std::vector<plat::Json> dataSource_;
    double tableViewH_ = 0;

private:
    std::weak_ptr<plat::ScrollView> scroll_;
    std::weak_ptr<plat::TableView> tableView_;
};
