#pragma once
// The coin mall pages (activity 9): `KXDayWelfareCell` in the landscape gift window and
// `KXPorDayWelfareCell` in the portrait one, one logic (`KXJHCoinMall`) over two layout tables.
// A page shows the coin balance ("澄屿币:%@"), four milestone slots over a progress bar (three
// daily sign-ins, "/shop/signin", then the luxury pack, "/shop/loopgift"), and a panel with the
// recommended games ("/shop/index") and the shop ("/shop/gift"), whose gifts are exchanged for
// coins through the exchange pop-up ("/shop/exchange"). Every bind reloads coins and both lists;
// every success sends cell event 1 so the window loads the activity again. The coin mall has no
// daily free gift: its button always shows the taken art. Main queue only.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/button.h"
#include "platform/ui/collection_view.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"
#include "platform/ui/table_view.h"
#include "props/activities/coinmall/coin_mall_parts.h"
#include "props/frame/page_cells.h"
#include "props/models/activity_models.h"

struct KXJHCoinMallLayout;

// The page's views and logic; the page that made it holds it and is held weakly by it.
class KXJHCoinMall final : public plat::TableViewDataSource,
                           public plat::TableViewDelegate,
                           public plat::CollectionViewDataSource,
                           public plat::CollectionViewDelegate,
                           public std::enable_shared_from_this<KXJHCoinMall> {
public:
    static constexpr const char* kActivity = "9";
    static constexpr const char* kMallTitle = "澄屿商城";
    static const char* const kRulesText;

    // Builds the page's own views into `page`'s content view.
    static std::shared_ptr<KXJHCoinMall> create(KXJHGiftPageCell& page, bool landscape);

    // Steps 1, 4 (rule label) and 5 of a bind: the daily gift button, the rule text, the requests.
    void showDayGiftTaken();
    void bind(std::shared_ptr<KXJHPropsModel> model);
    void subBtnClick(const std::shared_ptr<KXDayChildBtn>& slot);
    void recordBtnClick(const plat::Button* sender);
    void voucherRuleClick();
    // A shop row's exchange: the pop-up for `gift`, whose confirm sends the exchange.
    void exchange(const std::shared_ptr<KXJHShopGiftModel>& gift);

    bool landscape() const { return landscape_; }
    const std::shared_ptr<KXJHPropsModel>& model() const { return model_; }
    const std::vector<std::shared_ptr<KXJHVoucherListModel>>& listArray() const { return listArray_; }
    const std::vector<std::shared_ptr<KXJHShopGiftModel>>& shopListArray() const { return shopListArray_; }

    std::vector<std::shared_ptr<KXDayChildBtn>> numsArray;
    std::shared_ptr<plat::ImageView> coinBg, coinBgLogo, progressBg, progressImg;
    std::shared_ptr<plat::Label> coinLabel;
    std::shared_ptr<plat::Button> ruleBtn, recordBtn, shopBtn;
    std::shared_ptr<plat::CollectionView> collectionView;
    std::shared_ptr<plat::TableView> tableView;
    // The panel (`shopBg` in landscape, `voucherBg` in portrait); landscape only: the strip and
    // the tab titles.
    std::shared_ptr<plat::ImageView> panel, shoptopBg, recoTitleBg, shopTitleBg;

    // ---- Lists ----------------------------------------------------------------------------------
    long numberOfRowsInSection(plat::TableView&, long) override { return static_cast<long>(shopListArray_.size()); }
    std::shared_ptr<plat::TableViewCell> cellForRowAtIndexPath(plat::TableView&, plat::IndexPath) override;
    std::optional<double> heightForRowAtIndexPath(plat::TableView&, plat::IndexPath) override;
    long numberOfItemsInSection(plat::CollectionView&, long) override { return static_cast<long>(listArray_.size()); }
    std::shared_ptr<plat::CollectionViewCell> cellForItemAtIndexPath(plat::CollectionView&, plat::IndexPath) override;
    // A short last line of games stands in the columns above it, from the left.
    std::optional<plat::Size> sizeForItemAtIndexPath(plat::CollectionView& view, plat::IndexPath path) override;

private:
    KXJHCoinMall(KXJHGiftPageCell& page, bool landscape);
    void build();
    void showCoins(const std::string& coins, const std::vector<KXJHShopCoinModel>& slots);
    void selectTab(bool shop);
    void claimed(const std::string& text);
    // Empties `records` and reloads `view`; the block it answers fills them on the main queue.
    template <class Record, class List>
    std::function<void(const std::vector<std::shared_ptr<Record>>&)> refill(
        std::vector<std::shared_ptr<Record>> KXJHCoinMall::*records, std::shared_ptr<List> KXJHCoinMall::*view);
    std::shared_ptr<KXJHGiftPageCell> page() const;

    std::weak_ptr<plat::View> page_;
    bool landscape_;
    const KXJHCoinMallLayout& layout_;
    std::shared_ptr<KXJHPropsModel> model_;
    std::vector<std::shared_ptr<KXJHVoucherListModel>> listArray_;
    std::vector<std::shared_ptr<KXJHShopGiftModel>> shopListArray_;
};

// The page over one of the two gift bases; the base decides the orientation.
template <class Base>
class KXJHCoinMallPage : public Base {
public:
    void drawIt() override;
    void binDataWithEvent(const std::string& event, const KXJHActivityData& data, long index) override;
    const std::shared_ptr<KXJHCoinMall>& mall() const { return mall_; }

protected:
    using Base::Base;

private:
    std::shared_ptr<KXJHCoinMall> mall_;
};
extern template class KXJHCoinMallPage<KXRightViewCell>;
extern template class KXJHCoinMallPage<KXPorContentGiftCell>;

using KXDayWelfareCell = KXJHPageTwin<KXJHCoinMallPage<KXRightViewCell>, "KXDayWelfareCell">;
using KXPorDayWelfareCell = KXJHPageTwin<KXJHCoinMallPage<KXPorContentGiftCell>, "KXPorDayWelfareCell">;

// Registers the coin mall's pages (menu 9) with the gift windows' content tables.
void KXJHRegisterCoinMallPages();
