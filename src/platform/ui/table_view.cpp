/*
 * Stacks sections of rows into one scrolling column and keeps cells only for the rows in view.
 * ensureLayout turns the data source's counts and the delegate's heights into the tops and heights
 * in sections_; tile then retires the cells that left the view and makes or moves those inside it.
 * Changes mostly just clear layoutValid_ and request a layout pass, and each scroll step runs such
 * a pass too, while geometry queries call ensureLayout first and so may call the data source and
 * delegate. Selection and the pending touch are held as index paths rather than cells, because a
 * cell may serve another row later.
 */
#include "platform/ui/table_view.h"

#include <algorithm>

#include "platform/foundation/log.h"
#include "platform/ui/graphics.h"
#include "platform/ui/screen.h"

namespace plat {

namespace {
// Also used as the text label's margin on both sides, so the separator starts where the text does.
constexpr double kSeparatorInset = 15;
constexpr double kAccessoryWidth = 33;
const Color kSeparatorColor = Color::rgb255(200, 199, 204);
// Doubles as a marker: restyle compares a cell's background with this colour to tell whether the
// cell is already marked.
const Color kSelectedColor = Color::white(0.85);
}  // namespace

// ---- TableViewCell ----

TableViewCell::TableViewCell(std::string reuseIdentifier)
    : View(Rect{0, 0, 320, 44}), reuseIdentifier_(std::move(reuseIdentifier)) {
    setBackgroundColor(Color::whiteColor());
    contentView_ = std::make_shared<View>(bounds());
    addSubview(contentView_);
}

// A cell that never asks for its label carries none. The label gets its frame in layoutSubviews,
// hence the layout request here.
std::shared_ptr<Label> TableViewCell::textLabel() {
    if (!textLabel_) {
        textLabel_ = std::make_shared<Label>();
        contentView_->addSubview(textLabel_);
        setNeedsLayout();
    }
    return textLabel_;
}

// Layout is needed because the content view gives up 33 points to an accessory, and a redraw
// because the mark itself is painted in draw rather than being a subview.
void TableViewCell::setAccessoryType(TableViewCellAccessoryType a) {
    accessory_ = a;
    setNeedsLayout();
    setNeedsDisplay();
}

// The animation flag is ignored; the background changes at once.
void TableViewCell::setSelected(bool selected, bool) {
    selected_ = selected;
    restyle();
}

void TableViewCell::setHighlighted(bool highlighted, bool) {
    highlighted_ = highlighted;
    restyle();
}

// Selection and highlight share one background, so the cell returns to normal only when both are
// off. With selection style None the flags still change but the marked colour is not applied.
void TableViewCell::restyle() {
    const bool marked = (selected_ || highlighted_) && selectionStyle_ != TableViewCellSelectionStyle::None;
    if (marked) {
        // Saves the background only on entering the marked state. A highlighted cell that then
        // becomes selected passes here twice, and saving again would store the grey as the normal
        // colour.
        if (backgroundColor() != std::optional<Color>(kSelectedColor)) normalBackground_ = backgroundColor();
        setBackgroundColor(kSelectedColor);
    } else if (backgroundColor() == std::optional<Color>(kSelectedColor)) {
        // Reached only while the marked colour is still in place, so a background set by other
        // code in the meantime is kept.
        setBackgroundColor(normalBackground_);
    }
}

void TableViewCell::setSeparatorShown(bool s) {
    if (s == separator_) return;
    separator_ = s;
    setNeedsDisplay();
}

void TableViewCell::layoutSubviews() {
    const Rect b = bounds();
    // In a cell 320 wide, an accessory leaves a content view of 287 and a label of 287 - 30 = 257.
    // The clamps to 0 below keep very narrow cells from getting negative widths.
    const double w = accessory_ == TableViewCellAccessoryType::None ? b.width() : b.width() - kAccessoryWidth;
    contentView_->setFrame({0, 0, std::max(0.0, w), b.height()});
    if (textLabel_) textLabel_->setFrame({kSeparatorInset, 0, std::max(0.0, w - 2 * kSeparatorInset), b.height()});
}

void TableViewCell::draw(GraphicsContext& context, const Rect&) const {
    const Rect b = bounds();
    if (separator_) {
        // One device pixel in points: at a scale of 2 the line is 0.5 high and sits on the cell's
        // bottom edge.
        const double line = 1.0 / Screen::main().scale();
        context.fillRect({kSeparatorInset, b.height() - line, b.width() - kSeparatorInset, line}, kSeparatorColor);
    }
    if (accessory_ == TableViewCellAccessoryType::DisclosureIndicator) {
        // In a 320 by 44 cell the chevron runs from (296, 15) to (303, 22) and back to (296, 29),
        // inside the strip that layoutSubviews leaves free from x = 287.
        const double x = b.width() - 20, y = b.height() / 2;
        const Color c = Color::white(0.78);
        context.strokeLine({x - 4, y - 7}, {x + 3, y}, 2, c, true);
        context.strokeLine({x + 3, y}, {x - 4, y + 7}, 2, c, true);
    } else if (accessory_ == TableViewCellAccessoryType::Checkmark) {
        const double x = b.width() - 22, y = b.height() / 2;
        context.strokeLine({x - 6, y}, {x - 1, y + 5}, 2, tintColor(), true);
        context.strokeLine({x - 1, y + 5}, {x + 8, y - 6}, 2, tintColor(), true);
    }
}

// ---- TableView ----

TableView::TableView() : TableView(Rect{}) {}

TableView::TableView(const Rect& frame) : ScrollView(frame) {
    setBackgroundColor(Color::whiteColor());
    setAlwaysBounceVertical(true);
}

// Cells, section views and measured heights all came from the previous source, so everything is
// dropped.
void TableView::setDataSource(std::weak_ptr<TableViewDataSource> d) {
    dataSource_ = std::move(d);
    reloadData();
}

// The same object also receives the scroll callbacks, so it is handed to the base class as well.
// Row, header and footer heights may come from it, which makes the current layout stale.
void TableView::setDelegate(std::weak_ptr<TableViewDelegate> d) {
    delegate_ = d;
    ScrollView::setDelegate(std::weak_ptr<ScrollViewDelegate>(d.lock()));
    layoutValid_ = false;
    setNeedsLayout();
}

void TableView::registerClass(CellFactory factory, const std::string& reuseIdentifier) {
    reuse_.registerFactory(std::move(factory), reuseIdentifier);
}

std::shared_ptr<TableViewCell> TableView::dequeueReusableCell(const std::string& reuseIdentifier, IndexPath indexPath) {
    auto [cell, reused] = reuse_.dequeue(reuseIdentifier, indexPath);
    // The marks come off before prepareForReuse, so that hook sees the cell with its normal
    // background. makeCell sets the selection again if the new row is the selected one.
    if (reused) {
        cell->setSelected(false);
        cell->setHighlighted(false);
        cell->prepareForReuse();
    }
    return cell;
}

std::shared_ptr<TableViewCell> TableView::dequeueReusableCell(const std::string& reuseIdentifier) {
    auto [cell, reused] = reuse_.dequeue(reuseIdentifier);
    if (reused) cell->prepareForReuse();
    return cell;
}

// Cells are retired under their index paths, which is what lets the pool give the same cell back
// for the same path. The data source is asked again only at the next layout or geometry query. The
// selected path survives, so the row now at that path shows as selected.
void TableView::reloadData() {
    for (auto& [path, cell] : visible_)
        reuse_.retire(path, cell);
    visible_.clear();
    for (auto& [s, v] : headers_)
        v->removeFromSuperview();
    for (auto& [s, v] : footers_)
        v->removeFromSuperview();
    headers_.clear();
    footers_.clear();
    measured_.clear();
    layoutValid_ = false;
    setNeedsLayout();
}

// Works at once instead of waiting for a layout pass. Rows out of view only lose their measured
// height, and a path listed twice is skipped the second time because its cell has already left
// visible_.
void TableView::reloadRowsAtIndexPaths(const std::vector<IndexPath>& paths) {
    for (const auto& p : paths)
        measured_.erase(p);
    layoutValid_ = false;
    // Must run before the loop: it retires the cells of rows that no longer exist, so what stays
    // in visible_ matches the new counts.
    ensureLayout();
    for (const auto& p : paths) {
        auto it = visible_.find(p);
        if (it == visible_.end()) continue;
        reuse_.retire(p, it->second);
        visible_.erase(it);
    }
    tile();
}

void TableView::reloadSections(const std::vector<long>& sections) {
    // Only rows in view have cells to replace, but measured heights are forgotten for every row of
    // these sections. Even if no path is collected, reloadRowsAtIndexPaths still rebuilds the
    // layout and tiles.
    std::vector<IndexPath> paths;
    for (auto& [p, c] : visible_) {
        if (std::find(sections.begin(), sections.end(), p.section) != sections.end()) paths.push_back(p);
    }
    std::erase_if(measured_, [&](const auto& row) {
        return std::find(sections.begin(), sections.end(), row.first.section) != sections.end();
    });
    for (long s : sections) {
        // Removing the view from the cache makes tile ask the delegate for a new one.
        if (auto it = headers_.find(s); it != headers_.end()) it->second->removeFromSuperview(), headers_.erase(it);
        if (auto it = footers_.find(s); it != footers_.end()) it->second->removeFromSuperview(), footers_.erase(it);
    }
    reloadRowsAtIndexPaths(paths);
}

void TableView::setRowHeight(double h) {
    rowHeight_ = h;
    // Measured heights may have fallen back to the old row height, so they cannot be kept.
    measured_.clear();
    layoutValid_ = false;
    setNeedsLayout();
}

void TableView::setEstimatedRowHeight(double h) {
    // A negative estimate becomes 0, which turns estimating off and has every row measured during
    // layout.
    estimatedRowHeight_ = std::max(0.0, h);
    measured_.clear();
    layoutValid_ = false;
    setNeedsLayout();
}

// The delegate's answer wins, a missing delegate or nullopt falls back to rowHeight_, and negative
// heights become 0.
double TableView::measuredHeight(IndexPath path) {
    auto delegate = delegate_.lock();
    return std::max(0.0,
                    (delegate ? delegate->heightForRowAtIndexPath(*this, path) : std::nullopt).value_or(rowHeight_));
}

// Works on the tops of the current layout, which do not shift during the pass. When it returns
// true, the caller has to rebuild the layout, since the rows below a changed row have moved.
bool TableView::measureVisibleRows() {
    const double top = bounds().minY(), bottom = bounds().maxY();
    bool changed = false;
    for (std::size_t s = 0; s < sections_.size(); ++s) {
        const auto& sec = sections_[s];
        if (sec.bottom <= top || sec.top >= bottom) continue;
        for (std::size_t r = 0; r < sec.rowTops.size(); ++r) {
            const double y = sec.rowTops[r], h = sec.rowHeights[r];
            if (y + h <= top || y >= bottom) continue;
            const IndexPath path{static_cast<long>(s), static_cast<long>(r)};
            if (measured_.count(path)) continue;
            const double real = measuredHeight(path);
            measured_[path] = real;
            // A row that turns out exactly as tall as its estimate moves nothing, so it does not
            // cost another round.
            if (real != h) changed = true;
        }
    }
    return changed;
}

void TableView::setSectionHeaderHeight(double h) {
    headerHeight_ = h;
    layoutValid_ = false;
    setNeedsLayout();
}

void TableView::setSectionFooterHeight(double h) {
    footerHeight_ = h;
    layoutValid_ = false;
    setNeedsLayout();
}

// The separator is painted inside the cell, so no layout is needed. Cells made later get the style
// in makeCell.
void TableView::setSeparatorStyle(TableViewCellSeparatorStyle s) {
    separatorStyle_ = s;
    for (auto& [p, c] : visible_)
        c->setSeparatorShown(s != TableViewCellSeparatorStyle::None);
}

void TableView::setTableHeaderView(std::shared_ptr<View> v) {
    if (tableHeader_) tableHeader_->removeFromSuperview();
    // Its height is read from its bounds when the layout is next built, while the width is then
    // set to the table's.
    tableHeader_ = std::move(v);
    if (tableHeader_) addSubview(tableHeader_);
    layoutValid_ = false;
    setNeedsLayout();
}

void TableView::setTableFooterView(std::shared_ptr<View> v) {
    if (tableFooter_) tableFooter_->removeFromSuperview();
    tableFooter_ = std::move(v);
    if (tableFooter_) addSubview(tableFooter_);
    layoutValid_ = false;
    setNeedsLayout();
}

long TableView::numberOfSections() {
    ensureLayout();
    return static_cast<long>(sections_.size());
}

long TableView::numberOfRowsInSection(long section) {
    ensureLayout();
    if (section < 0 || section >= static_cast<long>(sections_.size())) return 0;
    return static_cast<long>(sections_[static_cast<std::size_t>(section)].rowTops.size());
}

// Rebuilds all positions from the top down. With a section header of 20 and two rows of 44, the
// row tops are 20 and 64 and the section ends at 108 plus its footer. Without a data source there
// are no sections, only the table's own header and footer.
void TableView::ensureLayout() {
    if (layoutValid_) return;
    // Set before the data source and delegate are called, so that a query they make back into the
    // table returns instead of starting the layout again without end.
    layoutValid_ = true;
    sections_.clear();
    auto source = dataSource_.lock();
    auto delegate = delegate_.lock();
    double y = tableHeader_ ? tableHeader_->bounds().height() : 0;
    const long count = source ? std::max(0L, source->numberOfSectionsInTableView(*this)) : 0;
    for (long s = 0; s < count; ++s) {
        SectionLayout sec;
        sec.top = y;
        sec.headerHeight = std::max(
            0.0, (delegate ? delegate->heightForHeaderInSection(*this, s) : std::nullopt).value_or(headerHeight_));
        y += sec.headerHeight;
        const long rows = std::max(0L, source->numberOfRowsInSection(*this, s));
        for (long r = 0; r < rows; ++r) {
            double h = 0;
            if (estimatedRowHeight_ > 0) {
                // The delegate is not asked for row heights here when estimating;
                // measureVisibleRows does that for the rows in view and stores the answers in
                // measured_.
                const auto known = measured_.find({s, r});
                h = known != measured_.end() ? known->second : estimatedRowHeight_;
            } else {
                h = measuredHeight({s, r});
            }
            sec.rowTops.push_back(y);
            sec.rowHeights.push_back(h);
            y += h;
        }
        sec.footerHeight = std::max(
            0.0, (delegate ? delegate->heightForFooterInSection(*this, s) : std::nullopt).value_or(footerHeight_));
        y += sec.footerHeight;
        sec.bottom = y;
        sections_.push_back(std::move(sec));
    }
    // The footer can be placed only now, when the end of the last section is known.
    if (tableFooter_) {
        tableFooter_->setFrame({0, y, bounds().width(), tableFooter_->bounds().height()});
        y += tableFooter_->bounds().height();
    }
    if (tableHeader_) tableHeader_->setFrame({0, 0, bounds().width(), tableHeader_->bounds().height()});
    // Paths that no longer exist drop their cells.
    for (auto it = visible_.begin(); it != visible_.end();) {
        const auto& p = it->first;
        // Checking the upper bounds is enough, because tile creates these paths from indices that
        // start at 0.
        const bool exists = p.section < static_cast<long>(sections_.size()) &&
                            p.row < static_cast<long>(sections_[static_cast<std::size_t>(p.section)].rowTops.size());
        if (!exists) {
            reuse_.retire(p, it->second);
            it = visible_.erase(it);
        } else {
            ++it;
        }
    }
    setContentSize({bounds().width(), y});
}

// A path outside the table gives an empty rect. tile also relies on this function to find where
// each shown cell now belongs.
Rect TableView::rectForRowAtIndexPath(IndexPath path) {
    ensureLayout();
    if (path.section < 0 || path.section >= static_cast<long>(sections_.size())) return {};
    const auto& sec = sections_[static_cast<std::size_t>(path.section)];
    if (path.row < 0 || path.row >= static_cast<long>(sec.rowTops.size())) return {};
    const auto r = static_cast<std::size_t>(path.row);
    return {0, sec.rowTops[r], bounds().width(), sec.rowHeights[r]};
}

Rect TableView::rectForHeaderInSection(long section) {
    ensureLayout();
    if (section < 0 || section >= static_cast<long>(sections_.size())) return {};
    const auto& sec = sections_[static_cast<std::size_t>(section)];
    return {0, sec.top, bounds().width(), sec.headerHeight};
}

// Only y matters. Points on a section header or footer, or outside the sections, give nullopt.
std::optional<IndexPath> TableView::indexPathForRowAtPoint(Point p) {
    ensureLayout();
    for (std::size_t s = 0; s < sections_.size(); ++s) {
        const auto& sec = sections_[s];
        if (p.y < sec.top || p.y >= sec.bottom) continue;
        // Finds the first row starting below the point; the row before it is the candidate. With
        // tops 20 and 64, y = 50 stops at 64 and yields row 0, while y = 10 stops at the first row
        // and is therefore in the header.
        auto it = std::upper_bound(sec.rowTops.begin(), sec.rowTops.end(), p.y);
        if (it == sec.rowTops.begin()) return std::nullopt;
        const auto r = static_cast<std::size_t>(it - sec.rowTops.begin() - 1);
        // Past the last row's end the point lies in the section footer.
        if (p.y < sec.rowTops[r] + sec.rowHeights[r]) return IndexPath{static_cast<long>(s), static_cast<long>(r)};
        return std::nullopt;
    }
    return std::nullopt;
}

// Null for a row that is not shown, even if it exists.
std::shared_ptr<TableViewCell> TableView::cellForRowAtIndexPath(IndexPath path) const {
    auto it = visible_.find(path);
    return it == visible_.end() ? nullptr : it->second;
}

std::optional<IndexPath> TableView::indexPathForCell(const TableViewCell& cell) const {
    for (auto& [p, c] : visible_) {
        if (c.get() == &cell) return p;
    }
    return std::nullopt;
}

// Ordered by index path, since visible_ is a sorted map.
std::vector<std::shared_ptr<TableViewCell>> TableView::visibleCells() const {
    std::vector<std::shared_ptr<TableViewCell>> out;
    for (auto& [p, c] : visible_)
        out.push_back(c);
    return out;
}

std::vector<IndexPath> TableView::indexPathsForVisibleRows() const {
    std::vector<IndexPath> out;
    for (auto& [p, c] : visible_)
        out.push_back(p);
    return out;
}

std::shared_ptr<TableViewCell> TableView::makeCell(IndexPath path) {
    auto source = dataSource_.lock();
    std::shared_ptr<TableViewCell> cell = source ? source->cellForRowAtIndexPath(*this, path) : nullptr;
    // tile uses the cell without a check, so a blank one stands in when the source gives none.
    if (!cell) {
        logError("ui", "the table's data source gave no cell");
        cell = std::make_shared<TableViewCell>();
    }
    // Selection is restored from the stored path, so a selected row that scrolled away comes back
    // marked.
    cell->setSelected(selected_ == path);
    cell->setSeparatorShown(separatorStyle_ != TableViewCellSeparatorStyle::None);
    return cell;
}

void TableView::tile() {
    ensureLayout();
    // Rows shorter than the estimate pull further rows into view. With an estimate of 44, real
    // heights of 20 and a view of 100, the rounds measure rows 0 to 2, then row 3, then row 4, and
    // the fourth finds nothing new. The cap of 8 bounds the work per pass.
    if (estimatedRowHeight_ > 0) {
        // Rows measured in view move the rows after them; a few rounds settle what is in view.
        for (int round = 0; round < 8 && measureVisibleRows(); ++round) {
            layoutValid_ = false;
            ensureLayout();
        }
    }
    const Rect visible = bounds();
    const double top = visible.minY(), bottom = visible.maxY();
    const double w = visible.width();
    auto delegate = delegate_.lock();
    // Rows that left the visible part go to the pool.
    for (auto it = visible_.begin(); it != visible_.end();) {
        const Rect r = rectForRowAtIndexPath(it->first);
        // A row that merely touches the edge counts as out, the same test as used for placing
        // below, so a cell is not retired and made again in one pass. Retiring first also lets
        // entering rows use the freed cells.
        if (r.maxY() <= top || r.minY() >= bottom || r.height() <= 0) {
            reuse_.retire(it->first, it->second);
            it = visible_.erase(it);
        } else {
            ++it;
        }
    }
    for (std::size_t s = 0; s < sections_.size(); ++s) {
        const auto& sec = sections_[s];
        if (sec.bottom <= top || sec.top >= bottom) continue;
        const long section = static_cast<long>(s);
        // Section views stay cached after scrolling out, until a reload drops them. A null answer
        // is not cached, so the delegate is asked again on each pass while that strip is in view;
        // a strip of zero height is never asked for.
        auto place = [&](std::map<long, std::shared_ptr<View>>& cache, double y, double h, bool header) {
            if (h <= 0 || y + h <= top || y >= bottom) return;
            auto it = cache.find(section);
            if (it == cache.end()) {
                auto v = delegate ? (header ? delegate->viewForHeaderInSection(*this, section)
                                            : delegate->viewForFooterInSection(*this, section))
                                  : nullptr;
                if (!v) return;
                it = cache.emplace(section, v).first;
            }
            // Set on every pass, because newly measured rows above may have moved the section.
            it->second->setFrame({0, y, w, h});
            if (it->second->superviewPtr() != this) addSubview(it->second);
        };
        place(headers_, sec.top, sec.headerHeight, true);
        for (std::size_t r = 0; r < sec.rowTops.size(); ++r) {
            const double y = sec.rowTops[r], h = sec.rowHeights[r];
            if (h <= 0 || y + h <= top || y >= bottom) continue;
            const IndexPath path{section, static_cast<long>(r)};
            auto it = visible_.find(path);
            if (it == visible_.end()) {
                auto cell = makeCell(path);
                it = visible_.emplace(path, cell).first;
                cell->setFrame({0, y, w, h});
                // Index 0 puts cells beneath the table's other subviews, such as section headers.
                insertSubview(cell, 0);
                // Called once the cell has its frame and is in the table, so the delegate can rely
                // on both.
                if (delegate) delegate->willDisplayCell(*this, *cell, path);
            } else {
                it->second->setFrame({0, y, w, h});
                // Puts back a cell that was taken out of the table while still recorded as
                // visible.
                if (it->second->superviewPtr() != this) insertSubview(it->second, 0);
            }
        }
        place(footers_, sec.bottom - sec.footerHeight, sec.footerHeight, false);
    }
}

void TableView::layoutSubviews() { tile(); }

// A null path just clears the selection. A row out of view has no cell to mark yet; storing the
// path is enough, as makeCell marks the cell when it appears.
void TableView::selectRowAtIndexPath(std::optional<IndexPath> path, bool animated, TableViewScrollPosition position) {
    if (selected_) {
        if (auto c = cellForRowAtIndexPath(*selected_)) c->setSelected(false, animated);
    }
    selected_ = path;
    if (!path) return;
    if (auto c = cellForRowAtIndexPath(*path)) c->setSelected(true, animated);
    if (position != TableViewScrollPosition::None) scrollToRowAtIndexPath(*path, position, animated);
}

void TableView::deselectRowAtIndexPath(IndexPath path, bool animated) {
    if (auto c = cellForRowAtIndexPath(path)) c->setSelected(false, animated);
    // Clearing the mark of some other row leaves the stored selection alone.
    if (selected_ == path) selected_.reset();
}

// For a row from 440 to 484 in a view 400 high, Top gives an offset of 440, Middle 462 - 200 = 262
// and Bottom 484 - 400 = 84.
void TableView::scrollToRowAtIndexPath(IndexPath path, TableViewScrollPosition position, bool animated) {
    const Rect r = rectForRowAtIndexPath(path);
    const double h = bounds().height();
    Point o = contentOffset();
    switch (position) {
        case TableViewScrollPosition::Top:
            o.y = r.minY();
            break;
        case TableViewScrollPosition::Middle:
            o.y = r.midY() - h / 2;
            break;
        case TableViewScrollPosition::Bottom:
            o.y = r.maxY() - h;
            break;
        case TableViewScrollPosition::None:
            scrollRectToVisible(r, animated);
            return;
    }
    const Point lo = minimumContentOffset(), hi = maximumContentOffset();
    // Rows near either end cannot always reach the requested position, so the offset stops at the
    // scroll range.
    o.y = std::clamp(o.y, lo.y, hi.y);
    setContentOffset(o, animated);
}

void TableView::touchesBegan(const TouchSet& touches, const Event&) {
    touched_.reset();
    if (!allowsSelection_ || touches.empty()) return;
    // The row is remembered by path, and touchesEnded compares against it to decide whether this
    // was a tap.
    touched_ = indexPathForRowAtPoint(touches.front()->locationInView(this));
    if (touched_) {
        if (auto c = cellForRowAtIndexPath(*touched_)) c->setHighlighted(true);
    }
}

// The highlight stays on while the finger moves; only the place where it lifts matters.
void TableView::touchesMoved(const TouchSet&, const Event&) {}

void TableView::touchesEnded(const TouchSet& touches, const Event&) {
    if (!touched_) return;
    const IndexPath path = *touched_;
    touched_.reset();
    if (auto c = cellForRowAtIndexPath(path)) c->setHighlighted(false);
    // Lifting on a different row, or outside the rows, ends the touch without selecting.
    if (touches.empty() || indexPathForRowAtPoint(touches.front()->locationInView(this)) != path) return;
    auto delegate = delegate_.lock();
    // The old row is deselected and reported before the new one is selected. Tapping the row that
    // is already selected skips this but still reports a selection below.
    if (selected_ && *selected_ != path) {
        const IndexPath old = *selected_;
        deselectRowAtIndexPath(old, false);
        if (delegate) delegate->didDeselectRowAtIndexPath(*this, old);
    }
    // Stored before the delegate is told, so a delegate that calls deselectRowAtIndexPath from its
    // callback finds the selection in place and can clear it.
    selected_ = path;
    if (auto c = cellForRowAtIndexPath(path)) c->setSelected(true);
    if (delegate) delegate->didSelectRowAtIndexPath(*this, path);
}

// Takes the highlight off and forgets the touch; the selection stays as it was and the delegate
// hears nothing.
void TableView::touchesCancelled(const TouchSet&, const Event&) {
    if (touched_) {
        if (auto c = cellForRowAtIndexPath(*touched_)) c->setHighlighted(false);
    }
    touched_.reset();
}

}  // namespace plat
