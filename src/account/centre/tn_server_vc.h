/*
 * Declares a row cell and the page that lists such rows. The page is its table's data source and
 * delegate, answers from `dataSource_` and leaves paging to a pager it creates on demand. Views
 * inside the hierarchy are held weakly and handed out as locked pointers, so a caller gets null
 * once the view is gone.
 */
#pragma once
// TNServerVC: the welfare hub's server openings ("Server/lists2"), a plain page with its own
// paging (TNPagedList: footer only, no pull-down header); the dynamic-opening explanation stands
// above the rows when the first page says "auto". TNServerCell is its row. Main thread.
#include <memory>
#include <vector>

#include "account/centre/tn_paged_list.h"
#include "platform/foundation/json.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"
#include "platform/ui/table_view.h"
#include "platform/ui/view_controller.h"

class TNServerCell : public plat::TableViewCell {
public:
    // The constructor's default reuse identifier as well as the nib name; the page dequeues with
    // the same text, so the two must stay equal.
    static constexpr const char* kNibName = "TNServerCell";
    explicit TNServerCell(std::string reuseIdentifier = kNibName);
    PLAT_CLASS_NAME("TNServerCell")
    static std::shared_ptr<TNServerCell> fromNib();
    void awakeFromNib();
    // Stores the row and fills the labels from it; the frames come separately from
    // `layoutSubviews`.
    void setDic(const plat::Json& dic);
    const plat::Json& dic() const { return dic_; }
    void layoutSubviews() override;

    std::shared_ptr<plat::Label> serverL() const { return serverL_.lock(); }
    std::shared_ptr<plat::Label> timeL() const { return timeL_.lock(); }
    std::shared_ptr<plat::Label> statusL() const { return statusL_.lock(); }
    std::shared_ptr<plat::ImageView> pointIcon() const { return pointIcon_.lock(); }

private:
    std::weak_ptr<plat::Label> serverL_;
    std::weak_ptr<plat::Label> timeL_;
    std::weak_ptr<plat::Label> statusL_;
    std::weak_ptr<plat::ImageView> pointIcon_;
    // Starts as an empty object, so `dic()` can be read before the first `setDic`.
    plat::Json dic_ = plat::Json::object();
};

class TNServerVC : public plat::ViewController, public plat::TableViewDataSource, public plat::TableViewDelegate {
public:
    static constexpr const char* kSceneIdentifier = "TNServerVC";
    static constexpr const char* kPath = "Server/lists2";
    static constexpr const char* kHeadTitle = "开服说明：动态开服";
    static constexpr const char* kHeadText =
        "动态开服即上一区服玩家人数达到要求后自动开启下一区服，请以游戏内具体区服为准";

    // The scene: the page with its table.
    static std::shared_ptr<TNServerVC> fromScene();
    PLAT_CLASS_NAME("TNServerVC")

    void loadView() override;
    void viewDidLoad() override;
    void viewWillLayoutSubviews() override;

    // Called directly from `_initUI` for the first load. It always asks for page 1, whatever the
    // pager's counter says.
    void tableViewDidTriggerHeaderRefresh();
    void tableViewDidTriggerFooterRefresh();
    void tableViewDidFinishTriggerHeader(bool header, bool reload) { pager().finish(header, reload); }
    // Stored only: the page has no pull-down header.
    bool showRefreshHeader() const { return showRefreshHeader_; }
    void setShowRefreshHeader(bool show) { showRefreshHeader_ = show; }
    bool showRefreshFooter() const { return pager().showRefreshFooter(); }
    void setShowRefreshFooter(bool show) { pager().setShowRefreshFooter(show); }
    std::int32_t page() const { return pager().page(); }
    std::int32_t totalPage() const { return pager().totalPage(); }

    std::shared_ptr<plat::TableView> tableView() const { return tableView_.lock(); }
    std::vector<plat::Json>& dataSource() { return dataSource_; }
    const std::shared_ptr<plat::View>& headView();

    // Ignores the section, so the same rows would answer for every section asked about.
    long numberOfRowsInSection(plat::TableView&, long) override { return static_cast<long>(dataSource_.size()); }
    std::shared_ptr<plat::TableViewCell> cellForRowAtIndexPath(plat::TableView& table, plat::IndexPath path) override;

private:
    void _initUI();
    TNPagedList& pager() const;
    // Mutable because the const getters, such as `page()`, may be the first to need the pager and
    // so create it.
    mutable std::shared_ptr<TNPagedList> pager_;
    std::weak_ptr<plat::TableView> tableView_;
    std::vector<plat::Json> dataSource_;
    // Held strongly, unlike the table, so the header survives while it is not installed and can be
    // put back by a later first page.
    std::shared_ptr<plat::View> headView_;
    bool showRefreshHeader_ = false;
};
