// The bug turntable in both props-mall windows against the simulator: draws with prizes repeated
// by amount, the 32-tick walk back to tile 0, the pop-up's draw again and close with the mail bar
// on the virtual clock, refused and prize-less draws, taps during a run, the rule rows and their
// claims, the daily gift shown taken, odd binds and the tooltips.
#include "bug_turntable_fixture.h"

#include <functional>

namespace turntable_test {
namespace bug_turntable_pages_test {

// Every page test runs once per window, landscape and portrait, with freshWorld() before each pass
// because draws and claims change the simulator's state.
constexpr Form kForms[] = {Form::Mall, Form::PorMall};

class BugTurntablePages : public BugTurntableTest {};

// Exercises the expansion alone, without a window: an amount from 1 up to the limit becomes that
// many tiles showing 1 each, zero or less gives no tile, and a larger amount stays on one tile in
// full.
TEST(BugPrizeList, RepeatsEachPrizeByItsAmountShowingOne) {
    auto p = [](const std::string& name, std::int64_t amount) {
        auto item = std::make_shared<Items>();
        item->name = name;
        item->amount = amount;
        return item;
    };
    struct Case {
        KXJHItemsList reply;
        std::vector<std::pair<std::string, std::int64_t>> shown;  // name and amount per tile
    };
    // The limit itself is still spread: A at exactly the limit fills that many tiles, and B with
    // its huge amount adds a single tile after them.
    std::vector<std::pair<std::string, std::int64_t>> many(kKXJHBugRepeatLimit, {"A", 1});
    many.emplace_back("B", 1000000000000);
    const std::vector<Case> cases{
        {{p("A", 2), p("B", 1)}, {{"A", 1}, {"A", 1}, {"B", 1}}},
        {{p("A", 0), p("B", 3)}, {{"B", 1}, {"B", 1}, {"B", 1}}},
        {{p("A", -4), p("B", 0)}, {}},
        {{}, {}},
        // An amount past the limit is not spread over tiles: one tile shows it.
        {{p("A", kKXJHBugRepeatLimit), p("B", 1000000000000)}, many},
    };
    for (const Case& c : cases) {
        std::vector<std::pair<std::string, std::int64_t>> got;
        for (const auto& item : KXJHBugPrizeList(c.reply))
            got.emplace_back(item->name, item->amount);
        EXPECT_EQ(got, c.shown);
    }
    // A const list still holds pointers to records that can be changed, so the type does not
    // protect them; setting the amount to 1 on a shared record would show up here as 1 instead of
    // 2.
    const KXJHItemsList reply{p("A", 2)};
    (void)KXJHBugPrizeList(reply);
    EXPECT_EQ(reply[0]->amount, 2) << "the reply's records stay as they came";
}

// Follows two draws end to end, the first from the page's button and the second from the pop-up's.
// The walk steps one tile per 10 ms tick, so 32 ticks are four rounds of eight tiles and end on
// tile 0 after 320 ms.
TEST_F(BugTurntablePages, ADrawWalks32TicksToTileZeroAndShowsThePrizesRepeatedByAmount) {
    for (const Form form : kForms) {
        SCOPED_TRACE(windows_test::formName(form));
        const bool landscape = windows_test::isLandscape(form);
        freshWorld();
        // Replies are used in turn: the first draw gives 2 + 1 = 3 tiles, the second 0 + 3 = 3.
        setBugDraws(3, {plat::Json::array({prize("金币", 2), prize("宝石", 1)}),
                        plat::Json::array({prize("金币", 0), prize("宝石", 3)})});
        // The two windows hold different page classes, so the checks sit in a generic lambda
        // compiled for both. An ASSERT that fails inside leaves the lambda only, and the loop goes
        // on to the next window.
        withBugPage(form, [&](auto& p) {
            recordEvents(p);
            const auto& tiles = p.welfarecellArray();
            ASSERT_EQ(tiles.size(), 8u);
            for (std::size_t i = 0; i < tiles.size(); ++i) {
                EXPECT_EQ(tiles[i]->type(), 15);
                EXPECT_EQ(tiles[i]->name->text(), prizeName(static_cast<int>(i))) << "the name alone";
                EXPECT_NEAR(tiles[i]->bounds().size.width, p.s(95), 1e-9);
            }
            EXPECT_EQ(chosen(p), std::vector<std::size_t>{0});
            EXPECT_EQ(p.welfare_nums->text(), landscape ? "剩余抽奖次数: 3" : "3");
            EXPECT_EQ(p.bugGiftTitle->text(), "捉虫大作战");

            // Two taps before the main queue turns: one draw.
            const std::size_t drawsBefore = count("/getprop/bug");
            ui.tap(*p.lotteryBtn);
            ui.tap(*p.lotteryBtn);
            settleRequest("/getprop/bug", drawsBefore);
            const auto request = lastRequest("/getprop/bug");
            ASSERT_TRUE(request);
            EXPECT_EQ(request->param("menu_id"), "15");
            EXPECT_EQ(request->param("good_id"), "1");
            EXPECT_EQ(request->param("remarks"), "1");
            // The lock set by the draw outlasts the reply: it ends when the pop-up goes, or with
            // the walk when there is no pop-up.
            EXPECT_FALSE(p.drawLive());
            ui.tap(*p.lotteryBtn);  // ignored while the walk runs

            const std::size_t loads = count("/newmenu/index");
            for (int k = 1; k <= 32; ++k) {
                ASSERT_TRUE(env.advance(kBugTick));
                // Highlight and arrow move together to tile k % 8: tick 8 is back at 0, tick 9 at
                // 1, tick 32 at 0 again.
                ASSERT_EQ(chosen(p), std::vector<std::size_t>{static_cast<std::size_t>(k % 8)}) << "tick " << k;
                ASSERT_EQ(arrows(p), std::vector<std::size_t>{static_cast<std::size_t>(k % 8)}) << "tick " << k;
                // Tile 0 is also passed at ticks 8, 16 and 24, so being there is not enough to
                // open the pop-up; only the last tick does.
                if (k < 32) {
                    ASSERT_TRUE(prizePops().empty()) << "tick " << k;
                }
            }
            EXPECT_EQ(count("/getprop/bug"), drawsBefore + 1) << "the tap during the walk sent nothing";
            EXPECT_EQ(events_, std::vector<std::string>{"1:15"});
            auto pops = prizePops();
            ASSERT_EQ(pops.size(), 1u);
            EXPECT_EQ(pops[0], p.popView());
            EXPECT_EQ(pops[0]->type(), 15);
            EXPECT_EQ(pops[0]->sureBtn()->currentTitle(), "再抽一次");
            EXPECT_EQ(names(*pops[0]->dataArrM()), (std::vector<std::string>{"金币", "金币", "宝石"}));
            for (const auto& shown : *pops[0]->dataArrM())
                EXPECT_EQ(shown->amount, 1);
            EXPECT_FALSE(p.drawLive()) << "the draw button waits for the pop-up";
            reloadAfter(loads);
            EXPECT_EQ(p.welfare_nums->text(), landscape ? "剩余抽奖次数: 2" : "2");
            // A second would hold 100 more ticks; a walk still running would by then stand on
            // another tile, 100 % 8 = 4.
            ASSERT_TRUE(env.advance(std::chrono::seconds(1)));
            EXPECT_EQ(chosen(p), std::vector<std::size_t>{0}) << "no tick after the end";

            // "再抽一次" tapped three times draws once, a second after the last tap, without the mail bar.
            const std::size_t draws = count("/getprop/bug");
            // The taps fall at 0, 400 and 800 ms and the loop ends at 1200. With 500 ms more the
            // clock is 900 ms past the last tap and nothing was sent, though the first tap is 1700
            // ms old; 150 ms later the delay of one second is over. Each tap thus restarts the
            // wait instead of adding a draw.
            for (int i = 0; i < 3; ++i) {
                ui.tap(*pops[0]->sureBtn());
                ASSERT_TRUE(env.advance(std::chrono::milliseconds(400)));
            }
            ASSERT_TRUE(env.advance(std::chrono::milliseconds(500)));
            ASSERT_TRUE(env.runUntilIdle());
            EXPECT_EQ(count("/getprop/bug"), draws);
            ASSERT_TRUE(env.advance(std::chrono::milliseconds(150)));
            settleRequest("/getprop/bug", draws);
            EXPECT_EQ(count("/getprop/bug"), draws + 1);
            EXPECT_TRUE(p.mailBg->isHidden());
            EXPECT_FALSE(p.drawLive());
            ASSERT_TRUE(env.advance(kBugTick * 32));
            pops = prizePops();
            ASSERT_EQ(pops.size(), 1u);
            EXPECT_EQ(names(*pops[0]->dataArrM()), (std::vector<std::string>{"宝石", "宝石", "宝石"}));
            pops[0]->dissmiss();
            ASSERT_TRUE(env.runUntilIdle());
            EXPECT_TRUE(p.drawLive());
        });
    }
}

TEST_F(BugTurntablePages, ClosingThePopUpFillsTheMailBarThreeTimesThenHidesIt) {
    for (const Form form : kForms) {
        SCOPED_TRACE(windows_test::formName(form));
        freshWorld();
        setBugDraws(5, {plat::Json::array({prize("金币", 1)})});
        withBugPage(form, [&](auto& p) {
            // The bar's background gives the full width, so the fill is judged as a share of it
            // and the limits hold at either window's scale.
            const double full = p.mailBg->bounds().size.width;
            auto fill = [&] { return p.progressBg->frame().size.width; };
            // A whole draw up to the tap on the close button: reply, 32 ticks, pop-up, close. The
            // mail bar starts with that tap.
            auto close = [&] {
                draw(p);
                ASSERT_TRUE(env.advance(kBugTick * 32));
                ASSERT_EQ(prizePops().size(), 1u);
                ui.tap(*prizePops()[0]->closeBtn());
                ASSERT_TRUE(env.runUntilIdle());
            };
            EXPECT_TRUE(p.mailBg->isHidden());
            EXPECT_TRUE(p.mailTips->isHidden());
            close();
            EXPECT_TRUE(prizePops().empty());
            EXPECT_TRUE(p.drawLive());
            EXPECT_FALSE(p.mailBg->isHidden());
            EXPECT_EQ(p.mailTips->text(), "邮件发送中...");
            // Three fills of 0.5 s: nearly full just before each end, nearly empty just after.
            for (int round = 0; round < 3; ++round) {
                SCOPED_TRACE(round);
                // Counted from the close, the looks fall at 480 and 540 ms, 980 and 1040, 1480 and
                // 1540: 20 ms before and 40 ms after the ends at 500, 1000 and 1500. The later
                // rounds wait 440 because the previous one already ran 40 ms into the new fill.
                ASSERT_TRUE(env.advance(std::chrono::milliseconds(round == 0 ? 480 : 440)));
                EXPECT_GT(fill(), full * 0.9);
                ASSERT_TRUE(env.advance(std::chrono::milliseconds(60)));
                EXPECT_LT(fill(), full * 0.1);
                EXPECT_EQ(p.mailBg->isHidden(), round == 2);
            }
            EXPECT_TRUE(p.mailBg->isHidden());
            EXPECT_TRUE(p.mailTips->isHidden());
            EXPECT_EQ(fill(), 0);

            // A second close while the bar still runs starts over; the first run cannot hide it early.
            close();
            // The first run would be over 1500 ms after its close. This wait and the 320 ms walk
            // of the next draw use up 1020 ms, so its end would fall within the first 480 ms of
            // the second run; a bar still showing at 1400 ms proves that the old run was dropped.
            ASSERT_TRUE(env.advance(std::chrono::milliseconds(700)));
            close();
            ASSERT_TRUE(env.advance(std::chrono::milliseconds(1400)));
            EXPECT_FALSE(p.mailBg->isHidden()) << "1.4 s into the second run";
            ASSERT_TRUE(env.advance(std::chrono::milliseconds(300)));
            EXPECT_TRUE(p.mailBg->isHidden());
        });
    }
}

// Covers draws that end without a pop-up. A refusal unlocks the button on the reply with no walk
// at all; an accepted draw without prizes still walks, and its last tick unlocks the button.
TEST_F(BugTurntablePages, RefusedAndPrizelessDrawsGiveTheButtonBack) {
    for (const Form form : kForms) {
        SCOPED_TRACE(windows_test::formName(form));
        const bool landscape = windows_test::isLandscape(form);
        freshWorld();
        setBugDraws(0, {plat::Json::array({prize("金币", 1)})});
        withBugPage(form, [&](auto& p) {
            recordEvents(p);
            // No draws left: the page asks anyway and shows the server's word.
            draw(p);
            EXPECT_EQ(overlay_->toasts(), std::vector<std::string>{"抽奖次数不足"});
            EXPECT_TRUE(p.drawLive());
            // A walk takes 320 ms, so a second is long enough for one to finish and raise its
            // event; the empty event list rules it out. The chosen tile alone would not, as a full
            // walk also ends on 0.
            ASSERT_TRUE(env.advance(std::chrono::seconds(1)));
            EXPECT_TRUE(events_.empty());
            EXPECT_TRUE(prizePops().empty());
            EXPECT_EQ(chosen(p), std::vector<std::size_t>{0});
            EXPECT_EQ(p.welfare_nums->text(), landscape ? "剩余抽奖次数: 0" : "0");

            // Prizes of amount 0 only, then a reply without prizes: the walk and the reload, no pop-up.
            for (const plat::Json& reply : {plat::Json::array({prize("金币", 0)}), plat::Json::array()}) {
                SCOPED_TRACE(reply.dump());
                setBugDraws(1, {reply});
                events_.clear();
                const std::size_t loads = count("/newmenu/index");
                draw(p);
                EXPECT_FALSE(p.drawLive());
                ASSERT_TRUE(env.advance(kBugTick * 31));
                EXPECT_TRUE(events_.empty());
                ASSERT_TRUE(env.advance(kBugTick));
                EXPECT_EQ(events_, std::vector<std::string>{"1:15"});
                EXPECT_TRUE(prizePops().empty());
                // With no pop-up to close, the end of the walk has to release the button, or the
                // page could not draw again.
                EXPECT_TRUE(p.drawLive());
                EXPECT_EQ(chosen(p), std::vector<std::size_t>{0});
                reloadAfter(loads);
                recordEvents(p);
            }
            EXPECT_EQ(overlay_->toasts().size(), 1u);
        });
    }
}

// Pins a difference between the two pages: a finger put down on the button and lifted 150 points
// left of it draws in portrait and does nothing in landscape.
TEST_F(BugTurntablePages, OnlyThePortraitButtonDrawsWhenTheFingerIsLiftedOutside) {
    for (const Form form : kForms) {
        SCOPED_TRACE(windows_test::formName(form));
        freshWorld();
        withBugPage(form, [&](auto& p) {
            const plat::Rect button = test::UiDriver::screenFrame(*p.lotteryBtn);
            const std::size_t before = count("/getprop/bug");
            const int touch = ui.touchDown({button.midX(), button.midY()});
            // Lifted well outside (a move first would start the page table's scroll and cancel it).
            ui.touchUp(touch, {button.minX() - 150, button.midY()});
            ASSERT_TRUE(env.runUntilIdle());
            if (windows_test::isLandscape(form)) {
                ASSERT_TRUE(env.advance(std::chrono::milliseconds(200)));
                EXPECT_EQ(count("/getprop/bug"), before);
                EXPECT_TRUE(p.drawLive());
            } else {
                settleRequest("/getprop/bug", before);
                EXPECT_EQ(count("/getprop/bug"), before + 1);
                // The walk holds its page until it ends.
                ASSERT_TRUE(env.advance(plat::seconds(2)));
            }
        });
    }
}

TEST_F(BugTurntablePages, RuleRowsShowTheirStateAndAClaimReloadsThePage) {
    for (const Form form : kForms) {
        SCOPED_TRACE(windows_test::formName(form));
        const bool landscape = windows_test::isLandscape(form);
        freshWorld();
        withBugPage(form, [&](auto& p) {
            recordEvents(p);
            struct Row {
                std::string text, title;
                bool enabled;
            };
            // Derived from the fixture's three rules: one with 30 minutes, one without
            // online_times, which reads as at once, and one with is_open 0, whose button keeps the
            // same title but is disabled.
            const std::vector<Row> want{{"在线30分钟：抽奖1次", "领取", true},
                                        {"立即获得：抽奖3次", "领取", true},
                                        {"在线60分钟：抽奖2次", "领取", false}};
            auto rows = p.ruleRows();
            ASSERT_EQ(rows.size(), want.size());
            for (std::size_t i = 0; i < rows.size(); ++i) {
                SCOPED_TRACE(i);
                EXPECT_EQ(rows[i]->desc->text(), want[i].text);
                EXPECT_EQ(rows[i]->getBtn->currentTitle(), want[i].title);
                EXPECT_EQ(rows[i]->getBtn->isEnabled(), want[i].enabled);
                const plat::Rect f = rows[i]->frame();
                EXPECT_NEAR(f.minY(), p.s(25) * static_cast<double>(i), 1e-9);
                EXPECT_NEAR(f.size.width, p.s(landscape ? 180 : 208), 1e-9);
                EXPECT_NEAR(rows[i]->getBtn->frame().minX(), p.s(landscape ? 130 : 150), 1e-9);
            }
            // Three rows need 85; the landscape list is 69 high, so the third row shows only in part.
            EXPECT_NEAR(p.scrollView->contentSize().height, p.s(85), 1e-9);
            EXPECT_NEAR(p.scrollView->frame().size.height, p.s(landscape ? 69 : 95), 1e-9);

            // The rule not reached takes no claim.
            std::size_t claims = count("/getprop/bugsnum");
            ui.tap(*rows[2]->getBtn);
            ASSERT_TRUE(env.runUntilIdle());
            EXPECT_EQ(count("/getprop/bugsnum"), claims);

            // Claiming three draws at once: the server grants them, the page reloads.
            const std::size_t loads = count("/newmenu/index");
            rows[1]->getBtnClick();
            settleRequest("/getprop/bugsnum", claims);
            reloadAfter(loads);
            const auto claim = lastRequest("/getprop/bugsnum");
            ASSERT_TRUE(claim);
            EXPECT_EQ(claim->param("good_id"), "2");
            EXPECT_EQ(claim->param("menu_id"), "15");
            EXPECT_EQ(overlay_->toasts(), std::vector<std::string>{"领取成功"});
            EXPECT_EQ(events_, std::vector<std::string>{"1:15"});
            EXPECT_EQ(p.welfare_nums->text(), landscape ? "剩余抽奖次数: 6" : "6");
            // Fetched again because the reload builds new rows; the old vector still refers to the
            // replaced ones.
            rows = p.ruleRows();
            ASSERT_EQ(rows.size(), 3u) << "the rows are rebuilt, not added to";
            EXPECT_EQ(p.scrollView->subviews().size(), 3u);
            EXPECT_EQ(rows[1]->getBtn->currentTitle(), "已领取");
            EXPECT_FALSE(rows[1]->getBtn->isEnabled());
            EXPECT_TRUE(rows[0]->getBtn->isEnabled());

            // A refused claim shows the server's word and changes nothing.
            overlay_->clear();
            events_.clear();
            recordEvents(p);
            claims = count("/getprop/bugsnum");
            // The button is disabled by now and a tap would send nothing, so the handler is called
            // directly to reach the server's refusal.
            rows[1]->getBtnClick();
            settleRequest("/getprop/bugsnum", claims);
            ASSERT_TRUE(env.advance(std::chrono::seconds(2)));
            EXPECT_EQ(overlay_->toasts(), std::vector<std::string>{"已领取"});
            EXPECT_TRUE(events_.empty());
        });
    }
}

TEST_F(BugTurntablePages, TheDailyGiftIsTakenTheRuleTextsLandscapeOnlyAndOddBinds) {
    for (const Form form : kForms) {
        SCOPED_TRACE(windows_test::formName(form));
        const bool landscape = windows_test::isLandscape(form);
        freshWorld();
        withBugPage(form, [&](auto& p) {
            auto gift = p.dayGiftImage();
            // The gift is only a picture here: it takes no touches, and the tap below must send no
            // daily request.
            EXPECT_FALSE(gift->isUserInteractionEnabled());
            const plat::Rect want = p.s(landscape ? plat::Rect{440, 305, 68, 55} : plat::Rect{307, 390, 68, 55});
            EXPECT_NEAR(gift->frame().minX(), want.minX(), 1e-9);
            EXPECT_NEAR(gift->frame().size.width, want.size.width, 1e-9);
            EXPECT_EQ(gift->superview()->subviews().back(), gift);
            const std::size_t before = count("/getprop/daymenu");
            ui.tap(*gift);
            ASSERT_TRUE(env.runUntilIdle());
            EXPECT_EQ(count("/getprop/daymenu"), before);

            // The page's own labels (the portrait window shows the first rule text itself).
            std::vector<std::string> texts;
            // Collects the text of the labels on show. It stops at an invisible view, so labels
            // inside a hidden branch do not count; std::function is used because the lambda has to
            // call itself.
            std::function<void(const plat::View&)> walk = [&](const plat::View& v) {
                if (!test::UiDriver::isVisible(v)) return;
                if (const auto* l = dynamic_cast<const plat::Label*>(&v)) texts.push_back(l->text());
                for (const auto& sub : v.subviews())
                    walk(*sub);
            };
            walk(p);
            const bool rule1 = std::ranges::find(texts, "在线时长达到要求可获得抽奖次数") != texts.end();
            const bool rule2 = std::ranges::find(texts, "每次抽奖消耗一次次数，奖励通过邮件发放。") != texts.end();
            EXPECT_EQ(rule1, landscape);
            EXPECT_EQ(rule2, landscape);
            EXPECT_EQ(p.bugGiftTips->text(), landscape ? "每隔15秒系统将为您自动领取一次奖励\n请注意查收邮件"
                                                       : "每隔15秒系统将为您自动领取一次奖励 请注意查收邮件");

            // Edits to the simulator reach the page only by a load, so this asks for a refresh of
            // menu 15 and waits for it. The count is taken before sending, or the load could be
            // missed.
            auto reload = [&] {
                const std::size_t loads = count("/newmenu/index");
                send(kxjh_cell_event::kRefresh, std::string("15"));
                reloadAfter(loads);
            };
            // Lists of 7 or 9 prizes are not taken over: tile 0 keeps "150", prefix 15 and index 0
            // from the fixture's list, where the new list would have put "x0".
            for (const int n : {7, 9}) {
                editBugList([&](opsim::Json& list) { list["items"] = prizes("x", n); });
                reload();
                EXPECT_EQ(p.welfarecellArray()[0]->item()->mid, "150") << n;
                EXPECT_FALSE(p.turnableBg->isHidden());
            }
            // An empty list is treated differently from one of 7 or 9: the wheel and its controls
            // go and the notice appears.
            editBugList([](opsim::Json& list) { list["items"] = plat::Json::array(); });
            reload();
            EXPECT_FALSE(p.nosetLabel()->isHidden());
            for (const auto& v :
                 std::vector<std::shared_ptr<plat::View>>{p.turnableBg, p.welfare_numsBg, p.lotteryBtn, p.buggiftBg}) {
                EXPECT_TRUE(v->isHidden()) << v->className();
            }
            editBugList([](opsim::Json& list) { list["items"] = prizes("y", 8); });
            reload();
            EXPECT_TRUE(p.nosetLabel()->isHidden()) << "prizes again: the notice goes";
            EXPECT_FALSE(p.turnableBg->isHidden());
            EXPECT_EQ(p.welfarecellArray()[7]->item()->mid, "y7");
        });
    }
}

TEST_F(BugTurntablePages, TooltipsOfTheRarePrizeAndTheTiles) {
    for (const Form form : kForms) {
        SCOPED_TRACE(windows_test::formName(form));
        freshWorld();
        withBugPage(form, [&](auto& p) {
            ui.tap(*p.centerImg);
            ASSERT_EQ(tips().size(), 1u);
            // The tip belongs to the page itself, so its frame is in page coordinates and the
            // icon's rectangle is converted to them before comparing.
            EXPECT_EQ(tips()[0]->superview().get(), static_cast<plat::View*>(&p));
            EXPECT_EQ(tips()[0]->titleLabel()->text(), "金龙 * 1");
            const plat::Rect icon = p.centerImg->convertRectTo(p.centerImg->bounds(), &p);
            EXPECT_NEAR(tips()[0]->frame().minX(), icon.minX() + p.s(55), 1e-9);
            EXPECT_LE(tips()[0]->frame().maxY(), p.s(367) + 1e-9);
            // A second passes so that the two tips differ in age. After the second tap, 3100 ms
            // outlast the three seconds a tip stays, and none is left.
            ASSERT_TRUE(env.advance(std::chrono::seconds(1)));
            ui.tap(*p.centerImg);
            ASSERT_EQ(tips().size(), 1u) << "a second tap replaces the first";
            ASSERT_TRUE(env.advance(std::chrono::milliseconds(3100)));
            EXPECT_TRUE(tips().empty());

            ui.tap(*p.welfarecellArray()[3]->tipsBtn);
            ASSERT_EQ(tips().size(), 1u);
            EXPECT_EQ(tips()[0]->titleLabel()->text(), prizeName(3)) << "type 15: the name alone";
            ASSERT_TRUE(env.advance(std::chrono::seconds(3)));
            EXPECT_TRUE(tips().empty());
        });
    }
}

}  // namespace bug_turntable_pages_test
}  // namespace turntable_test
