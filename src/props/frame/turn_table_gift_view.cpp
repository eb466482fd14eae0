/*
 * Shows a list of prizes in a scrolling grid and reports which button ended the pop-up. binData()
 * stores the list and `type_`, dresses the panel to match and reloads the grid, which then asks
 * this object for the count, the cells and the sizes. The confirm button reaches delayMethod() at
 * once or, for one type, through a timer that each tap restarts; the close button goes through
 * dissmiss(), which also drops that timer. Both ways out end in `presenter_`, whose closing state
 * stops further confirm taps.
 */
#include "props/frame/turn_table_gift_view.h"

#include "kit/scaling.h"
#include "platform/dispatch/clock.h"
#include "platform/dispatch/run_loop.h"
#include "platform/dispatch/thread_check.h"
#include "platform/ui/color.h"
#include "platform/ui/font.h"
#include "platform/ui/image.h"
#include "props/frame/pop_parts.h"

namespace {

// Registration and dequeuing both use this id and have to agree.
constexpr const char* kCellId = "KXJHTurnTableGiftCell";
constexpr const char* kTableArt = "ZIDUDIRE.bundle/portrait/frame_tablegift";
constexpr const char* kBugTableArt = "ZIDUDIRE.bundle/portrait/frame_tablebuggift";
// The two types with a caption of their own; only kBugTurnTable also changes the panel art and
// delays the confirm.
constexpr long kLuckyCard = 19;
constexpr long kBugTurnTable = 15;
// Follows from the grid's numbers: five tiles of 56 take 280 of the 300 width, and a sixth would
// need 336. Change it together with the item size or the grid width.
constexpr long kPerRow = 5;

}  // namespace

// ---- Cell -------------------------------------------------------------------------------------------

KXJHTurnTableGiftCell::KXJHTurnTableGiftCell(std::string reuseIdentifier)
    : plat::CollectionViewCell(std::move(reuseIdentifier)) {
    // Unlike the pop-ups, the cell can build itself in its constructor, because nothing in
    // drawIt() needs a shared pointer to it.
    drawIt();
}

std::shared_ptr<KXJHPropsButton> KXJHTurnTableGiftCell::cellBtn() {
    // The empty frame is only a start: the tile places its children without looking at its own
    // frame, and drawIt() sets the real one.
    if (!cellBtn_) cellBtn_ = KXJHPropsButton::create({});
    return cellBtn_;
}

void KXJHTurnTableGiftCell::drawIt() {
    const double f = scaling::landscapeScale();
    contentView()->addSubview(cellBtn());
    cellBtn_->setFrame({0, 0, 56 * f, 65 * f});
}

void KXJHTurnTableGiftCell::binModel(const Items& model) { cellBtn()->setModel(model); }

// ---- Pop-up -----------------------------------------------------------------------------------------

std::shared_ptr<KXTurnTableGiftView> KXTurnTableGiftView::create() { return kxjh_pop::drawn<KXTurnTableGiftView>(); }

std::shared_ptr<plat::ImageView> KXTurnTableGiftView::backBg() {
    if (!backBg_) backBg_ = kxjh_pop::panel(kTableArt);
    return backBg_;
}

std::shared_ptr<plat::Button> KXTurnTableGiftView::closeBtn() {
    if (!closeBtn_) closeBtn_ = kxjh_pop::artButton(kxjh_pop::kCloseArt, self(), &KXTurnTableGiftView::dissmiss);
    return closeBtn_;
}

std::shared_ptr<plat::CollectionView> KXTurnTableGiftView::collectionView() {
    if (!collectionView_) {
        const double f = kxjh_pop::scale();
        plat::FlowLayout layout;
        layout.itemSize = {56 * f, 65 * f};
        layout.minimumLineSpacing = 0;
        // A minimum of 0 lets the layout fit as many tiles as the width holds; the spare 20 is
        // spread between them.
        layout.minimumInteritemSpacing = 0;
        layout.scrollDirection = plat::ScrollDirection::Vertical;
        collectionView_ = std::make_shared<plat::CollectionView>(plat::Rect{}, layout);
        collectionView_->setShowsVerticalScrollIndicator(false);
        collectionView_->setShowsHorizontalScrollIndicator(false);
        collectionView_->setBackgroundColor(plat::Color::clear());
        collectionView_->setDataSource(std::static_pointer_cast<plat::CollectionViewDataSource>(self()));
        collectionView_->setDelegate(std::static_pointer_cast<plat::CollectionViewDelegate>(self()));
        collectionView_->registerClass<KXJHTurnTableGiftCell>(kCellId);
    }
    return collectionView_;
}

std::shared_ptr<plat::Button> KXTurnTableGiftView::sureBtn() {
    // Made without a caption, since that depends on the type and comes with binData().
    if (!sureBtn_) sureBtn_ = kxjh_pop::artButton(kxjh_pop::kSureArt, self(), &KXTurnTableGiftView::sureBtnClick);
    return sureBtn_;
}

void KXTurnTableGiftView::drawIt() {
    PLAT_REQUIRE_MAIN_THREAD();
    addSubview(backBg());
    addSubview(collectionView());
    addSubview(sureBtn());
    // This is the first call of closeBtn(), so it must stay ahead of the lines that use
    // `closeBtn_`.
    kxjh_pop::frontCloseButton(*this, *backBg_, closeBtn());
    using kxjh_pop::scaled;
    backBg_->setFrame(scaled({0, 0, 360, 286}));
    closeBtn_->setFrame(scaled({315, 20, 36, 36}));
    collectionView_->setFrame(scaled({30, 70, 300, 165}));
    sureBtn_->setFrame(scaled({145, 248, 75, 26}));
    sureBtn_->titleLabel().setFont(plat::Font::named("YouSheBiaoTiHei", 10 * kxjh_pop::scale()));
}

