#pragma once
// Collection views with a flow layout.
//
// The flow layout fills lines across the scroll direction's cross axis: items go on a line while
// they fit (with at least the minimum inter-item spacing), then a new line starts after the
// minimum line spacing. Each line is justified as on the platform: a line of several items puts
// the first at the leading inset and the last at the trailing one, the spare room shared equally
// between them (also on the last line); a line of one item is centred. Items are centred on
// their line's cross extent. Reuse works as in table views (same cell for the same index path
// after a reload).
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/scroll_view.h"
#include "platform/ui/table_view.h"

namespace plat {

class CollectionView;

enum class ScrollDirection { Vertical = 0, Horizontal = 1 };

namespace collection_scroll_position {
inline constexpr unsigned None = 0;
inline constexpr unsigned Top = 1u << 0;
inline constexpr unsigned CenteredVertically = 1u << 1;
inline constexpr unsigned Bottom = 1u << 2;
inline constexpr unsigned Left = 1u << 3;
inline constexpr unsigned CenteredHorizontally = 1u << 4;
inline constexpr unsigned Right = 1u << 5;
}  // namespace collection_scroll_position

class CollectionViewCell : public View {
public:
    explicit CollectionViewCell(std::string reuseIdentifier = {});
    PLAT_CLASS_NAME("UICollectionViewCell")
    const std::string& reuseIdentifier() const { return reuseIdentifier_; }
    void setReuseIdentifier(std::string id) { reuseIdentifier_ = std::move(id); }
    const std::shared_ptr<View>& contentView() const { return contentView_; }
    bool isSelected() const { return selected_; }
    virtual void setSelected(bool s) { selected_ = s; }
    virtual void prepareForReuse() {}
    void layoutSubviews() override;

private:
    std::string reuseIdentifier_;
    std::shared_ptr<View> contentView_;
    bool selected_ = false;
};

class CollectionViewDataSource {
public:
    virtual ~CollectionViewDataSource() = default;
    virtual long numberOfSectionsInCollectionView(CollectionView&) { return 1; }
    virtual long numberOfItemsInSection(CollectionView&, long section) = 0;
    virtual std::shared_ptr<CollectionViewCell> cellForItemAtIndexPath(CollectionView&, IndexPath) = 0;
};

// The delegate, with the flow layout's optional per-item answers.
class CollectionViewDelegate : public ScrollViewDelegate {
public:
    virtual void didSelectItemAtIndexPath(CollectionView&, IndexPath) {}
    virtual void willDisplayCell(CollectionView&, CollectionViewCell&, IndexPath) {}
    virtual std::optional<Size> sizeForItemAtIndexPath(CollectionView&, IndexPath) { return std::nullopt; }
    virtual std::optional<EdgeInsets> insetForSectionAtIndex(CollectionView&, long) { return std::nullopt; }
    virtual std::optional<double> minimumLineSpacingForSectionAtIndex(CollectionView&, long) { return std::nullopt; }
    virtual std::optional<double> minimumInteritemSpacingForSectionAtIndex(CollectionView&, long) {
        return std::nullopt;
    }
};

struct FlowLayout {
    Size itemSize{50, 50};
    double minimumLineSpacing = 10;
    double minimumInteritemSpacing = 10;
    EdgeInsets sectionInset;
    ScrollDirection scrollDirection = ScrollDirection::Vertical;
};

// Places items as the flow layout does. `sizes[s][i]` are item sizes, `extent` the collection's
// size; returns each item's frame and the content size.
struct FlowLayoutResult {
    std::vector<std::vector<Rect>> frames;
    Size contentSize;
};
struct FlowSectionParams {
    EdgeInsets inset;
    double lineSpacing = 0;
    double interitemSpacing = 0;
};
FlowLayoutResult computeFlowLayout(const std::vector<std::vector<Size>>& sizes,
                                   const std::vector<FlowSectionParams>& sections, Size extent,
                                   ScrollDirection direction);

class CollectionView : public ScrollView {
public:
    using CellFactory = std::function<std::shared_ptr<CollectionViewCell>(const std::string&)>;

    explicit CollectionView(const Rect& frame = {}, FlowLayout layout = {});
    PLAT_CLASS_NAME("UICollectionView")

    FlowLayout& flowLayout() { return layout_; }
    void setFlowLayout(FlowLayout layout);
    void setDataSource(std::weak_ptr<CollectionViewDataSource> d);
    void setDelegate(std::weak_ptr<CollectionViewDelegate> d);

    void registerClass(CellFactory factory, const std::string& reuseIdentifier);
    template <class T>
    void registerClass(const std::string& reuseIdentifier) {
        registerClass([](const std::string& id) { return std::make_shared<T>(id); }, reuseIdentifier);
    }
    std::shared_ptr<CollectionViewCell> dequeueReusableCell(const std::string& reuseIdentifier, IndexPath indexPath);

    void reloadData();
    void reloadItemsAtIndexPaths(const std::vector<IndexPath>& paths);
    long numberOfSections();
    long numberOfItemsInSection(long section);
    // The item's frame in content coordinates (empty when there is none).
    Rect frameForItemAtIndexPath(IndexPath path);
    std::shared_ptr<CollectionViewCell> cellForItemAtIndexPath(IndexPath path) const;
    std::optional<IndexPath> indexPathForItemAtPoint(Point p);
    std::vector<IndexPath> indexPathsForVisibleItems() const;
    std::vector<std::shared_ptr<CollectionViewCell>> visibleCells() const;
    // Scrolls so the item sits as asked (collection_scroll_position bits), within the content.
    void scrollToItemAtIndexPath(IndexPath path, unsigned position, bool animated);
    void selectItemAtIndexPath(std::optional<IndexPath> path, bool animated, unsigned position);
    std::optional<IndexPath> indexPathForSelectedItem() const { return selected_; }

    void layoutSubviews() override;
    void touchesBegan(const TouchSet& touches, const Event& event) override;
    void touchesEnded(const TouchSet& touches, const Event& event) override;
    void touchesCancelled(const TouchSet&, const Event&) override { touched_.reset(); }

protected:
    void contentOffsetDidChange() override {
        setNeedsLayout();
        layoutIfNeeded();
    }

private:
    void ensureLayout();
    void tile();

    FlowLayout layout_;
    std::weak_ptr<CollectionViewDataSource> dataSource_;
    std::weak_ptr<CollectionViewDelegate> delegate_;
    CellReusePool<CollectionViewCell> reuse_;
    std::map<IndexPath, std::shared_ptr<CollectionViewCell>> visible_;
    std::vector<std::vector<Rect>> frames_;
    Size laidOutFor_;
    bool layoutValid_ = false;
    std::optional<IndexPath> selected_, touched_;
};

// The flow layout spreads every line across the view, so the items of a part-filled last line
// (or of one short line) would stand apart, a lone one in the middle. This size, answered from
// `sizeForItemAtIndexPath` of a vertical flow of `count` items, keeps them in the columns a full
// line uses, from the left; nothing for items of full lines. Cells are left wider than the item
// size, so their content should be drawn from the left edge.
std::optional<Size> columnAlignedItemSize(CollectionView& view, long count, long item);

}  // namespace plat
