// The screen catalogue's level-limited purchase and large-bill pages in the discount window and
// the level advert with three prizes, in both orientations. The pictures are for people; the
// checks are on the view tree.
#include "pack_list_fixture.h"
#include "props/activities/purchase/limit_buy_pop_view.h"
#include "support/screen_catalogue.h"

namespace purchase_test {
namespace pack_list_screens_test {

using test::ScreenCatalogue;

class PackListScreens : public PackListTest {
protected:
    void SetUp() override {
        PackListTest::SetUp();
        catalogue_ = true;
    }
    // Lays out before each check, so callers need not. The edges are compared one by one with a
    // slack of 1e-6, because scaled frames may miss the window's edge by a rounding. Hidden views
    // are checked like the others.
    void expectInside(const plat::View& view) {
        ui.layout();
        const plat::Rect shown = test::UiDriver::screenFrame(view);
        const plat::Rect bounds = window()->bounds();
        EXPECT_TRUE(shown.minX() >= bounds.minX() - 1e-6 && shown.maxX() <= bounds.maxX() + 1e-6 &&
                    shown.minY() >= bounds.minY() - 1e-6 && shown.maxY() <= bounds.maxY() + 1e-6)
            << view.className();
    }
};

TEST_F(PackListScreens, PagesAndAdvert) {
    for (const Form form : {Form::Discount, Form::PorDiscount}) {
        SCOPED_TRACE(windows_test::formName(form));
        const bool landscape = windows_test::isLandscape(form);
        const auto orientation =
            landscape ? plat::InterfaceOrientation::LandscapeRight : plat::InterfaceOrientation::Portrait;
        for (const char* menu : {"7", "18"}) {
            SCOPED_TRACE(menu);
            // Each menu starts in a fresh world. The advert further down uses the last of them,
            // after its window has been dismissed.
            freshWorld();
            open(form, {menu});
            ASSERT_TRUE(env.runUntilIdle());
            const auto all = rows();
            ASSERT_EQ(all.size(), 2u);
            for (const auto& r : all) {
                for (const auto& tile : r->tiles())
                    expectInside(*tile);
                expectInside(*r->getBtn());
            }
            // The menu is a char pointer, so it is wrapped in a string to compare the text and not
            // the address. Menu "18" in portrait, for example, is written as KXJHPorLargeBillCell.
            std::string name = std::string(menu) == "7" ? (landscape ? "KXJHLimitBuyCell" : "KXPorJHLimitBuyCell")
                                                        : (landscape ? "KXJHLargeBillCell" : "KXJHPorLargeBillCell");
            EXPECT_FALSE(ScreenCatalogue::write(name, "packs", orientation).empty());
            // The cast is to a reference, so a window of another class throws here instead of
            // being passed over. The dismissal clears the screen for the next picture.
            dynamic_cast<KXJHPropsWindow&>(*window_).dissmiss();
            ASSERT_TRUE(env.runUntilIdle());
        }

        auto advert = KXJHLimitBuyPopView::create();
        std::vector<KXJHTLFitems> items;
        for (const char* name : {"金币", "体力", "强化石"}) {
            KXJHTLFitems item;
            item.name = name;
            item.amount = 10;
            // The items are built by hand and not read from a server's reply, so the icon's full
            // address on the simulator is formed here.
            item.icon = sim_.url(test::itemIcon(name));
            items.push_back(item);
        }
        // Three tiles fit without scrolling in both orientations, so each of them can be required
        // to lie inside the window; a longer list would run past the visible part.
        advert->binData(items);
        advert->show();
        ASSERT_TRUE(env.runUntilIdle());
        expectInside(*advert);
        for (const auto& tile : advert->tiles())
            expectInside(*tile);
        EXPECT_FALSE(ScreenCatalogue::write("KXJHLimitBuyPopView", "shown", orientation).empty());
        advert->dissmiss();
        ASSERT_TRUE(env.runUntilIdle());
    }
}

}  // namespace pack_list_screens_test
}  // namespace purchase_test
