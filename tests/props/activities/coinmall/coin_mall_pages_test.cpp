// The coin mall pages in both gift windows against the simulator: the balance, the milestone
// slots and their progress fill, sign-in and the luxury pack, the slot tooltips on the virtual
// clock, the recommendation and shop tabs, exchanges through the pop-up (debounced, refused,
// closed), replies the page must not trust, and a bind for another activity.
#include "coin_mall_fixture.h"

#include "kit/json_transport.h"
#include "props/frame/rule_tip_pops.h"
#include "props/requests/request_blocks.h"

namespace coin_mall_test {
namespace {

using kxjh_coin_mall::kProgressStep;

// Drives the pages by taps and compares what they show with what the simulator was asked. Most
// tests set the shop state, open the window, act, then wait for the reload that follows a success.
// That wait compares request counts with earlier ones, so the count of menu loads and markGifts()
// must be taken before the action that sets off the reload. Events, toasts and the gift-list mark
// live in the fixture and carry over from step to step within a test.
class CoinMallPages : public CoinMallTest {
protected:
    // The shop must be set after the world is renewed and before the window opens, because the
    // page loads its balance, slots and lists while opening. Recorded events are dropped so that a
    // second orientation does not see those of the first.
    void openFresh(Form form, int signins) {
        freshWorld();
        events_.clear();
        setShop(signins);
        openMall(form);
    }
    // The rows the panel shows (two in landscape, three in portrait), top to bottom, checked
    // against the same number of `expected` ones; the shop list holds them all.
    void expectRows(const std::vector<std::string>& expected) {
        std::vector<std::string> seen;
        for (const auto& r : rows())
            seen.push_back(r->titleLabel->text() + " " + shown(*r->getBtn));
        // Two rows at least, so an empty panel cannot pass. The upper bound must be an ASSERT,
        // since the prefix taken below would otherwise run past the end of expected. With two rows
        // visible out of three expected, the first two are compared by text and the third only
        // through the list's size.
        ASSERT_GE(seen.size(), 2u);
        ASSERT_LE(seen.size(), expected.size());
        EXPECT_EQ(seen, std::vector<std::string>(expected.begin(), expected.begin() + static_cast<long>(seen.size())));
        EXPECT_EQ(mall()->shopListArray().size(), expected.size());
    }
    // Null when no pop-up is found, so callers assert the result before using it.
    std::shared_ptr<KXJHExchangeGiftView> pop() { return ui.findOfClass<KXJHExchangeGiftView>(); }
    std::vector<std::shared_ptr<KXFloatTipView>> tips() {
        auto all = ui.findAllOfClass<KXFloatTipView>();
        // Tooltips without a superview are left out, so a replaced or expired one does not count
        // as showing.
        std::erase_if(all, [](const auto& t) { return !t->superview(); });
        return all;
    }
};

TEST_F(CoinMallPages, BothOrientationsShowBalanceSlotsTabsAndRules) {
    for (const Form form : {Form::Gifts, Form::PorGifts}) {
        SCOPED_TRACE(windows_test::formName(form));
        const bool landscape = windows_test::isLandscape(form);
        openFresh(form, 0);
        auto cell = page();
        auto m = mall();
        ASSERT_TRUE(cell && m);
        EXPECT_EQ(m->landscape(), landscape);
        EXPECT_EQ(m->coinLabel->text(), "澄屿币:100");
        EXPECT_EQ(slotTexts(), (std::vector<std::string>{"签到", "签到", "签到", "豪华礼包"}));
        EXPECT_EQ(m->numsArray[0]->statusLabel->textColor(), plat::Color::rgb255(191, 94, 29));
        EXPECT_EQ(m->numsArray[1]->statusLabel->textColor(), plat::Color::rgb255(95, 47, 14));
        // With no days signed in the first slot is ready, and a ready slot at index 0 fills zero
        // steps.
        EXPECT_NEAR(fill(), 0, 1e-6) << "a claimable first slot empties the bar";

        EXPECT_EQ(cell->titleLabel()->text(), "澄屿商城");
        EXPECT_EQ(cell->tipLabel()->attributedText().string(), "每日签到可获得澄屿币");
        auto rule = cell->ruleLabel();
        EXPECT_EQ(rule->text(), "澄屿币可在本页兑换礼包，兑换后道具发往邮件");
        EXPECT_NEAR(rule->frame().minY(), cell->s(landscape ? 92 : 57), 1e-6);
        EXPECT_NEAR(rule->frame().size.width, cell->s(landscape ? 360 : 190), 1e-6);
        auto gift = cell->dayGiftImage();
        EXPECT_FALSE(gift->isUserInteractionEnabled()) << "the coin mall has no daily free gift";
        EXPECT_EQ(gift->superview()->subviews().back(), gift);

        const auto& lastCoins = lastRequest("/shop/coins");
        ASSERT_TRUE(lastCoins);
        EXPECT_EQ(lastCoins->param("remarks"), "1");
        EXPECT_EQ(lastCoins->param("role_id"), windows_test::role().superrole_id);

        // Recommendations first: two tiles, the GIF one in the animated view.
        ASSERT_EQ(m->listArray().size(), 2u);
        EXPECT_FALSE(m->collectionView->isHidden());
        EXPECT_TRUE(m->tableView->isHidden());
        EXPECT_TRUE(m->recordBtn->isSelected());
        auto tiles = ui.findAllOfClass<KXVoucherRecommendCell>(m->collectionView.get());
        std::erase_if(tiles, [](const auto& t) { return !test::UiDriver::isVisible(*t); });
        ASSERT_EQ(tiles.size(), 2u);
        std::vector<std::string> iconViews;
        for (const auto& t : tiles)
            iconViews.push_back(t->nameLabel->text() + (t->icon->isHidden() ? " still" : " animated"));
        // Sorted by text so that the order of the tiles in the view tree does not matter. The
        // order is by UTF-8 bytes, which puts 云海仙途 first although the shop lists it second.
        std::sort(iconViews.begin(), iconViews.end());
        EXPECT_EQ(iconViews, (std::vector<std::string>{"云海仙途 still", "澄屿传说 animated"}));
        // A short line stands from the left in the columns of a full one, not spread to its ends.
        std::sort(tiles.begin(), tiles.end(),
                  [](const auto& a, const auto& b) { return a->frame().minX() < b->frame().minX(); });
        EXPECT_NEAR(tiles[0]->frame().minX(), 0, 1e-6);
        // The second tile has to start between 100 and 120 design units in landscape, and between
        // 95 and 120 in portrait. The lower bound allows for rounding, because the tile may stand
        // exactly on it.
        EXPECT_LT(tiles[1]->frame().minX(), cell->s(90 + 30));
        EXPECT_GE(tiles[1]->frame().minX(), cell->s(90 + (landscape ? 10 : 5)) - 1e-6);

        // The shop tab, twice, then back.
        for (int i = 0; i < 2; ++i)
            ui.tap(*m->shopBtn);
        // The second tap falls on the tab already chosen and must leave it chosen, not toggle it
        // back.
        EXPECT_TRUE(m->shopBtn->isSelected());
        EXPECT_FALSE(m->recordBtn->isSelected());
        EXPECT_TRUE(m->collectionView->isHidden());
        expectRows({"银币礼包 兑 换*", "金币礼包 兑 换*", "新手礼包 兑 换*"});
        if (landscape) {
            EXPECT_NEAR(m->shopBtn->frame().size.width, cell->s(130), 1e-6) << "the chosen tab is the larger";
            EXPECT_NEAR(m->shopTitleBg->frame().size.width, cell->s(72), 1e-6);
        } else {
            EXPECT_NEAR(m->shopBtn->frame().minX(), cell->s(104), 1e-6);
        }
        ui.tap(*m->recordBtn);
        EXPECT_TRUE(m->tableView->isHidden());
        EXPECT_FALSE(m->collectionView->isHidden());

        ui.tap(*m->ruleBtn);
        ASSERT_TRUE(env.runUntilIdle());
        auto rules = ui.findOfClass<KXJHVoucherRuleView>();
        ASSERT_TRUE(rules);
        EXPECT_EQ(rules->content()->text(), KXJHCoinMall::kRulesText);
        // Two line breaks, so the rules text has exactly three lines.
        EXPECT_EQ(std::count(rules->content()->text().begin(), rules->content()->text().end(), '\n'), 2);
    }
}

TEST_F(CoinMallPages, SigningInFillsTheBarAndOpensTheLuxuryPack) {
    setShop(2);
    openMall(Form::Gifts);
    recordEvents();
    EXPECT_EQ(slotTexts(), (std::vector<std::string>{"已签到", "已签到", "签到", "豪华礼包"}));
    // Slots 0 and 1 are taken and slot 2 is ready. A ready slot fills only up to itself, so the
    // bar stands at two steps, not three.
    EXPECT_NEAR(fill(), 2 * kProgressStep, 1e-6);

    // Two quick taps send one sign-in: the second comes before the first one's answer.
    const std::size_t loads = count("/newmenu/index");
    // Marked before the taps: a mark taken after the reload had begun could already include its
    // requests, and waitReload would then wait for another that never comes.
    markGifts();
    ui.tap(*mall()->numsArray[2]);
    ui.tap(*mall()->numsArray[2]);
    waitReload(loads);
    EXPECT_EQ(count("/shop/signin"), 1u);
    EXPECT_EQ(overlay_->toasts(), std::vector<std::string>{"签到成功"});
    // One event of type 1 carrying activity id 9, although the slot was tapped twice.
    EXPECT_EQ(events_, std::vector<std::string>{"1:9"});
    // The 100 coins at the start plus the 10 for a sign-in.
    EXPECT_EQ(mall()->coinLabel->text(), "澄屿币:110");
    EXPECT_EQ(slotTexts(), (std::vector<std::string>{"已签到", "已签到", "已签到", "豪华礼包"}));
    // The third sign-in also makes the luxury pack ready, and a ready pack asks for the full bar,
    // 265 units. Taking the pack below leaves it full.
    EXPECT_NEAR(fill(), 265, 1e-6);

    overlay_->clear();
    const std::size_t loads2 = count("/newmenu/index");
    markGifts();
    // This waits only until the request has been made. The toast and the new slot texts are read
    // after waitReload, once the answer and the reload have landed.
    tapAndWait(*mall()->numsArray[3], "/shop/loopgift");
    EXPECT_EQ(lastRequest("/shop/loopgift")->param("menu_id"), "96");
    waitReload(loads2);
    EXPECT_EQ(overlay_->toasts(), std::vector<std::string>{"领取成功"});
    EXPECT_EQ(slotTexts(), (std::vector<std::string>{"已签到", "已签到", "已签到", "已领取"}));
    EXPECT_NEAR(fill(), 265, 1e-6);

    // A taken pack answers a tap with its tooltip, not a request.
    ui.tap(*mall()->numsArray[3]);
    ASSERT_TRUE(env.runUntilIdle());
    EXPECT_EQ(count("/shop/loopgift"), 1u);
    ASSERT_EQ(tips().size(), 1u);
}

TEST_F(CoinMallPages, SlotTooltipsShowOneRecordForThreeSeconds) {
    for (const Form form : {Form::Gifts, Form::PorGifts}) {
        SCOPED_TRACE(windows_test::formName(form));
        const bool landscape = windows_test::isLandscape(form);
        // With one day signed in the first slot is taken and the pack is not yet open, so a tap on
        // either one shows a tooltip and sends nothing.
        openFresh(form, 1);
        auto m = mall();
        // The pack (not yet open), then the first day (taken), which lies clear of its bubble.
        ui.tap(*m->numsArray[3]);
        ASSERT_TRUE(env.advance(plat::seconds(1)));
        ui.tap(*m->numsArray[0]);
        ui.layout();
        ASSERT_EQ(tips().size(), 1u) << "the second tooltip replaces the first";
        auto tip = tips()[0];
        EXPECT_EQ(tip->titleLabel()->text(), "第一天");
        EXPECT_EQ(tip->descLabel()->text(), "签到领取10澄屿币");
        EXPECT_EQ(count("/shop/signin") + count("/shop/loopgift"), 0u);
        const plat::Rect r = test::UiDriver::screenFrame(*tip);
        EXPECT_TRUE(window()->bounds().contains(r)) << "inside the screen";
        if (landscape) {
            EXPECT_EQ(tip->superview(), page()->contentView());
        } else {
            // In portrait the tooltip hangs on the gift window instead of the page, so its frame
            // is measured in the window's 375 by 667 units. A margin of 20 puts the furthest right
            // edge at 355 and the furthest bottom edge at 647, both times the scale.
            const double f = scaling::portraitScale();
            const plat::Rect local = tip->frame();
            EXPECT_EQ(tip->superview()->className(), kxjh_views::kGiftsPortrait);
            EXPECT_LE(local.maxX(), (375 - 20) * f + 1e-6);
            EXPECT_LE(local.maxY(), (667 - 20) * f + 1e-6);
        }
        // This is 2.5 s after the second tap but 3.5 s after the first, so the first tooltip's
        // three seconds have run out meanwhile and must not have taken the second one away.
        // Another 0.6 s makes 3.1 s for the second, which has to be gone by then.
        ASSERT_TRUE(env.advance(plat::seconds(2.5)));
        EXPECT_EQ(tips().size(), 1u);
        ASSERT_TRUE(env.advance(plat::seconds(0.6)));
        EXPECT_TRUE(tips().empty());
    }
}

TEST_F(CoinMallPages, AnExchangeConfirmedInABurstIsSentOnceAndRefreshesTheShop) {
    for (const Form form : {Form::Gifts, Form::PorGifts}) {
        SCOPED_TRACE(windows_test::formName(form));
        openFresh(form, 0);
        recordEvents();
        ui.tap(*mall()->shopBtn);
        ui.tap(*rows().at(0)->getBtn);
        ASSERT_TRUE(env.runUntilIdle());
        // Holding the pop-up here keeps the object alive after it leaves the screen, so its
        // superview can still be checked once the exchange has closed it.
        auto p = pop();
        ASSERT_TRUE(p);
        EXPECT_EQ(p->sureBtn()->currentAttributedTitle()->string(), "50澄屿币兑换");
        EXPECT_EQ(p->dataArrM().size(), 2u);

        const std::size_t loads = count("/newmenu/index");
        const std::size_t before = count("/shop/exchange");
        markGifts();
        // The taps fall at 0, 0.5 and 1.0 s, and the loop ends at 1.5 s. With the 0.4 s below the
        // clock is at 1.9 s, which is 0.9 s after the last tap. A delay counted from the first tap
        // would have sent the request at 1.0 s and failed the check.
        for (int i = 0; i < 3; ++i) {
            ui.tap(*p->sureBtn());
            ASSERT_TRUE(env.advance(plat::seconds(0.5)));
        }
        ASSERT_TRUE(env.advance(plat::seconds(0.4)));
        EXPECT_EQ(count("/shop/exchange"), before) << "not before 1 s after the last tap";
        ASSERT_TRUE(
            env.runUntil([&] { return count("/shop/exchange") > before; }, std::chrono::seconds(30), "exchange"));
        const auto sent = lastRequest("/shop/exchange");
        EXPECT_EQ(sent->param("good_id"), "5");
        EXPECT_EQ(sent->param("menu_id"), "97");
        waitReload(loads);
        EXPECT_EQ(count("/shop/exchange"), before + 1);
        EXPECT_FALSE(p->superview()) << "a successful exchange closes the pop-up";
        EXPECT_FALSE(p->coverView()->superview());
        EXPECT_EQ(overlay_->toasts(), std::vector<std::string>{"兑换成功"});
        EXPECT_EQ(events_, std::vector<std::string>{"1:9"});
        EXPECT_EQ(mall()->coinLabel->text(), "澄屿币:50");
        EXPECT_TRUE(mall()->shopBtn->isSelected()) << "a refresh keeps the chosen tab";
        // The exchanged row has no star, so its button no longer takes taps. The other two stay
        // live.
        expectRows({"银币礼包 已兑换", "金币礼包 兑 换*", "新手礼包 兑 换*"});
    }
}

TEST_F(CoinMallPages, RefusedOrClosedExchangesLeaveCoinsAndPageAsTheyWere) {
    // Portrait shows three rows, so the row at index 2 can be tapped without scrolling.
    openMall(Form::PorGifts);
    recordEvents();
    ui.tap(*mall()->shopBtn);
    // Refusals: a gift dearer than the balance, and one the server already counts as exchanged.
    editShop([](opsim::Json& shop) { shop["exchanged"] = opsim::Json::array({"7"}); });
    struct Case {
        std::size_t row;
        std::string msg;
    };
    for (const Case& c : {Case{1, "澄屿币不足"}, Case{2, "已兑换"}}) {
        SCOPED_TRACE(c.msg);
        overlay_->clear();
        const std::size_t sent = count("/shop/exchange");
        ui.tap(*rows().at(c.row)->getBtn);
        ASSERT_TRUE(env.runUntilIdle());
        auto p = pop();
        ASSERT_TRUE(p);
        ui.tap(*p->sureBtn());
        // Past the pop-up's one-second delay, so the confirmed exchange goes out.
        ASSERT_TRUE(env.advance(plat::seconds(1.1)));
        ASSERT_TRUE(env.runUntil([&] { return count("/shop/exchange") > sent; }, std::chrono::seconds(30), "exchange"));
        ASSERT_TRUE(env.runUntil([&] { return !overlay_->toasts().empty(); }, std::chrono::seconds(30), "refusal"));
        ASSERT_TRUE(env.runUntilIdle());
        EXPECT_EQ(overlay_->toasts(), std::vector<std::string>{c.msg});
        EXPECT_TRUE(p->superview()) << "a refused exchange leaves the pop-up open";
        ui.tap(*p->closeBtn());
        ASSERT_TRUE(env.runUntilIdle());
        EXPECT_FALSE(p->superview());
    }
    // Confirmed, then closed before the second is up: nothing is sent.
    const std::size_t sent = count("/shop/exchange");
    // The pop-up closes 0.3 s after the confirm and the clock then runs 2 s more, well past the
    // delay. A timer that outlived the pop-up would show up as one more request.
    ui.tap(*rows().at(0)->getBtn);
    ASSERT_TRUE(env.runUntilIdle());
    ui.tap(*pop()->sureBtn());
    ASSERT_TRUE(env.advance(plat::seconds(0.3)));
    ui.tap(*pop()->closeBtn());
    ASSERT_TRUE(env.advance(plat::seconds(2)));
    ASSERT_TRUE(env.runUntilIdle());
    EXPECT_EQ(count("/shop/exchange"), sent);
    // Events have been recorded since before the first refusal, so this covers the refused
    // exchanges as well as the closed one: none of them asked the window to reload.
    EXPECT_TRUE(events_.empty());
    EXPECT_EQ(mall()->coinLabel->text(), "澄屿币:100");
}

// The exchange's answer goes missing (after the server has spent the coins, or with the request
// still unread): the player is told, the pop-up goes, and balance and list reload, so the page
// shows what the server did before another tap.
TEST_F(CoinMallPages, ALostExchangeIsToldAndReloadsBalanceAndList) {
    // One way of losing the answer and what must follow. The toast is compared word for word only
    // where text is set; otherwise it just has to be non-empty. spent selects the expected
    // balance, 50 or 100, and the expected state of the first row.
    struct Case {
        const char* name;
        opsim::Fault fault;
        std::optional<std::string> text;  // the toast, when fixed
        bool spent;                       // whether the server exchanged
    };
    const std::vector<Case> cases = {
        {"late", opsim::Fault::noAnswer("/props/shop/exchange"), "网络请求超时，请稍后重试！", false},
        {"cut mid-body", opsim::Fault::closeMidBody("/props/shop/exchange"), std::nullopt, true},
        {"dropped", opsim::Fault::dropConnection("/props/shop/exchange"), std::nullopt, true},
        {"malformed", opsim::Fault::malformedBody("/props/shop/exchange"), kKXJHGenericFailureText, true},
    };
    for (const Form form : {Form::Gifts, Form::PorGifts}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(windows_test::formName(form)) + " " + c.name);
            openFresh(form, 0);
            // Set once the page has opened, so the opening loads do not run under it, and put back
            // at the end of each turn for the next case.
            KXJHJsonTransport::setTimeoutForTesting(test::kLostAnswerTimeout);
            recordEvents();
            ui.tap(*mall()->shopBtn);
            ui.tap(*rows().at(0)->getBtn);
            ASSERT_TRUE(env.runUntilIdle());
            auto p = pop();
            ASSERT_TRUE(p);
            // A copy, because the table is const and is used again for the second orientation. The
            // fault is limited to one use.
            auto fault = c.fault;
            fault.times = 1;
            sim_->addFault(fault);
            const std::size_t loads = count("/newmenu/index");
            const std::size_t exchanges = count("/shop/exchange");
            markGifts();
            ui.tap(*p->sureBtn());
            ASSERT_TRUE(env.advance(plat::seconds(1.1)));
            // Waits for whichever toast comes first, since its wording differs by case. The count
            // after the reload then shows that the player was told once, not once more by the
            // reload.
            ASSERT_TRUE(env.runUntil([&] { return !overlay_->toasts().empty(); }, std::chrono::seconds(30), "told"));
            waitReload(loads);
            ASSERT_EQ(overlay_->toasts().size(), 1u);
            const std::string told = overlay_->toasts()[0];
            if (c.text) {
                EXPECT_EQ(told, *c.text);
            } else {
                EXPECT_FALSE(told.empty());
            }
            // Some formatters print this for a missing string, and it must not reach the player.
            EXPECT_EQ(told.find("(null)"), std::string::npos);
            EXPECT_FALSE(p->superview());
            EXPECT_EQ(events_, std::vector<std::string>{"1:9"});
            EXPECT_EQ(mall()->coinLabel->text(), c.spent ? "澄屿币:50" : "澄屿币:100");
            expectRows({c.spent ? "银币礼包 已兑换" : "银币礼包 兑 换*", "金币礼包 兑 换*", "新手礼包 兑 换*"});
            // A lost answer must not make the page send the exchange again by itself, as the first
            // one may already have spent the coins.
            EXPECT_EQ(count("/shop/exchange"), exchanges + 1);
            KXJHJsonTransport::setTimeoutForTesting(std::nullopt);
        }
    }
}

