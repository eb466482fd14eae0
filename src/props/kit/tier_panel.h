#pragma once
// The tier panel of the portrait tiered pages (privilege and cumulative recharge): the tier
// column on the left and the one-row pane beside it, hosting the content row of the page's
// activity. Each page's library registers its row with `KXPorPrivilegeRightVc::registerHostedRow`.
// Main queue only.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/image_view.h"
#include "platform/ui/label.h"
#include "platform/ui/table_view.h"
#include "props/frame/page_cells.h"
#include "props/models/activity_models.h"

// ---- Portrait tier column and pane ---------------------------------------------------------
class KXPorPrivilegeMenuCell final : public plat::TableViewCell {
public:
    explicit KXPorPrivilegeMenuCell(std::string reuseIdentifier = "KXPorPrivilegeMenuCell");
    PLAT_CLASS_NAME("KXPorPrivilegeMenuCell")
    void layoutSubviews() override;
    void setSelected(bool selected, bool animated = false) override;
    // A privilege tier ("3", "4", "5") not yet reached shows the lock before its title.
    void binData(const std::string& title, bool open, const std::string& menuId);

    std::shared_ptr<plat::ImageView> bgImage;
    std::shared_ptr<plat::Label> label;
    std::string menu_id;
};

class KXPorPrivilegeMenuController final : public plat::TableViewDataSource,
                                           public plat::TableViewDelegate,
                                           public std::enable_shared_from_this<KXPorPrivilegeMenuController> {
public:
    static std::shared_ptr<KXPorPrivilegeMenuController> create();
    const std::shared_ptr<plat::TableView>& tableView() const { return tableView_; }

    void setDataType(long type) { type_ = type; }
    long type() const { return type_; }
    // Rows from the tiers; with tiers, the row at `index` (tier 0 past the end) is selected after
    // the current pass, without reporting it.
    void setPropsModel(std::shared_ptr<KXJHPropsModel> model, long index);
    void setTotalChargeModel(std::shared_ptr<KXTotalChargeModel> model, long index);
    std::function<void(long)> selectBlock;
    std::optional<plat::IndexPath> selectedIndexPath;

    long numberOfRowsInSection(plat::TableView&, long) override;
    std::shared_ptr<plat::TableViewCell> cellForRowAtIndexPath(plat::TableView&, plat::IndexPath) override;
    std::optional<double> heightForRowAtIndexPath(plat::TableView&, plat::IndexPath) override;
    void didSelectRowAtIndexPath(plat::TableView&, plat::IndexPath) override;
    void didDeselectRowAtIndexPath(plat::TableView&, plat::IndexPath) override;

private:
    void selectLater(long index, long count);
    long type_ = 0;
    std::shared_ptr<KXJHPropsModel> propsmodel_;
    std::shared_ptr<KXTotalChargeModel> tcmodel_;
    std::shared_ptr<plat::TableView> tableView_;
};

// What the pane hosts: a tier content row bound with a model and a tier index.
class KXJHTierContentCell : public plat::TableViewCell {
public:
    using plat::TableViewCell::TableViewCell;
    virtual void bindViewWithPropsModel(const KXJHActivityModel& model, long index) = 0;
    std::shared_ptr<KXJSuperRoleModel> userInfo;
    KXJHEventHandlerBlock eventHandlerBlock;
};

class KXPorPrivilegeRightVc final : public plat::TableViewDataSource,
                                    public plat::TableViewDelegate,
                                    public std::enable_shared_from_this<KXPorPrivilegeRightVc> {
public:
    static std::shared_ptr<KXPorPrivilegeRightVc> create();
    const std::shared_ptr<plat::TableView>& tableView() const { return tableView_; }
    void setUserInfo(std::shared_ptr<KXJSuperRoleModel> info) { userInfo_ = std::move(info); }
    // Types 3 to 5 host the privilege row ("KXPorPrivilegeRightCell"), any other the cumulative
    // recharge row ("KXPorTotalChargeRightCell"); each is made by its page's library through
    // `registerHostedRow`.
    void bindViewWithPropsModel(KXJHActivityModel model, long type, long index);
    KXJHEventHandlerBlock eventHandlerBlock;
    static void registerHostedRow(const std::string& reuseIdentifier,
                                  std::function<std::shared_ptr<KXJHTierContentCell>(const std::string&)> make);

    long numberOfRowsInSection(plat::TableView&, long) override { return 1; }
    std::shared_ptr<plat::TableViewCell> cellForRowAtIndexPath(plat::TableView&, plat::IndexPath) override;
    std::optional<double> heightForRowAtIndexPath(plat::TableView&, plat::IndexPath) override;

private:
    std::shared_ptr<plat::TableView> tableView_;
    std::shared_ptr<KXJSuperRoleModel> userInfo_;
    std::optional<KXJHActivityModel> model_;
    long type_ = 0;
    long currentindex_ = 0;
};

// The tier panel of a portrait page: the panel picture on the page's content view with the tier
// column and the pane (at `paneX`, `paneWidth` canvas units) inside. A tier tapped in the column
// runs `choose` on the page; the pane's events go up as the page's. Both hold the page weakly.
struct KXJHTierPanel {
    std::shared_ptr<plat::ImageView> contentBg;
    std::shared_ptr<KXPorPrivilegeMenuController> column;
    std::shared_ptr<KXPorPrivilegeRightVc> pane;
};
KXJHTierPanel KXJHMakeTierPanel(KXPorContentGiftCell& page, double paneX, double paneWidth,
                                std::function<void(KXPorContentGiftCell& page, long index)> choose);
