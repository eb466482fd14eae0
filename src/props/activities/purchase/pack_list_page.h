#pragma once
// The pack-list pages: the level-limited purchase (menu 7) and the large-bill packs (menu 18),
// each in a landscape and a portrait twin. Title and rule texts, one row per pack of the server's
// list (the rows of pack_rows.h), a notice in place of the rows when the list is empty, and the
// daily free gift. The four pages share this logic and differ in a layout record. Events: what a
// row sends (0 the buy, 1 a pack's time ran out) unchanged, and 1 with the menu id when the daily
// gift was taken. Main queue only.
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/image_view.h"
#include "platform/ui/label.h"
#include "platform/ui/table_view.h"
#include "props/frame/page_cells.h"
#include "props/models/activity_models.h"

struct KXJHPackListLayout;

// What tells the two pack lists apart: their layout in each orientation.
struct KXJHPackKind;
extern const KXJHPackKind kKXJHLimitBuyPacks;   // menu 7
extern const KXJHPackKind kKXJHLargeBillPacks;  // menu 18

template <class Base>
class KXJHPackListPage : public Base, public plat::TableViewDataSource, public plat::TableViewDelegate {
public:
    void drawIt() override;
    void binDataWithEvent(const std::string& event, const KXJHActivityData& data, long index) override;
    void dayGiftImageClick() override;

    const std::shared_ptr<KXJHPropsModel>& model() const { return model_; }
    const std::vector<std::shared_ptr<List>>& listArray() const { return listArray_; }
    std::shared_ptr<plat::TableView> tableView();
    std::shared_ptr<plat::Label> nolistLabel();
    // Null on the large-bill pages.
    std::shared_ptr<plat::ImageView> bottomTipBg() const { return bottomTipBg_; }

    long numberOfRowsInSection(plat::TableView&, long section) override;
    std::shared_ptr<plat::TableViewCell> cellForRowAtIndexPath(plat::TableView&, plat::IndexPath indexPath) override;
    std::optional<double> heightForRowAtIndexPath(plat::TableView&, plat::IndexPath) override;

protected:
    KXJHPackListPage(std::string reuseIdentifier, const KXJHPackKind& kind);

private:
    void showTexts(const KXJHPropsModel& model);

    const KXJHPackListLayout& layout_;
    std::shared_ptr<KXJHPropsModel> model_;
    std::vector<std::shared_ptr<List>> listArray_;
    std::shared_ptr<plat::TableView> tableView_;
    std::shared_ptr<plat::Label> nolistLabel_;
    std::shared_ptr<plat::ImageView> bottomTipBg_;
};

using KXJHLimitBuyCell = KXJHPageTwin<KXJHPackListPage<KXRightViewCell>, "KXJHLimitBuyCell", kKXJHLimitBuyPacks>;
using KXPorJHLimitBuyCell =
    KXJHPageTwin<KXJHPackListPage<KXPorContentGiftCell>, "KXPorJHLimitBuyCell", kKXJHLimitBuyPacks>;
using KXJHLargeBillCell = KXJHPageTwin<KXJHPackListPage<KXRightViewCell>, "KXJHLargeBillCell", kKXJHLargeBillPacks>;
using KXJHPorLargeBillCell =
    KXJHPageTwin<KXJHPackListPage<KXPorContentGiftCell>, "KXJHPorLargeBillCell", kKXJHLargeBillPacks>;

// Registers the four pages (menus 7 and 18) with the gift windows' content tables.
void KXJHRegisterPackListPages();