// Confirmed again while the exchange is unanswered (past the pop-up's own wait): still one.
TEST_F(CoinMallPages, AnExchangeConfirmedAgainBeforeItsAnswerIsSentOnce) {
    openFresh(Form::PorGifts, 0);
    ui.tap(*mall()->shopBtn);
    ui.tap(*rows().at(0)->getBtn);
    ASSERT_TRUE(env.runUntilIdle());
    auto p = pop();
    ASSERT_TRUE(p);
    auto held = opsim::Fault::delayed("/props/shop/exchange", std::chrono::milliseconds(400));
    held.times = 1;
    sim_->addFault(held);
    const std::size_t loads = count("/newmenu/index");
    markGifts();
    ui.tap(*p->sureBtn());
    ASSERT_TRUE(env.advance(plat::seconds(1.1)));
    ASSERT_TRUE(env.runUntil([&] { return count("/shop/exchange") == 1; }, std::chrono::seconds(30), "exchange"));
    // The request has gone out and its answer is held back for 400 ms, so this tap meets an
    // exchange still under way. The clock then passes the one-second delay again, by which time a
    // second request would have left.
    ui.tap(*p->sureBtn());
    ASSERT_TRUE(env.advance(plat::seconds(1.1)));
    waitReload(loads);
    EXPECT_EQ(count("/shop/exchange"), 1u);
    EXPECT_EQ(overlay_->toasts(), std::vector<std::string>{"兑换成功"});
    // A single charge of 50; a second exchange would have lowered the balance further.
    EXPECT_EQ(mall()->coinLabel->text(), "澄屿币:50");
}

