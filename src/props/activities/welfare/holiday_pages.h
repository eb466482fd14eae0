#pragma once
// The holiday welfare pages (activity 10): a holiday activity with its theme, subtitle and
// period, and a grid of reward tier tiles, one per tier of cumulative recharge, with the daily
// free gift. A tile's button claims its tier at "/getprop/holiday" (good id: the activity's ID;
// remark: the tier's ID). Events: 1 with the menu id after a claim or the daily gift. The
// landscape and portrait pages share one logic and differ in their layout tables; the period is
// shown as sent, never compared with the clock. Main queue only.
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/collection_view.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"
#include "props/activities/welfare/holiday_tile.h"
#include "props/frame/page_cells.h"
#include "props/models/activity_models.h"

// The landscape title art: the title in gold on its stroke and shadow.
plat::AttributedString KXJHHolidayTitleArt(const std::string& title);

template <class Base>
class KXJHHolidayWelfarePage : public Base, public plat::CollectionViewDataSource, public plat::CollectionViewDelegate {
public:
    void drawIt() override;
    void binDataWithEvent(const std::string& event, const KXJHActivityData& data, long index) override;
    void dayGiftImageClick() override;

    long numberOfItemsInSection(plat::CollectionView&, long) override { return static_cast<long>(dataArrM.size()); }
    std::shared_ptr<plat::CollectionViewCell> cellForItemAtIndexPath(plat::CollectionView&, plat::IndexPath) override;

    const std::shared_ptr<KXHolidayGiftModel>& hgmodel() const { return hgmodel_; }
    std::vector<std::shared_ptr<HGProp_List>> dataArrM;
    std::shared_ptr<plat::ImageView> topBg, leftBg, rightBg, contentBg;  // topBg: landscape only
    std::shared_ptr<plat::Label> holidayLabel;                           // landscape only
    std::shared_ptr<plat::Label> themeLabel, subtitleLabel, timeLabel;
    std::shared_ptr<plat::CollectionView> collectionView;

protected:
    using Base::Base;

private:
    void claimTier(const std::shared_ptr<HGProp_List>& tier);
    std::shared_ptr<KXHolidayGiftModel> hgmodel_;
};

using KXHolidayWelfareCell = KXJHPageTwin<KXJHHolidayWelfarePage<KXRightViewCell>, "KXHolidayWelfareCell">;
using KXPorHolidayWelfareCell = KXJHPageTwin<KXJHHolidayWelfarePage<KXPorContentGiftCell>, "KXPorHolidayWelfareCell">;

// Registers the holiday welfare pages (menu 10) with the gift windows' content tables.
void KXJHRegisterHolidayWelfarePages();
