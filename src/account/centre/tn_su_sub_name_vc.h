/*
 * Declares the sub-account page in three layers: plain entries, a cell that shows one of them, and
 * the page that owns them all. The page is its table's data source and delegate as well as the
 * sender of the requests, so the list, the row heights and the replies meet in dataSource_. The
 * cell knows nothing of the page; it writes to its entry and reports back through a block that
 * carries its index path.
 */
#pragma once
// TNSuSubNameVC: "小号管理", the signed-in account's sub-accounts with the role each plays
// ("Sdkhome/myxiaohao"); the player adds one ("login/addxiaohao"), renames one
// ("Sdkhome/editxiaohao") and expands a row (TNSuSuNameCell) to see its role, level and server.
// Every successful add or rename reloads the list, which collapses every row. Main thread.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/model.h"
#include "platform/ui/button.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"
#include "platform/ui/table_view.h"
#include "platform/ui/view_controller.h"

// One sub-account as the server lists it. username is the login name by which a rename request
// identifies it, and nickname is the name shown and edited.
struct TNSuSubNameModel {
    std::string rolename, zonename, rolelevel, lasttime, nickname, username;
    bool isShow = false;  // kept on the client only
    bool isLast() const;
};
// isShow is left out of the mapped fields, so an entry built from a reply starts collapsed.
PLAT_MODEL(TNSuSubNameModel, rolename, zonename, rolelevel, lasttime, nickname, username)

class TNSuSuNameCell : public plat::TableViewCell {
public:
    static constexpr const char* kIdentifier = "TNSuSuNameCell";
    static constexpr const char* kArrowAccessibilityId = "TNSuSuNameCell.arrow";
    explicit TNSuSuNameCell(const std::string& reuseIdentifier);
    PLAT_CLASS_NAME("TNSuSuNameCell")

    const std::shared_ptr<plat::View>& titlesView() const { return titlesView_; }
    const std::shared_ptr<plat::Label>& nameL() const { return nameL_; }
    const std::shared_ptr<plat::Label>& lastL() const { return lastL_; }
    const std::shared_ptr<plat::Button>& btn() const { return btn_; }
    const std::shared_ptr<plat::Label>& roleL() const { return roleL_; }
    const std::shared_ptr<plat::Label>& levelL() const { return levelL_; }
    const std::shared_ptr<plat::Label>& serverL() const { return serverL_; }
    // Distance from the arrow's bottom edge to the card's: 10 when collapsed, 40 when expanded.
    double btnBottom() const { return btnBottom_; }

    // The row's entry (owned by the page) and index path.
    void setModel(TNSuSubNameModel* model);
    // Handed to the refresh block as it stands, so it must be set again whenever the cell is bound
    // to another row.
    void setIndexPath(plat::IndexPath path) { indexPath_ = path; }
    void setDoRefreshBlock(std::function<void(plat::IndexPath)> block) { doRefreshBlock_ = std::move(block); }
    // Sets the look alone; doBtnClick also stores the state and asks for the reload.
    void setBtnIsShow(bool show);
    void doBtnClick(plat::Button& sender);
    void awakeFromNib();
    void layoutSubviews() override;

private:
    std::shared_ptr<plat::View> bgView_;
    std::shared_ptr<plat::View> titlesView_;
    std::shared_ptr<plat::Label> nameL_, lastL_, roleL_, levelL_, serverL_;
    std::shared_ptr<plat::Button> btn_;
    double btnBottom_ = 10;
    // Not owned, and null until setModel. It points into the page's vector, so it must be bound
    // again after each refill.
    TNSuSubNameModel* model_ = nullptr;
    plat::IndexPath indexPath_{};
    // Called after isShow has changed; it may be empty, and then the row keeps its height.
    std::function<void(plat::IndexPath)> doRefreshBlock_;
};

// The page owns the entries and hands out pointers to them, so only loadData refills the vector,
// and it reloads the table in the same step.
class TNSuSubNameVC : public plat::ViewController, public plat::TableViewDataSource, public plat::TableViewDelegate {
public:
    static constexpr const char* kSceneIdentifier = "TNSuSubNameVC";
    static constexpr const char* kAddAccessibilityId = "TNSuSubNameVC.add";
    static constexpr const char* kLogoutAccessibilityId = "TNSuSubNameVC.logout";
    // Both heights include 5 above and 5 below the card, and their difference of 30 equals the
    // step in btnBottom_. Change them together, or the arrow will shift when a row opens.
    static constexpr double kExpandedHeight = 96;
    static constexpr double kCollapsedHeight = 66;

    PLAT_CLASS_NAME("TNSuSubNameVC")
    const std::shared_ptr<plat::ImageView>& iconView() const { return iconView_; }
    const std::shared_ptr<plat::Label>& nameL() const { return nameL_; }
    const std::shared_ptr<plat::TableView>& tableView() const { return tableView_; }
    const std::vector<TNSuSubNameModel>& dataSource() const { return dataSource_; }
    // Runs when the player taps log out; whoever sets it does the signing out and closing.
    void setLogoutBlock(std::function<void()> block) { logoutBlock_ = std::move(block); }
    void setIconUrl(std::string url) { iconUrl_ = std::move(url); }
    const std::string& iconUrl() const { return iconUrl_; }

    void loadView() override;
    void viewDidLoad() override;
    void viewDidLayoutSubviews() override;

    void loadData();
    void doLogout();
    void addSubName();
    void addSubNameWithName(const std::string& name);
    // Takes a row of the current list; one past its end is ignored.
    void showEditSubnameAlterWithModel(std::size_t row);
    void doEditSubNameWithModel(std::size_t row, const std::string& nickname);

    long numberOfRowsInSection(plat::TableView&, long section) override;
    std::shared_ptr<plat::TableViewCell> cellForRowAtIndexPath(plat::TableView& table,
                                                               plat::IndexPath indexPath) override;
    std::optional<double> heightForRowAtIndexPath(plat::TableView&, plat::IndexPath indexPath) override;
    void didSelectRowAtIndexPath(plat::TableView&, plat::IndexPath indexPath) override;

private:
    void toast(const std::optional<std::string>& text);
    std::shared_ptr<plat::View> header_;
    std::shared_ptr<plat::ImageView> iconView_;
    std::shared_ptr<plat::Label> nameL_;
    std::shared_ptr<plat::TableView> tableView_;
    std::shared_ptr<plat::Button> addBtn_, logoutBtn_;
    std::vector<TNSuSubNameModel> dataSource_;
    std::function<void()> logoutBlock_;
    std::string iconUrl_;
};