TEST_F(CoinMallPages, RepliesWithoutFourSlotsOrWithEmptyListsChangeOnlyWhatTheyCarry) {
    openMall(Form::Gifts);
    // One slot too few and one too many, since the page takes exactly four.
    for (const int slots : {3, 5}) {
        SCOPED_TRACE(slots);
        editShop([slots](opsim::Json& shop) {
            opsim::Json list = opsim::Json::array();
            for (int i = 0; i < slots; ++i)
                list.push_back({{"gift_id", std::to_string(i)}, {"gift_title", "x"}});
            shop["milestones"] = list;
            shop["signins"] = 2;
            // 73 and then 75 coins: each differs from the opening 100 and from the other, so the
            // balance shows that this turn's reply has landed.
            shop["coins"] = 70 + slots;
            shop["games"] = opsim::Json::array();
            shop["gifts"] = opsim::Json::array();
        });
        const std::size_t loads = count("/newmenu/index");
        markGifts();
        // Asks the window for a reload directly, with no sign-in or exchange that would change the
        // shop as well.
        send(kxjh_cell_event::kRefresh, std::string("9"));
        waitReload(loads);
        EXPECT_EQ(mall()->coinLabel->text(), "澄屿币:" + std::to_string(70 + slots));
        // The reply counts two days as signed in, yet the texts and the empty bar stay as they
        // were at opening with none. A milestone list of the wrong length is passed over as a
        // whole, while the balance and the emptied lists of the same reload are taken.
        EXPECT_EQ(slotTexts(), (std::vector<std::string>{"签到", "签到", "签到", "豪华礼包"}));
        EXPECT_NEAR(fill(), 0, 1e-6);
        EXPECT_TRUE(mall()->listArray().empty());
        EXPECT_TRUE(mall()->shopListArray().empty());
        ui.tap(*mall()->shopBtn);
        EXPECT_TRUE(rows().empty());
        // Back to the first tab, so the next turn starts from the same one.
        ui.tap(*mall()->recordBtn);
    }
}

