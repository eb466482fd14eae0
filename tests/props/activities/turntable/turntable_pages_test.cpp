// The welfare and super turntables in both props-mall windows against the simulator: the ring
// around the wheel centre, the walk on the virtual clock with its stop rule, refused draws and
// taps during a run, the prize pop-up and the refresh, the super turntable's bar and centre
// claim, the daily free gift, binds of odd prize lists and the tooltips.
#include "turntable_fixture.h"

#include <numbers>

namespace turntable_test {
namespace turntable_pages_test {

// The tests move the virtual clock in whole multiples of this step, so tick counts translate
// directly into tiles: after k ticks the highlight stands on tile k % 8. Two seconds of waiting
// outlast even the 24-tick walk, which takes 1440 ms.
constexpr auto kTick = std::chrono::milliseconds(60);

// One row of the walk table: which window and turntable to open, whether to press the five-draw
// button, and how many ticks pass until the walk stops. The counts used are 16 for a single draw
// and 24 for five, two and three full laps of eight tiles, which is why a walk ends on tile 0.
struct Walk {
    Form form;
    std::string activity;
    bool five;
    int ticks;
};

// The four page classes are separate types, so a check is a generic lambda that is compiled once
// for each of them. Whatever a check touches must therefore exist on all four pages, even when it
// is only run for one activity. An ASSERT inside a check leaves only that lambda, and a loop
// around withPage goes on with its next case.
class TurntablePages : public TurntableTest {
protected:
    // Runs `check` on the page of `activity` in the window of `form`, whichever class it is.
    template <class Check>
    void withPage(Form form, const std::string& activity, Check check) {
        // The window must be open and laid out before page() can find the view. The shared pointer
        // that page() returns is a temporary that lives until check returns, so the reference is
        // good during the check but must not be kept after it.
        openOn(form, activity);
        const bool landscape = windows_test::isLandscape(form);
        if (activity == "12" && landscape) return check(*page<KXWelfareTurnTableCell>());
        if (activity == "12") return check(*page<KXPorWelfareTurnTableCell>());
        if (landscape) return check(*page<KXSuperTurnTableCell>());
        return check(*page<KXPorSuperTurnTableCell>());
    }
};

// Works in screen coordinates, so it sees where a tile really ends up after its own turn and the
// turns of its parents, not just what its frame says.
TEST_F(TurntablePages, EightTilesStandAroundTheWheelCentreWithTileZeroChosen) {
    for (const Form form : {Form::Mall, Form::PorMall}) {
        SCOPED_TRACE(windows_test::formName(form));
        freshWorld();
        withPage(form, "12", [&](auto& p) {
            const auto& tiles = p.welfarecellArray();
            ASSERT_EQ(tiles.size(), 8u);
            const plat::Rect wheel = p.turnableBg->bounds();
            // The ring's centre is not the middle of the wheel picture but p.s(16) above it. Every
            // tile is measured from this point.
            const plat::Point centre =
                test::UiDriver::screenPoint(*p.turnableBg, {wheel.size.width / 2, wheel.size.height / 2 - p.s(16)});
            for (std::size_t i = 0; i < tiles.size(); ++i) {
                SCOPED_TRACE(i);
                const auto& tile = *tiles[i];
                const plat::Rect b = tile.bounds();
                EXPECT_NEAR(b.size.width, p.s(93), 1e-9);
                // The middle of the bottom edge in the tile's own coordinates. It has to land on
                // the ring's centre for each tile, so the tiles turn about their foot and not
                // about their middle.
                const plat::Point foot = test::UiDriver::screenPoint(tile, {b.size.width / 2, b.size.height});
                EXPECT_NEAR(foot.x, centre.x, 1e-6);
                EXPECT_NEAR(foot.y, centre.y, 1e-6);
                // The outer end points i eighths of a turn clockwise from straight up.
                const plat::Point top = test::UiDriver::screenPoint(tile, {b.size.width / 2, 0});
                // Tile 2 gives a quarter turn: the sine is 1 and the cosine 0, so its top lies one
                // tile height to the right of the centre and level with it. Screen y grows
                // downward, hence the minus sign before the cosine term below.
                const double a = static_cast<double>(i) * std::numbers::pi / 4;
                EXPECT_NEAR(top.x - centre.x, b.size.height * std::sin(a), 1e-6);
                EXPECT_NEAR(top.y - centre.y, -b.size.height * std::cos(a), 1e-6);
                // The icon frame stays upright; the caption turns with its tile except at the bottom.
                const auto across = [](const plat::View& v) {
                    // The angle of a view's top edge on the screen, taken from its two upper
                    // corners: 0 means upright, and positive values turn clockwise because y grows
                    // downward.
                    const plat::Point l = test::UiDriver::screenPoint(v, {0, 0});
                    const plat::Point r = test::UiDriver::screenPoint(v, {v.bounds().size.width, 0});
                    return std::atan2(r.y - l.y, r.x - l.x);
                };
                EXPECT_NEAR(across(*tile.iconBg), 0, 1e-9);
                // Tile 4 points straight down and its caption would be upside down at half a turn,
                // so 0 is expected there. For the others the remainder folds the angle into the
                // range atan2 uses: tile 6 has 3/2 pi, which becomes -1/2 pi.
                const double caption = i == 4 ? 0 : std::remainder(a, 2 * std::numbers::pi);
                // The difference is folded again, so that two angles a whole turn apart count as
                // equal.
                EXPECT_NEAR(std::remainder(across(*tile.name) - caption, 2 * std::numbers::pi), 0, 1e-9);
                // The amount in the fixture's prize list is the index plus one, so tile 2 reads
                // "经验药水 * 3".
                EXPECT_EQ(tile.name->text(), prizeName(static_cast<int>(i)) + " * " + std::to_string(i + 1));
                // Cutting in the middle keeps the end of the caption, where the amount stands,
                // when a long name does not fit.
                EXPECT_EQ(tile.name->lineBreakMode(), plat::LineBreakMode::TruncatingMiddle);
            }
            EXPECT_EQ(chosen(p), std::vector<std::size_t>{0});
            EXPECT_EQ(arrows(p), std::vector<std::size_t>{0});
            // The menu fixture itself holds 0 draws. The ten shown here are what the simulator
            // gives a turntable that has no state of its own yet.
            EXPECT_EQ(p.welfare_nums->text(), "10");
            EXPECT_TRUE(p.nosetLabel()->isHidden());
            EXPECT_FALSE(p.turnableBg->isHidden());
        });
    }
}

// Between them the four rows cover both windows, both turntables and both buttons, with each
// turntable walked once for a single draw and once for five.
TEST_F(TurntablePages, AWalkStepsClockwiseOncePerTickAndComesBackToTileZero) {
    const std::vector<Walk> walks{{Form::Mall, "12", false, 16},
                                  {Form::PorMall, "12", true, 24},
                                  {Form::Mall, "13", true, 24},
                                  {Form::PorMall, "13", false, 16}};
    for (const Walk& w : walks) {
        SCOPED_TRACE(std::string(windows_test::formName(w.form)) + " " + w.activity + (w.five ? " five" : " one"));
        freshWorld();
        withPage(w.form, w.activity, [&](auto& p) {
            recordEvents(p);
            const std::string path = p.kind().drawPath;
            // Taken before the tap, because settleRequest waits for the count to rise above it.
            // Read after the tap, it could already include the request.
            const std::size_t before = count(path);
            ui.tap(w.five ? *p.lotteryBtnfive : *p.lotteryBtnOne);
            settleRequest(path, before);
            const auto draw = lastRequest(path);
            ASSERT_TRUE(draw);
            // The number of draws travels in "remarks", and the turntable is named by "menu_id".
            EXPECT_EQ(draw->param("remarks"), w.five ? "5" : "1");
            EXPECT_EQ(draw->param("menu_id"), w.activity);
            // Buttons ignore taps while the walk runs.
            EXPECT_FALSE(p.drawsLive());
            // These two taps fall into the running walk. Whether they sent anything is judged
            // after the last tick, when the draw route must have been asked exactly once.
            ui.tap(*p.lotteryBtnOne);
            ui.tap(*p.lotteryBtnfive);

            // The end of the walk sets off the reload, so the count is taken before the first
            // tick. Counted after the loop, the reload might already be in it and the wait below
            // would not end.
            const std::size_t loads = count("/newmenu/index");
            // One tick at a time, so that a skipped or doubled step fails at its own k. Comparing
            // whole vectors also proves that the previous tile was switched off: at k = 9 only
            // tile 1 may be lit, with its arrow.
            for (int k = 1; k <= w.ticks; ++k) {
                ASSERT_TRUE(env.advance(kTick));
                const std::vector<std::size_t> at{static_cast<std::size_t>(k % 8)};
                ASSERT_EQ(chosen(p), at) << "tick " << k;
                ASSERT_EQ(arrows(p), at) << "tick " << k;
                // The pop-up and the refresh belong to the last tick. On every earlier one neither
                // may have appeared.
                if (k < w.ticks) {
                    ASSERT_TRUE(prizePops().empty()) << "tick " << k;
                    ASSERT_TRUE(events_.empty());
                }
            }
            EXPECT_EQ(count(path), before + 1) << "taps during the walk sent nothing";
            EXPECT_TRUE(p.drawsLive());
            EXPECT_EQ(events_, std::vector<std::string>{"1:" + w.activity});
            const auto pops = prizePops();
            ASSERT_EQ(pops.size(), 1u);
            EXPECT_EQ(pops[0]->type(), p.kind().popType);
            std::vector<std::string> names;
            for (const auto& prize : *pops[0]->dataArrM())
                names.push_back(prize->name);
            // These are the simulator's own pools, not the names on the ring. Prizes are handed
            // out in turn from the start of the pool and wrap round: five from the pool of three
            // give 0, 1, 2, 0, 1, and five from a pool of two would give 0, 1, 0, 1, 0.
            const std::vector<std::string> pool = w.activity == "12"
                                                      ? std::vector<std::string>{"强化石", "经验丹", "铜钱"}
                                                      : std::vector<std::string>{"神兵碎片", "坐骑碎片"};
            std::vector<std::string> expected;
            for (int i = 0; i < (w.five ? 5 : 1); ++i)
                expected.push_back(pool[static_cast<std::size_t>(i) % pool.size()]);
            EXPECT_EQ(names, expected);

            // The walk is over: later ticks never come, and the reload shows the server's count.
            reloadAfter(loads);
            ASSERT_TRUE(env.advance(std::chrono::seconds(1)));
            EXPECT_EQ(chosen(p), std::vector<std::size_t>{0});
            // Ten draws at the start, less the five or the one just spent.
            EXPECT_EQ(p.welfare_nums->text(), w.five ? "5" : "9");
            pops[0]->dissmiss();
        });
    }
}

// Three draws left is the number that separates the buttons: five are refused while a single one
// still goes through on the same page. The check then goes on to a draw that succeeds with an
// empty prize list.
TEST_F(TurntablePages, ARefusedDrawShowsTheServersWordAndGivesTheButtonsBack) {
    for (const auto& [form, activity] : {std::pair{Form::Mall, "12"}, std::pair{Form::PorMall, "13"}}) {
        SCOPED_TRACE(activity);
        freshWorld();
        setDraws(activity, 3);
        withPage(form, activity, [&](auto& p) {
            recordEvents(p);
            const std::string path = p.kind().drawPath;
            const std::size_t before = count(path);
            ui.tap(*p.lotteryBtnfive);  // five asked, three left
            settleRequest(path, before);
            EXPECT_EQ(overlay_->toasts(), std::vector<std::string>{"抽奖次数不足"});
            EXPECT_TRUE(p.drawsLive());
            // Longer than any walk, so a walk wrongly started by the refusal would have ended and
            // shown its pop-up by now.
            ASSERT_TRUE(env.advance(std::chrono::seconds(2)));
            EXPECT_EQ(chosen(p), std::vector<std::size_t>{0});
            EXPECT_TRUE(prizePops().empty());
            EXPECT_TRUE(events_.empty());
            // No prizes may stay behind from the refused draw, or a later walk could show them.
            EXPECT_TRUE(p.ring()->tempGiftArray->empty());
            // The buttons work again: a single draw goes through.
            ui.tap(*p.lotteryBtnOne);
            // The refused request counts too, so the base for this wait is one higher, and two
            // higher for the empty draw further down.
            settleRequest(path, before + 1);
            EXPECT_EQ(overlay_->toasts().size(), 1u);
            EXPECT_FALSE(p.drawsLive());
            ASSERT_TRUE(env.advance(kTick * 16));
            EXPECT_EQ(prizePops().size(), 1u);
            // The pop-up of this draw has to be gone before the empty draw, whose check is that no
            // pop-up is on the screen at all.
            for (const auto& pop : prizePops())
                pop->dissmiss();
            ASSERT_TRUE(env.runUntilIdle());

            // A success that won nothing walks nothing, gives the buttons back and reloads the
            // draw count.
            setDraws(activity, 3, 0);
            // The walk just finished has recorded its own refresh, and its reload gave the page
            // the window's handler back. So the list is emptied and the recorder put on again
            // before the next tap.
            events_.clear();
            recordEvents(p);
            ui.tap(*p.lotteryBtnOne);
            settleRequest(path, before + 2);
            EXPECT_TRUE(p.drawsLive());
            EXPECT_EQ(events_, std::vector<std::string>{std::string("1:") + activity});
            ASSERT_TRUE(env.advance(std::chrono::seconds(2)));
            EXPECT_TRUE(prizePops().empty());
            EXPECT_EQ(chosen(p), std::vector<std::size_t>{0});
            // Still only the refusal's toast: neither the draw that won nor the one that came back
            // empty adds another.
            EXPECT_EQ(overlay_->toasts().size(), 1u);
        });
    }
}

// The same cases run twice: first through the two plain functions, then through the page by way of
// the server's menu and a reload.
TEST_F(TurntablePages, TheSuperBarShowsDrawsTowardTheCentrePrize) {
    struct Case {
        std::int64_t used, needed;
        double fill;
        std::string text;
    };
    // A full bar is 146, and the fill is used / needed of that: 3 of 10 gives 43.8. Draws beyond
    // the goal are cut to it in both bar and text, so 12 of 10 shows "10/10". With a goal of 0
    // there is nothing to divide by: the text is "0/0", and the bar is empty without draws but
    // full with some.
    const std::vector<Case> cases{
        {3, 10, 43.8, "3/10"}, {12, 10, 146, "10/10"}, {0, 0, 0, "0/0"}, {5, 0, 146, "0/0"}, {10, 10, 146, "10/10"}};
    for (const Case& c : cases) {
        EXPECT_NEAR(KXJHSuperProgressFill(c.used, c.needed), c.fill, 1e-4) << c.used << "/" << c.needed;
        EXPECT_EQ(KXJHSuperProgressText(c.used, c.needed), c.text);
    }
    for (const Form form : {Form::Mall, Form::PorMall}) {
        SCOPED_TRACE(windows_test::formName(form));
        freshWorld();
        withPage(form, "13", [&](auto& p) {
            // All cases go through one open page, so the bar must also shrink again, from 146 to
            // 0, and not only grow.
            for (const Case& c : cases) {
                SCOPED_TRACE(c.text);
                // This changes the simulator's menu only. The page shows it after the refresh
                // event has made the window load the menu again.
                editMenu("13", [&](opsim::Json& info) {
                    info["super_welfare_nums_use"] = c.used;
                    info["extra_items_nums"] = c.needed;
                });
                const std::size_t loads = count("/newmenu/index");
                send(kxjh_cell_event::kRefresh, std::string("13"));
                reloadAfter(loads);
                const plat::Rect track = p.progressBg->bounds();
                const plat::Rect fill = p.progress->frame();
                EXPECT_EQ(p.progressLabel->attributedText().string(), c.text);
                // Landscape lays the bar flat, so its width carries the value. In portrait the
                // height does.
                if (windows_test::isLandscape(form)) {
                    EXPECT_NEAR(fill.size.width, p.s(c.fill), 1e-3);
                    EXPECT_LE(fill.size.width, track.size.width + 1e-9);
                } else {
                    // Upright: the fill grows from the bottom of the track, under the turned caption.
                    EXPECT_NEAR(fill.size.height, p.s(c.fill), 1e-3);
                    EXPECT_NEAR(fill.maxY(), track.maxY(), 1e-9);
                    EXPECT_LE(fill.size.height, track.size.height + 1e-9);
                    const plat::Rect caption = p.progressLabel->frame();
                    EXPECT_NEAR(caption.size.width, track.size.width, 1e-9);
                    EXPECT_NEAR(caption.size.height, track.size.height, 1e-9);
                    EXPECT_NEAR(caption.minY(), 0, 1e-9);
                }
            }
        });
    }
}

// The goal is ten draws and a fresh turntable has ten to give, so two five-draws use them all and
// land exactly on the goal.
TEST_F(TurntablePages, TheCentrePrizeIsClaimedOnceTheDrawsReachTheGoal) {
    for (const Form form : {Form::Mall, Form::PorMall}) {
        SCOPED_TRACE(windows_test::formName(form));
        freshWorld();
        withPage(form, "13", [&](auto& p) {
            recordEvents(p);
            // Not there yet: the server refuses, nothing is refreshed.
            std::size_t claims = count("/getprop/superprop");
            ui.tap(*p.centerGift);
            settleRequest("/getprop/superprop", claims);
            // The claim names the centre prize by its "mid", here the one from the fixture's
            // select_extra_items.
            EXPECT_EQ(lastRequest("/getprop/superprop")->param("remarks"), "3001");
            EXPECT_EQ(overlay_->toasts(), std::vector<std::string>{"抽奖次数未达到"});
            EXPECT_TRUE(events_.empty());

            // Two five-draws bring the bar to the goal after the reloads.
            for (int round = 0; round < 2; ++round) {
                // Both counts are taken anew in each round and before the tap, since the draw and
                // the reload at the end of its walk each raise theirs by one.
                const std::size_t draws = count("/getprop/superwelfare");
                const std::size_t loads = count("/newmenu/index");
                ui.tap(*p.lotteryBtnfive);
                settleRequest("/getprop/superwelfare", draws);
                // A five-draw walks 24 ticks. The refresh, and with it the new bar, comes only at
                // its end.
                ASSERT_TRUE(env.advance(kTick * 24));
                reloadAfter(loads);
                for (const auto& pop : prizePops())
                    pop->dissmiss();
                ASSERT_TRUE(env.runUntilIdle());
            }
            EXPECT_EQ(p.progressLabel->attributedText().string(), "10/10");
            EXPECT_NEAR(
                windows_test::isLandscape(form) ? p.progress->frame().size.width : p.progress->frame().size.height,
                p.s(146), 1e-9);

            // Clears the refusal's toast and the refreshes of the two walks, so the checks below
            // see the second claim alone.
            overlay_->clear();
            events_.clear();
            recordEvents(p);  // every reload hands the page the window's handler again
            claims = count("/getprop/superprop");
            const std::size_t loads = count("/newmenu/index");
            ui.tap(*p.centerGift);
            settleRequest("/getprop/superprop", claims);
            reloadAfter(loads);
            EXPECT_EQ(overlay_->toasts(), std::vector<std::string>{"领取成功"});
            EXPECT_EQ(events_, std::vector<std::string>{"1:13"});
        });
    }
}

// Claiming sends the request, shows the gift pop-up and asks for a refresh. It is the reload after
// it that turns the image into its taken form.
TEST_F(TurntablePages, TheDailyFreeGiftIsClaimedOnceAndThenShownTaken) {
    struct Case {
        Form form;
        std::string activity;
        // The frame the image must have once the gift is taken, before p.s is applied. It differs
        // between the two windows.
        plat::Rect taken;
    };
    for (const Case& c : {Case{Form::Mall, "12", {440, 305, 68, 55}}, Case{Form::PorMall, "13", {307, 390, 68, 55}}}) {
        SCOPED_TRACE(c.activity);
        freshWorld();
        withPage(c.form, c.activity, [&](auto& p) {
            recordEvents(p);
            // The same image object is held across the reload, so the checks after it show that
            // the page changed this view in place.
            auto gift = p.dayGiftImage();
            EXPECT_TRUE(gift->isUserInteractionEnabled());
            const std::size_t before = count("/getprop/daymenu");
            const std::size_t loads = count("/newmenu/index");
            ui.tap(*gift);
            settleRequest("/getprop/daymenu", before);
            reloadAfter(loads);
            EXPECT_EQ(lastRequest("/getprop/daymenu")->param("menu_id"), c.activity);
            EXPECT_FALSE(ui.findAllOfClass<KXCommonGiftView>().empty());
            EXPECT_EQ(events_, std::vector<std::string>{"1:" + c.activity});
            // With touches off, a second tap cannot claim again.
            EXPECT_FALSE(gift->isUserInteractionEnabled());
            const plat::Rect at = gift->frame();
            const plat::Rect want = p.s(c.taken);
            EXPECT_NEAR(at.minX(), want.minX(), 1e-9);
            EXPECT_NEAR(at.size.width, want.size.width, 1e-9);
            EXPECT_EQ(gift->superview()->subviews().back(), gift) << "the taken gift lies in front";
        });
    }
}

// The ring takes a list of exactly eight prizes. The steps build on each other on one page: seven
// and nine, a long title, an empty list, then eight again.
TEST_F(TurntablePages, OddPrizeListsLeaveTheTilesAndAnEmptyListShowsTheNotice) {
    for (const Form form : {Form::Mall, Form::PorMall}) {
        SCOPED_TRACE(windows_test::formName(form));
        freshWorld();
        withPage(form, "13", [&](auto& p) {
            auto reload = [&] {
                const std::size_t loads = count("/newmenu/index");
                send(kxjh_cell_event::kRefresh, std::string("13"));
                reloadAfter(loads);
            };
            for (const int n : {7, 9}) {
                editMenu("13", [&](opsim::Json& info) {
                    // The new ids start with "x" so they can be told from the first list. The
                    // names cannot serve for that, since both lists begin with the same one.
                    info["items"] = prizes("x", n);
                    info["title"] = "新标题" + std::to_string(n);
                });
                reload();
                EXPECT_EQ(p.welfarecellArray()[0]->name->text(), prizeName(0) + " * 1") << n;
                // "130" is prefix "13" and index 0 from the first bind. "x0" here would mean that
                // the odd list had reached the tiles. The title below does change, so the rest of
                // the page is still bound.
                EXPECT_EQ(p.welfarecellArray()[0]->item()->mid, "130") << n;
                EXPECT_EQ(p.giftTitle->text(), "新标题" + std::to_string(n));
                EXPECT_FALSE(p.turnableBg->isHidden());
            }
            // A title measured to two lines pushes the rule text down under it.
            const double oneLine = p.giftTitle->frame().size.height;
            editMenu("13",
                     [&](opsim::Json& info) { info["title"] = "超级转盘活动超级转盘活动超级转盘活动超级转盘活动"; });
            reload();
            EXPECT_GT(p.giftTitle->frame().size.height, oneLine * 1.5);
            // The rule text starts p.s(4) above the title's lower edge, so it follows the title's
            // measured height and not a fixed place.
            EXPECT_NEAR(p.giftContent->frame().minY(), p.giftTitle->frame().maxY() - p.s(4), 1e-9);
            EXPECT_EQ(p.giftTitle->numberOfLines(), 1);

            // Unlike seven or nine prizes, none at all takes the whole wheel away: the notice
            // shows, and the buttons, the count, the bar and the centre prize are hidden with it.
            editMenu("13", [&](opsim::Json& info) { info["items"] = plat::Json::array(); });
            reload();
            EXPECT_FALSE(p.nosetLabel()->isHidden());
            for (const auto& v : std::vector<std::shared_ptr<plat::View>>{
                     p.turnableBg, p.floatImg, p.welfareBg, p.welfare_numsBg, p.lotteryBtnOne, p.lotteryBtnfive,
                     p.progressBg, p.centerGift}) {
                EXPECT_TRUE(v->isHidden()) << v->className();
            }
            editMenu("13", [&](opsim::Json& info) { info["items"] = prizes("y", 8); });
            reload();
            EXPECT_TRUE(p.nosetLabel()->isHidden()) << "prizes again: the notice goes";
            EXPECT_FALSE(p.turnableBg->isHidden());
            EXPECT_FALSE(p.centerGift->isHidden());
            // The last tile carries the new id, so the tiles were bound again and not merely shown
            // with their old prizes.
            EXPECT_EQ(p.welfarecellArray()[7]->item()->mid, "y7");
        });
    }
}

// Each tooltip has its own three seconds, counted from its own tap.
TEST_F(TurntablePages, TooltipsOfTilesAndCentreOneAtATimeForThreeSeconds) {
    for (const Form form : {Form::Mall, Form::PorMall}) {
        SCOPED_TRACE(windows_test::formName(form));
        const bool landscape = windows_test::isLandscape(form);
        freshWorld();
        withPage(form, "12", [&](auto& p) {
            const auto& tiles = p.welfarecellArray();
            ui.tap(*tiles[2]->tipsBtn);
            ASSERT_EQ(tips().size(), 1u);
            // Landscape tiles put it on their page, portrait ones on the portrait window.
            std::shared_ptr<plat::View> tileHost = landscape
                                                       ? std::static_pointer_cast<plat::View>(p.shared_from_this())
                                                       : std::static_pointer_cast<plat::View>(window_);
            EXPECT_EQ(tips()[0]->superview(), tileHost);
            EXPECT_EQ(tips()[0]->titleLabel()->text(), prizeName(2) + " * 3");
            ASSERT_TRUE(env.advance(std::chrono::seconds(1)));
            ui.tap(*tiles[5]->tipsBtn);
            ASSERT_EQ(tips().size(), 1u) << "a second tile replaces the first tooltip";
            EXPECT_EQ(tips()[0]->titleLabel()->text(), prizeName(5) + " * 6");
            // The first tooltip was due to go at 3.0 s and the second, tapped at 1.0 s, at 4.0 s.
            // The clock now stands at 3.5 s, so the first removal has passed without taking the
            // second. The next 0.6 s reach 4.1 s, and the second is gone.
            ASSERT_TRUE(env.advance(std::chrono::milliseconds(2500)));
            EXPECT_EQ(tips().size(), 1u) << "the first one's removal leaves the second";
            ASSERT_TRUE(env.advance(std::chrono::milliseconds(600)));
            EXPECT_TRUE(tips().empty());

            ui.tap(*p.centerImg);
            ASSERT_EQ(tips().size(), 1u);
            const auto tip = tips()[0];
            // The centre's tooltip hangs on the page itself in both windows, unlike those of the
            // tiles.
            EXPECT_EQ(tip->superview().get(), static_cast<plat::View*>(&p));
            EXPECT_EQ(tip->titleLabel()->text(), "麒麟 * 1");
            EXPECT_LE(tip->frame().maxY(), p.s(367) + 1e-9);
            // The icon's box is converted to the page's coordinates because the tooltip's frame is
            // given in them. The tooltip starts p.s(55) to the right of the icon's left edge.
            const plat::Rect icon = p.centerImg->convertRectTo(p.centerImg->bounds(), &p);
            EXPECT_NEAR(tip->frame().minX(), icon.minX() + p.s(55), 1e-9);
            ASSERT_TRUE(env.advance(std::chrono::seconds(3)));
            EXPECT_TRUE(tips().empty());
        });
    }
}

// A draw that the server has granted must still show its prizes. The single draw's 16 ticks are
// split here: 4 before the reload, 11 after the window closed, and the last one alone.
TEST_F(TurntablePages, AWalkEndsWithItsPopUpEvenAfterTheWindowClosed) {
    openOn(Form::PorMall, "12");
    auto p = page<KXPorWelfareTurnTableCell>();
    ASSERT_TRUE(p);
    const std::size_t before = count("/getprop/welfare");
    ui.tap(*p->lotteryBtnOne);
    settleRequest("/getprop/welfare", before);
    ASSERT_TRUE(env.advance(kTick * 4));
    // A reload during the walk rebinds the page but neither stops nor moves the walk.
    const std::size_t loads = count("/newmenu/index");
    send(kxjh_cell_event::kRefresh, std::string("12"));
    ASSERT_TRUE(env.runUntil([&] { return count("/newmenu/index") > loads; }, std::chrono::seconds(30), "reload"));
    ASSERT_TRUE(env.runUntilIdle());
    // Still the tile of tick 4: waiting for the reload did not reach the fifth tick, and the new
    // bind did not put the highlight back on tile 0.
    EXPECT_EQ(chosen(*p), std::vector<std::size_t>{4});
    EXPECT_FALSE(p->drawsLive());
    auto mall = std::dynamic_pointer_cast<KXJHPropsMallFrame>(window_);
    ASSERT_TRUE(mall);
    mall->closeClick();
    // Drops the fixture's own hold on the window. The test keeps the page through p, so its tiles
    // can still be read at the end.
    window_.reset();
    // Fifteen ticks in all, one short of the end, so there is no pop-up yet. The single tick after
    // it is the sixteenth, which brings the pop-up, tile 0 and live buttons.
    ASSERT_TRUE(env.advance(kTick * 11));
    EXPECT_TRUE(prizePops().empty());
    ASSERT_TRUE(env.advance(kTick));
    EXPECT_EQ(prizePops().size(), 1u);
    EXPECT_EQ(chosen(*p), std::vector<std::size_t>{0});
    EXPECT_TRUE(p->drawsLive());
}

}  // namespace turntable_pages_test
}  // namespace turntable_test
