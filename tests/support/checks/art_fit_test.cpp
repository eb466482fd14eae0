// The art-fit check itself: on a small view tree over one framed picture, each kind of misfit is
// reported and what fits is not, so a check that passes everything fails here.
#include "support/art_fit.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/collection_view.h"
#include "platform/ui/image.h"
#include "platform/ui/image_view.h"
#include "platform/ui/table_view.h"
#include "support/key_window_fixture.h"

namespace art_fit_test {

// The prize pop-up's frame: 360 x 286 points, its border the whole picture, its gold line 7.3 in.
const char* kArt = "ZIDUDIRE.bundle/portrait/frame_propsbg";
const plat::Rect kArtFrame{7, 100, 360, 286};

// A table of one row as large as itself: a window's table that holds a page.
class PageTable : public plat::TableViewDataSource {
public:
    explicit PageTable(std::shared_ptr<plat::TableViewCell> page) : page_(std::move(page)) {}
    long numberOfRowsInSection(plat::TableView&, long) override { return 1; }
    std::shared_ptr<plat::TableViewCell> cellForRowAtIndexPath(plat::TableView&, plat::IndexPath) override {
        return page_;
    }

private:
    std::shared_ptr<plat::TableViewCell> page_;
};

class ArtFit : public test::KeyWindowTest {
protected:
    void SetUp() override {
        KeyWindowTest::SetUp();
        art_ = std::make_shared<plat::ImageView>(kArtFrame);
        art_->setImage(plat::Image::named(kArt));
        ASSERT_TRUE(art_->image()) << kArt;
        window->addSubview(art_);
    }

    // A page as the mall windows show one: a table over the art whose one row is the page.
    std::shared_ptr<plat::View> page() {
        auto cell = std::make_shared<plat::TableViewCell>("page");
        pageSource_ = std::make_shared<PageTable>(cell);
        auto table = std::make_shared<plat::TableView>(plat::Rect{0, 100, 375, 300});
        table->setRowHeight(300);
        table->setDataSource(pageSource_);
        window->addSubview(table);
        table->reloadData();
        return cell->contentView();
    }

    std::vector<std::string> misfits() {
        ui.layout();
        return test::readArtFit();
    }

    std::shared_ptr<plat::ImageView> art_;
    std::shared_ptr<PageTable> pageSource_;
};

TEST_F(ArtFit, ListsInsideTheFreeRectangleFit) {
    // A page's grid and a pop-up's list well inside the gold line; the page's table spans the art.
    page()->addSubview(std::make_shared<plat::CollectionView>(plat::Rect{40, 30, 200, 100}));
    window->addSubview(std::make_shared<plat::TableView>(plat::Rect{60, 260, 200, 100}));
    // A window's menu beside its art, on no art at all.
    window->addSubview(std::make_shared<plat::TableView>(plat::Rect{0, 420, 375, 60}));
    EXPECT_EQ(misfits(), std::vector<std::string>{});
}

TEST_F(ArtFit, EachMisfitIsReported) {
    struct Case {
        const char* what;
        plat::Rect frame;
        bool inPage;
        const char* says;
    };
    const Case cases[] = {
        // over the gold line on the left, its middle on the art
        {"a page's list outside the free rectangle", {2, 100, 200, 100}, true, "leaves what "},
        // under the art's foot: its middle on no border, wholly off the window's art
        {"a page's list wholly off its frame", {40, 292, 200, 6}, true, "lies off "},
        // a pop-up's list, in no row of any list, through the art's foot
        {"a list outside any cell outside the free rectangle", {60, 330, 200, 80}, false, "leaves what "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto list = std::make_shared<plat::TableView>(c.frame);
        if (c.inPage) {
            page()->addSubview(list);
        } else {
            window->addSubview(list);
        }
        const auto found = misfits();
        EXPECT_EQ(found.size(), 1u);
        for (const auto& misfit : found) {
            EXPECT_NE(misfit.find(c.says), std::string::npos) << misfit;
            EXPECT_NE(misfit.find(kArt), std::string::npos) << misfit;
        }
        for (const auto& view : window->subviews()) {
            if (view != art_) view->removeFromSuperview();
        }
    }
}

TEST_F(ArtFit, ABorderOffTheScreenIsReported) {
    art_->setFrame({100, 100, 360, 286});
    const auto found = misfits();
    ASSERT_EQ(found.size(), 1u);
    EXPECT_NE(found.front().find("leaves the screen"), std::string::npos) << found.front();
}

}  // namespace art_fit_test
