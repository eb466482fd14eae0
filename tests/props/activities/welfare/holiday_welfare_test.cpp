// The holiday welfare pages in both gift windows against the simulator: the title, theme,
// subtitle and period as sent, the tier grid (three tiles a row in landscape, two in portrait),
// the tiles' vertical titles, amounts, items and claim states, a claim of a reached tier and a
// refused one, the empty activity, the taken daily gift, and the tiles' tooltips.
#include "welfare_fixture.h"

#include <optional>

#include "kit/scaling.h"

namespace welfare_test {
namespace holiday_welfare_test {

class HolidayWelfare : public WelfareTest {
protected:
    std::shared_ptr<KXJHGiftPageCell> page() {
        if (auto p = ui.findOfClass<KXHolidayWelfareCell>()) return p;
        return ui.findOfClass<KXPorHolidayWelfareCell>();
    }
    template <class F>
    auto withPage(F f) {
        if (auto p = ui.findOfClass<KXHolidayWelfareCell>()) return f(*p);
        return f(*ui.findOfClass<KXPorHolidayWelfareCell>());
    }
    std::vector<std::shared_ptr<KXHolidayChildCell>> tiles() { return onScreen<KXHolidayChildCell>(); }
};

TEST_F(HolidayWelfare, BothOrientationsShowThePeriodAndTiersAndClaimAReachedTier) {
    for (const Form form : {Form::Gifts, Form::PorGifts}) {
        SCOPED_TRACE(windows_test::formName(form));
        const bool landscape = windows_test::isLandscape(form);
        openFresh(form, "10");
        const double f = landscape ? scaling::landscapeScale() : scaling::portraitScale();
        auto p = page();
        ASSERT_TRUE(p);
        EXPECT_TRUE(p->nosetLabel()->isHidden());
        EXPECT_EQ(p->tipLabel()->attributedText().string(), "活动期间累计充值领取节日好礼");
        withPage([&](auto& page) {
            EXPECT_EQ(page.themeLabel->text(), "新春同庆");
            EXPECT_EQ(page.subtitleLabel->text(), "充值越多好礼越多");
            EXPECT_EQ(page.timeLabel->text(), "活动时间 2月1日 00:00-2月7日 23:59") << "the period as sent";
            if (page.holidayLabel) {
                EXPECT_EQ(page.holidayLabel->attributedText().string(), "春节福利");
                EXPECT_EQ(page.titleLabel()->text(), "") << "the title is shown once, as art";
            } else {
                EXPECT_EQ(page.titleLabel()->text(), "春节福利");
            }
            // Three tiles a row in landscape, two in portrait.
            std::vector<double> ys;
            for (long i = 0; i < 5; ++i)
                ys.push_back(page.collectionView->frameForItemAtIndexPath({0, i}).minY());
            const double row = 230 * f;
            const std::vector<double> expected =
                landscape ? std::vector<double>{0, 0, 0, row, row} : std::vector<double>{0, 0, row, row, 2 * row};
            for (std::size_t i = 0; i < 5; ++i)
                EXPECT_NEAR(ys[i], expected[i], 1e-6) << i;
        });

        auto t = tiles();
        ASSERT_GE(t.size(), 2u);
        EXPECT_EQ(t[0]->titleLabel->text(), "新\n春");
        EXPECT_EQ(t[0]->ruleLabel->text(), "累计充值100元");
        EXPECT_EQ(shown(*t[0]->getBtn), "领 取*");
        EXPECT_EQ(shown(*t[1]->getBtn), "已领取");
        if (landscape) {
            ASSERT_EQ(t.size(), 3u);
            EXPECT_EQ(t[2]->titleLabel->text(), "吉\n祥\n如\n意");
            EXPECT_EQ(shown(*t[2]->getBtn), "领 取");
        }
        // Three items in two columns, one spare row under them... and four fill two rows.
        const auto items = t[0]->tiles();
        ASSERT_EQ(items.size(), 3u);
        EXPECT_NEAR(items[2]->frame().minX(), 20 * f, 1e-6);
        EXPECT_NEAR(items[2]->frame().minY(), 70 * f, 1e-6);
        EXPECT_NEAR(t[0]->scrollView->contentSize().height, 140 * f, 1e-6);
        EXPECT_NEAR(t[1]->scrollView->contentSize().height, 210 * f, 1e-6);

        // The reached tier is claimed by the activity's id with the tier's id as the remark.
        expectClaimThenRefusal(
            *p, {t[1]->getBtn}, [&] { return tiles()[0]->getBtn; }, "/getprop/holiday", "10", "1001", "11");
    }
}

TEST_F(HolidayWelfare, AnEmptyActivityShowsTheNoticeUntilTiersComeBack) {
    for (const Form form : {Form::Gifts, Form::PorGifts}) {
        SCOPED_TRACE(windows_test::formName(form));
        openFresh(form, "10");
        auto p = page();
        p->binDataWithEvent("8", {}, 0);
        EXPECT_FALSE(withPage([](auto& page) { return page.dataArrM.empty(); }))
            << "another activity's bind changes nothing";

        editMenu("10", [](opsim::Json& menu) {
            menu["menu_info"]["list"]["prop_list"] = opsim::Json::array();
            menu["day_gift_get"] = 1;
        });
        reload();
        EXPECT_FALSE(p->nosetLabel()->isHidden());
        withPage([](auto& page) {
            std::vector<std::shared_ptr<plat::View>> hidden{page.themeLabel, page.subtitleLabel, page.timeLabel,
                                                            page.contentBg, page.leftBg};
            if (page.topBg) hidden.push_back(page.topBg);
            for (const auto& v : hidden)
                EXPECT_TRUE(v->isHidden());
            EXPECT_FALSE(page.rightBg->isHidden());
        });
        EXPECT_FALSE(p->dayGiftImage()->isUserInteractionEnabled()) << "today's gift is taken";

        editMenu("10", [](opsim::Json& menu) { menu = holidayMenu(); });
        reload();
        EXPECT_TRUE(p->nosetLabel()->isHidden());
        withPage([](auto& page) { EXPECT_FALSE(page.contentBg->isHidden()); });
        EXPECT_TRUE(p->dayGiftImage()->isUserInteractionEnabled());
    }
}

TEST_F(HolidayWelfare, ATileRebindKeepsOnlyItsNewItemsAndTooltipsStayInTheirHost) {
    for (const Form form : {Form::Gifts, Form::PorGifts}) {
        SCOPED_TRACE(windows_test::formName(form));
        const bool landscape = windows_test::isLandscape(form);
        openFresh(form, "10");
        auto tile = tiles().at(0);
        tile->binData(plat::makeModel<HGProp_List>(tier("9", "x", "1", 0, 0, 5)));
        EXPECT_EQ(tile->tiles().size(), 5u);
        tile->binData(plat::makeModel<HGProp_List>(tier("9", "x", "1", 0, 0, 2)));
        ASSERT_EQ(tile->tiles().size(), 2u);

        auto tips = [&] { return ui.findAllOfClass<KXFloatTipView>(); };
        tile->clickFixedBtn(tile->tiles()[0]);
        ASSERT_EQ(tips().size(), 1u);
        if (landscape) {
            EXPECT_EQ(tips()[0]->superviewPtr(), page().get()) << "the page cell holding the tile";
            EXPECT_LE(tips()[0]->frame().maxY(), 367 * scaling::landscapeScale() + 1e-6);
        } else {
            EXPECT_EQ(tips()[0]->superview()->className(), kxjh_views::kGiftsPortrait);
        }
        ASSERT_TRUE(env.advance(plat::seconds(1)));
        tile->clickFixedBtn(tile->tiles()[1]);
        ASSERT_EQ(tips().size(), 1u);
        EXPECT_EQ(tips()[0]->titleLabel()->text().rfind("强化石", 0), 0u);
        ASSERT_TRUE(env.advance(plat::seconds(3.1)));
        EXPECT_TRUE(tips().empty());
    }
}

// The landscape grid shows one row of three tiers, the portrait one two rows of two: the tiers
// after them are reached by scrolling the grid, with a finger anywhere on a tile or with the
// wheel over a tile's reward window (the window scrolls its rewards to their end first).
TEST_F(HolidayWelfare, EveryTierScrollsIntoViewByDragAndByWheel) {
    for (const Form form : {Form::Gifts, Form::PorGifts}) {
        SCOPED_TRACE(windows_test::formName(form));
        openFresh(form, "10");
        auto grid = withPage([](auto& page) { return page.collectionView; });
        const plat::Rect shown = test::UiDriver::screenFrame(*grid);
        auto tileOf = [&](const std::string& title) -> std::shared_ptr<KXHolidayChildCell> {
            for (const auto& t : tiles())
                if (t->ruleLabel->text() == title) return t;
            return nullptr;
        };
        // Wholly in the grid's window, its claim button included.
        auto whole = [&](const std::string& title) {
            auto t = tileOf(title);
            if (!t || !test::UiDriver::isVisible(*t)) return false;
            const plat::Rect r = test::UiDriver::screenFrame(*t->getBtn);
            const auto hit = ui.hitTest(test::UiDriver::screenPoint(*t->getBtn));
            return shown.contains(r) && hit && (hit == t->getBtn || hit->isDescendantOf(t.get()));
        };
        EXPECT_FALSE(whole("累计充值1000元"));

        // A finger on the lowest bag, amount or button in view drags the grid up, as often as it
        // takes.
        for (int drag = 0; drag < 6 && !whole("累计充值2000元"); ++drag) {
            std::optional<plat::Point> from;
            for (const auto& t : tiles()) {
                for (const plat::View* v :
                     {static_cast<plat::View*>(t->iconBg.get()), static_cast<plat::View*>(t->ruleBg.get()),
                      static_cast<plat::View*>(t->getBtn.get())}) {
                    const plat::Point p = test::UiDriver::screenPoint(*v);
                    if (shown.contains(p) && (!from || p.y > from->y)) from = p;
                }
            }
            ASSERT_TRUE(from);
            ui.drag(*from, {from->x, shown.minY() + 2}, 12);
            ASSERT_TRUE(env.advance(plat::seconds(2)));
            ui.layout();
        }
        EXPECT_TRUE(whole("累计充值1000元")) << "offset " << grid->contentOffset().y;
        EXPECT_TRUE(whole("累计充值2000元"));

        // Back at the top, the wheel over the first tile's rewards: they scroll to their end,
        // then the grid takes the turns.
        grid->setContentOffset({0, 0});
        ui.layout();
        auto first = tileOf("累计充值100元");
        ASSERT_TRUE(first);
        const auto rewards = first->scrollView;
        const plat::Point pointer = test::UiDriver::screenPoint(*rewards);
        for (int turn = 0; turn < 12 && !whole("累计充值1000元"); ++turn) {
            ASSERT_TRUE(plat::Application::shared().scrollWheel(pointer, {0, 40}));
            ui.layout();
        }
        EXPECT_DOUBLE_EQ(rewards->contentOffset().y, rewards->maximumContentOffset().y)
            << "the third reward shows whole in its window";
        EXPECT_TRUE(whole("累计充值1000元")) << "offset " << grid->contentOffset().y;
    }
}

}  // namespace holiday_welfare_test
}  // namespace welfare_test
