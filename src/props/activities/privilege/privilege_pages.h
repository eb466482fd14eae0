#pragma once
// The privilege pages (activities 3, 4, 5): the landscape page showing the tier the window's
// sub-menu picked, and the portrait page with its own tier column and one-row pane. Both run the
// tier rules of privilege_logic.h and share the prize grid and the claim, buy and recharge
// actions. The tier column and the pane are shared with the portrait cumulative recharge page.
// Events: 1 after a claim or the daily gift (menu id) and when a tier countdown runs out; 8 with
// the tier to buy; 9 "charge". Main queue only.
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/button.h"
#include "platform/ui/collection_view.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"
#include "platform/ui/table_view.h"
#include "platform/ui/text_input.h"
#include "props/activities/privilege/privilege_logic.h"
#include "props/frame/page_cells.h"
#include "props/models/activity_models.h"

// ---- Prize tile and grid ---------------------------------------------------------------------
class KXPrivilegeChildCell : public plat::CollectionViewCell {
public:
    explicit KXPrivilegeChildCell(std::string reuseIdentifier = "KXPrivilegeChildCell");
    PLAT_CLASS_NAME("KXPrivilegeChildCell")

    void setupChilds();
    void binData(const std::shared_ptr<Items>& item);
    // 1: the portrait layout and fonts; anything else keeps the tile as it is.
    void binType(long type);

    std::shared_ptr<plat::ImageView> backImg, iconBg, icon;
    std::shared_ptr<plat::Label> name, num;
    std::shared_ptr<plat::TextView> giftContent;

private:
    void place(bool portrait);
};

// The prizes of one tier as a grid of tiles; a page or row owns one.
class KXJHPrizeGrid : public plat::CollectionViewDataSource, public plat::CollectionViewDelegate {
public:
    static std::shared_ptr<KXJHPrizeGrid> create(bool portrait, double itemWidth, double itemHeight);
    explicit KXJHPrizeGrid(bool portrait) : portrait_(portrait) {}
    const std::shared_ptr<plat::CollectionView>& collectionView() const { return collectionView_; }
    void setItems(std::vector<std::shared_ptr<Items>> items);
    const std::vector<std::shared_ptr<Items>>& dataArrM() const { return items_; }

    long numberOfItemsInSection(plat::CollectionView&, long) override;
    std::shared_ptr<plat::CollectionViewCell> cellForItemAtIndexPath(plat::CollectionView&, plat::IndexPath) override;

private:
    bool portrait_;
    std::shared_ptr<plat::CollectionView> collectionView_;
    std::vector<std::shared_ptr<Items>> items_;
};

// Shows a control state on a button of the privilege pages at title size `fontSize` (scaled).
void KXJHApplyTierButton(plat::Button& button, const KXJHTierButton& state, double fontSize);

// ---- Shared with the cumulative recharge pages ---------------------------------------------------
// The activity number of a menu id ("6" -> 6; anything else 0).
long KXJHActivityNumber(const std::string& menuId);
// `prefix`, then `accent` standing out in red RGB(242, 66, 66) (or `accentColour`), then
// `suffix`, all in `font` on brown RGB(85, 53, 61).
plat::AttributedString KXJHAccentedText(const std::string& prefix, const std::string& accent, const std::string& suffix,
                                        const plat::Font& font,
                                        plat::Color accentColour = plat::Color::rgb255(242, 66, 66));
// "已经充值：%@元" (activity 3) or "累计充值：%@元", the amount and 元 in red.
plat::AttributedString KXJHMoneyLine(long activity, const std::string& total, const plat::Font& font);
// A caption box of the amount or time lines: the strip art at `frame` in `parent`, holding a
// right-aligned red label (`label`) at `labelFrame` in "FZCuYuan-M03S" of `fontSize`.
std::shared_ptr<plat::ImageView> KXJHMakeCaptionBox(plat::View& parent, const plat::Rect& frame, const plat::Rect& labelFrame,
                                                    double fontSize, std::shared_ptr<plat::Label>& label);

// ---- Landscape page ------------------------------------------------------------------------
class KXJHPrivilegeCell final : public KXRightViewCell {
public:
    explicit KXJHPrivilegeCell(std::string reuseIdentifier = "KXJHPrivilegeCell");
    std::string className() const override { return "KXJHPrivilegeCell"; }

    void drawIt() override;
    void binDataWithEvent(const std::string& event, const KXJHActivityData& data, long index) override;
    void dayGiftImageClick() override;
    void getBtnClick();
    void buybtnClick();
    void ChargebtnClick();

