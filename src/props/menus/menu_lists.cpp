/*
 * Puts the shared menu steps onto two list views: a vertical table and a horizontal strip of tabs.
 * Both create their view on demand, register one entry class under the id they later dequeue with,
 * and pass dequeued entries through the same binding helper. Their overrides turn the contract's
 * reload and select calls into list view calls without scrolling; the strip also centres a tapped
 * tab. Small marks at the strip's ends are redrawn on reload and on scrolling, and show whether
 * more tabs lie beyond.
 */
#include "props/menus/menu_lists.h"

#include <algorithm>
#include <vector>

#include "kit/scaling.h"
#include "platform/dispatch/thread_check.h"
#include "platform/foundation/log.h"
#include "platform/ui/color.h"
#include "platform/ui/graphics.h"

// Takes a height that is already scaled. The estimate equals the real height, so the content size
// does not shift as rows come into view, and automatic inset adjustment is off so the first row
// stays at the top edge.
void KXJHSetUpMenuTable(plat::TableView& table, double rowHeight) {
    table.setBackgroundColor(plat::Color::clear());
    table.setSeparatorStyle(plat::TableViewCellSeparatorStyle::None);
    table.setShowsVerticalScrollIndicator(false);
    table.setBounces(false);
    table.setContentInsetAdjustmentBehavior(plat::ContentInsetAdjustmentBehavior::Never);
    table.setRowHeight(rowHeight);
    table.setEstimatedRowHeight(rowHeight);
}

namespace {
// Hands over the red dots before binding, since bindDta computes the dot from them. A failed
// dequeue or cast is logged and passed on as null.
template <class Entry>
std::shared_ptr<Entry> boundEntry(const std::shared_ptr<Entry>& entry, const KXJHMenuContract& menu,
                                  const plat::IndexPath& path, const std::string& entryClass) {
    if (!entry) {
        plat::logError("props", "no menu entry of " + entryClass);
        return nullptr;
    }
    entry->setListArray(menu.listArray());
    const auto& items = menu.menuArray();
    const auto row = static_cast<std::size_t>(path.row);
    // Binding a menu replaces the items at once but reloads later, so the view may still ask for a
    // row of the longer, former list; that row is bound to null and shows blank. A negative row
    // turns into a huge unsigned value and is treated the same way.
    entry->bindDta(row < items.size() ? items[row] : nullptr, path);
    return entry;
}
}  // namespace

// ---- Table ----------------------------------------------------------------------------------------

KXJHMenuTableController::KXJHMenuTableController(std::string entryClass, plat::TableView::CellFactory make,
                                                 double designRowHeight)
    : entryClass_(std::move(entryClass)), make_(std::move(make)), designRowHeight_(designRowHeight) {}

void KXJHMenuTableController::loadView() {
    tableView_ = std::make_shared<plat::TableView>();
    setView(tableView_);
}

// Asking for view() first makes the controller load, which is what fills tableView_. reloadEntries
// and selectEntry go through here, so they also work before the menu has been displayed.
const std::shared_ptr<plat::TableView>& KXJHMenuTableController::tableView() {
    view();
    return tableView_;
}

double KXJHMenuTableController::rowHeight() const { return designRowHeight_ * scaling::landscapeScale(); }

void KXJHMenuTableController::viewDidLoad() {
    PLAT_REQUIRE_MAIN_THREAD();
    ViewController::viewDidLoad();
    // A shared pointer to the controller must exist by now, so this cannot move into the
    // constructor. The table gets weak pointers, so it does not keep the controller that owns it
    // alive.
    auto self = std::dynamic_pointer_cast<KXJHMenuTableController>(shared_from_this());
    tableView_->setDataSource(std::weak_ptr<plat::TableViewDataSource>(self));
    tableView_->setDelegate(std::weak_ptr<plat::TableViewDelegate>(self));
    KXJHSetUpMenuTable(*tableView_, rowHeight());
    // The id must be the one cellForRowAtIndexPath dequeues with; both use entryClass_.
    tableView_->registerClass(make_, entryClass_);
}

std::shared_ptr<plat::TableViewCell> KXJHMenuTableController::cellForRowAtIndexPath(plat::TableView& table,
                                                                                    plat::IndexPath path) {
    auto entry = std::dynamic_pointer_cast<KXJHTableEntry>(table.dequeueReusableCell(entryClass_, path));
    return boundEntry(entry, *this, path, entryClass_);
}

void KXJHMenuTableController::reloadEntries() { tableView()->reloadData(); }

// An empty path clears the selection; the contract passes one when the selected row no longer
// exists.
void KXJHMenuTableController::selectEntry(std::optional<plat::IndexPath> path) {
    tableView()->selectRowAtIndexPath(path, false, plat::TableViewScrollPosition::None);
}

// The result shares ownership with the controller, so blocks queued by the contract expire
// together with it.
std::weak_ptr<KXJHMenuContract> KXJHMenuTableController::weakMenu() {
    return std::dynamic_pointer_cast<KXJHMenuTableController>(shared_from_this());
}

// ---- Strip --------------------------------------------------------------------------------------

KXJHMenuStrip::KXJHMenuStrip(std::string entryClass, plat::CollectionView::CellFactory make, plat::Size designItemSize)
    : entryClass_(std::move(entryClass)), make_(std::move(make)), designItemSize_(designItemSize) {}

// Item sizes follow the portrait scale, but the gap of 2 between tabs does not: at a scale of 1.2,
// a 55 by 36 tab becomes 66 by 43.2 and the gap stays 2.
std::shared_ptr<plat::CollectionView> KXJHMenuStrip::makeCollectionView() const {
    const double f = scaling::portraitScale();
    plat::FlowLayout layout;
    layout.itemSize = {designItemSize_.width * f, designItemSize_.height * f};
    layout.minimumLineSpacing = 2;
    layout.minimumInteritemSpacing = 0;
    layout.scrollDirection = plat::ScrollDirection::Horizontal;
    return std::make_shared<plat::CollectionView>(plat::Rect{}, layout);
}

