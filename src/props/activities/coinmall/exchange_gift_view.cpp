/*
 * Shows a gift's items and merges repeated taps on the confirm button into one call. `binData`
 * fills the button and the grid that `drawIt` makes, so it has to come after it. A confirm tap
 * starts a delayed call that ends in `exchangeBlock`, and closing cancels that call. The tap and
 * the delayed call both ask the presenter whether the pop-up is already closing.
 */
#include "props/activities/coinmall/exchange_gift_view.h"

#include "platform/dispatch/clock.h"
#include "platform/dispatch/queue.h"
#include "platform/dispatch/run_loop.h"
#include "platform/dispatch/thread_check.h"
#include "platform/dispatch/weak_call.h"
#include "platform/ui/color.h"
#include "platform/ui/font.h"
#include "props/frame/pop_parts.h"
#include "props/frame/turn_table_gift_view.h"

namespace {
constexpr const char* kCellId = "KXJHTurnTableGiftCell";
}  // namespace

std::shared_ptr<KXJHExchangeGiftView> KXJHExchangeGiftView::create() { return kxjh_pop::drawn<KXJHExchangeGiftView>(); }

void KXJHExchangeGiftView::drawIt() {
    PLAT_REQUIRE_MAIN_THREAD();
    using kxjh_pop::scaled;
    // The buttons and the grid are given this pointer, so a shared pointer must already own the
    // view when `drawIt` runs.
    auto self = std::static_pointer_cast<KXJHExchangeGiftView>(shared_from_this());
    const double f = kxjh_pop::scale();
    backBg_ = kxjh_pop::panel("ZIDUDIRE.bundle/portrait/frame_bgprops");
    titleBg_ = kxjh_pop::panel("ZIDUDIRE.bundle/portrait/frame_gifttitle");
    // The title art is added above the grid and the panel, and must not swallow touches meant for
    // them.
    titleBg_->setUserInteractionEnabled(false);
    closeBtn_ = kxjh_pop::artButton(kxjh_pop::kCloseArt, self, &KXJHExchangeGiftView::dissmiss);
    sureBtn_ = kxjh_pop::artButton(kxjh_pop::kSureArt, self, &KXJHExchangeGiftView::sureBtnClick);
    sureBtn_->titleLabel().setFont(plat::Font::named("YouSheBiaoTiHei", 10 * f));

    plat::FlowLayout layout;
    // Five items of 56 fit the grid's width of 300, as six would need 336. The height of 165 shows
    // two full lines of 65 and part of a third; further lines are reached by scrolling.
    layout.itemSize = {56 * f, 65 * f};
    layout.minimumLineSpacing = 0;
    layout.minimumInteritemSpacing = 0;
    collectionView_ = std::make_shared<plat::CollectionView>(plat::Rect{}, layout);
    collectionView_->setShowsVerticalScrollIndicator(false);
    collectionView_->setShowsHorizontalScrollIndicator(false);
    collectionView_->setBackgroundColor(plat::Color::clear());
    collectionView_->setDataSource(std::static_pointer_cast<plat::CollectionViewDataSource>(self));
    collectionView_->setDelegate(std::static_pointer_cast<plat::CollectionViewDelegate>(self));
    collectionView_->registerClass<KXJHTurnTableGiftCell>(kCellId);

    addSubview(backBg_);
    addSubview(collectionView_);
    addSubview(sureBtn_);
    addSubview(titleBg_);
    kxjh_pop::frontCloseButton(*this, *backBg_, closeBtn_);
    backBg_->setFrame(scaled({0, 0, 360, 286}));
    titleBg_->setFrame(scaled({130, 35, 100, 15}));
    closeBtn_->setFrame(scaled({315, 20, 36, 36}));
    collectionView_->setFrame(scaled({30, 70, 300, 165}));
    sureBtn_->setFrame(scaled({120, 248, 125, 30}));
}

void KXJHExchangeGiftView::binData(const KXJHShopGiftModel& gift) {
    PLAT_REQUIRE_MAIN_THREAD();
    sureBtn_->setAttributedTitle(
        kxjh_pop::caption(gift.coins + "澄屿币兑换", 10 * kxjh_pop::scale(), kxjh_pop::CaptionShadow::PlatformDefault));
    // The items are stored before the reload, because the reload makes the grid ask this view for
    // its count and cells. The vector is copied, but its pointers still refer to the gift's own
    // items.
    dataArrM_ = gift.items;
    collectionView_->reloadData();
}

void KXJHExchangeGiftView::show() {
    PLAT_REQUIRE_MAIN_THREAD();
    presenter_.show(shared_from_this(), kxjh_pop::scaled({0, 0, 360, 286}).size);
}

void KXJHExchangeGiftView::sureBtnClick() {
    PLAT_REQUIRE_MAIN_THREAD();
    // Each tap drops the waiting call and starts a new wait, so taps at 0, 0.4 and 0.8 s give one
    // call at 1.8 s. The target and the name must match those used in `dissmiss`, or closing would
    // not find the call.
    plat::cancelPreviousPerformRequests(this, "delayMethod");
    if (presenter_.isClosing()) return;
    auto self = std::static_pointer_cast<KXJHExchangeGiftView>(shared_from_this());
    // The strong `self` keeps the pop-up alive until the wait ends or is cancelled.
    plat::performAfterDelay(this, "delayMethod", plat::seconds(kConfirmDelay), [self] { self->delayMethod(); });
}

void KXJHExchangeGiftView::delayMethod() {
    plat::onMainIfAlive(std::static_pointer_cast<KXJHExchangeGiftView>(shared_from_this()),
                        [](KXJHExchangeGiftView& self) {
                            // Closing is checked again because the pop-up can begin to close after
                            // the tap was accepted.
                            if (!self.presenter_.isClosing() && self.exchangeBlock) self.exchangeBlock();
                        });
}

void KXJHExchangeGiftView::dissmiss() {
    PLAT_REQUIRE_MAIN_THREAD();
    // A confirm still waiting is dropped: the player closed the exchange before it was sent.
    plat::cancelPreviousPerformRequests(this, "delayMethod");
    presenter_.close(shared_from_this(), {closeBtn_}, closeBlock, KXJHPopPresenter::BlockOrder::BeforeRemoval);
}

long KXJHExchangeGiftView::numberOfItemsInSection(plat::CollectionView&, long) {
    return static_cast<long>(dataArrM_.size());
}

std::shared_ptr<plat::CollectionViewCell> KXJHExchangeGiftView::cellForItemAtIndexPath(plat::CollectionView& view,
                                                                                       plat::IndexPath path) {
    auto cell = std::dynamic_pointer_cast<KXJHTurnTableGiftCell>(view.dequeueReusableCell(kCellId, path));
    const auto index = static_cast<std::size_t>(path.item());
    // An index past the list or a null item skips the bind, but the cell is still returned, as the
    // grid expects one for each position it was told of.
    if (cell && index < dataArrM_.size() && dataArrM_[index]) cell->binModel(*dataArrM_[index]);
    return cell;
}

std::optional<plat::Size> KXJHExchangeGiftView::sizeForItemAtIndexPath(plat::CollectionView& view,
                                                                       plat::IndexPath path) {
    return plat::columnAlignedItemSize(view, static_cast<long>(dataArrM_.size()), path.item());
}