void KXTurnTableGiftView::binData(PrizeList prizes, long type) {
    PLAT_REQUIRE_MAIN_THREAD();
    type_ = type;
    const char* text = type == kLuckyCard ? "一键领取" : type == kBugTurnTable ? "再抽一次" : "确定";
    // The shadow keeps the platform's offset (3 above); the button's face is the shadow's yellow,
    // so the copy merges into it instead of reading as a second caption.
    sureBtn()->setAttributedTitle(
        kxjh_pop::caption(text, 14 * kxjh_pop::scale(), kxjh_pop::CaptionShadow::PlatformDefault));
    // Set on every bind, so that a pop-up bound again with another type gets the normal art back.
    backBg()->setImage(plat::Image::named(type == kBugTurnTable ? kBugTableArt : kTableArt));
    // A null list becomes an empty one, so `dataArrM_` is never null and the data source methods
    // use it unchecked. The list is shared with the caller, who must bind again after changing its
    // length so that the grid asks for the new count.
    dataArrM_ = prizes ? std::move(prizes) : std::make_shared<KXJHItemsList>();
    collectionView()->reloadData();
}

void KXTurnTableGiftView::prepareArt(long type) {
    PLAT_REQUIRE_MAIN_THREAD();
    // Touches the same three pictures that the pop-up of this type will use; a picture that cannot
    // be found is skipped.
    for (const char* art : {type == kBugTurnTable ? kBugTableArt : kTableArt, kxjh_pop::kCloseArt, kxjh_pop::kSureArt})
        if (auto image = plat::Image::named(art)) image->bitmap();
}

void KXTurnTableGiftView::show() {
    PLAT_REQUIRE_MAIN_THREAD();
    presenter_.show(shared_from_this(), kxjh_pop::scaled({0, 0, 360, 286}).size);
}

void KXTurnTableGiftView::dissmiss() {
    PLAT_REQUIRE_MAIN_THREAD();
    // The waiting draw is cancelled only when this call did start the close; when close() returns
    // false, the timer is left as it is.
    if (!presenter_.close(shared_from_this(), {closeBtn_}, closeBlock_, KXJHPopPresenter::BlockOrder::BeforeRemoval))
        return;
    plat::cancelPreviousPerformRequests(this);
}

void KXTurnTableGiftView::sureBtnClick() {
    PLAT_REQUIRE_MAIN_THREAD();
    // Without this, a tap while the pop-up is leaving could start a new wait.
    if (presenter_.isClosing()) return;
    if (type_ != kBugTurnTable) {
        delayMethod();
        return;
    }
    // Each tap drops the earlier wait and starts a full new one: taps at 0, 0.4 and 0.9 s lead to
    // a single call at 1.9 s.
    plat::cancelPreviousPerformRequests(this);
    // The call holds a strong reference, so the pop-up lives until the call has run or is
    // cancelled. Requests are tied to `this`, the same target that both cancel calls name.
    plat::performAfterDelay(this, "delayMethod", plat::seconds(kDrawAgainDelay),
                            [self = self()] { self->delayMethod(); });
}

// Reached directly from the tap or from the timer. `moreBlock_` is asked to run before the pop-up
// is removed.
void KXTurnTableGiftView::delayMethod() {
    PLAT_REQUIRE_MAIN_THREAD();
    presenter_.close(shared_from_this(), {closeBtn_}, moreBlock_, KXJHPopPresenter::BlockOrder::BeforeRemoval);
}

long KXTurnTableGiftView::numberOfItemsInSection(plat::CollectionView&, long) {
    return static_cast<long>(dataArrM_->size());
}

std::shared_ptr<plat::CollectionViewCell> KXTurnTableGiftView::cellForItemAtIndexPath(plat::CollectionView& view,
                                                                                      plat::IndexPath path) {
    auto cell = std::dynamic_pointer_cast<KXJHTurnTableGiftCell>(view.dequeueReusableCell(kCellId, path));
    if (!cell) return nullptr;
    const auto index = static_cast<std::size_t>(path.item());
    // Skips binding for an index past the end or a null entry. A negative item number turns into a
    // huge unsigned one and fails the same test.
    if (index < dataArrM_->size() && (*dataArrM_)[index]) cell->binModel(*(*dataArrM_)[index]);
    return cell;
}

std::optional<plat::Size> KXTurnTableGiftView::sizeForItemAtIndexPath(plat::CollectionView& view,
                                                                      plat::IndexPath path) {
    const long count = static_cast<long>(dataArrM_->size());
    const long inLastRow = count % kPerRow;
    const long lastRowStart = count - inLastRow;
    // Only a part-filled last row under full ones gets its own sizes. With 7 prizes, inLastRow is
    // 2 and lastRowStart is 5, so items 5 and 6 go on; with 4 or 10 prizes every item keeps the
    // layout's size.
    if (count <= kPerRow || inLastRow == 0 || path.item() < lastRowStart) return std::nullopt;
    const plat::Size item = view.flowLayout().itemSize;
    const double width = view.bounds().size.width;
    // The column pitch of a full row: five tiles with the spare width shared between them.
    const double pitch = item.width + (width - kPerRow * item.width) / (kPerRow - 1);
    if (path.item() < count - 1) return plat::Size{pitch, item.height};
    // The last prize takes the rest of the row (a hair less, so that rounding keeps it there);
    // its tile stands at its cell's left edge.
    return plat::Size{width - pitch * (inLastRow - 1) - 1e-6, item.height};
}