    const std::shared_ptr<KXJHPropsModel>& propsmodel() const { return propsmodel_; }
    const std::shared_ptr<List>& listModel() const { return listModel_; }
    long currentindex() const { return currentindex_; }
    std::shared_ptr<plat::ImageView> contentBg, moneyBg;
    std::shared_ptr<plat::Label> subtitleLabel, moneyLabel, countLabel;
    std::shared_ptr<plat::Button> getBtn, buyBtn, chargeBtn;
    const std::shared_ptr<KXJHPrizeGrid>& grid() const { return grid_; }

private:
    void resetControls();
    void armTierCountdowns(long activity);

    std::shared_ptr<KXJHPropsModel> propsmodel_;
    std::shared_ptr<List> listModel_;
    long currentindex_ = 0;
    std::shared_ptr<KXJHPrizeGrid> grid_;
};

// ---- Portrait tier column and pane ---------------------------------------------------------
class KXPorPrivilegeMenuCell final : public plat::TableViewCell {
public:
    explicit KXPorPrivilegeMenuCell(std::string reuseIdentifier = "KXPorPrivilegeMenuCell");
    std::string className() const override { return "KXPorPrivilegeMenuCell"; }
    void layoutSubviews() override;
    void setSelected(bool selected, bool animated = false) override;
    // A privilege tier ("3", "4", "5") not yet reached shows the lock before its title.
    void binData(const std::string& title, bool open, const std::string& menuId);

    std::shared_ptr<plat::ImageView> bgImage;
    std::shared_ptr<plat::Label> label;
    std::string menu_id;
};

class KXPorPrivilegeMenuController final : public plat::TableViewDataSource, public plat::TableViewDelegate,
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

class KXPorPrivilegeRightVc final : public plat::TableViewDataSource, public plat::TableViewDelegate,
                                   public std::enable_shared_from_this<KXPorPrivilegeRightVc> {
public:
    static std::shared_ptr<KXPorPrivilegeRightVc> create();
    const std::shared_ptr<plat::TableView>& tableView() const { return tableView_; }
    void setUserInfo(std::shared_ptr<KXJSuperRoleModel> info) { userInfo_ = std::move(info); }
    // Types 3 to 5 host the privilege row, any other the cumulative recharge row (made by its
    // page's library through `registerHostedRow`).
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

// ---- Portrait page and its row ---------------------------------------------------------------
class KXPorPrivilegeRightCell final : public KXJHTierContentCell {
public:
    explicit KXPorPrivilegeRightCell(std::string reuseIdentifier = "KXPorPrivilegeRightCell");
    std::string className() const override { return "KXPorPrivilegeRightCell"; }
    void drawIt();
    void bindViewWithPropsModel(const KXJHActivityModel& model, long index) override;
    void getBtnClick();
    void buybtnClick();
    void ChargebtnClick();

    const std::shared_ptr<List>& listModel() const { return listModel_; }
    std::shared_ptr<plat::Button> getBtn, buyBtn, chargeBtn;
    const std::shared_ptr<KXJHPrizeGrid>& grid() const { return grid_; }

private:
    std::shared_ptr<KXJHPropsModel> propsmodel_;
    std::shared_ptr<List> listModel_;
    long currentindex_ = 0;
    std::shared_ptr<KXJHPrizeGrid> grid_;
    std::shared_ptr<KXJHPropsGiftsViewModel> viewModel_;
    std::shared_ptr<KXJHOnceGate> claimGate_ = KXJHOnceGate::create();
};

class KXPorPrivilegeCell final : public KXPorContentGiftCell {
public:
    explicit KXPorPrivilegeCell(std::string reuseIdentifier = "KXPorPrivilegeCell");
    std::string className() const override { return "KXPorPrivilegeCell"; }
    void drawIt() override;
    void binDataWithEvent(const std::string& event, const KXJHActivityData& data, long index) override;
    void dayGiftImageClick() override;
    void setsubtitleLabelText(const std::string& total);
    void sponsorLogicWithListModel(const std::shared_ptr<List>& tier);

    const std::shared_ptr<KXJHPropsModel>& propsmodel() const { return propsmodel_; }
    long currentindex() const { return currentindex_; }
    std::shared_ptr<plat::ImageView> contentBg, moneyBg;
    std::shared_ptr<plat::Label> subtitleLabel, moneyLabel, countLabel;
    std::shared_ptr<plat::Button> getBtn;  // the free-claim marker (id 4), never live
    std::shared_ptr<KXPorPrivilegeMenuController> propsMenuVC;
    std::shared_ptr<KXPorPrivilegeRightVc> rightDataVC;

private:
    void resetControls();
    void showTier(long index);
    std::shared_ptr<KXJHPropsModel> propsmodel_;
    long currentindex_ = 0;
};

// The privilege pages register with the content tables.
void KXJHRegisterPrivilegePages();
