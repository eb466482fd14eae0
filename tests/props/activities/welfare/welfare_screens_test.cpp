// The screen catalogue's welfare pages: the online welfare grid and the holiday tiers in both
// orientations, each with a tile's tooltip, and the empty activity. The pictures are for people;
// the checks are on the view tree.
#include "welfare_fixture.h"

#include "support/screen_catalogue.h"

namespace welfare_test {
namespace {

using test::ScreenCatalogue;

// Each test runs once per window form: it opens the activity in a fresh world, checks that the
// main pieces lie inside the window, then writes one picture per state. The states build on each
// other, so a picture must be written before the step that changes the page.
class WelfareScreens : public WelfareTest {
protected:
    void SetUp() override {
        WelfareTest::SetUp();
        catalogue_ = true;
    }
    // Every shown piece lies inside the window.
    void expectInside(const std::vector<std::shared_ptr<plat::View>>& views) {
        for (const auto& view : views) {
            // A hidden view may keep any frame, so it is left out of the check.
            if (view->isHidden()) continue;
            // The frame is taken in screen coordinates, so a view nested deep in the page can be
            // compared with the window directly.
            EXPECT_TRUE(window()->bounds().contains(test::UiDriver::screenFrame(*view))) << view->className();
        }
    }
    static plat::InterfaceOrientation orientationOf(Form form) {
        return windows_test::isLandscape(form) ? plat::InterfaceOrientation::LandscapeRight
                                               : plat::InterfaceOrientation::Portrait;
    }
};

TEST_F(WelfareScreens, OnlineWelfareInBothOrientations) {
    for (const Form form : {Form::Gifts, Form::PorGifts}) {
        SCOPED_TRACE(windows_test::formName(form));
        openFresh(form, "8");
        // The two forms build different cell classes. Whichever is found is held through the
        // common base, so the pictures below take their name from the class actually on screen.
        std::shared_ptr<KXJHGiftPageCell> page = ui.findOfClass<KXOnlineWelfareCell>();
        std::shared_ptr<KXJHOnlineGrid> grid;
        if (page) {
            grid = ui.findOfClass<KXOnlineWelfareCell>()->grid();
        } else {
            page = ui.findOfClass<KXPorOnlineWelfareCell>();
            ASSERT_TRUE(page);
            grid = ui.findOfClass<KXPorOnlineWelfareCell>()->grid();
        }
        auto rows = onScreen<KXJHOnlineRowCell>();
        ASSERT_FALSE(rows.empty());
        expectInside({grid->moneyBg, grid->countBg, grid->strip, grid->tableView, rows[0]->getBtn});
        EXPECT_FALSE(ScreenCatalogue::write(page->className(), "grid", orientationOf(form)).empty());
        // The tooltip is opened only after the plain grid has been written, and needs a layout
        // pass before its own picture.
        rows[0]->clickFixedBtn(rows[0]->listArray[1]);
        ui.layout();
        EXPECT_FALSE(ScreenCatalogue::write(page->className(), "tooltip", orientationOf(form)).empty());
    }
}

TEST_F(WelfareScreens, HolidayWelfareInBothOrientations) {
    for (const Form form : {Form::Gifts, Form::PorGifts}) {
        SCOPED_TRACE(windows_test::formName(form));
        openFresh(form, "10");
        std::shared_ptr<KXJHGiftPageCell> page = ui.findOfClass<KXHolidayWelfareCell>();
        if (auto p = ui.findOfClass<KXHolidayWelfareCell>()) {
            expectInside({p->topBg, p->leftBg, p->rightBg, p->timeLabel, p->contentBg});
        } else {
            auto por = ui.findOfClass<KXPorHolidayWelfareCell>();
            ASSERT_TRUE(por);
            page = por;
            expectInside({por->leftBg, por->rightBg, por->timeLabel, por->contentBg});
        }
        auto tiles = onScreen<KXHolidayChildCell>();
        ASSERT_FALSE(tiles.empty());
        expectInside({tiles[0]->getBtn});
        EXPECT_FALSE(ScreenCatalogue::write(page->className(), "tiers", orientationOf(form)).empty());
        // The fixture gives the first tier three items, so index 2 is its last one; at() throws if
        // the tile built fewer.
        tiles[0]->clickFixedBtn(tiles[0]->tiles().at(2));
        ui.layout();
        EXPECT_FALSE(ScreenCatalogue::write(page->className(), "tooltip", orientationOf(form)).empty());

        // Lets the tooltip's show time run out, plus a tenth of a second, so it does not linger in
        // the next picture.
        ASSERT_TRUE(env.advance(plat::seconds(KXFloatTipView::kShowSeconds + 0.1)));
        // Only the tier list is emptied on the server; the title and period stay. The page learns
        // of it through the reload that follows.
        editMenu("10", [](opsim::Json& menu) { menu["menu_info"]["list"]["prop_list"] = opsim::Json::array(); });
        reload();
        EXPECT_FALSE(ScreenCatalogue::write(page->className(), "ended", orientationOf(form)).empty());
    }
}

}  // namespace
}  // namespace welfare_test
