/*
 * Places items in lines and keeps cells only for items whose frames meet the visible bounds.
 * ensureLayout asks the data source and delegate for counts, sizes and spacings, has
 * computeFlowLayout turn them into frames and caches those in frames_; tile then brings visible_
 * into step, retiring cells to the reuse pool and fetching missing ones. A new layout, data source
 * or delegate clears layoutValid_, and the work waits for the next layout pass or geometry query.
 * Touches and scrolling read the same cached frames, in content coordinates.
 */
#include "platform/ui/collection_view.h"

#include <algorithm>

#include "platform/foundation/log.h"

namespace plat {

// Carries one position, pos, along the scroll direction through all sections. `sections` needs an
// entry for each entry of `sizes`, since both are read with the same index.
FlowLayoutResult computeFlowLayout(const std::vector<std::vector<Size>>& sizes,
                                   const std::vector<FlowSectionParams>& sections, Size extent,
                                   ScrollDirection direction) {
    const bool vertical = direction == ScrollDirection::Vertical;
    // Work in (cross, main) terms: cross is across the scroll direction.
    auto cross = [&](Size s) { return vertical ? s.width : s.height; };
    auto mainOf = [&](Size s) { return vertical ? s.height : s.width; };
    FlowLayoutResult out;
    double pos = 0;  // along the scroll direction
    for (std::size_t s = 0; s < sizes.size(); ++s) {
        const auto& p = sections[s];
        const double leadCross = vertical ? p.inset.left : p.inset.top;
        const double trailCross = vertical ? p.inset.right : p.inset.bottom;
        const double leadMain = vertical ? p.inset.top : p.inset.left;
        const double trailMain = vertical ? p.inset.bottom : p.inset.right;
        const double avail = std::max(0.0, cross(extent) - leadCross - trailCross);
        std::vector<Rect> frames(sizes[s].size());
        pos += leadMain;
        std::size_t i = 0;
        bool first = true;
        while (i < sizes[s].size()) {
            // Fill a line.
            std::size_t j = i;
            double used = 0, thick = 0;
            while (j < sizes[s].size()) {
                const double w = cross(sizes[s][j]);
                const double need = used + (j > i ? p.interitemSpacing : 0) + w;
                // A line takes its first item even when that is too wide, so each pass consumes an
                // item and the outer loop ends. The 1e-9 lets an exact fit survive rounding: with
                // 320 available, spacing 10 and widths of 100, need runs 100, 210, 320, and a
                // fourth item, at 430, opens the next line.
                if (j > i && need > avail + 1e-9) break;
                used = need;
                thick = std::max(thick, mainOf(sizes[s][j]));
                ++j;
            }
            // Line spacing goes between lines only, not before a section's first line or after its
            // last.
            if (!first) pos += p.lineSpacing;
            first = false;
            const std::size_t n = j - i;
            double sum = 0;
            for (std::size_t k = i; k < j; ++k)
                sum += cross(sizes[s][k]);
            // The minimum spacing decides only where lines break; the real gap comes from the
            // spare room. Two items of 100 in 320 get a gap of 120 and start at 0 and 220 past the
            // leading inset.
            const double gap = n > 1 ? (avail - sum) / static_cast<double>(n - 1) : 0;
            // A lone item wider than the line gets a negative share here and hangs over both sides
            // equally.
            double c = n > 1 ? leadCross : leadCross + (avail - sum) / 2;
            for (std::size_t k = i; k < j; ++k) {
                const Size sz = sizes[s][k];
                const double m = pos + (thick - mainOf(sz)) / 2;
                frames[k] = vertical ? Rect{c, m, sz.width, sz.height} : Rect{m, c, sz.width, sz.height};
                c += cross(sz) + gap;
            }
            pos += thick;
            i = j;
        }
        // A section without items still takes up its leading and trailing insets.
        pos += trailMain;
        out.frames.push_back(std::move(frames));
    }
    out.contentSize = vertical ? Size{extent.width, pos} : Size{pos, extent.height};
    return out;
}

// ---- CollectionViewCell ----

CollectionViewCell::CollectionViewCell(std::string reuseIdentifier)
    : View(Rect{0, 0, 50, 50}), reuseIdentifier_(std::move(reuseIdentifier)) {
    contentView_ = std::make_shared<View>(bounds());
    addSubview(contentView_);
}

void CollectionViewCell::layoutSubviews() { contentView_->setFrame(bounds()); }

// ---- CollectionView ----

CollectionView::CollectionView(const Rect& frame, FlowLayout layout) : ScrollView(frame), layout_(layout) {
    setBackgroundColor(Color::black());
}

void CollectionView::setFlowLayout(FlowLayout layout) {
    layout_ = layout;
    layoutValid_ = false;
    setNeedsLayout();
}

void CollectionView::setDataSource(std::weak_ptr<CollectionViewDataSource> d) {
    dataSource_ = std::move(d);
    reloadData();
}

void CollectionView::setDelegate(std::weak_ptr<CollectionViewDelegate> d) {
    delegate_ = d;
    // The scroll view part keeps its own pointer to the same object, so both must be set together;
    // an expired `d` clears the base's delegate.
    ScrollView::setDelegate(std::weak_ptr<ScrollViewDelegate>(d.lock()));
    layoutValid_ = false;
    setNeedsLayout();
}

void CollectionView::registerClass(CellFactory factory, const std::string& reuseIdentifier) {
    reuse_.registerFactory(std::move(factory), reuseIdentifier);
}

std::shared_ptr<CollectionViewCell> CollectionView::dequeueReusableCell(const std::string& reuseIdentifier,
                                                                        IndexPath indexPath) {
    // `reused` is true only when the pool gave a cell, so the dereferences below need no check.
    // With no factory registered for the identifier the result is null.
    auto [cell, reused] = reuse_.dequeue(reuseIdentifier, indexPath);
    if (reused) {
        cell->setSelected(false);
        cell->prepareForReuse();
    }
    return cell;
}

// Retiring remembers each cell under its path, so the next tile can show the same cell there if
// the data source dequeues with the same identifier. The selection is kept.
void CollectionView::reloadData() {
    for (auto& [p, c] : visible_)
        reuse_.retire(p, c);
    visible_.clear();
    layoutValid_ = false;
    setNeedsLayout();
}

void CollectionView::reloadItemsAtIndexPaths(const std::vector<IndexPath>& paths) {
    // The counts are read again first, which also retires cells whose items are gone; paths
    // without a visible cell are then skipped. tile refills the gaps at once, not at the next
    // layout pass.
    layoutValid_ = false;
    ensureLayout();
    for (const auto& p : paths) {
        if (auto it = visible_.find(p); it != visible_.end()) {
            reuse_.retire(p, it->second);
            visible_.erase(it);
        }
    }
    tile();
}

void CollectionView::ensureLayout() {
    // Scrolling alone leaves the frames valid; a change of bounds size does not.
    if (layoutValid_ && laidOutFor_ == bounds().size) return;
    // Marked valid before the callbacks below, so a data source or delegate that asks for counts
    // or frames from inside them gets the previous frames instead of recursing.
    layoutValid_ = true;
    laidOutFor_ = bounds().size;
    auto source = dataSource_.lock();
    auto delegate = delegate_.lock();
    std::vector<std::vector<Size>> sizes;
    std::vector<FlowSectionParams> params;
    const long count = source ? std::max(0L, source->numberOfSectionsInCollectionView(*this)) : 0;
    for (long s = 0; s < count; ++s) {
        FlowSectionParams p;
        p.inset = (delegate ? delegate->insetForSectionAtIndex(*this, s) : std::nullopt).value_or(layout_.sectionInset);
        p.lineSpacing = (delegate ? delegate->minimumLineSpacingForSectionAtIndex(*this, s) : std::nullopt)
                            .value_or(layout_.minimumLineSpacing);
        p.interitemSpacing = (delegate ? delegate->minimumInteritemSpacingForSectionAtIndex(*this, s) : std::nullopt)
                                 .value_or(layout_.minimumInteritemSpacing);
        std::vector<Size> items;
        // `source` can't be null here, because without one the section count is 0 and the loop
        // doesn't run.
        const long n = std::max(0L, source->numberOfItemsInSection(*this, s));
        for (long i = 0; i < n; ++i) {
            items.push_back(
                (delegate ? delegate->sizeForItemAtIndexPath(*this, {s, i}) : std::nullopt).value_or(layout_.itemSize));
        }
        sizes.push_back(std::move(items));
        params.push_back(p);
    }
    auto result = computeFlowLayout(sizes, params, bounds().size, layout_.scrollDirection);
    frames_ = std::move(result.frames);
    // After items disappear, visible_ may hold paths beyond the new counts. Their cells go back to
    // the pool here, so that visible_ has only paths that exist in frames_.
    for (auto it = visible_.begin(); it != visible_.end();) {
        const auto& p = it->first;
        const bool exists = p.section < static_cast<long>(frames_.size()) &&
                            p.row < static_cast<long>(frames_[static_cast<std::size_t>(p.section)].size());
        if (!exists) {
            reuse_.retire(p, it->second);
            it = visible_.erase(it);
        } else {
            ++it;
        }
    }
    setContentSize(result.contentSize);
}

long CollectionView::numberOfSections() {
    ensureLayout();
    return static_cast<long>(frames_.size());
}

long CollectionView::numberOfItemsInSection(long section) {
    ensureLayout();
    if (section < 0 || section >= static_cast<long>(frames_.size())) return 0;
    return static_cast<long>(frames_[static_cast<std::size_t>(section)].size());
}

Rect CollectionView::frameForItemAtIndexPath(IndexPath path) {
    ensureLayout();
    if (path.section < 0 || path.section >= static_cast<long>(frames_.size())) return {};
    const auto& f = frames_[static_cast<std::size_t>(path.section)];
    if (path.row < 0 || path.row >= static_cast<long>(f.size())) return {};
    return f[static_cast<std::size_t>(path.row)];
}

// Null also for an existing item that is off screen; this lookup never lays out or creates a cell.
std::shared_ptr<CollectionViewCell> CollectionView::cellForItemAtIndexPath(IndexPath path) const {
    auto it = visible_.find(path);
    return it == visible_.end() ? nullptr : it->second;
}

// Searches in section and item order; a point in the spacing or insets gives nothing.
std::optional<IndexPath> CollectionView::indexPathForItemAtPoint(Point p) {
    ensureLayout();
    for (std::size_t s = 0; s < frames_.size(); ++s) {
        for (std::size_t i = 0; i < frames_[s].size(); ++i) {
            if (frames_[s][i].contains(p)) return IndexPath{static_cast<long>(s), static_cast<long>(i)};
        }
    }
    return std::nullopt;
}

std::vector<IndexPath> CollectionView::indexPathsForVisibleItems() const {
    std::vector<IndexPath> out;
    for (auto& [p, c] : visible_)
        out.push_back(p);
    return out;
}

std::vector<std::shared_ptr<CollectionViewCell>> CollectionView::visibleCells() const {
    std::vector<std::shared_ptr<CollectionViewCell>> out;
    for (auto& [p, c] : visible_)
        out.push_back(c);
    return out;
}

void CollectionView::tile() {
    ensureLayout();
    // Item frames are in content coordinates, so the tests against this rectangle rely on bounds()
    // having the scroll offset as its origin.
    const Rect visible = bounds();
    // Cells that left go to the pool before new ones are requested, so one pass can reuse them for
    // the items coming in.
    for (auto it = visible_.begin(); it != visible_.end();) {
        if (!frameForItemAtIndexPath(it->first).intersects(visible)) {
            reuse_.retire(it->first, it->second);
            it = visible_.erase(it);
        } else {
            ++it;
        }
    }
    auto source = dataSource_.lock();
    auto delegate = delegate_.lock();
    for (std::size_t s = 0; s < frames_.size(); ++s) {
        for (std::size_t i = 0; i < frames_[s].size(); ++i) {
            const Rect f = frames_[s][i];
            if (!f.intersects(visible)) continue;
            const IndexPath path{static_cast<long>(s), static_cast<long>(i)};
            auto it = visible_.find(path);
            if (it == visible_.end()) {
                auto cell = source ? source->cellForItemAtIndexPath(*this, path) : nullptr;
                if (!cell) {
                    logError("ui", "the collection's data source gave no cell");
                    cell = std::make_shared<CollectionViewCell>();
                }
                // The selection lives in selected_, not in the cells, so it is applied again
                // whenever an item gets a cell.
                cell->setSelected(selected_ == path);
                it = visible_.emplace(path, cell).first;
                cell->setFrame(f);
                insertSubview(cell, 0);
                // The delegate is told last, when the cell has its frame and parent and
                // cellForItemAtIndexPath can find it.
                if (delegate) delegate->willDisplayCell(*this, *cell, path);
            } else {
                // A kept cell may have a new frame after a relayout, and is put back if something
                // took it out of the collection.
                it->second->setFrame(f);
                if (it->second->superviewPtr() != this) insertSubview(it->second, 0);
            }
        }
    }
}

void CollectionView::layoutSubviews() { tile(); }

void CollectionView::scrollToItemAtIndexPath(IndexPath path, unsigned position, bool animated) {
    namespace sp = collection_scroll_position;
    const Rect f = frameForItemAtIndexPath(path);
    const Size s = bounds().size;
    Point o = contentOffset();
    // Bits for the two axes combine; with several on one axis the last test wins. An axis without
    // a bit keeps its current offset.
    if (position & sp::Top) o.y = f.minY();
    if (position & sp::CenteredVertically) o.y = f.midY() - s.height / 2;
    if (position & sp::Bottom) o.y = f.maxY() - s.height;
    if (position & sp::Left) o.x = f.minX();
    if (position & sp::CenteredHorizontally) o.x = f.midX() - s.width / 2;
    if (position & sp::Right) o.x = f.maxX() - s.width;
    if (position == sp::None) {
        scrollRectToVisible(f, animated);
        return;
    }
    // Near the ends the item can't reach the asked position: with limits 0 and 200, an item at y
    // 250 asked to the top stops at offset 200.
    const Point lo = minimumContentOffset(), hi = maximumContentOffset();
    o = {std::clamp(o.x, lo.x, hi.x), std::clamp(o.y, lo.y, hi.y)};
    setContentOffset(o, animated);
}

// Clears the old cell before marking the new one, so choosing the same path again leaves it
// selected. The delegate isn't told; only a touch does that. An off-screen item gets its mark from
// tile.
void CollectionView::selectItemAtIndexPath(std::optional<IndexPath> path, bool animated, unsigned position) {
    if (selected_) {
        if (auto c = cellForItemAtIndexPath(*selected_)) c->setSelected(false);
    }
    selected_ = path;
    if (!path) return;
    if (auto c = cellForItemAtIndexPath(*path)) c->setSelected(true);
    if (position != collection_scroll_position::None) scrollToItemAtIndexPath(*path, position, animated);
}

void CollectionView::touchesBegan(const TouchSet& touches, const Event&) {
    touched_.reset();
    if (!touches.empty()) touched_ = indexPathForItemAtPoint(touches.front()->locationInView(this));
}

void CollectionView::touchesEnded(const TouchSet& touches, const Event&) {
    if (!touched_ || touches.empty()) return;
    const IndexPath path = *touched_;
    touched_.reset();
    // Lifting the finger on another item or in a gap selects nothing.
    if (indexPathForItemAtPoint(touches.front()->locationInView(this)) != path) return;
    selectItemAtIndexPath(path, false, collection_scroll_position::None);
    if (auto d = delegate_.lock()) d->didSelectItemAtIndexPath(*this, path);
}

// Insets and spacing come from flowLayout(), so a delegate using this should not answer different
// ones for the section. With 340 available, width 100, spacing 10 and 5 items, three fit a line
// and pitch is 120. Item 3 becomes 110 wide and item 4 almost 220; the layout then leaves a gap of
// about 10, so item 4 starts at 120, in the second column.
std::optional<Size> columnAlignedItemSize(CollectionView& view, long count, long item) {
    const FlowLayout& layout = view.flowLayout();
    const Size size = layout.itemSize;
    const double spacing = layout.minimumInteritemSpacing;
    const double avail = view.bounds().size.width - layout.sectionInset.left - layout.sectionInset.right;
    if (size.width <= 0 || avail < size.width || count <= 0 || item < 0 || item >= count) return std::nullopt;
    // Each item but the last brings one spacing, so adding one to avail makes the division even:
    // 330 / 110 gives 3.
    const long perLine = std::max(1L, static_cast<long>((avail + spacing) / (size.width + spacing) + 1e-9));
    const long inLast = count % perLine;
    if (inLast == 0 || item < count - inLast) return std::nullopt;
    // The step of a full line: its items with the spare width shared between them.
    const double pitch = perLine > 1 ? size.width + (avail - static_cast<double>(perLine) * size.width) /
                                                        static_cast<double>(perLine - 1)
                                     : avail;
    // The spacing is taken off because the layout adds it back as the gap. A lone leftover item
    // skips this and fills the line, so centring it leaves it at the left.
    if (item < count - 1) return Size{pitch - spacing, size.height};
    // The last item takes the rest of the line (a hair less, so that rounding keeps it there).
    return Size{avail - pitch * static_cast<double>(inLast - 1) - 1e-6, size.height};
}

}  // namespace plat
