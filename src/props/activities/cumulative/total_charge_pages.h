#pragma once
// The cumulative recharge pages (activity 6), one logic over the two gift bases: the landscape
// page with up to six tier tabs, and the portrait page on the privilege pages' tier column and
// one-row pane. Both show the chosen tier's description, its amount ("累计充值：%@元") and its
// end-of-activity countdown, list its rewards as `KXTCChildCell` rows and claim a reward at
// "/getprop/cumulative" (good id: the reward's full_id; remark: the tier's ID). Events: 1 with the menu id after a
// claim or the daily gift, and 1 with a tier's ID when a countdown ends. Main queue only.
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/button.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"
#include "platform/ui/scroll_view.h"
#include "platform/ui/table_view.h"
#include "props/activities/cumulative/total_charge_rows.h"
#include "props/frame/page_cells.h"
#include "props/kit/page_helpers.h"
#include "props/kit/tier_panel.h"
#include "props/models/activity_models.h"

// A tier tab of the landscape page.
class KXTCMenuBtn final : public plat::Button {
public:
    explicit KXTCMenuBtn(const plat::Rect& frame);
    PLAT_CLASS_NAME("KXTCMenuBtn")
    void drawIt();
    // The tier, its title as the tab's title.
    void setModel(std::shared_ptr<TCList> model);
    const std::shared_ptr<TCList>& model() const { return model_; }

private:
    std::shared_ptr<TCList> model_;
};

// ---- Pages -----------------------------------------------------------------------------------
struct KXJHTotalChargeLayout;

// The page logic over either gift base. Landscape picks the tier in its row of tabs and lists the
// tier's rewards on the page; portrait picks it in the tier panel's column and lists them in the
// pane's row.
template <class Base>
class KXJHTotalChargePage : public Base {
public:
    static constexpr std::size_t kTabCount = 6;

    void drawIt() override;
    void binDataWithEvent(const std::string& event, const KXJHActivityData& data, long index) override;
    void dayGiftImageClick() override;
    void tapTCPropsView(const std::shared_ptr<KXTCMenuBtn>& tab) requires Base::kIsLandscape;
    // Shows the tier's description, amount and countdown box, and (re)arms every tier's countdown.
    void switchingData(const std::shared_ptr<TCList>& tier) requires(!Base::kIsLandscape);

    const std::shared_ptr<KXTotalChargeModel>& tcmodel() const { return tcmodel_; }
    // The tier shown: `selectList` in landscape, `listModel` in portrait.
    const std::shared_ptr<TCList>& selectList() const requires Base::kIsLandscape { return tier_; }
    const std::shared_ptr<TCList>& listModel() const requires(!Base::kIsLandscape) { return tier_; }
    const std::vector<std::shared_ptr<TCSBList>>& listArray() const requires Base::kIsLandscape {
        return rewards_->listArray();
    }
    const std::shared_ptr<plat::TableView>& tableView() const requires Base::kIsLandscape {
        return rewards_->tableView();
    }
    std::shared_ptr<plat::ImageView> contentBg, moneyBg, countBg;
    std::shared_ptr<plat::Label> moneyLabel, countLabel;
    // Landscape only: the tabs and their strip.
    std::shared_ptr<plat::ScrollView> scrollView;
    std::vector<std::shared_ptr<KXTCMenuBtn>> menuArray;
    // Portrait only: the tier column and the one-row pane.
    std::shared_ptr<KXPorPrivilegeMenuController> propsMenuVC;
    std::shared_ptr<KXPorPrivilegeRightVc> rightDataVC;

protected:
    explicit KXJHTotalChargePage(std::string reuseIdentifier);

private:
    void showBoxes(bool shown);
    void claim(const std::shared_ptr<TCSBList>& reward) requires Base::kIsLandscape;
    void armCountdowns(const std::vector<std::shared_ptr<KXTCMenuBtn>>& counting) requires Base::kIsLandscape;
    void chooseTier(long index) requires(!Base::kIsLandscape);

    const KXJHTotalChargeLayout& layout_;
    std::shared_ptr<KXTotalChargeModel> tcmodel_;
    std::shared_ptr<TCList> tier_;
    std::shared_ptr<KXJHRewardTable> rewards_;
};

using KXTotalChargeCell = KXJHPageTwin<KXJHTotalChargePage<KXRightViewCell>, "KXTotalChargeCell">;
using KXPorTotalChargeCell = KXJHPageTwin<KXJHTotalChargePage<KXPorContentGiftCell>, "KXPorTotalChargeCell">;

// ---- Portrait pane row -------------------------------------------------------------------------
class KXPorTotalChargeRightCell final : public KXJHTierContentCell {
public:
    explicit KXPorTotalChargeRightCell(std::string reuseIdentifier = "KXPorTotalChargeRightCell");
    PLAT_CLASS_NAME("KXPorTotalChargeRightCell")
    void drawIt();
    void bindViewWithPropsModel(const KXJHActivityModel& model, long index) override;

    const std::shared_ptr<KXTotalChargeModel>& tcmodel() const { return tcmodel_; }
    const std::shared_ptr<TCList>& listobj() const { return listobj_; }
    const std::vector<std::shared_ptr<TCSBList>>& listArray() const { return rewards_->listArray(); }
    const std::shared_ptr<plat::TableView>& tableView() const { return rewards_->tableView(); }

private:
    void claim(const std::shared_ptr<TCSBList>& reward);
    std::shared_ptr<KXTotalChargeModel> tcmodel_;
    std::shared_ptr<TCList> listobj_;
    std::shared_ptr<KXJHRewardTable> rewards_;
    std::shared_ptr<KXJHPropsGiftsViewModel> viewModel_;
    std::shared_ptr<KXJHOnceGate> claimGate_ = KXJHOnceGate::create();
};

// The end-of-activity caption "活动结束：…" with the time in red, in `font`.
plat::AttributedString KXJHActivityEndCaption(double remaining, const plat::Font& font);

// Registers both pages with the content tables and the pane row with the portrait pane.
void KXJHRegisterTotalChargePages();
