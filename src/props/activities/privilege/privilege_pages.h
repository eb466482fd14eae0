#pragma once
// The privilege pages (activities 3, 4, 5): one logic over the two gift bases. The landscape page
// shows the tier the window's sub-menu picked; the portrait page has its own tier column and
// one-row pane (the tier panel of props/kit). Both run the tier rules of privilege_logic.h and
// share the prize grid and the claim, buy and recharge actions.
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
#include "props/kit/page_helpers.h"
#include "props/kit/tier_panel.h"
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

// ---- Pages ---------------------------------------------------------------------------------
struct KXJHPrivilegeLayout;

// The page logic over either gift base. Landscape shows the tier the window's sub-menu picked,
// with its prize grid and its claim, buy and recharge buttons on the page; portrait picks its tier
// in the tier panel's column and shows the tier's grid and buttons in the pane's row.
template <class Base>
class KXJHPrivilegePage : public Base {
public:
    void drawIt() override;
    void binDataWithEvent(const std::string& event, const KXJHActivityData& data, long index) override;
    void dayGiftImageClick() override;

    void getBtnClick() requires Base::kIsLandscape;
    void buybtnClick() requires Base::kIsLandscape;
    void ChargebtnClick() requires Base::kIsLandscape;
    // The threshold line, right-aligned under the money plate.
    void setsubtitleLabelText(const std::string& total) requires(!Base::kIsLandscape);
    // Id 4: the counting caption and the free-claim marker; the live buy button is in the pane.
    void sponsorLogicWithListModel(const std::shared_ptr<List>& tier) requires(!Base::kIsLandscape);

    const std::shared_ptr<KXJHPropsModel>& propsmodel() const { return propsmodel_; }
    const std::shared_ptr<List>& listModel() const requires Base::kIsLandscape { return listModel_; }
    const std::shared_ptr<KXJHPrizeGrid>& grid() const requires Base::kIsLandscape { return grid_; }
    long currentindex() const { return currentindex_; }
    std::shared_ptr<plat::ImageView> contentBg, moneyBg;
    std::shared_ptr<plat::Label> subtitleLabel, moneyLabel, countLabel;
    // In portrait `getBtn` is the free-claim marker (id 4), never live, and the page has no buy or
    // recharge button of its own.
    std::shared_ptr<plat::Button> getBtn, buyBtn, chargeBtn;
    // Portrait only: the tier column and the one-row pane.
    std::shared_ptr<KXPorPrivilegeMenuController> propsMenuVC;
    std::shared_ptr<KXPorPrivilegeRightVc> rightDataVC;

protected:
    explicit KXJHPrivilegePage(std::string reuseIdentifier);

private:
    void resetControls();
    // Landscape: the picked tier of the bound model on the page.
    void showPickedTier(const std::string& event) requires Base::kIsLandscape;
    void armTierCountdowns() requires Base::kIsLandscape;
    // Portrait: the header for the tier at `index` (-1: the bound one); a tap also rebinds the
    // pane and tells the window.
    void showTier(long index) requires(!Base::kIsLandscape);

    const KXJHPrivilegeLayout& layout_;
    std::shared_ptr<KXJHPropsModel> propsmodel_;
    std::shared_ptr<List> listModel_;
    long currentindex_ = 0;
    std::shared_ptr<KXJHPrizeGrid> grid_;
};

using KXJHPrivilegeCell = KXJHPageTwin<KXJHPrivilegePage<KXRightViewCell>, "KXJHPrivilegeCell">;
using KXPorPrivilegeCell = KXJHPageTwin<KXJHPrivilegePage<KXPorContentGiftCell>, "KXPorPrivilegeCell">;

// ---- Portrait pane row -------------------------------------------------------------------------
class KXPorPrivilegeRightCell final : public KXJHTierContentCell {
public:
    explicit KXPorPrivilegeRightCell(std::string reuseIdentifier = "KXPorPrivilegeRightCell");
    PLAT_CLASS_NAME("KXPorPrivilegeRightCell")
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

// The privilege pages register with the content tables.
void KXJHRegisterPrivilegePages();
