#pragma once
// The coin exchange pop-up of the coin mall: one shop gift's items and a confirm button titled
// with its price ("%@澄屿币兑换"). The confirm waits for the taps to stop: `exchangeBlock` runs
// 1 s after the last tap of a burst. The pop-up stays open until its page closes it after a
// successful exchange, or the player closes it. Shown on the key window over a clear cover with
// a dark blur whose taps do nothing; closing it drops a confirm still waiting. Laid out by the status-bar orientation.
// Main queue only.
//
//   auto pop = KXJHExchangeGiftView::create();
//   pop->binData(gift);
//   pop->exchangeBlock = [weak] { ... };
//   pop->show();
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "kit/pop_presenter.h"
#include "platform/ui/button.h"
#include "platform/ui/collection_view.h"
#include "platform/ui/image_view.h"
#include "platform/ui/view.h"
#include "props/models/shop_models.h"

class KXJHExchangeGiftView final : public plat::View,
                                   public plat::CollectionViewDataSource,
                                   public plat::CollectionViewDelegate {
public:
    // How long the confirm waits for the taps to stop.
    static constexpr double kConfirmDelay = 1.0;

    static std::shared_ptr<KXJHExchangeGiftView> create();
    PLAT_CLASS_NAME("KXJHExchangeGiftView")

    void drawIt();
    // The confirm's price caption and the gift's items.
    void binData(const KXJHShopGiftModel& gift);
    void show();
    // The confirm button: (re)starts the wait for `delayMethod`.
    void sureBtnClick();
    // The confirm's effect: `exchangeBlock`, on the main queue.
    void delayMethod();
    // `closeBlock`, then cover, close button and pop-up leave (on the main queue); once.
    void dissmiss();

    std::function<void()> exchangeBlock;
    std::function<void()> closeBlock;

    const std::vector<std::shared_ptr<KXJHGiftItems>>& dataArrM() const { return dataArrM_; }
    std::shared_ptr<plat::Button> coverView() const { return presenter_.coverView(); }
    std::shared_ptr<plat::ImageView> backBg() const { return backBg_; }
    std::shared_ptr<plat::ImageView> titleBg() const { return titleBg_; }
    std::shared_ptr<plat::Button> closeBtn() const { return closeBtn_; }
    std::shared_ptr<plat::CollectionView> collectionView() const { return collectionView_; }
    std::shared_ptr<plat::Button> sureBtn() const { return sureBtn_; }

    long numberOfItemsInSection(plat::CollectionView&, long section) override;
    std::shared_ptr<plat::CollectionViewCell> cellForItemAtIndexPath(plat::CollectionView& view,
                                                                     plat::IndexPath path) override;
    // A short last line of items stands in the columns above it, from the left.
    std::optional<plat::Size> sizeForItemAtIndexPath(plat::CollectionView& view, plat::IndexPath path) override;

private:
    KXJHPopPresenter presenter_;
    std::shared_ptr<plat::ImageView> backBg_, titleBg_;
    std::shared_ptr<plat::Button> closeBtn_, sureBtn_;
    std::shared_ptr<plat::CollectionView> collectionView_;
    std::vector<std::shared_ptr<KXJHGiftItems>> dataArrM_;
};
