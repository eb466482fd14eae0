#pragma once
// Table views (plain style) and the index paths shared with collection views.
//
// Cells are registered by class (a factory) under a reuse identifier. The table asks its data
// source for the cells it shows as it lays out (a layout pass after `reloadData`, at once for
// `reloadRowsAtIndexPaths`); cells that leave the visible part go to the reuse pool. Reuse keeps
// identity: after a reload, `dequeueReusableCell(identifier, indexPath)` gives back the very cell
// that showed that index path (pages keep state in their cells because of this), else any free
// cell of the identifier, else a new one. `prepareForReuse` runs when a cell comes out of the pool.
//
// With an estimated row height (above 0), rows are measured only as they come into view: the
// first layout and the scroll range count the estimate for every row not measured yet, and a
// measured row keeps its height until it is reloaded. Without one every row is measured at once.
//
// Selection made in code (`selectRowAtIndexPath`) does not call the delegate; a tap on a row
// does (unless `allowsSelection` is off). Headers and footers of sections scroll with the rows.
#include <compare>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/cell_reuse.h"
#include "platform/ui/label.h"
#include "platform/ui/scroll_view.h"

namespace plat {

enum class TableViewCellSelectionStyle { None = 0, Blue = 1, Gray = 2, Default = 3 };
enum class TableViewCellAccessoryType { None = 0, DisclosureIndicator = 1, Checkmark = 3 };
enum class TableViewCellSeparatorStyle { None = 0, SingleLine = 1 };
enum class TableViewScrollPosition { None = 0, Top = 1, Middle = 2, Bottom = 3 };

class TableViewCell : public View {
public:
    explicit TableViewCell(std::string reuseIdentifier = {});
    PLAT_CLASS_NAME("UITableViewCell")

    const std::string& reuseIdentifier() const { return reuseIdentifier_; }
    void setReuseIdentifier(std::string id) { reuseIdentifier_ = std::move(id); }
    // Subviews of the cell's content go here.
    const std::shared_ptr<View>& contentView() const { return contentView_; }
    // The default text label (made on first use).
    std::shared_ptr<Label> textLabel();
    TableViewCellSelectionStyle selectionStyle() const { return selectionStyle_; }
    void setSelectionStyle(TableViewCellSelectionStyle s) { selectionStyle_ = s; }
    TableViewCellAccessoryType accessoryType() const { return accessory_; }
    void setAccessoryType(TableViewCellAccessoryType a);
    bool isSelected() const { return selected_; }
    virtual void setSelected(bool selected, bool animated = false);
    bool isHighlighted() const { return highlighted_; }
    virtual void setHighlighted(bool highlighted, bool animated = false);
    virtual void prepareForReuse() {}
    // Whether the separator under the cell shows (the table sets it).
    void setSeparatorShown(bool s);

    void layoutSubviews() override;
    void draw(GraphicsContext& context, const Rect& rect) const override;
    bool drawsContent() const override { return separator_ || accessory_ != TableViewCellAccessoryType::None; }

private:
    void restyle();
    std::string reuseIdentifier_;
    std::shared_ptr<View> contentView_;
    std::shared_ptr<Label> textLabel_;
    TableViewCellSelectionStyle selectionStyle_ = TableViewCellSelectionStyle::Default;
    TableViewCellAccessoryType accessory_ = TableViewCellAccessoryType::None;
    bool selected_ = false;
    bool highlighted_ = false;
    bool separator_ = false;
    std::optional<Color> normalBackground_;
};

class TableView;

class TableViewDataSource {
public:
    virtual ~TableViewDataSource() = default;
    virtual long numberOfSectionsInTableView(TableView&) { return 1; }
    virtual long numberOfRowsInSection(TableView&, long section) = 0;
    virtual std::shared_ptr<TableViewCell> cellForRowAtIndexPath(TableView&, IndexPath indexPath) = 0;
};

// Optional answers return nullopt / null to use the table's own values.
class TableViewDelegate : public ScrollViewDelegate {
public:
    virtual std::optional<double> heightForRowAtIndexPath(TableView&, IndexPath) { return std::nullopt; }
    virtual std::optional<double> heightForHeaderInSection(TableView&, long) { return std::nullopt; }
    virtual std::optional<double> heightForFooterInSection(TableView&, long) { return std::nullopt; }
    virtual std::shared_ptr<View> viewForHeaderInSection(TableView&, long) { return nullptr; }
    virtual std::shared_ptr<View> viewForFooterInSection(TableView&, long) { return nullptr; }
    virtual void willDisplayCell(TableView&, TableViewCell&, IndexPath) {}
    virtual void didSelectRowAtIndexPath(TableView&, IndexPath) {}
    virtual void didDeselectRowAtIndexPath(TableView&, IndexPath) {}
};

class TableView : public ScrollView {
public:
    using CellFactory = std::function<std::shared_ptr<TableViewCell>(const std::string& reuseIdentifier)>;

    TableView();
    explicit TableView(const Rect& frame);
    PLAT_CLASS_NAME("UITableView")

