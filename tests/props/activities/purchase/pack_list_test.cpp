// The level-limited purchase and large-bill pages in the discount windows against the simulator:
// the rows from the server's lists, a buy from each page through the window to the channel's
// order, the bought packs' buttons, and the notice of an empty list.
#include "pack_list_fixture.h"

namespace purchase_test {
namespace pack_list_test {

// Prefers the attributed title and falls back to the plain one, so the tests compare the text
// without caring which way a page sets it.
std::string titleOf(const plat::Button& button) {
    const auto attributed = button.currentAttributedTitle();
    return attributed ? attributed->string() : button.currentTitle();
}

// What one page should show and order for its pack on sale; the values repeat those in the
// fixture's menus.
struct BuyCase {
    const char* menu;
    const char* goodId;
    const char* money;
    const char* title;
    std::size_t tiles;
    const char* buyTitle;
};

TEST_F(PackListTest, BuyingAPackFromEitherPageReachesTheChannelOrder) {
    // The level page puts the price into the button, "6元购买", while the large-bill page says just
    // "购买". The tile counts are the numbers of items in each pack.
    const std::vector<BuyCase> cases = {{"7", "lv30", "6", "30级礼包", 2, "6元购买"},
                                        {"18", "b648", "648", "至尊礼包", 3, "购买"}};
    for (const auto& c : cases) {
        for (const Form form : {Form::Discount, Form::PorDiscount}) {
            SCOPED_TRACE(std::string(c.menu) + " " + windows_test::formName(form));
            freshWorld();
            // The wait below ends as soon as there is an order, so one left from the previous pass
            // would end it at once and be checked in place of the new one.
            delegate_->orders.clear();
            open(form, {c.menu});
            auto all = rows();
            ASSERT_EQ(all.size(), 2u);
            auto onSale = all[0];
            ASSERT_TRUE(onSale->listModel());
            EXPECT_EQ(onSale->tiles().size(), c.tiles);
            for (const auto& tile : onSale->tiles())
                EXPECT_FALSE(tile->isUserInteractionEnabled());
            EXPECT_EQ(titleOf(*onSale->getBtn()), c.buyTitle);
            EXPECT_TRUE(onSale->getBtn()->isUserInteractionEnabled());
            // The bought pack stays in the list, but its button takes no taps, so it cannot be
            // ordered again from here.
            EXPECT_FALSE(all[1]->getBtn()->isUserInteractionEnabled()) << "the bought pack";
            EXPECT_EQ(titleOf(*all[1]->getBtn()), "已购买");

            ui.tap(*onSale->getBtn());
            // The tap only starts the purchase; the order reaches the delegate after the exchange
            // with the simulator, so the test waits for it, up to 30 s.
            ASSERT_TRUE(env.runUntil([&] { return !delegate_->orders.empty(); }, std::chrono::seconds(30), "order"));
            const auto request = lastRequest("/neworder/index");
            ASSERT_TRUE(request);
            EXPECT_EQ(request->param("menu_id"), c.menu);
            EXPECT_EQ(request->param("good_id"), c.goodId);
            // The pack's id is sent twice, as the good and again as the remarks.
            EXPECT_EQ(request->param("remarks"), c.goodId);
            // The delegate keeps the order as JSON text. describeAt gives the value as text, so
            // the price is compared with "6" or "648".
            const plat::Json text = plat::Json::parse(delegate_->orders[0]);
            EXPECT_EQ(plat::describeAt(text, "money"), c.money);
            EXPECT_EQ(plat::describeAt(text, "good_name"), c.title);
            dynamic_cast<KXJHPropsWindow&>(*window_).dissmiss();
            ASSERT_TRUE(env.runUntilIdle());
        }
    }
}

TEST_F(PackListTest, TheLevelPacksCountDownAndLeaveWithTheWindow) {
    open(Form::PorDiscount, {"7"});
    auto p = page<KXPorJHLimitBuyCell>();
    ASSERT_TRUE(p);
    EXPECT_TRUE(p->nolistLabel()->isHidden());
    auto all = rows();
    ASSERT_EQ(all.size(), 2u);
    // From the fixture's 3725 s: 3600 + 120 + 5.
    EXPECT_EQ(all[0]->countLabel()->text(), "01:02:05");
    EXPECT_EQ(all[1]->countLabel()->text(), "") << "bought: no time";
    ASSERT_TRUE(env.advance(plat::seconds(1)));
    EXPECT_EQ(all[0]->countLabel()->text(), "01:02:04");
    // The key is "7-", the pack's id, its name and "xg", so "lv30" and "30级礼包" run together in the
    // middle. The bought pack has no entry, as it starts no countdown.
    EXPECT_EQ(KXJHCountdown::shareInstance().timerDictionary(), std::vector<std::string>{"7-lv3030级礼包xg"});
    dynamic_cast<KXJHPropsWindow&>(*window_).dissmiss();
    ASSERT_TRUE(env.runUntilIdle());
    // Closing the window has to end the page's countdown, since the countdown object is shared and
    // outlives the window.
    EXPECT_TRUE(KXJHCountdown::shareInstance().timerDictionary().empty());
}

// The page's pack table frame and the frame `design` (canvas units) asks for.
template <class Page>
std::pair<plat::Rect, plat::Rect> packTableFrames(test::UiDriver& ui, plat::Rect design) {
    auto p = ui.findOfClass<Page>();
    // Without the page both frames come back empty, and the caller's isEmpty check reports it
    // instead of a null page being read.
    if (!p) return {};
    plat::Rect expected = p->s(design);
    // Pages derived from KXRightViewCell start their table at the title's left line, so the x in
    // their design frame is replaced. The test is made at compile time so that titleLeftLine is
    // not required of the other pages.
    if constexpr (std::is_base_of_v<KXRightViewCell, Page>) expected.origin.x = p->titleLeftLine()->frame().minX();
    return {p->tableView()->frame(), expected};
}

TEST_F(PackListTest, EachPageLaysItsPackTableOutOnItsOwnFrame) {
    struct Case {
        const char* menu;
        Form form;
        // A plain function pointer, so that cases with four different page classes fit into one
        // array and one loop.
        std::pair<plat::Rect, plat::Rect> (*frames)(test::UiDriver&, plat::Rect);
        plat::Rect design;
    };
    for (const Case& c : {Case{"7", Form::Discount, &packTableFrames<KXJHLimitBuyCell>, {0, 130, 465, 207}},
                          Case{"7", Form::PorDiscount, &packTableFrames<KXPorJHLimitBuyCell>, {25, 95, 335, 360}},
                          Case{"18", Form::Discount, &packTableFrames<KXJHLargeBillCell>, {0, 130, 465, 237}},
                          Case{"18", Form::PorDiscount, &packTableFrames<KXJHPorLargeBillCell>, {25, 95, 335, 370}}}) {
        SCOPED_TRACE(std::string(c.menu) + " " + windows_test::formName(c.form));
        freshWorld();
        open(c.form, {c.menu});
        ui.layout();
        const auto [table, expected] = c.frames(ui, c.design);
        // Checked before the numbers, because two empty frames would agree with each other and
        // hide a page that never appeared.
        EXPECT_FALSE(expected.isEmpty()) << "page shown";
        EXPECT_NEAR(table.minX(), expected.minX(), 1e-9);
        EXPECT_NEAR(table.minY(), expected.minY(), 1e-9);
        EXPECT_NEAR(table.size.width, expected.size.width, 1e-9);
        EXPECT_NEAR(table.size.height, expected.size.height, 1e-9);
        dynamic_cast<KXJHPropsWindow&>(*window_).dissmiss();
        ASSERT_TRUE(env.runUntilIdle());
    }
}

TEST_F(PackListTest, AnEmptyListShowsEachPagesNotice) {
    struct Case {
        const char* menu;
        Form form;
        const char* notice;
    };
    for (const Case& c : {Case{"7", Form::Discount, "等级尚未达到，无法激活礼包。"},
                          Case{"7", Form::PorDiscount, "等级尚未达到，无法激活礼包。"},
                          Case{"18", Form::Discount, "暂无礼包。"}, Case{"18", Form::PorDiscount, "暂无礼包。"}}) {
        SCOPED_TRACE(std::string(c.menu) + " " + windows_test::formName(c.form));
        freshWorld();
        // The list is emptied after the fresh world and before the window opens. The menu's other
        // fields stay, so the page still opens and has to deal with a list of no packs.
        sim_->withState(
            [&](opsim::Json& state) { state["props"]["menus"][c.menu]["menu_info"]["list"] = plat::Json::array(); });
        open(c.form, {c.menu});
        ui.layout();
        EXPECT_TRUE(rows().empty());
        std::shared_ptr<plat::Label> notice;
        // Searches by part of the text, so the notice may stand inside a longer label.
        for (const auto& label : ui.findAllOfClass<plat::Label>()) {
            if (label->text().find(c.notice) != std::string::npos) notice = label;
        }
        ASSERT_TRUE(notice);
        EXPECT_FALSE(notice->isHidden());
        EXPECT_FALSE(ui.findByText("此活动为限时活动，活动时间已结束。")) << "not the base notice";
        // With no packs there is nothing to count, so no countdown may have been started.
        EXPECT_TRUE(KXJHCountdown::shareInstance().timerDictionary().empty());
        dynamic_cast<KXJHPropsWindow&>(*window_).dissmiss();
        ASSERT_TRUE(env.runUntilIdle());
    }
}

}  // namespace pack_list_test
}  // namespace purchase_test
