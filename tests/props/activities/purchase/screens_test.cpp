// The screen catalogue's time-limited gift: the page with its packs in the discount window, the
// optional-gift pop-up over it with a pick made, and the scheduler's advert, in both
// orientations. The pictures are for people; the checks are on the view tree.
#include "time_limit_fixture.h"

#include "support/screen_catalogue.h"

namespace purchase_test {
namespace screens_test {

using test::ScreenCatalogue;

class TimeLimitScreens : public TimeLimitTest {
protected:
    void SetUp() override {
        TimeLimitTest::SetUp();
        catalogue_ = true;
    }
    void expectInside(const plat::View& view) {
        ui.layout();
        EXPECT_TRUE(window()->bounds().contains(test::UiDriver::screenFrame(view))) << view.className();
    }
};

TEST_F(TimeLimitScreens, PagePickerAndAdvert) {
    for (const Form form : {Form::Discount, Form::PorDiscount}) {
        SCOPED_TRACE(windows_test::formName(form));
        const auto orientation = windows_test::isLandscape(form) ? plat::InterfaceOrientation::LandscapeRight
                                                                 : plat::InterfaceOrientation::Portrait;
        freshWorld();
        open(form, {"2"});
        auto p = page();
        ASSERT_TRUE(p);
        EXPECT_EQ(rows().size(), 3u);
        for (const auto& r : rows()) {
            // The rows the list shows whole: their tiles and buy button lie on screen.
            if (!window()->bounds().contains(test::UiDriver::screenFrame(*r))) continue;
            for (const auto& tile : r->tiles())
                expectInside(*tile);
            expectInside(*r->buyBtn());
        }
        EXPECT_EQ(countLabel()->text(), "倒计时：1天1时1分1秒");
        EXPECT_FALSE(ScreenCatalogue::write(p->className(), "packs", orientation).empty());

        tapTile("tl1", 2);
        pick("o1");
        tapTile("tl1", 3);
        auto pop = ui.findOfClass<KXJHOptionalGiftView>();
        ASSERT_TRUE(pop);
        EXPECT_EQ(pop->tiles().size(), 3u);
        expectInside(*pop);
        expectInside(*pop->closeBtn());
        EXPECT_FALSE(ScreenCatalogue::write("KXJHOptionalGiftView", "offer", orientation).empty());
        pop->dissmiss();
        dynamic_cast<KXJHPropsWindow&>(*window_).dissmiss();
        ASSERT_TRUE(env.runUntilIdle());

        auto advert = KXJHLimitTimePopView::create();
        advert->show();
        ASSERT_TRUE(env.runUntilIdle());
        expectInside(*advert);
        EXPECT_TRUE(ui.findByText("5秒后关闭"));
        EXPECT_FALSE(ScreenCatalogue::write("KXJHLimitTimePopView", "shown", orientation).empty());
        advert->dissmiss();
        ASSERT_TRUE(env.runUntilIdle());
    }
}

}  // namespace screens_test
}  // namespace purchase_test