TEST_F(CoinMallPages, ABindForAnotherActivityOnlyTakesTheDailyGiftButton) {
    stage(frame_test::kWidePhone, plat::InterfaceOrientation::LandscapeRight);
    for (const bool landscape : {true, false}) {
        SCOPED_TRACE(landscape);
        std::shared_ptr<KXJHGiftPageCell> cell;
        if (landscape) {
            cell = KXJHMakePageCell<KXDayWelfareCell>("KXDayWelfareCell");
        } else {
            cell = KXJHMakePageCell<KXPorDayWelfareCell>("KXPorDayWelfareCell");
        }
        // The role is set before the bind, so a missing player cannot be the reason why no shop
        // request goes out.
        cell->setUserInfo(std::make_shared<KXJSuperRoleModel>(windows_test::role()));
        const std::size_t before = count("/shop/coins") + count("/shop/index") + count("/shop/gift");
        // Id 8 is not the coin mall's 9. Running until idle afterwards gives any request the bind
        // might start time to be counted.
        cell->binDataWithEvent("8", {}, 0);
        ASSERT_TRUE(env.runUntilIdle());
        EXPECT_EQ(count("/shop/coins") + count("/shop/index") + count("/shop/gift"), before);
        EXPECT_FALSE(cell->dayGiftImage()->isUserInteractionEnabled());
        EXPECT_EQ(cell->titleLabel()->text(), "");
        EXPECT_EQ(cell->ruleLabel()->text(), "");
    }
}

}  // namespace
}  // namespace coin_mall_test
