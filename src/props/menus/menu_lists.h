#pragma once
// The list views of the menus: a vertical table (landscape) and a horizontal strip (portrait),
// each the data source and delegate of its list and the holder of the menu contract. A look
// names its entry class, how to make one and its entry size on the design canvas.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/collection_view.h"
#include "platform/ui/table_view.h"
#include "platform/ui/view_controller.h"
#include "props/menus/menu_contract.h"

// The menus' table set-up: clear, no separators, no vertical indicator, no bouncing, insets never
// adjusted, the row height (also the estimate).
void KXJHSetUpMenuTable(plat::TableView& table, double rowHeight);

using KXJHTableEntry = KXJHMenuEntry<plat::TableViewCell>;
using KXJHStripEntry = KXJHMenuEntry<plat::CollectionViewCell>;

class KXJHMenuTableController : public plat::ViewController,
                                public plat::TableViewDataSource,
                                public plat::TableViewDelegate,
                                public KXJHMenuContract {
public:
    void loadView() override;
    void viewDidLoad() override;
    const std::shared_ptr<plat::TableView>& tableView();
    // The scaled row height.
    double rowHeight() const;

    long numberOfRowsInSection(plat::TableView&, long) override { return static_cast<long>(menuArray().size()); }
    std::shared_ptr<plat::TableViewCell> cellForRowAtIndexPath(plat::TableView& table, plat::IndexPath path) override;
    std::optional<double> heightForRowAtIndexPath(plat::TableView&, plat::IndexPath) override { return rowHeight(); }
    void didSelectRowAtIndexPath(plat::TableView&, plat::IndexPath path) override { didTapEntry(path); }

protected:
    KXJHMenuTableController(std::string entryClass, plat::TableView::CellFactory make, double designRowHeight);
    void reloadEntries() override;
    void selectEntry(std::optional<plat::IndexPath> path) override;
    std::weak_ptr<KXJHMenuContract> weakMenu() override;

private:
    std::string entryClass_;
    plat::TableView::CellFactory make_;
    double designRowHeight_;
    std::shared_ptr<plat::TableView> tableView_;
};

// A gold chevron beside one end of a strip, shown while tabs lie beyond that end: the tab the
// strip's edge cuts reads as the strip running on, not as a word cut short. It takes no touches.
class KXJHStripMoreMark final : public plat::View {
public:
    enum class End { Left, Right };
    explicit KXJHStripMoreMark(std::weak_ptr<plat::ScrollView> strip, End end = End::Right);
    // Whether tabs lie beyond the strip's end.
    bool showsMore() const;
    bool drawsContent() const override { return true; }
    void draw(plat::GraphicsContext& context, const plat::Rect& rect) const override;

private:
    std::weak_ptr<plat::ScrollView> strip_;
    End end_;
};

class KXJHMenuStrip : public plat::ViewController,
                      public plat::CollectionViewDataSource,
                      public plat::CollectionViewDelegate,
                      public KXJHMenuContract {
public:
    // The collection view the window makes for the strip: zero frame (the window places it), a
    // horizontal flow of the look's entry size with line spacing 2 and no inter-item spacing or
    // insets. The strip makes it itself when none was handed over before its view is asked for.
    std::shared_ptr<plat::CollectionView> makeCollectionView() const;
    // Takes a collection view as its view: clear, no indicators, the entry class registered, the
    // strip its data source and delegate.
    void setCollectionView(std::shared_ptr<plat::CollectionView> view);
    void loadView() override;
    const std::shared_ptr<plat::CollectionView>& collectionView();

    long numberOfItemsInSection(plat::CollectionView&, long) override { return static_cast<long>(menuArray().size()); }
    std::shared_ptr<plat::CollectionViewCell> cellForItemAtIndexPath(plat::CollectionView& view,
                                                                     plat::IndexPath path) override;
    void didSelectItemAtIndexPath(plat::CollectionView&, plat::IndexPath path) override { didTapEntry(path); }
    void scrollViewDidScroll(plat::ScrollView&) override;
    // The marks that tell there is more beyond either end; redrawn as the strip scrolls.
    void addMoreMark(std::shared_ptr<KXJHStripMoreMark> mark) { moreMarks_.push_back(std::move(mark)); }

protected:
    KXJHMenuStrip(std::string entryClass, plat::CollectionView::CellFactory make, plat::Size designItemSize);
    void reloadEntries() override;
    void selectEntry(std::optional<plat::IndexPath> path) override;
    std::weak_ptr<KXJHMenuContract> weakMenu() override;
    // A tapped tab scrolls to the strip's horizontal centre, animated.
    void willSelectTappedEntry(const plat::IndexPath& path) override;

private:
    std::string entryClass_;
    plat::CollectionView::CellFactory make_;
    plat::Size designItemSize_;
    std::shared_ptr<plat::CollectionView> collectionView_;
    std::vector<std::shared_ptr<KXJHStripMoreMark>> moreMarks_;
};
