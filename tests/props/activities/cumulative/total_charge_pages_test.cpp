// The cumulative recharge pages in both gift windows against the simulator: the tier tabs and
// the tier column, the reward rows' states, claims, the end-of-activity countdowns on the virtual
// clock, a tier list that shrinks under the chosen tier, and the tooltips of the reward tiles.
#include "total_charge_fixture.h"

namespace total_charge_test {
namespace {

// Opens a gift window over activity 6, binds a tier with `show` and compares what the page
// displays, as strings or `RowSeen` values, with whole expected lists. Claims run in two steps:
// `claimThrough` taps and waits for the request, then `expectClaimed` waits for the refresh and
// checks the request's fields, with `claimsSent_` carrying the expected count between them. The
// number of menu loads must be read before the claim, since the refresh may arrive while the first
// step is still waiting. Countdown tests advance the virtual clock and read the caption again.
struct RowSeen {
    std::string caption, button;
    std::size_t tiles;
    friend bool operator==(const RowSeen&, const RowSeen&) = default;
    // Lets a failed comparison print rows in a readable form.
    friend std::ostream& operator<<(std::ostream& o, const RowSeen& r) {
        return o << "{" << r.caption << "|" << r.button << "|" << r.tiles << "}";
    }
};

class TotalChargePages : public TotalChargeTest {
protected:
    std::vector<RowSeen> seenRows() {
        std::vector<RowSeen> out;
        for (const auto& r : rows())
            out.push_back({r->titleLabel->text(), shown(*r->getBtn), r->tiles().size()});
        return out;
    }
    // One entry per tab button: "-" for a hidden one, otherwise its title, with "*" added on the
    // selected one.
    std::vector<std::string> tabTitles(const KXTotalChargeCell& page) {
        std::vector<std::string> out;
        for (const auto& tab : page.menuArray)
            out.push_back(tab->isHidden() ? "-" : tab->currentTitle() + (tab->isSelected() ? "*" : ""));
        return out;
    }
    // The claim of `row` through its button as the player taps it; waits for the request.
    // Taps twice, the second before the answer: one claim.
    void claimThrough(const KXTCChildCell& row) {
        // Read before the taps, so the wait below cannot be met by an earlier claim.
        const std::size_t before = count("/getprop/cumulative");
        ui.tap(*row.getBtn);
        ui.tap(*row.getBtn);
        // Two taps but one more request than before; later checks compare against this number.
        claimsSent_ = before + 1;
        // Waits for the request to reach the server, not for its answer, which is left to the
        // caller.
        ASSERT_TRUE(
            env.runUntil([&] { return count("/getprop/cumulative") > before; }, std::chrono::seconds(30), "claim"));
    }
    // `goodId` is the reward's `full_id` and `remarks` the ID of its tier, so reward 621 is
    // claimed with remarks 62.
    void expectClaimed(const std::string& goodId, const std::string& remarks, std::size_t loadsBefore) {
        ASSERT_TRUE(
            env.runUntil([&] { return count("/newmenu/index") > loadsBefore; }, std::chrono::seconds(30), "refresh"));
        const auto claim = lastRequest("/getprop/cumulative");
        ASSERT_TRUE(claim);
        EXPECT_EQ(claim->param("good_id"), goodId);
        EXPECT_EQ(claim->param("remarks"), remarks);
        EXPECT_EQ(claim->param("menu_id"), "6");
        EXPECT_EQ(overlay_->toasts(), std::vector<std::string>{"领取成功"});
        // Checked after the refresh, when a request from the second tap would have had time to
        // arrive.
        EXPECT_EQ(count("/getprop/cumulative"), claimsSent_);
        ASSERT_TRUE(env.runUntilIdle()) << "the player taps again on a settled page";
    }
    std::size_t claimsSent_ = 0;
};

// Runs on one page from start to end: spent buttons, a change of tab, a good claim in the second
// tier and a refused one in the first.
TEST_F(TotalChargePages, LandscapeTabsListTheTiersAndClaimARewardOfTheChosenTier) {
    open(Form::Gifts, {"6"});
    show(0);
    auto page = landscapePage();
    ASSERT_TRUE(page);
    // The page has six tab buttons; three tiers use the first three and the rest are hidden.
    EXPECT_EQ(tabTitles(*page), (std::vector<std::string>{"第一档*", "第二档", "第三档", "-", "-", "-"}));
    // The 234 units come to 78 for each of the three tabs on show.
    EXPECT_DOUBLE_EQ(page->scrollView->contentSize().width, page->s(234));
    EXPECT_EQ(page->ruleLabel()->text(), "累计充值满100元可领");
    EXPECT_EQ(shown(*page->moneyLabel), "累计充值：100元");
    EXPECT_EQ(page->topTipLabel()->text(), "活动期间累计充值即可领取对应奖励");
    // The star marks a live button. Reward 611 is open and unclaimed, 612 is claimed, and 613 is
    // closed, so it keeps the claim title without the star.
    EXPECT_EQ(seenRows(),
              (std::vector<RowSeen>{
                  {"第一档 奖励一", "领 取*", 3}, {"第一档 奖励二", "已领取", 0}, {"第一档 奖励三", "领 取", 1}}));

    // Spent buttons ignore the player.
    ui.tap(*rows()[1]->getBtn);
    // A closed reward looks like a claimable one by title, so its tap is tried as well as the
    // claimed one's.
    ui.tap(*rows()[2]->getBtn);
    ASSERT_TRUE(env.runUntilIdle());
    EXPECT_EQ(count("/getprop/cumulative"), 0u);

    ui.tap(*page->menuArray[1]);
    ASSERT_TRUE(env.runUntilIdle());
    EXPECT_EQ(tabTitles(*page), (std::vector<std::string>{"第一档", "第二档*", "第三档", "-", "-", "-"}));
    EXPECT_EQ(page->selectList()->ID, "62");
    EXPECT_EQ(shown(*page->moneyLabel), "累计充值：500元");
    ASSERT_EQ(seenRows(), (std::vector<RowSeen>{{"第二档 奖励四", "领 取*", 1}}));
    // Taken before the claim, so the refresh that follows can be told from earlier loads.
    const std::size_t loads = count("/newmenu/index");
    claimThrough(*rows()[0]);
    expectClaimed("621", "62", loads);
    EXPECT_EQ(tabTitles(*page), (std::vector<std::string>{"第一档", "第二档*", "第三档", "-", "-", "-"}))
        << "the refresh keeps the chosen tier";
    // The reloaded row reads as claimed and ignores the player.
    EXPECT_EQ(seenRows(), (std::vector<RowSeen>{{"第二档 奖励四", "已领取", 1}}));
    ui.tap(*rows()[0]->getBtn);
    ASSERT_TRUE(env.runUntilIdle());
    // A claim here would raise the total above the one request already sent.
    EXPECT_EQ(count("/getprop/cumulative"), claimsSent_);

    // A claim the server refuses (taken elsewhere while the page showed it open) is told and
    // refreshes nothing.
    ui.tap(*page->menuArray[0]);
    ASSERT_TRUE(env.runUntilIdle());
    // The transport succeeds with status 200 and the refusal is in the body's code, so the page
    // has to read the body to notice it.
    auto refusal = opsim::Fault::httpStatus("/props/getprop/cumulative", 200);
    refusal.body = R"({"code":403,"msg":"已领取","data":[]})";
    // Limits the refusal to a single request.
    refusal.times = 1;
    sim_->addFault(refusal);
    // Drops the success message of the first claim, so the list below holds the refusal alone.
    overlay_->clear();
    // No load may follow a refusal, so this count must still be the same at the end.
    const std::size_t after = count("/newmenu/index");
    claimThrough(*rows()[0]);
    ASSERT_TRUE(env.runUntil([&] { return !overlay_->toasts().empty(); }, std::chrono::seconds(30), "told"));
    ASSERT_TRUE(env.runUntilIdle());
    EXPECT_EQ(overlay_->toasts(), std::vector<std::string>{"已领取"});
    EXPECT_EQ(count("/getprop/cumulative"), claimsSent_);
    EXPECT_EQ(count("/newmenu/index"), after);
}

// Opens on the second tier, then picks the first from the column and claims there, which shows
// that the pane and the claim follow the column.
TEST_F(TotalChargePages, PortraitColumnPicksTheTierThePaneListsAndClaims) {
    open(Form::PorGifts, {"6"});
    show(1);
    auto page = portraitPage();
    ASSERT_TRUE(page && pane());
    std::vector<long> picked;
    // Set after the page was bound at tier 1, so the list holds later picks and not the opening
    // one.
    page->setSelectBlock([&](long i) { picked.push_back(i); });
    auto column = ui.findAllOfClass<KXPorPrivilegeMenuCell>();
    ASSERT_EQ(column.size(), 3u);
    // Sorted from top to bottom, so index 0 is the first tier whatever order the search returned.
    std::sort(column.begin(), column.end(), [](const auto& a, const auto& b) {
        return test::UiDriver::screenFrame(*a).minY() < test::UiDriver::screenFrame(*b).minY();
    });
    EXPECT_EQ(column[0]->label->text(), "第一档");
    EXPECT_TRUE(column[1]->isSelected());
    EXPECT_EQ(page->listModel()->ID, "62");
    EXPECT_EQ(pane()->listobj()->ID, "62");
    EXPECT_EQ(shown(*page->moneyLabel), "累计充值：500元");
    EXPECT_EQ(page->ruleLabel()->attributedText().string(), "累计充值满500元可领");
    EXPECT_EQ(page->bottomTipLabel()->attributedText().string(), "活动期间累计充值即可领取对应奖励");
    // Portrait rows are captioned with the tier and the reward's amount, 500元, where landscape
    // rows use the reward's title.
    ASSERT_EQ(seenRows(), (std::vector<RowSeen>{{"第二档 500元", "领 取*", 1}}));

    ui.tap(*column[0]);
    ASSERT_TRUE(env.runUntilIdle());
    EXPECT_EQ(picked, std::vector<long>{0});
    EXPECT_EQ(pane()->listobj()->ID, "61");
    EXPECT_EQ(shown(*page->moneyLabel), "累计充值：100元");
    ASSERT_EQ(seenRows(),
              (std::vector<RowSeen>{
                  {"第一档 100元", "领 取*", 3}, {"第一档 200元", "已领取", 0}, {"第一档 300元", "领 取", 1}}));
    const std::size_t loads = count("/newmenu/index");
    claimThrough(*rows()[0]);
    expectClaimed("611", "61", loads);
    // The claim changes the first row's button and leaves its three tiles and the other two rows
    // as they were.
    EXPECT_EQ(seenRows(),
              (std::vector<RowSeen>{
                  {"第一档 100元", "已领取", 3}, {"第一档 200元", "已领取", 0}, {"第一档 300元", "领 取", 1}}));
}

TEST_F(TotalChargePages, RewardTilesStepBy56AndShowOneTooltipAtATime) {
    for (const Form form : {Form::Gifts, Form::PorGifts}) {
        SCOPED_TRACE(windows_test::formName(form));
        openFresh(form, 0);
        auto row = rows().at(0);
        const double f = windows_test::isLandscape(form) ? scaling::landscapeScale() : scaling::portraitScale();
        auto tiles = row->tiles();
        ASSERT_EQ(tiles.size(), 3u);
        // The three tiles start at 0, 56 and 112 units, which makes the 168 units of content
        // checked below.
        for (std::size_t i = 0; i < 3; ++i)
            EXPECT_DOUBLE_EQ(tiles[i]->frame().minX(), 56 * f * static_cast<double>(i));
        EXPECT_DOUBLE_EQ(row->scrollView->contentSize().width, 168 * f);
        // The second reward has no items, so a row without tiles must report no content width.
        EXPECT_DOUBLE_EQ(rows().at(1)->scrollView->contentSize().width, 0);

        auto tips = [&] { return ui.findAllOfClass<KXFloatTipView>(); };
        row->clickFixedBtn(tiles[0]);
        // One second between the taps sets the two bubbles' timers apart, which the later checks
        // rely on.
        ASSERT_TRUE(env.advance(plat::seconds(1)));
        row->clickFixedBtn(tiles[2]);
        ASSERT_EQ(tips().size(), 1u) << "the second tap replaces the first bubble";
        if (windows_test::isLandscape(form)) {
            // The row may sit several views below its page, so the loop climbs until it finds the
            // page. The bubble must hang from the page's parent, not from the row.
            auto* page = dynamic_cast<KXJHActivityPageCell*>(row->superviewPtr());
            for (plat::View* v = row.get(); v && !page; v = v->superviewPtr())
                page = dynamic_cast<KXJHActivityPageCell*>(v);
            ASSERT_NE(page, nullptr);
            EXPECT_EQ(tips()[0]->superviewPtr(), page->superviewPtr()) << "the window's content table";
        }
        // `rfind` from position 0 tests that the text begins with the item's name.
        EXPECT_EQ(tips()[0]->titleLabel()->text().rfind("经验药水", 0), 0u);
        // 3.5 s after the first tap and 2.5 s after the second. The first bubble's time is over,
        // so its timer would have removed the wrong bubble by now.
        ASSERT_TRUE(env.advance(plat::seconds(2.5)));
        EXPECT_EQ(tips().size(), 1u) << "the first bubble's timer leaves the second alone";
        // The second bubble is now 3.1 s old and its own timer has removed it.
        ASSERT_TRUE(env.advance(plat::seconds(0.6)));
        EXPECT_TRUE(tips().empty());
    }
}

TEST_F(TotalChargePages, APortraitRowWithNoGiftWindowShowsNoTooltip) {
    // Turns the stage to portrait before the row is created, since the row settles its layout when
    // it is built.
    stage(frame_test::kWidePhone, plat::InterfaceOrientation::Portrait);
    auto row = KXTCChildCell::create();
    auto reward = std::make_shared<TCSBList>();
    reward->items.push_back(std::make_shared<TCItems>(TCItems{1, "d", "", 0, 0, "金币", "", 0, 0, 0}));
    row->binData(reward);
    // Confirms that the row took the portrait path, without which the check below would prove
    // little.
    EXPECT_FALSE(row->builtLandscape());
    row->clickFixedBtn(row->tiles().at(0));
    EXPECT_TRUE(ui.findAllOfClass<KXFloatTipView>().empty());
}

// The player stands on index 2 when the list shrinks to one tier. The index no longer exists, so
// the page has to fall back to index 0, which is now tier 62.
TEST_F(TotalChargePages, ATierListThatShrinksUnderTheChosenTierShowsTheFirstTier) {
    for (const Form form : {Form::Gifts, Form::PorGifts}) {
        SCOPED_TRACE(windows_test::formName(form));
        const bool landscape = windows_test::isLandscape(form);
        openFresh(form, 2);
        // In landscape the third tab is also tapped, so the choice is the player's own and not
        // just the one passed to `show`.
        if (landscape) ui.tap(*landscapePage()->menuArray[2]);
        // Keeps the old second tier alone, so a page still holding the old first or third tier
        // would show the wrong ID.
        editTiers([](opsim::Json& list) { list = opsim::Json::array({list[1]}); });
        show(2);
        if (landscape) {
            auto page = landscapePage();
            EXPECT_EQ(tabTitles(*page), (std::vector<std::string>{"第二档*", "-", "-", "-", "-", "-"}));
            EXPECT_EQ(page->selectList()->ID, "62");
            EXPECT_EQ(shown(*page->moneyLabel), "累计充值：500元");
        } else {
            EXPECT_EQ(portraitPage()->listModel()->ID, "62");
            EXPECT_EQ(pane()->listobj()->ID, "62");
            auto column = ui.findAllOfClass<KXPorPrivilegeMenuCell>();
            ASSERT_EQ(column.size(), 1u);
            EXPECT_TRUE(column[0]->isSelected());
        }
        ASSERT_EQ(rows().size(), 1u);
        const std::size_t loads = count("/newmenu/index");
        claimThrough(*rows()[0]);
        // The claim must carry 62, the tier now on display, and not the 63 chosen before the list
        // shrank.
        expectClaimed("621", "62", loads);
    }
}

// The clock runs through one timeline: 61 s on the first tab, 1 s on the third, 1 s on the second,
// then 37 s to the second tier's end.
TEST_F(TotalChargePages, LandscapeCountdownsWriteOnlyForTheChosenTabAndReportTheirTier) {
    open(Form::Gifts, {"6"});
    show(0);
    auto page = landscapePage();
    // One countdown for each tier with time left, so the third tier, at 0, has none. Landscape
    // keys put the tier's ID before its title, and portrait keys the other way round.
    EXPECT_EQ(KXJHCountdown::shareInstance().timerDictionary(), (std::vector<std::string>{"6-61第一档", "6-62第二档"}));
    // 3661 s is 1 hour, 1 minute and 1 second, and the caption leaves the seconds out.
    EXPECT_EQ(shown(*page->countLabel), "活动结束：1时1分");
    plat::TextRange red;
    const auto caption = page->countLabel->attributedText();
    // The lead-in 活动结束： is five characters long, so index 4 is its last one and the red time
    // starts at index 5.
    EXPECT_EQ(caption.attributesAt(4).foregroundColor, plat::Color::rgb255(85, 53, 61));
    EXPECT_EQ(caption.attributesAt(5, &red).foregroundColor, plat::Color::rgb255(242, 66, 66));
    EXPECT_EQ(red, (plat::TextRange{5, caption.length() - 5}));
    ASSERT_TRUE(env.advance(plat::seconds(61)));
    // 3661 less 61 leaves exactly 3600 s, and a zero minute part is left out.
    EXPECT_EQ(shown(*page->countLabel), "活动结束：1时");

    ui.tap(*page->menuArray[2]);
    EXPECT_EQ(shown(*page->countLabel), "") << "no countdown for the third tier";
    // The first two tiers tick during this second, and neither may bring the countdown box back on
    // the third tab.
    ASSERT_TRUE(env.advance(plat::seconds(1)));
    EXPECT_TRUE(page->countBg->isHidden());
    ui.tap(*page->menuArray[1]);
    EXPECT_FALSE(page->countBg->isHidden());
    // The caption stays empty until the second tier's next tick writes it.
    EXPECT_EQ(shown(*page->countLabel), "") << "the first tier's time is not the second's";
    ASSERT_TRUE(env.advance(plat::seconds(1)));
    // The second tier kept counting while other tabs were open: 61 + 1 + 1 = 63 s have passed, so
    // 37 of its 100 are left.
    EXPECT_EQ(shown(*page->countLabel), "活动结束：37秒");

    recordEvents(*page);
    const std::size_t loads = count("/newmenu/index");
    // Brings the second tier to exactly 100 s. The first still has most of its hour, so a single
    // event with ID 62 is expected.
    ASSERT_TRUE(env.advance(plat::seconds(37)));
    EXPECT_EQ(events_, std::vector<std::string>{"1:62"});
    ASSERT_TRUE(env.runUntil([&] { return count("/newmenu/index") > loads; }, std::chrono::seconds(30), "reload"));
}

// Unlike the landscape tabs, a choice in the portrait column starts the countdowns over.
TEST_F(TotalChargePages, PortraitTierChoiceRestartsEveryCountdown) {
    open(Form::PorGifts, {"6"});
    show(0);
    auto page = portraitPage();
    std::vector<long> picked;
    page->setSelectBlock([&](long i) { picked.push_back(i); });
    EXPECT_EQ(KXJHCountdown::shareInstance().timerDictionary(), (std::vector<std::string>{"6-第一档61", "6-第二档62"}));
    EXPECT_EQ(shown(*page->countLabel), "活动结束：1时1分");
    ASSERT_TRUE(env.advance(plat::seconds(30)));
    // Calls the column's selection handler directly with section 0, row 1, the second tier.
    page->propsMenuVC->didSelectRowAtIndexPath(*page->propsMenuVC->tableView(), {0, 1});
    ASSERT_TRUE(env.runUntilIdle());
    EXPECT_EQ(picked, std::vector<long>{1});
    // 100 s reads as one minute, but so would the 70 s left without a restart, so this check alone
    // does not tell them apart.
    EXPECT_EQ(shown(*page->countLabel), "活动结束：1分") << "restarted from 100 s";
    ASSERT_TRUE(env.advance(plat::seconds(41)));
    // This one does: 100 less 41 is 59, while a countdown that had kept running would be at 29.
    EXPECT_EQ(shown(*page->countLabel), "活动结束：59秒");

    // The third tier has no countdown; the others keep running and end with its ID.
    page->propsMenuVC->didSelectRowAtIndexPath(*page->propsMenuVC->tableView(), {0, 2});
    EXPECT_EQ(picked, (std::vector<long>{1, 2}));
    EXPECT_TRUE(page->countBg->isHidden());
    EXPECT_EQ(pane()->listobj()->ID, "63");
    recordEvents(*page);
    // Long enough for the second tier to end even if this choice started it again from 100 s, and
    // far too short for the first tier's 3661 s.
    ASSERT_TRUE(env.advance(plat::seconds(100)));
    EXPECT_EQ(events_, std::vector<std::string>{"1:63"});
}

TEST_F(TotalChargePages, OtherActivitiesAndAnEmptyListLeaveNoStaleTier) {
    for (const Form form : {Form::Gifts, Form::PorGifts}) {
        SCOPED_TRACE(windows_test::formName(form));
        const bool landscape = windows_test::isLandscape(form);
        openFresh(form, 0);
        // Both pages share a base class, so one pointer serves the checks below. The cast keeps a
        // null pointer null, which the assertion then catches.
        auto page = landscape ? std::static_pointer_cast<KXJHGiftPageCell>(landscapePage())
                              : std::static_pointer_cast<KXJHGiftPageCell>(portraitPage());
        ASSERT_TRUE(page);
        // Activity "3" is not the page's own, so the page must ignore the call along with its
        // empty data.
        page->binDataWithEvent("3", {}, 0);
        EXPECT_EQ(page->titleLabel()->text(), "累计充值") << "another activity's bind changes nothing";

        editTiers([](opsim::Json& list) { list = opsim::Json::array(); });
        // Binding an empty list has to swap the page to its notice and hide the tier's parts,
        // which still hold values from the earlier bind.
        show(0);
        EXPECT_FALSE(page->nosetLabel()->isHidden());
        if (landscape) {
            auto p = landscapePage();
            for (const auto& v :
                 std::vector<std::shared_ptr<plat::View>>{p->scrollView, p->moneyBg, p->countBg, p->tableView()}) {
                EXPECT_TRUE(v->isHidden());
            }
        } else {
            auto p = portraitPage();
            for (const auto& v : std::vector<std::shared_ptr<plat::View>>{p->contentBg, p->moneyBg, p->countBg}) {
                EXPECT_TRUE(v->isHidden());
            }
        }
        // The daily free gift of the page's activity.
        const std::size_t gifts = count("/getprop/daymenu");
        // Works without a tier on display, since the request takes the activity's ID, 6, and not a
        // tier's.
        page->dayGiftImageClick();
        ASSERT_TRUE(
            env.runUntil([&] { return count("/getprop/daymenu") > gifts; }, std::chrono::seconds(30), "day gift"));
        EXPECT_EQ(lastRequest("/getprop/daymenu")->param("menu_id"), "6");
    }
}

}  // namespace
}  // namespace total_charge_test
