// The lucky card in the gift windows against the simulator: the page's counts, kinds, prizes and
// streak in both orientations; what start and the cards open; the flop from reveal to result on
// the virtual clock; the flip direction setting; the token shop's claims and purchases.
#include <cstdlib>
#include <fstream>
#include <type_traits>

#include "lucky_card_fixture.h"
#include "support/temp_dir.h"

namespace lucky_card_test {
namespace {

// Drives the lucky card page, its flop and its token shop by taps against the simulated server,
// then reads back views, recorded page events and request counts. Tests stage tokens and streaks
// in the simulator's state, and a reload brings them to the page. An answered pick or claim
// reaches the page as event 1 with the menu id, recorded as "1:19"; a buy button sends event 0
// with its pack. The flop's steps run on the virtual clock, so the tests advance it to the moment
// they want to look at.
class LuckyCardPages : public LuckyCardTest {
protected:
    // The prize tiles of the page, left to right, as "name@frame-art-kind".
    template <class Page>
    std::vector<std::string> prizes(Page& p) {
        std::vector<std::string> out;
        for (const auto& v : p.giftItemBg->subviews()) {
            auto tile = std::dynamic_pointer_cast<KXJHPropsButton>(v);
            // Other subviews and tiles without a model are skipped, so the list holds just the
            // tiles that carry a prize.
            if (!tile || !tile->model()) continue;
            // Any frame other than the platinum one is reported as "@zz", so a tile with no frame
            // art would read as supreme too.
            const bool platinum =
                tile->iconBg()->image() == plat::Image::named("ZIDUDIRE.bundle/gifts/card_frame_baiijin");
            out.push_back(tile->model()->name + (platinum ? "@bj" : "@zz"));
        }
        return out;
    }
    // Replaces both streaks at once, key "1" for platinum and "2" for supreme. The page on screen
    // does not follow until reload() is called.
    void setStreaks(int bj, int zz) {
        sim_->withState([&](opsim::Json& state) { state["props"]["flop"]["streak"] = {{"1", bj}, {"2", zz}}; });
    }
    void setTokens(int bj, int zz) {
        sim_->withState([&](opsim::Json& state) { state["props"]["flop"]["tokens"] = {{"1", bj}, {"2", zz}}; });
    }
    // Either pop-up may be absent. Waiting for idle lets the dismissal finish before the page is
    // used again.
    void closePopUps() {
        if (auto f = flop()) f->dissmiss();
        if (auto s = shop()) s->dissmiss();
        ASSERT_TRUE(env.runUntilIdle());
        ui.layout();
    }
};

TEST_F(LuckyCardPages, CountsKindsPrizesAndStreakInBothOrientations) {
    for (const Form form : {Form::Gifts, Form::PorGifts}) {
        SCOPED_TRACE(windows_test::formName(form));
        openFresh(form);
        // The generic lambda is compiled for both twin classes, so whatever it uses outside the if
        // constexpr must exist on both.
        onPage([&](auto& p) {
            EXPECT_TRUE(shown(*p.baijinLabel).ends_with(" x 3")) << shown(*p.baijinLabel);
            EXPECT_TRUE(shown(*p.zhizunLabel).ends_with(" x 1")) << shown(*p.zhizunLabel);
            EXPECT_TRUE(p.baijinButton->isSelected());
            EXPECT_TRUE(p.zhizunChooseImage->isHidden());
            EXPECT_EQ(p.isChoosebj, 1);
            // The menu lists five platinum prizes and one supreme; the page shows the first two
            // platinum ones and then the supreme one.
            EXPECT_EQ(prizes(p), (std::vector<std::string>{"白金一@bj", "白金二@bj", "至尊一@zz"}));
            EXPECT_DOUBLE_EQ(p.progressImg->frame().size.width, 0);
            // The fixed prize belongs to the selected kind: bj_items_curr while platinum is
            // chosen, zz_items_curr once supreme is.
            EXPECT_EQ(p.fixBtn->model()->name, "白金档奖");
            EXPECT_TRUE(p.baijinpointImage->layer().animationForKey("positionAnimation").has_value());
            // The twins have different header parts. The choice is made at compile time because a
            // plain if would also compile the accessors of the other twin.
            if constexpr (std::is_same_v<std::decay_t<decltype(p)>, KXJHLuckyCardCell>) {
                EXPECT_TRUE(p.titleLeftLine()->isHidden());
            } else {
                EXPECT_EQ(p.titleLabel()->text(), "幸运翻牌");
                EXPECT_TRUE(p.dayGiftImage()->isHidden());
            }
        });

        // A supreme streak of two selects supreme, fills two thirds and locks platinum out.
        setStreaks(0, 2);
        reload();
        onPage([&](auto& p) {
            EXPECT_TRUE(p.zhizunButton->isSelected());
            EXPECT_NEAR(p.progressImg->frame().size.width, p.progressBg->frame().size.width * 2 / 3, 1e-9);
            EXPECT_EQ(p.fixBtn->model()->name, "至尊档奖");
            ui.tap(*p.baijinButton);
            ASSERT_TRUE(env.runUntilIdle());
            EXPECT_TRUE(p.zhizunButton->isSelected()) << "a kind with a streak is not left";
            EXPECT_FALSE(flop());
        });
        // The streak is lost: supreme stays chosen, the fill empties.
        setStreaks(0, 0);
        reload();
        onPage([&](auto& p) {
            EXPECT_TRUE(p.zhizunButton->isSelected());
            EXPECT_DOUBLE_EQ(p.progressImg->frame().size.width, 0);
        });
    }
}

TEST_F(LuckyCardPages, StartOpensTheShopOrTheFlopOfTheSelectedKind) {
    openFresh(Form::Gifts);
    // Each case sets both kinds' counts, so tokens of the wrong kind are tried as well: in the
    // last one, five platinum tokens do not keep supreme from the shop.
    struct Case {
        const char* what;
        int bjCoin, zzCoin, bjStreak, zzStreak;
        bool tapSupremeFirst;
        const char* opens;  // "shop", "flop1" or "flop0"
    };
    const Case cases[] = {
        {"platinum without tokens or streak", 0, 3, 0, 0, false, "shop"},
        {"platinum streak without tokens", 0, 0, 2, 0, false, "flop1"},
        {"supreme with tokens", 0, 3, 0, 0, true, "flop0"},
        {"supreme without anything", 5, 0, 0, 0, true, "shop"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        setTokens(c.bjCoin, c.zzCoin);
        setStreaks(c.bjStreak, c.zzStreak);
        reload();
        onPage([&](auto& p) {
            // A reload without a streak keeps the previous case's selection, so platinum is chosen
            // directly here. A tap would not do, because tapping a card that is already selected
            // starts.
            p.setSelectButtons(p.baijinButton);
            // This first tap only selects supreme; the second one below finds it selected and
            // starts.
            if (c.tapSupremeFirst) ui.tap(*p.zhizunButton);
            ASSERT_TRUE(env.runUntilIdle());
            // Tapping the selected card starts as the start button does.
            ui.tap(c.tapSupremeFirst ? *p.zhizunButton : *p.startBtn);
        });
        ASSERT_TRUE(env.runUntilIdle());
        // The digit is the flop's cardtype, 1 when opened for platinum and 0 for supreme.
        const std::string opened = shop() ? "shop" : flop() ? "flop" + std::to_string(flop()->cardtype()) : "none";
        EXPECT_EQ(opened, c.opens);
        // A pop-up left open would be found again by shop() or flop() in the next case.
        closePopUps();
    }
    EXPECT_EQ(count("/getprop/luckflop"), 0u) << "opening a flop asks nothing";
}

// The fixture's outcomes are one win and then one miss, so the results follow the order of the
// picks and not the card tapped.
TEST_F(LuckyCardPages, AFlopRevealsShufflesAndReportsAWinThenAMiss) {
    openFresh(Form::Gifts);
    recordEvents();
    onPage([&](auto& p) { ui.tap(*p.startBtn); });
    ASSERT_TRUE(env.runUntilIdle());
    auto f = flop();
    ASSERT_TRUE(f);
    auto left = f->cardLeft(), right = f->cardRight();
    EXPECT_TRUE(shows(*left, f->art("back")) && shows(*right, f->art("back")));

    // The opening sequence: reveal at 0.5 s, face down at 1.5 s, shuffle at 2.5 s, live at 5 s.
    ASSERT_TRUE(env.advance(plat::seconds(0.5)));
    // The reveal shows left as empty and right as the prize, yet the pick of left below wins: the
    // reveal does not tell where the prize will be.
    EXPECT_TRUE(shows(*left, "ZIDUDIRE.bundle/gifts/card_baijin_emptybg"));
    EXPECT_TRUE(shows(*right, "ZIDUDIRE.bundle/gifts/card_baijin"));
    EXPECT_EQ(left->layer().animationForKey("oglFileAnimation")->subtype, "fromRight");
    ASSERT_TRUE(env.advance(plat::seconds(1.0)));
    EXPECT_TRUE(shows(*left, f->art("back")) && shows(*right, f->art("back")));
    ASSERT_TRUE(env.advance(plat::seconds(1.0)));
    EXPECT_TRUE(right->layer().animationForKey("positionAnimation").has_value());
    EXPECT_FALSE(left->isUserInteractionEnabled());
    // Each advance is relative to the last: 0.5 + 1.0 + 1.0 + 2.5 brings the flop to 5 s, when the
    // cards go live.
    ASSERT_TRUE(env.advance(plat::seconds(2.5)));
    ASSERT_TRUE(left->isUserInteractionEnabled() && right->isUserInteractionEnabled());

    // A pick: one request, whatever else is tapped before the result.
    ui.tap(*left);
    ui.tap(*right);
    ASSERT_TRUE(env.runUntil([&] { return !events_.empty(); }, std::chrono::seconds(30), "the flop answer"));
    ui.tap(*right);
    ASSERT_TRUE(env.runUntilIdle());
    EXPECT_EQ(count("/getprop/luckflop"), 1u);
    // "remarks" carries the kind picked for, here "1" for platinum.
    EXPECT_EQ(lastRequest("/getprop/luckflop")->param("remarks"), "1");
    EXPECT_EQ(lastRequest("/getprop/luckflop")->param("menu_id"), "19");
    EXPECT_EQ(events_, (std::vector<std::string>{"1:19"}));
    EXPECT_EQ(f->chooseButton(), left);
    EXPECT_TRUE(shows(*left, "ZIDUDIRE.bundle/gifts/card_baijin"));
    EXPECT_TRUE(f->restartButton()->isHidden());

    // The page behind follows: one token spent, the streak one step on.
    ASSERT_TRUE(env.runUntil(
        [&] {
            // onPage hands nothing back, so the result leaves the lambda through this captured
            // flag. The label is polled because the page changes only when its reload has been
            // answered.
            bool done = false;
            onPage([&](auto& p) { done = shown(*p.baijinLabel).ends_with(" x 2"); });
            return done;
        },
        std::chrono::seconds(30), "the reload"));
    onPage(
        [&](auto& p) { EXPECT_NEAR(p.progressImg->frame().size.width, p.progressBg->frame().size.width / 3, 1e-9); });

    // Two waits of 1.5 s follow: the result mark and the go-on button are there after the first,
    // the prize pop-up after the second.
    ASSERT_TRUE(env.advance(plat::seconds(1.5)));
    EXPECT_FALSE(f->resultImage()->isHidden());
    EXPECT_EQ(f->resultImage()->image(), plat::Image::named("ZIDUDIRE.bundle/gifts/card_guesscorrect"));
    // The asterisk that shown() adds means the button takes taps, while the cards themselves stay
    // locked until the next round.
    EXPECT_EQ(shown(*f->restartButton()), "继续翻牌*");
    EXPECT_FALSE(left->isUserInteractionEnabled());
    ASSERT_TRUE(env.advance(plat::seconds(1.5)));
    auto gift = ui.findOfClass<KXTurnTableGiftView>();
    ASSERT_TRUE(gift) << "the prizes 3 s after the answer";
    // Two is the length of the fixture's prize list.
    EXPECT_EQ(gift->dataArrM()->size(), 2u);
    EXPECT_EQ(gift->type(), 19);
    // The prize pop-up has to go before the flop is used again, and the check after the miss
    // relies on finding none.
    gift->dissmiss();
    ASSERT_TRUE(env.runUntilIdle());

    // Go on: the picked card turns back, the pair is shuffled again, the next pick misses.
    ui.tap(*f->restartButton());
    ASSERT_TRUE(env.runUntilIdle());
    EXPECT_TRUE(shows(*left, f->art("back")));
    EXPECT_TRUE(f->restartButton()->isHidden());
    // The second round has no reveal. Its 3.5 s match the stretch of the opening sequence from
    // face down at 1.5 s to live at 5 s.
    ASSERT_TRUE(env.advance(plat::seconds(3.5)));
    ASSERT_TRUE(right->isUserInteractionEnabled());
    ui.tap(*right);
    ASSERT_TRUE(
        env.runUntil([&] { return count("/getprop/luckflop") == 2; }, std::chrono::seconds(30), "the second pick"));
    ASSERT_TRUE(env.runUntilIdle());
    // Only the picked card is turned after a miss; the other stays face down.
    EXPECT_TRUE(shows(*right, "ZIDUDIRE.bundle/gifts/card_baijin_emptybg"));
    EXPECT_TRUE(shows(*left, f->art("back")));
    ASSERT_TRUE(env.advance(plat::seconds(3.5)));
    EXPECT_EQ(shown(*f->restartButton()), "重新开始*");
    EXPECT_EQ(f->resultImage()->image(), plat::Image::named("ZIDUDIRE.bundle/gifts/card_guesserror"));
    EXPECT_FALSE(ui.findOfClass<KXTurnTableGiftView>()) << "a miss has no prizes";
    // The miss also ends the streak, so the bar that stood at one third is empty again.
    onPage([&](auto& p) { EXPECT_DOUBLE_EQ(p.progressImg->frame().size.width, 0); });

    // After a miss the same button closes the flop instead of shuffling again, and it sends no
    // request.
    ui.tap(*f->restartButton());
    ASSERT_TRUE(env.runUntilIdle());
    EXPECT_FALSE(flop());
    EXPECT_EQ(count("/getprop/luckflop"), 2u);
}

TEST_F(LuckyCardPages, AnEarlyTapClosesTheFlopAndAClosedFlopStillShowsItsPrizes) {
    openFresh(Form::PorGifts);
    sim_->withState([](opsim::Json& state) { state["props"]["flop"]["outcomes"] = {true}; });
    onPage([&](auto& p) { ui.tap(*p.startBtn); });
    // Three seconds falls in the shuffle, two seconds before the cards go live.
    ASSERT_TRUE(env.advance(plat::seconds(3)));
    ASSERT_TRUE(flop());
    ui.tap(*flop()->cardLeft());  // not live yet: the tap reaches the background
    ASSERT_TRUE(env.runUntilIdle());
    EXPECT_FALSE(flop());
    ASSERT_TRUE(env.advance(plat::seconds(5)));  // the closed pop-up's steps run without effect

    onPage([&](auto& p) { ui.tap(*p.startBtn); });
    ASSERT_TRUE(env.advance(plat::seconds(5)));
    auto f = flop();
    ASSERT_TRUE(f);
    // Recording starts only now, so the first event seen is the answer to this pick.
    recordEvents();
    ui.tap(*f->cardRight());
    ASSERT_TRUE(env.runUntil([&] { return !events_.empty(); }, std::chrono::seconds(30), "the answer"));
    // The flop is closed between the answer and the moment its prizes are due. They must still
    // appear, so that delayed step has to outlive the pop-up.
    f->dissmiss();
    ASSERT_TRUE(env.runUntilIdle());
    EXPECT_FALSE(flop());
    ASSERT_TRUE(env.advance(plat::seconds(3)));
    auto gift = ui.findOfClass<KXTurnTableGiftView>();
    ASSERT_TRUE(gift);
    EXPECT_EQ(gift->sureBtn()->currentAttributedTitle()->string(), "一键领取");
    // One request in all: the early tap on the first flop sent none.
    EXPECT_EQ(count("/getprop/luckflop"), 1u);
}

// A request that fails without an answer leaves the flop waiting for a pick and the shop's row
// claimable; neither reports to the page.
TEST_F(LuckyCardPages, FailedRequestsLeaveThePopUpsAsTheyWere) {
    openFresh(Form::Gifts);
    sim_->addFault(opsim::Fault::malformedStatus("/props/getprop/luckflop"));
    sim_->addFault(opsim::Fault::malformedStatus("/props/luckflop/get"));
    recordEvents();
    onPage([&](auto& p) { ui.tap(*p.startBtn); });
    ASSERT_TRUE(env.advance(plat::seconds(5)));
    auto f = flop();
    ASSERT_TRUE(f);
    ui.tap(*f->cardLeft());
    ASSERT_TRUE(env.runUntil([&] { return count("/getprop/luckflop") == 1; }, std::chrono::seconds(30), "the pick"));
    // The count only tells that the request was made. The extra two seconds give the failed answer
    // time to be handled before checking that nothing changed.
    ASSERT_TRUE(env.advance(plat::seconds(2)));
    EXPECT_TRUE(events_.empty());
    EXPECT_TRUE(f->restartButton()->isHidden());
    EXPECT_TRUE(shows(*f->cardLeft(), f->art("back")));
    ui.tap(*f->cardRight());  // the player may pick again
    ASSERT_TRUE(
        env.runUntil([&] { return count("/getprop/luckflop") == 2; }, std::chrono::seconds(30), "a second pick"));
    f->dissmiss();
    ASSERT_TRUE(env.runUntilIdle());

    auto s = openShop();
    ASSERT_TRUE(s);
    auto first = shopRow(*s, 0);
    ASSERT_TRUE(first);
    ui.tap(*first->getBtn);
    ASSERT_TRUE(env.runUntil([&] { return count("/luckflop/get") == 1; }, std::chrono::seconds(30), "the claim"));
    // events_ is not cleared in this test, so the single "1:19" expected below also shows that
    // neither pick reported anything.
    ASSERT_TRUE(env.runUntil([&] { return !events_.empty(); }, std::chrono::seconds(30), "the reload"));
    ASSERT_TRUE(env.runUntilIdle());
    // The caption still ends in the asterisk, so the row can be claimed again.
    EXPECT_EQ(shown(*first->getBtn), "领 取*");
    // The claim's answer is lost: the player is told and the page reloads.
    EXPECT_EQ(events_, std::vector<std::string>{"1:19"});
    ASSERT_EQ(overlay_->toasts().size(), 1u);
    // The lost answer brings no message of its own, and the toast must not show a formatted null
    // in its place.
    EXPECT_NE(overlay_->toasts()[0], "(null)");
}

// The flip direction comes from "roation" of the configuration, read at every flip.
TEST_F(LuckyCardPages, TheConfiguredRoationChoosesTheFlipDirection) {
    stage(frame_test::kWidePhone, plat::InterfaceOrientation::Portrait);
    test::TempDir dir;
    const char* old = std::getenv("GAME_RESOURCES_DIR");
    // Copied into a string because setenv may invalidate the pointer that getenv returned.
    const std::string saved = old ? old : "";
    ::setenv("GAME_RESOURCES_DIR", dir.path().c_str(), 1);
    struct Case {
        const char* value;  // plist body; "" for no key
        const char* subtype;
    };
    // An integer 1 and a string "1" both flip from the bottom; 0, 2 and a missing key all flip
    // from the right.
    const Case cases[] = {
        {"<key>roation</key><integer>1</integer>", "fromBottom"},
        {"<key>roation</key><string>1</string>", "fromBottom"},
        {"<key>roation</key><string>0</string>", "fromRight"},
        {"<key>roation</key><integer>2</integer>", "fromRight"},
        {"", "fromRight"},
    };
    // One view serves all the cases, so a direction remembered from an earlier flip would fail the
    // later ones.
    auto f = KXJHThumbCardView::create();
    f->startWithType(2);
    EXPECT_EQ(f->remark(), "2");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        // The temporary stream truncates the file and closes it at the end of the statement, so
        // the whole plist is on disk before the flip reads it.
        std::ofstream(dir.path() / "KXJHPLIST.plist")
            << R"(<?xml version="1.0" encoding="UTF-8"?><plist version="1.0"><dict>)" << c.value << "</dict></plist>";
        f->animationWithView(*f->cardLeft(), f->art("prize"));
        const auto flip = f->cardLeft()->layer().animationForKey("oglFileAnimation");
        ASSERT_TRUE(flip);
        EXPECT_EQ(flip->subtype, c.subtype);
        EXPECT_DOUBLE_EQ(flip->duration, 0.5);
    }
    ::setenv("GAME_RESOURCES_DIR", saved.c_str(), 1);
}

TEST_F(LuckyCardPages, TheTokenShopClaimsFreeTokensAndTurnsPurchasesIntoOrders) {
    openFresh(Form::Gifts);
    recordEvents();
    auto s = openShop();
    ASSERT_TRUE(s);
    // Captures s by reference, so after the shop is reopened at the end of the test the same
    // lambda reads the new one. A row without a cell gives "-".
    const auto rows = [&] {
        ui.layout();
        std::vector<std::string> out;
        for (long r = 0; r < static_cast<long>(s->listArray().size()); ++r) {
            auto row = shopRow(*s, r);
            out.push_back(row ? row->contentLabel->text() + "|" + shown(*row->getBtn) : "-");
        }
        return out;
    };
    // The captions follow is_get in the fixture: 1 gives a live claim button, 2 reads as claimed,
    // and 0 and 3 both read as not reached.
    EXPECT_EQ(rows(), (std::vector<std::string>{
                          "在线30分钟，可获得1个白金令牌。|领 取*", "在线60分钟，可获得2个白金令牌。|未达成",
                          "在线90分钟，可获得3个白金令牌。|已领取", "在线120分钟，可获得4个白金令牌。|未达成"}));
    auto first = shopRow(*s, 0);
    ASSERT_TRUE(first);
    ui.tap(*first->getBtn);
    ASSERT_TRUE(env.runUntil([&] { return !events_.empty(); }, std::chrono::seconds(30), "the claim"));
    const auto claim = lastRequest("/luckflop/get");
    ASSERT_TRUE(claim);
    // The claim names its rule by the online minutes, 30 for the first row.
    EXPECT_EQ(claim->param("good_id"), "30");
    EXPECT_EQ(claim->param("remarks"), "1");
    EXPECT_EQ(claim->param("menu_id"), "19");
    EXPECT_EQ(events_, (std::vector<std::string>{"1:19"}));
    ui.layout();
    // The row is fetched again because the table may show it in a different cell after the claim.
    first = shopRow(*s, 0);
    ASSERT_TRUE(first);
    EXPECT_EQ(shown(*first->getBtn), "已领取");
    ui.tap(*first->getBtn);
    ASSERT_TRUE(env.runUntilIdle());
    EXPECT_EQ(count("/luckflop/get"), 1u);

    // Each buy button to its pack; a pack the server lists twice is bought once.
    struct Buy {
        std::shared_ptr<plat::Button> button;
        std::vector<std::string> events;
    };
    // Packs 193 and 195 are both supreme at 10. The one-supreme button must send 193 alone, so a
    // second event for 195 would fail the comparison.
    const Buy buys[] = {
        {s->baijin_one, {"0:191/白金令牌/1"}},
        {s->baijin_ten, {"0:192/白金令牌/10"}},
        {s->zhizun_one, {"0:193/至尊令牌/10"}},
        {s->zhizun_ten, {"0:194/至尊令牌/100"}},
    };
    ASSERT_TRUE(env.advance(plat::seconds(1.5)));
    recordEvents();  // the reload handed the page the window's handler again
    std::size_t orders = delegate_->orders.size();
    for (const Buy& b : buys) {
        events_.clear();
        ui.tap(*b.button);
        // Waits for the order count to grow past the baseline, which moves on after each button so
        // that an earlier order cannot satisfy a later wait.
        ASSERT_TRUE(env.runUntil([&] { return delegate_->orders.size() >= orders + b.events.size(); },
                                 std::chrono::seconds(30), "the orders"));
        EXPECT_EQ(events_, b.events);
        orders = delegate_->orders.size();
    }
    const plat::Json last = plat::Json::parse(delegate_->orders.back());
    EXPECT_EQ(plat::describeAt(last, "good_id"), "194");
    EXPECT_EQ(plat::describeAt(last, "money"), "100");
    EXPECT_TRUE(shop()) << "the shop stays open";

    // A shop opened after the reload shows the claim taken.
    s->dissmiss();
    ASSERT_TRUE(env.runUntilIdle());
    s = openShop();
    ASSERT_TRUE(s);
    EXPECT_EQ(rows().at(0), "在线30分钟，可获得1个白金令牌。|已领取");
}

// Free-token rows claim once per tap, and a claimed row stays claimed when the table reuses it.
TEST_F(LuckyCardPages, AFreeTokenRowClaimsOncePerTapAndStaysClaimedAfterScrolling) {
    for (const Form form : {Form::Gifts, Form::PorGifts}) {
        SCOPED_TRACE(windows_test::formName(form));
        openFresh(form);
        // The recorded events belong to the fixture and last across both forms, so the first
        // form's "1:19" has to be dropped.
        events_.clear();
        recordEvents();
        auto s = openShop();
        ASSERT_TRUE(s);
        // A baseline, so the checks below count this form's claims only.
        const std::size_t claims = count("/luckflop/get");
        // The answer is held for 300 ms so that the second tap lands while the first claim is
        // still pending.
        auto held = opsim::Fault::delayed("/props/luckflop/get", std::chrono::milliseconds(300));
        held.times = 1;
        sim_->addFault(held);
        auto first = shopRow(*s, 0);
        ASSERT_TRUE(first);
        ui.tap(*first->getBtn);
        ASSERT_TRUE(
            env.runUntil([&] { return count("/luckflop/get") == claims + 1; }, std::chrono::seconds(30), "the claim"));
        // The row must ignore this tap: the claim count stays one above the baseline after the
        // answer.
        ui.tap(*first->getBtn);
        ASSERT_TRUE(env.runUntil([&] { return !events_.empty(); }, std::chrono::seconds(30), "the answer"));
        ASSERT_TRUE(env.runUntilIdle());
        EXPECT_EQ(count("/luckflop/get"), claims + 1);
        EXPECT_EQ(events_, std::vector<std::string>{"1:19"});

        // Out of sight and back: the row shows the claim, whichever cell it is now.
        s->tableView->setContentOffset({0, s->tableView->contentSize().height});
        ui.layout();
        s->tableView->setContentOffset({0, 0});
        ui.layout();
        auto row = shopRow(*s, 0);
        ASSERT_TRUE(row);
        EXPECT_EQ(shown(*row->getBtn), "已领取");
        s->dissmiss();
        ASSERT_TRUE(env.runUntilIdle());
    }
}

}  // namespace
}  // namespace lucky_card_test
