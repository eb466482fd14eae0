#pragma once
// The online welfare pages (activity 8): a reward grid whose rows are online-time thresholds and
// whose columns are cumulative-recharge thresholds, above it the player's cumulative recharge and
// online time, the column titles, and the daily free gift. A row's button claims every reached
// reward of the row at "/getprop/online" (good id and remark: the row's tid). Events: 1 with the
// menu id after a claim or the daily gift. The landscape and portrait pages share one logic and
// differ in their layout tables. Main queue only.
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/image_view.h"
#include "platform/ui/label.h"
#include "platform/ui/table_view.h"
#include "props/activities/welfare/online_welfare_rows.h"
#include "props/frame/page_cells.h"
#include "props/models/activity_models.h"

// The minutes of an online time given in seconds as text: whole minutes, rounded toward zero.
std::string KXJHOnlineMinutes(const std::string& seconds);

struct KXJHOnlineGridLayout;

// The badges, the column header strip and the reward grid of one page; the page owns it and is
// told, through `claim`, which row the player claims.
class KXJHOnlineGrid final : public plat::TableViewDataSource,
                             public plat::TableViewDelegate,
                             public std::enable_shared_from_this<KXJHOnlineGrid> {
public:
    // Builds every piece into `content` at the page's factor `f`.
    static std::shared_ptr<KXJHOnlineGrid> create(const KXJHOnlineGridLayout& layout, plat::View& content, double f);
    // Shows the payload; false (and the pieces hidden) when it has no rows.
    bool show(const OTMenu_Info* info);

    long numberOfRowsInSection(plat::TableView&, long) override { return static_cast<long>(listArray.size()); }
    std::shared_ptr<plat::TableViewCell> cellForRowAtIndexPath(plat::TableView&, plat::IndexPath) override;
    std::optional<double> heightForRowAtIndexPath(plat::TableView&, plat::IndexPath) override;

    std::function<void(const std::shared_ptr<OTMenu_InfoList>& row)> claim;
    std::vector<std::shared_ptr<OTMenu_InfoList>> listArray;
    std::vector<std::shared_ptr<KXOWMenuView>> menuArray;
    std::shared_ptr<KXOWMenuView> cornerLabel;
    std::shared_ptr<plat::ImageView> moneyBg, countBg;
    std::shared_ptr<plat::Label> moneyLabel, countLabel;
    std::shared_ptr<plat::View> strip, whiteRule;
    std::shared_ptr<plat::TableView> tableView;

private:
    const KXJHOnlineGridLayout* layout_ = nullptr;
    double f_ = 1;
};

// The page logic over either gift base.
template <class Base>
class KXJHOnlineWelfarePage : public Base {
public:
    void drawIt() override;
    void binDataWithEvent(const std::string& event, const KXJHActivityData& data, long index) override;
    void dayGiftImageClick() override;

    const std::shared_ptr<KXOnlineTimeModel>& otmodel() const { return otmodel_; }
    const std::shared_ptr<KXJHOnlineGrid>& grid() const { return grid_; }

protected:
    using Base::Base;

private:
    void claimRow(const std::shared_ptr<OTMenu_InfoList>& row);
    std::shared_ptr<KXOnlineTimeModel> otmodel_;
    std::shared_ptr<KXJHOnlineGrid> grid_;
};

using KXOnlineWelfareCell = KXJHPageTwin<KXJHOnlineWelfarePage<KXRightViewCell>, "KXOnlineWelfareCell">;
using KXPorOnlineWelfareCell = KXJHPageTwin<KXJHOnlineWelfarePage<KXPorContentGiftCell>, "KXPorOnlineWelfareCell">;

// Registers the online welfare pages (menu 8) with the gift windows' content tables.
void KXJHRegisterOnlineWelfarePages();