    void setDataSource(std::weak_ptr<TableViewDataSource> d);
    void setDelegate(std::weak_ptr<TableViewDelegate> d);
    std::shared_ptr<TableViewDelegate> tableDelegate() const { return delegate_.lock(); }

    // Registers a cell class (`T` made with its reuse identifier) or a factory.
    void registerClass(CellFactory factory, const std::string& reuseIdentifier);
    template <class T>
    void registerClass(const std::string& reuseIdentifier) {
        registerClass([](const std::string& id) { return std::make_shared<T>(id); }, reuseIdentifier);
    }
    // A cell for an index path (see the header comment); null only when nothing is registered.
    std::shared_ptr<TableViewCell> dequeueReusableCell(const std::string& reuseIdentifier, IndexPath indexPath);
    // Without an index path: a free cell of the identifier, or a new registered one, or null.
    std::shared_ptr<TableViewCell> dequeueReusableCell(const std::string& reuseIdentifier);

    void reloadData();
    void reloadRowsAtIndexPaths(const std::vector<IndexPath>& paths);
    void reloadSections(const std::vector<long>& sections);

    double rowHeight() const { return rowHeight_; }
    void setRowHeight(double h);
    double estimatedRowHeight() const { return estimatedRowHeight_; }
    void setEstimatedRowHeight(double h);
    double sectionHeaderHeight() const { return headerHeight_; }
    void setSectionHeaderHeight(double h);
    double sectionFooterHeight() const { return footerHeight_; }
    void setSectionFooterHeight(double h);
    TableViewCellSeparatorStyle separatorStyle() const { return separatorStyle_; }
    void setSeparatorStyle(TableViewCellSeparatorStyle s);
    bool allowsSelection() const { return allowsSelection_; }
    void setAllowsSelection(bool a) { allowsSelection_ = a; }
    const std::shared_ptr<View>& tableHeaderView() const { return tableHeader_; }
    void setTableHeaderView(std::shared_ptr<View> v);
    const std::shared_ptr<View>& tableFooterView() const { return tableFooter_; }
    void setTableFooterView(std::shared_ptr<View> v);

    long numberOfSections();
    long numberOfRowsInSection(long section);
    Rect rectForRowAtIndexPath(IndexPath path);
    Rect rectForHeaderInSection(long section);
    std::optional<IndexPath> indexPathForRowAtPoint(Point p);
    std::shared_ptr<TableViewCell> cellForRowAtIndexPath(IndexPath path) const;
    std::optional<IndexPath> indexPathForCell(const TableViewCell& cell) const;
    std::vector<std::shared_ptr<TableViewCell>> visibleCells() const;
    std::vector<IndexPath> indexPathsForVisibleRows() const;

    void selectRowAtIndexPath(std::optional<IndexPath> path, bool animated, TableViewScrollPosition position);
    void deselectRowAtIndexPath(IndexPath path, bool animated);
    std::optional<IndexPath> indexPathForSelectedRow() const { return selected_; }
    void scrollToRowAtIndexPath(IndexPath path, TableViewScrollPosition position, bool animated);

    void layoutSubviews() override;
    void touchesBegan(const TouchSet& touches, const Event& event) override;
    void touchesMoved(const TouchSet& touches, const Event& event) override;
    void touchesEnded(const TouchSet& touches, const Event& event) override;
    void touchesCancelled(const TouchSet& touches, const Event& event) override;

protected:
    void contentOffsetDidChange() override {
        setNeedsLayout();
        layoutIfNeeded();
    }

private:
    struct SectionLayout {
        double top = 0;
        double headerHeight = 0;
        std::vector<double> rowTops;  // content y of each row
        std::vector<double> rowHeights;
        double footerHeight = 0;
        double bottom = 0;
    };
    void ensureLayout();
    std::shared_ptr<TableViewCell> makeCell(IndexPath path);
    void tile();
    // Measures the rows in view still counted at the estimate; whether any height changed.
    bool measureVisibleRows();
    double measuredHeight(IndexPath path);

    std::weak_ptr<TableViewDataSource> dataSource_;
    std::weak_ptr<TableViewDelegate> delegate_;
    CellReusePool<TableViewCell> reuse_;
    std::map<IndexPath, std::shared_ptr<TableViewCell>> visible_;
    std::map<long, std::shared_ptr<View>> headers_, footers_;
    std::vector<SectionLayout> sections_;
    bool layoutValid_ = false;
    double rowHeight_ = 44;
    double estimatedRowHeight_ = 0;
    std::map<IndexPath, double> measured_;
    double headerHeight_ = 0;
    double footerHeight_ = 0;
    TableViewCellSeparatorStyle separatorStyle_ = TableViewCellSeparatorStyle::SingleLine;
    bool allowsSelection_ = true;
    std::optional<IndexPath> selected_;
    std::optional<IndexPath> touched_;
    std::shared_ptr<View> tableHeader_, tableFooter_;
};

}  // namespace plat
