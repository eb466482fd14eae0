#pragma once
// The time-limited gift page (activity 2): title and rule texts, the countdown until the packs
// refresh ("2-timeLimit"), one row per pack and the daily free gift. The landscape and portrait
// pages share this logic; they differ in their base cell and their layout table. Events: 1 (the
// countdown ran out, or the daily gift was taken) with the menu id, and whatever a row sends (0,
// the buy) unchanged. Main queue only.
#include <memory>
#include <string>

#include "platform/ui/label.h"
#include "platform/ui/table_view.h"
#include "props/frame/page_cells.h"
#include "props/models/activity_models.h"

struct KXJHTimeLimitLayout;

template <class Base>
class KXJHTimeLimitPage : public Base, public plat::TableViewDataSource, public plat::TableViewDelegate {
public:
    void drawIt() override;
    void binDataWithEvent(const std::string& event, const KXJHActivityData& data, long index) override;
    void dayGiftImageClick() override;

    const std::shared_ptr<KXTimeLimitGiftModel>& timeLimitModel() const { return timeLimitModel_; }
    std::shared_ptr<plat::Label> countLabel();
    std::shared_ptr<plat::TableView> tableView();

    long numberOfRowsInSection(plat::TableView&, long section) override;
    std::shared_ptr<plat::TableViewCell> cellForRowAtIndexPath(plat::TableView&, plat::IndexPath indexPath) override;
    std::optional<double> heightForRowAtIndexPath(plat::TableView&, plat::IndexPath) override;

protected:
    explicit KXJHTimeLimitPage(std::string reuseIdentifier);

private:
    void showTexts(const KXTimeLimitGiftModel& model);

    const KXJHTimeLimitLayout& layout_;
    std::shared_ptr<KXTimeLimitGiftModel> timeLimitModel_;
    std::shared_ptr<plat::Label> countLabel_;
    std::shared_ptr<plat::TableView> tableView_;
};

using KXLimiltTimeGiftCell = KXJHPageTwin<KXJHTimeLimitPage<KXRightViewCell>, "KXLimiltTimeGiftCell">;
using KXPorLimiltTimeGiftCell = KXJHPageTwin<KXJHTimeLimitPage<KXPorContentGiftCell>, "KXPorLimiltTimeGiftCell">;

// Registers the time-limited gift's pages (menu 2) with the gift windows' content tables.
void KXJHRegisterTimeLimitGiftPages();