// Wires up whichever collection view is given and makes it the controller's view. `view` must not
// be null, and the strip must already be owned by a shared pointer.
void KXJHMenuStrip::setCollectionView(std::shared_ptr<plat::CollectionView> view) {
    PLAT_REQUIRE_MAIN_THREAD();
    collectionView_ = std::move(view);
    auto self = std::dynamic_pointer_cast<KXJHMenuStrip>(shared_from_this());
    collectionView_->setDataSource(std::weak_ptr<plat::CollectionViewDataSource>(self));
    collectionView_->setDelegate(std::weak_ptr<plat::CollectionViewDelegate>(self));
    collectionView_->setBackgroundColor(plat::Color::clear());
    collectionView_->setShowsHorizontalScrollIndicator(false);
    collectionView_->setShowsVerticalScrollIndicator(false);
    collectionView_->registerClass(make_, entryClass_);
    setView(collectionView_);
}

void KXJHMenuStrip::loadView() {
    // A collection view installed earlier is kept instead of being replaced by the default one.
    if (!collectionView_) setCollectionView(makeCollectionView());
}

const std::shared_ptr<plat::CollectionView>& KXJHMenuStrip::collectionView() {
    view();
    return collectionView_;
}

std::shared_ptr<plat::CollectionViewCell> KXJHMenuStrip::cellForItemAtIndexPath(plat::CollectionView& view,
                                                                                plat::IndexPath path) {
    auto entry = std::dynamic_pointer_cast<KXJHStripEntry>(view.dequeueReusableCell(entryClass_, path));
    return boundEntry(entry, *this, path, entryClass_);
}

void KXJHMenuStrip::reloadEntries() {
    collectionView()->reloadData();
    // New entries can change the content width without any scrolling, so the marks are redrawn
    // here as well as in scrollViewDidScroll.
    for (const auto& mark : moreMarks_)
        mark->setNeedsDisplay();
}

void KXJHMenuStrip::scrollViewDidScroll(plat::ScrollView&) {
    for (const auto& mark : moreMarks_)
        mark->setNeedsDisplay();
}

// The strip is held weakly, so a mark does not prolong its life. Interaction is off so that
// touches on the mark can reach the tabs under it.
KXJHStripMoreMark::KXJHStripMoreMark(std::weak_ptr<plat::ScrollView> strip, End end)
    : strip_(std::move(strip)), end_(end) {
    setBackgroundColor(std::nullopt);
    setUserInteractionEnabled(false);
}

// One point of slack at either end keeps rounding from leaving a mark on. With bounds 300 wide and
// content 500 wide, the right mark shows below offset 199 and the left one above offset 1. Once
// the strip is gone, neither shows.
bool KXJHStripMoreMark::showsMore() const {
    const auto strip = strip_.lock();
    if (!strip) return false;
    if (end_ == End::Left) return strip->contentOffset().x > 1;
    return strip->contentOffset().x + strip->bounds().width() < strip->contentSize().width - 1;
}

void KXJHStripMoreMark::draw(plat::GraphicsContext& context, const plat::Rect&) const {
    if (!showsMore()) return;
    const plat::Rect b = bounds();
    // In bounds of 20 by 20 this gives w 10, h 14, x 5, y 3 and t 4.5. The inner shape then runs
    // (5, 3), (15, 10), (5, 17), (9.5, 10): an arrowhead with a notch in its back.
    const double w = std::min(b.width(), b.height()) * 0.5, h = w * 1.4;
    const double x = b.midX() - w / 2, y = b.midY() - h / 2, t = w * 0.45;
    // A chevron pointing outwards: gold on a brown rim, like the tabs' own arrows.
    const bool left = end_ == End::Left;
    // The shape is worked out pointing right, and the left mark mirrors it about the middle: with
    // midX 10, the tip at 15 moves to 5.
    const auto at = [&](double px, double py) { return plat::Point{left ? 2 * b.midX() - px : px, py}; };
    const std::vector<plat::Point> outer{at(x - 1, y - 1.5), at(x + w + 1.5, b.midY()), at(x - 1, y + h + 1.5),
                                         at(x + t - 1, b.midY())};
    const std::vector<plat::Point> inner{at(x, y), at(x + w, b.midY()), at(x, y + h), at(x + t, b.midY())};
    // The larger brown shape goes first; the gold one drawn over it leaves the brown visible as a
    // rim.
    context.fillPolygon(outer, plat::Color::rgb255(122, 67, 25));
    context.fillPolygon(inner, plat::Color::rgb255(245, 192, 74));
}

// Selects without moving the strip, so a red-dot answer arriving while the user scrolls does not
// pull it back.
void KXJHMenuStrip::selectEntry(std::optional<plat::IndexPath> path) {
    collectionView()->selectItemAtIndexPath(path, false, plat::collection_scroll_position::None);
}

std::weak_ptr<KXJHMenuContract> KXJHMenuStrip::weakMenu() {
    return std::dynamic_pointer_cast<KXJHMenuStrip>(shared_from_this());
}

// Centring happens on taps alone; selection through bindMeniWithArray leaves the scroll position
// as it is. didTapEntry has already checked that the path has an item.
void KXJHMenuStrip::willSelectTappedEntry(const plat::IndexPath& path) {
    collectionView()->scrollToItemAtIndexPath(path, plat::collection_scroll_position::CenteredHorizontally, true);
}
