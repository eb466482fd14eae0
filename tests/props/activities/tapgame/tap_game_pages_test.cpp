// The tap game pages in both gift windows against the simulator: a whole game from the
// confirmation through the start countdown and the tapping window to the result, a quiet game,
// refused starts and ends, the window closing mid-game, and the tier tiles.
#include "tap_game_fixture.h"

namespace tap_game_test {
namespace {

// Frames built from scaled design numbers, compared to a hundredth of a point.
::testing::AssertionResult near(const plat::Rect& a, const plat::Rect& b) {
    const double e = 0.01;
    if (std::abs(a.minX() - b.minX()) < e && std::abs(a.minY() - b.minY()) < e && std::abs(a.width() - b.width()) < e &&
        std::abs(a.height() - b.height()) < e) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "(" << a.minX() << ", " << a.minY() << ", " << a.width() << ", "
                                         << a.height() << ") is not (" << b.minX() << ", " << b.minY() << ", "
                                         << b.width() << ", " << b.height() << ")";
}

class TapGamePages : public TapGameTest {
protected:
    // Counts down from the first digit shown to the end of the countdown, a second at a time.
    std::vector<int> runCountdown() {
        std::vector<int> digits{countdownDigit()};
        for (int second = 0; second < 6; ++second) {
            env.advance(plat::seconds(1));
            if (!page().startImg()->isHidden()) digits.push_back(countdownDigit());
        }
        return digits;
    }
};

struct BarCase {
    long taps;
    plat::Rect landscape, portrait;
};

TEST_F(TapGamePages, AWholeGameInBothOrientations) {
    const BarCase bars[] = {
        {1, {0, 0, 10, 20}, {11.6, 0, 10.5, 20}},
        {29, {0, 0, 290, 20}, {0.4, 0, 304.5, 20}},
        {30, {0, 0, 326, 20}, {0, 0, 315, 20}},
        {31, {0, 0, 326, 20}, {0, 0, 315, 20}},
    };
    for (const Form form : {Form::Gifts, Form::PorGifts}) {
        SCOPED_TRACE(windows_test::formName(form));
        const bool landscape = windows_test::isLandscape(form);
        freshWorld();
        editTap([](opsim::Json& tap) { tap["chances"] = 1; });
        openGame(form);
        ASSERT_TRUE(page());
        events_.clear();
        recordEvents();
        EXPECT_EQ(chances(), "1");
        const std::size_t ends = count("/infinitebrush/end");

        // Asking: the confirmation; more taps change nothing.
        tapTier();
        auto tip = ui.findOfClass<KXJHPopTipsView>();
        ASSERT_TRUE(tip);
        EXPECT_EQ(tip->content()->text(), "倒计时5秒之后, 点击充值档位5秒, 确认是否开始! ");
        EXPECT_TRUE(page().isStart());
        ui.tap(*page().tapTarget());
        ASSERT_TRUE(env.runUntilIdle());
        EXPECT_EQ(ui.findAllOfClass<KXJHPopTipsView>().size(), 1u);
        ui.tap(*tip->sureBtn());
        ASSERT_TRUE(
            env.runUntil([&] { return !page().startImg()->isHidden(); }, std::chrono::seconds(30), "countdown"));
        ASSERT_TRUE(env.runUntilIdle());
        EXPECT_EQ(lastRequest("/infinitebrush/start")->param("remarks"), "1");
        EXPECT_EQ(lastRequest("/infinitebrush/start")->param("menu_id"), "20");
        EXPECT_EQ(events_, std::vector<std::string>{"1:20"});
        EXPECT_EQ(chances(), "0") << "the reload after the start shows the server's count";

        // Counting down: taps are refused or ignored; six digits, a second each.
        ui.tap(*page().tapTarget());
        ASSERT_TRUE(env.runUntilIdle());
        EXPECT_EQ(page().process(), 0);
        EXPECT_EQ(page().step(), 1);
        EXPECT_EQ(runCountdown(), (std::vector<int>{6, 5, 4, 3, 2, 1}));
        EXPECT_TRUE(page().startImg()->isHidden());
        EXPECT_EQ(page().step(), 2);
        EXPECT_TRUE(page().tapTarget()->isUserInteractionEnabled());

        // The tapping window: every tap counts although no chance is left; the tip flashes.
        long made = 0;
        for (const BarCase& bar : bars) {
            while (made < bar.taps) {
                tapTier();
                ++made;
                if (made == 1) {
                    EXPECT_EQ(page().step(), 3);
                    EXPECT_FALSE(page().tipsImg()->isHidden());
                    env.advance(plat::seconds(0.2));
                    EXPECT_TRUE(page().tipsImg()->isHidden());
                }
            }
            EXPECT_EQ(page().process(), bar.taps);
            EXPECT_TRUE(near(page().progressImg()->frame(), page().s(landscape ? bar.landscape : bar.portrait)))
                << bar.taps;
        }
        EXPECT_EQ(count("/infinitebrush/end"), ends);

        // Ending: the taps reported, the tier times the multiplier shown; the game holds until
        // the result closes.
        ASSERT_TRUE(env.runUntil([&] { return result() != nullptr; }, std::chrono::seconds(30), "result"));
        EXPECT_EQ(lastRequest("/infinitebrush/end")->param("remarks"), "31");
        EXPECT_EQ(result()->moneyLabel->text(), "￥90");
        EXPECT_EQ(page().step(), 3);
        EXPECT_TRUE(page().isStart());
        ui.tap(*result()->sureBtn);
        ASSERT_TRUE(env.runUntilIdle());
        EXPECT_EQ(result(), nullptr);
        EXPECT_EQ(page().step(), 1);
        EXPECT_FALSE(page().isStart());
        EXPECT_EQ(page().process(), 0);
        EXPECT_EQ(page().progressImg()->frame().size.width, 0);

        // Idle without chances: the tap opens the chances pop-up, no confirmation.
        tapTier();
        EXPECT_TRUE(chancesPop());
        EXPECT_EQ(ui.findAllOfClass<KXJHPopTipsView>().size(), 0u);
    }
}

TEST_F(TapGamePages, AGameWithoutTapsReportsOneAndAnOddMultiplierWinsNothing) {
    editTap([](opsim::Json& tap) { tap["multiplier"] = "倍"; });
    openGame(Form::Gifts);
    // Closing the confirmation gives the page back.
    tapTier();
    ui.tap(*ui.findOfClass<KXJHPopTipsView>()->closeBtn());
    ASSERT_TRUE(env.runUntilIdle());
    EXPECT_FALSE(page().isStart());
    EXPECT_EQ(count("/infinitebrush/start"), 0u);

    startGame();
    ASSERT_TRUE(env.runUntil([&] { return result() != nullptr; }, std::chrono::seconds(30), "result"));
    EXPECT_EQ(lastRequest("/infinitebrush/end")->param("remarks"), "1");
    EXPECT_EQ(result()->moneyLabel->text(), "￥0");
    ui.tap(*result()->closeBtn);
    ASSERT_TRUE(env.runUntilIdle());
    EXPECT_EQ(page().step(), 1);
    EXPECT_EQ(chances(), "1");
}

TEST_F(TapGamePages, ARefusedStartGivesThePageBackAndARefusedEndResetsIt) {
    for (const Form form : {Form::Gifts, Form::PorGifts}) {
        SCOPED_TRACE(windows_test::formName(form));
        freshWorld();
        editTap([](opsim::Json& tap) { tap["running"] = true; });  // the server still runs a game
        openGame(form);
        const std::size_t starts = count("/infinitebrush/start");
        tapTier();
        ui.tap(*ui.findOfClass<KXJHPopTipsView>()->sureBtn());
        ASSERT_TRUE(
            env.runUntil([&] { return count("/infinitebrush/start") > starts; }, std::chrono::seconds(30), "start"));
        ASSERT_TRUE(env.runUntilIdle());
        EXPECT_TRUE(page().startImg()->isHidden());
        EXPECT_EQ(page().step(), 1);
        EXPECT_FALSE(page().isStart());
        EXPECT_TRUE(page().tapTarget()->isUserInteractionEnabled());
        EXPECT_TRUE(page().selectedBtn()->isUserInteractionEnabled());
        EXPECT_EQ(chances(), "2") << "no reload after a refusal";

        // The player can try again; this time the server ends nothing it started, so the end is
        // refused and the page is idle again without a result.
        editTap([](opsim::Json& tap) { tap["running"] = false; });
        startGame();
        env.advance(plat::seconds(6));
        tapTier();
        editTap([](opsim::Json& tap) { tap["running"] = false; });
        const std::size_t ends = count("/infinitebrush/end");
        ASSERT_TRUE(env.runUntil([&] { return count("/infinitebrush/end") > ends; }, std::chrono::seconds(30), "end"));
        ASSERT_TRUE(env.runUntilIdle());
        EXPECT_EQ(result(), nullptr);
        EXPECT_EQ(page().step(), 1);
        EXPECT_FALSE(page().isStart());
        EXPECT_EQ(page().process(), 0);
        EXPECT_TRUE(page().tapTarget()->isUserInteractionEnabled());
    }
}

TEST_F(TapGamePages, ClosingTheWindowInTheCountdownOrWhileTappingStillEndsTheGame) {
    // Closed in the start countdown: the started game ends at once with one tap, so the chance
    // the start took is played, and the next window starts a new game.
    for (const Form form : {Form::Gifts, Form::PorGifts}) {
        SCOPED_TRACE(windows_test::formName(form));
        openFresh(form);
        const std::size_t starts = count("/infinitebrush/start"), ends = count("/infinitebrush/end");
        startGame();
        window_->closeClick();
        ASSERT_TRUE(env.runUntil([&] { return result() != nullptr; }, std::chrono::seconds(30), "result"));
        EXPECT_EQ(count("/infinitebrush/end"), ends + 1);
        EXPECT_EQ(lastRequest("/infinitebrush/end")->param("remarks"), "1");
        ASSERT_TRUE(env.advance(plat::seconds(20)));
        EXPECT_EQ(count("/infinitebrush/end"), ends + 1) << "the game ends once";
        ui.tap(*result()->closeBtn);
        ASSERT_TRUE(env.runUntilIdle());

        openGame(form);
        startGame();
        EXPECT_EQ(count("/infinitebrush/start"), starts + 2) << "the server took the new game";
        EXPECT_EQ(page().step(), 1) << "counting down a new game";
        window_->closeClick();
        ASSERT_TRUE(
            env.runUntil([&] { return count("/infinitebrush/end") == ends + 2; }, std::chrono::seconds(30), "end"));
        ASSERT_TRUE(env.runUntilIdle());
    }

    // Closed while tapping: the tapping window runs out and the end goes with the taps.
    openFresh(Form::Gifts);
    startGame();
    env.advance(plat::seconds(6));
    ASSERT_EQ(page().step(), 2);
    tapTier();
    tapTier();
    window_->closeClick();
    ASSERT_TRUE(env.runUntil([&] { return result() != nullptr; }, std::chrono::seconds(30), "result"));
    EXPECT_EQ(lastRequest("/infinitebrush/end")->param("remarks"), "2");
    EXPECT_EQ(result()->moneyLabel->text(), "￥90");
}

TEST_F(TapGamePages, AGameGoesOnWhileTheWindowShowsAnotherActivity) {
    open(Form::Gifts, {"20", "3"});
    auto w = std::dynamic_pointer_cast<KXJHGiftFrameView>(window_);
    ASSERT_TRUE(w);
    auto show = [&](std::size_t entry) {
        auto item = w->menuList()[entry];
        w->loadDataSourcesWithItem(item, 0);
        ASSERT_TRUE(env.runUntil([&] { return w->lastMenu() == item; }, std::chrono::seconds(30), "bound"));
        ASSERT_TRUE(env.runUntilIdle());
        ui.layout();
    };
    auto game = page();
    ASSERT_TRUE(game);
    startGame();
    show(1);  // the window cancels the keys of "20-", not the start countdown
    EXPECT_FALSE(page());
    env.advance(plat::seconds(6));
    EXPECT_EQ(game.step(), 2) << "the countdown ended off screen";
    ASSERT_TRUE(env.runUntil([&] { return result() != nullptr; }, std::chrono::seconds(30), "result"));
    EXPECT_EQ(lastRequest("/infinitebrush/end")->param("remarks"), "1");
    show(0);
    EXPECT_EQ(page().landscape, game.landscape) << "the same page comes back";
    EXPECT_TRUE(page().isStart()) << "in its game until the result closes";
    ui.tap(*result()->sureBtn);
    ASSERT_TRUE(env.runUntilIdle());
    EXPECT_EQ(page().step(), 1);
    EXPECT_FALSE(page().isStart());
}

struct TierCase {
    const char* name;
    Form form;
    const char* moneyList;
    std::int64_t select;
    std::size_t tiles;
    std::vector<std::size_t> live;      // tiles that take taps (portrait: tiles under a tap view)
    std::optional<std::size_t> target;  // the tile the pointer and selectedBtn follow
    plat::Rect lastTile;
    plat::Point pointer;
};

TEST_F(TapGamePages, TierTilesAndTheActiveTier) {
    const TierCase cases[] = {
        {"six in landscape",
         Form::Gifts,
         R"([6, "30", 98, 198, 328, 648])",
         30,
         6,
         {1},
         1,
         {109, 120, 104, 115},
         {238, 200}},
        {"two active, the later on the second row",
         Form::Gifts,
         R"([6, 30, 98, 198, 30])",
         30,
         5,
         {1, 4},
         4,
         {0, 120, 104, 115},
         {129, 315}},
        {"eight in portrait: six",
         Form::PorGifts,
         R"([6, 30, 98, 198, 328, 648, 1000, 2000])",
         648,
         6,
         {5},
         5,
         {145, 236, 104, 115},
         {307, 426}},
        {"no active tier", Form::Gifts, R"([6, 30])", 7, 2, {}, std::nullopt, {109, 0, 104, 115}, {}},
    };
    for (const TierCase& c : cases) {
        SCOPED_TRACE(c.name);
        openFresh(c.form, [&](opsim::Json& config) {
            config["money_list"] = opsim::Json::parse(c.moneyList);
            config["select_money"] = c.select;
        });
        const auto tiles = page().tiles();
        ASSERT_EQ(tiles.size(), c.tiles);
        EXPECT_TRUE(near(tiles.back()->frame(), page().s(c.lastTile)));
        EXPECT_EQ(tiles.front()->name->text(), "6元");
        std::vector<std::size_t> live;
        for (std::size_t i = 0; i < tiles.size(); ++i) {
            const auto hit = ui.hitTest(test::UiDriver::screenPoint(*tiles[i]));
            const bool takesTaps =
                hit && (hit == tiles[i] ? tiles[i]->isUserInteractionEnabled() : !hit->gestureRecognizers().empty());
            if (takesTaps) live.push_back(i);
        }
        EXPECT_EQ(live, c.live);
        const auto pointer = page().pointImg();
        if (!c.target) {
            EXPECT_EQ(pointer->superview(), nullptr);
            EXPECT_EQ(page().tapTarget(), nullptr);
            ui.tap(*page().buyButton());
            ASSERT_TRUE(env.runUntilIdle());
            EXPECT_TRUE(chancesPop()) << "the chances stay reachable";
            continue;
        }
        // The pointer bounces 3 points down and right from its place, which the bounce shows.
        const auto bounce = pointer->layer().animationForKey("positionAnimation");
        ASSERT_TRUE(bounce.has_value());
        const auto from = std::get<plat::Point>(*bounce->fromValue);
        const auto to = std::get<plat::Point>(*bounce->toValue);
        EXPECT_TRUE(
            near({from.x, from.y, to.x - from.x, to.y - from.y}, {page().s(c.pointer.x), page().s(c.pointer.y), 3, 3}));
        const auto selected = page().selectedBtn();
        EXPECT_TRUE(selected == tiles[*c.target] || selected->superview() == tiles[*c.target]);
    }
}

TEST_F(TapGamePages, TheRulesButtonShowsTheRules) {
    openGame(Form::PorGifts);
    ui.tap(*page().ruleBtn());
    ASSERT_TRUE(env.runUntilIdle());
    auto rules = ui.findOfClass<KXJHVoucherRuleView>();
    ASSERT_TRUE(rules);
    EXPECT_EQ(rules->content()->text(), tapMenu()["menu_info"]["config"]["rules"].get<std::string>());
}

}  // namespace
}  // namespace tap_game_test
