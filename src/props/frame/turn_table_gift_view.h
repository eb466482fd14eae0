#pragma once
// The prize pop-up of the draw activities: the prizes won in a grid of item tiles (five a row,
// scrolling down past two and a half rows), a close button and one confirm button whose caption,
// panel art and effect follow the activity (`type`): 19 "一键领取", 15 "再抽一次" on the bug
// turntable's art, any other "确定". The confirm of type 15 draws again only 1 s after the last
// of a burst of taps. Shown on the key window over a clear cover with a dark blur whose taps do
// nothing. Main queue only.
//
//   auto view = KXTurnTableGiftView::create();
//   view->binData(prizes, 15);
//   view->setCloseBlock(...);
//   view->setMoreBlock(...);
//   view->show();
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "kit/pop_presenter.h"
#include "platform/ui/button.h"
#include "platform/ui/collection_view.h"
#include "platform/ui/image_view.h"
#include "platform/ui/view.h"
#include "props/frame/props_button.h"
#include "props/requests/request_blocks.h"

// One prize of the grid: an item tile at (0, 0, 56, 65) on the landscape factor.
class KXJHTurnTableGiftCell : public plat::CollectionViewCell {
public:
    explicit KXJHTurnTableGiftCell(std::string reuseIdentifier = "KXJHTurnTableGiftCell");
    PLAT_CLASS_NAME("KXJHTurnTableGiftCell")

    void drawIt();
    void binModel(const Items& model);
    std::shared_ptr<KXJHPropsButton> cellBtn();

private:
    std::shared_ptr<KXJHPropsButton> cellBtn_;
};

class KXTurnTableGiftView : public plat::View,
                            public plat::CollectionViewDataSource,
                            public plat::CollectionViewDelegate {
public:
    // The prize list a caller hands over and keeps (the pop-up holds the same object).
    using PrizeList = std::shared_ptr<KXJHItemsList>;
    // How long a type-15 confirm waits for the taps to stop.
    static constexpr double kDrawAgainDelay = 1.0;

    // `init`: built (`drawIt`) for the orientation of the moment.
    static std::shared_ptr<KXTurnTableGiftView> create();
    PLAT_CLASS_NAME("KXTurnTableGiftView")

    void drawIt();
    // Sets `type`, the caption and the panel art, keeps `prizes` (not a copy) and reloads the grid.
    void binData(PrizeList prizes, long type);
    // Decodes the art a pop-up of `type` shows (once a process), so that it opens without it.
    static void prepareArt(long type);
    void setCloseBlock(std::function<void()> block) { closeBlock_ = std::move(block); }
    void setMoreBlock(std::function<void()> block) { moreBlock_ = std::move(block); }
    void show();

    // The close button: `closeBlock`, then the pop-up leaves (on the main queue). A draw again
    // still waiting for its second is dropped: the player closed the result.
    void dissmiss();
    // The confirm button: type 15 (re)starts the 1 s wait for `delayMethod`; others run it now.
    void sureBtnClick();
    // The confirm's effect: `moreBlock`, then the pop-up leaves (on the main queue).
    void delayMethod();

    long type() const { return type_; }
    const PrizeList& dataArrM() const { return dataArrM_; }
    std::shared_ptr<plat::Button> coverView() const { return presenter_.coverView(); }
    std::shared_ptr<plat::ImageView> backBg();
    std::shared_ptr<plat::Button> closeBtn();
    std::shared_ptr<plat::CollectionView> collectionView();
    std::shared_ptr<plat::Button> sureBtn();

    // ---- The grid's data source -------------------------------------------------------------------
    long numberOfItemsInSection(plat::CollectionView&, long section) override;
    std::shared_ptr<plat::CollectionViewCell> cellForItemAtIndexPath(plat::CollectionView& view,
                                                                     plat::IndexPath path) override;
    // Under full rows, the prizes of a part-filled last row stand in the columns above (the
    // flow layout would push them to the row's two ends); a single row keeps its spread.
    std::optional<plat::Size> sizeForItemAtIndexPath(plat::CollectionView& view, plat::IndexPath path) override;

private:
    std::shared_ptr<KXTurnTableGiftView> self() {
        return std::static_pointer_cast<KXTurnTableGiftView>(shared_from_this());
    }

    KXJHPopPresenter presenter_;
    std::shared_ptr<plat::ImageView> backBg_;
    std::shared_ptr<plat::Button> closeBtn_, sureBtn_;
    std::shared_ptr<plat::CollectionView> collectionView_;
    PrizeList dataArrM_ = std::make_shared<KXJHItemsList>();
    long type_ = 0;
    std::function<void()> closeBlock_, moreBlock_;
};
