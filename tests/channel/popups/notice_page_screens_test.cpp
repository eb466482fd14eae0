// The start-up notice with a page body in the screen catalogue, in both orientations: the page is
// the simulator's notice page, drawn by the real engine.
#include <gtest/gtest.h>

#include "channel/popups/init_notice_view.h"
#include "popups_screens_fixture.h"
#include "support/catalogue_pages.h"

namespace {

class NoticePageScreens : public popups_screens::PopupsScreensTest {
protected:
    test::CataloguePages enginePages;  // over the fixture's recording web views
};

TEST_F(NoticePageScreens, PageNoticeInBothOrientations) {
    const std::string page = sim.url("/channel/notice/page");
    for (const auto o : test::ScreenCatalogue::orientations()) {
        SCOPED_TRACE(test::ScreenCatalogue::orientationName(o));
        screen(o);
        auto notice = KXJHInitNoticeView::create();
        notice->binData(
            {{"code", 200},
             {"data", {{"notice_data", {{"notice_title", "公告"}, {"notice_type", "2"}, {"notice_url", page}}}}}});
        notice->show();
        picture("KXJHInitNoticeView", "page", o);
        EXPECT_TRUE(ui.findByText("公告"));
    }
}

}  // namespace
