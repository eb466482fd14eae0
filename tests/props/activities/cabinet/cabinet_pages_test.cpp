// The resource cabinet and the sponsor tiers in both props mall windows against the simulator:
// the activation tier rule over every kind of tier, the free-activation countdowns on the virtual
// clock, claims, paid activations that become orders, lists that shrink or end, and the item and
// prize buttons.
#include "cabinet_fixture.h"

#include "kit/scaling.h"

namespace cabinet_test {
namespace {

// The three views of a tier's state: state button, grey button, countdown.
struct Seen {
    // An empty string stands for a view that shows nothing, so one value tells which of the three
    // are on show and what they say.
    std::string state, grey, count;
    // Equality member by member lets a whole vector of tiers be compared in one expectation, and
    // the stream operator makes a mismatch readable.
    friend bool operator==(const Seen&, const Seen&) = default;
    friend std::ostream& operator<<(std::ostream& o, const Seen& s) {
        return o << "{" << s.state << "|" << s.grey << "|" << s.count << "}";
    }
};
// Compares the corner and the size number by number with a small tolerance, because design units
// multiplied by a scale need not come out exactly equal. The class name in the message tells which
// view is off.
void expectFrame(const plat::View& view, const plat::Rect& expected) {
    const plat::Rect r = view.frame();
    for (const auto& [a, b] : {std::pair{r.minX(), expected.minX()}, std::pair{r.minY(), expected.minY()},
                               std::pair{r.width(), expected.width()}, std::pair{r.height(), expected.height()}}) {
        EXPECT_NEAR(a, b, 1e-6) << view.className();
    }
}

Seen seen(const plat::Button& state, const plat::Button& grey, const plat::Label& count) {
    return {shown(state), shown(grey), shown(count)};
}

class CabinetPages : public CabinetTest {
protected:
    // What each tier shows, in list order: the cabinet by selecting each item, the sponsor pages
    // by reading each view or row.
    std::vector<Seen> tierStates(Form form, const std::string& id) {
        // Tiers are read in list order and unused views are skipped, so the result has one entry
        // for each tier on show and its length is checked along with the texts.
        std::vector<Seen> out;
        if (id == "11") {
            auto* state = cabinet(form);
            const auto& t = *state->tierButtons;
            for (std::size_t i = 0; i < state->welfarecellArray.size(); ++i) {
                if (state->welfarecellArray[i]->isHidden()) continue;
                // The cabinet has one set of tier buttons for its items, so an item must be
                // selected before its state can be read. After the call the last visible item
                // stays selected.
                selectItem(form, i);
                out.push_back(seen(*t.stateBtn, *t.disableBtn, *t.countLabel));
            }
        } else if (form == Form::Mall) {
            for (const auto& v : page<KXSponsorVIPPropsCell>()->welfarecellArray) {
                if (!v->isHidden()) out.push_back(seen(*v->stateBtn(), *v->disableBtn(), *v->countLabel()));
            }
        } else {
            // Rows come from the table's visible part, so a tier below the window is absent here
            // although the table counts a row for it.
            for (const auto& r : rows())
                out.push_back(seen(*r->stateBtn(), *r->disableBtn(), *r->countLabel()));
        }
        return out;
    }
};

TEST_F(CabinetPages, EveryKindOfTierShowsItsButtonsInBothOrientations) {
    // The two states without a countdown: a claimable tier has just the state button, a taken one
    // just the grey button.
    const Seen claim{"一键领取", "", ""}, claimed{"", "已领取", ""};
    struct Case {
        Form form;
        const char* id;
        std::vector<Seen> expected;
    };
    // The activation pair shows both buttons, with the price on the state button and the free
    // activation on the grey one. The last sponsor tier has the pair but no countdown, so its
    // third string is empty.
    const std::vector<Case> cases{
        {Form::Mall,
         "11",
         {claim, {"30元激活", "免费激活", "1天1时1分"}, claimed, {"98元激活", "免费激活", "0天0时2分"}}},
        {Form::PorMall,
         "11",
         {claim, {"30元激活", "免费激活", "1天1时1分"}, claimed, {"98元激活", "免费激活", "0天0时2分"}}},
        {Form::Mall, "14", {claim, {"30元激活", "免费激活", "0天1时0分"}, claimed, {"98元激活", "免费激活", ""}}},
        // The fifth row lies below the portrait table's window.
        {Form::PorMall, "14", {claim, {"30元激活", "免费激活", "0天1时0分"}, claimed, {"98元激活", "免费激活", ""}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(windows_test::formName(c.form)) + " " + c.id);
        openFresh(c.form, c.id);
        EXPECT_EQ(tierStates(c.form, c.id), c.expected);
    }
}

// A lone button and a pair use different places, so the tests read both a claimable tier and an
// activation tier. Frames are given in design units and multiplied by the scale of the
// orientation.
TEST_F(CabinetPages, TheStateButtonsSitWhereEachOrientationPutsThem) {
    // Claimable and the activation pair, in design units of each parent.
    openFresh(Form::Mall, "11");
    auto l = page<KXResourceCabinetCell>();
    const double fl = scaling::landscapeScale();
    expectFrame(*l->stateBtn(), plat::Rect{62 * fl, 189 * fl, 68 * fl, 26 * fl});
    // Selecting the second item moves the same state button from x 62 to x 27 to make room: it
    // ends at 27 + 68 = 95, and the grey button starts at 108. The countdown ends at 48 + 128 =
    // 176, the grey button's right edge, and at 177 + 12 = 189, where the buttons begin.
    ui.tap(*l->welfarecellArray[1]);
    expectFrame(*l->stateBtn(), plat::Rect{27 * fl, 189 * fl, 68 * fl, 26 * fl});
    expectFrame(*l->disableBtn(), plat::Rect{108 * fl, 189 * fl, 68 * fl, 26 * fl});
    expectFrame(*l->countLabel(), plat::Rect{48 * fl, 177 * fl, 128 * fl, 12 * fl});

    openFresh(Form::Mall, "14");
    // Sponsor tiers have a view each, so nothing is selected here. In the pair the state button
    // ends at 6 + 44 = 50 and the grey one starts at 55; the claimable first tier has its lone
    // button at x 32.
    auto view = page<KXSponsorVIPPropsCell>()->welfarecellArray[1];
    expectFrame(*view->stateBtn(), plat::Rect{6 * fl, 186 * fl, 44 * fl, 16 * fl});
    expectFrame(*view->disableBtn(), plat::Rect{55 * fl, 186 * fl, 44 * fl, 16 * fl});
    expectFrame(*page<KXSponsorVIPPropsCell>()->welfarecellArray[0]->stateBtn(),
                plat::Rect{32 * fl, 186 * fl, 44 * fl, 16 * fl});
    // The embossed title of a sponsor tier.
    const auto title = view->stateBtn()->currentAttributedTitle();
    // Both the title and its shadow are optional, so they are asserted before they are read; a
    // missing one stops the test instead of being dereferenced.
    ASSERT_TRUE(title);
    ASSERT_TRUE(title->attributesAt(0).shadow);
    EXPECT_EQ(title->attributesAt(0).shadow->color, plat::Color::rgb255(252, 232, 109));

    openFresh(Form::PorMall, "14");
    const double fp = scaling::portraitScale();
    // A portrait row stacks the pair instead of setting it side by side: the countdown from 25 to
    // 37, the grey button from 40 to 66 and the state button from 75, all at x 216.
    auto row = rows().at(1);
    expectFrame(*row->stateBtn(), plat::Rect{216 * fp, 75 * fp, 68 * fp, 26 * fp});
    expectFrame(*row->disableBtn(), plat::Rect{216 * fp, 40 * fp, 68 * fp, 26 * fp});
    expectFrame(*row->countLabel(), plat::Rect{216 * fp, 25 * fp, 68 * fp, 12 * fp});

    openFresh(Form::PorMall, "11");
    auto p = page<KXPorResourceCabinetCell>();
    expectFrame(*p->stateBtn(), plat::Rect{190 * fp, 325 * fp, 88 * fp, 34 * fp});
}

// Two countdowns run at once while the cabinet has a single label, so this test switches between
// the items and checks that the label follows the selected one.
TEST_F(CabinetPages, CabinetCountdownsWriteOnlyForTheSelectedItemAndReportTheirItem) {
    for (const Form form : {Form::Mall, Form::PorMall}) {
        SCOPED_TRACE(windows_test::formName(form));
        openFresh(form, "11");
        KXJHCabinetState* state = cabinet(form);
        events_.clear();
        recordEvents(*cell(form, "11"));
        // A timer's key is the menu id, a dash, the tier id and the tier's title. The claimable
        // and the taken item have no countdown and so no key.
        EXPECT_EQ(KXJHCountdown::shareInstance().timerDictionary(),
                  (std::vector<std::string>{"11-1102白银柜", "11-1104钻石柜"}));
        EXPECT_EQ(state->timecellArray.size(), 2u);
        selectItem(form, 1);
        EXPECT_EQ(shown(*state->tierButtons->countLabel), "1天1时1分") << "the item's own time at once";
        // The text has no seconds, so one second changes nothing. After 61 seconds in all the
        // minute has turned and 1天1时1分 becomes 1天1时0分.
        ASSERT_TRUE(env.advance(plat::seconds(1)));
        EXPECT_EQ(shown(*state->tierButtons->countLabel), "1天1时1分");
        ASSERT_TRUE(env.advance(plat::seconds(60)));
        EXPECT_EQ(shown(*state->tierButtons->countLabel), "1天1时0分");
        // The diamond item has been counting while another was selected: it began with two
        // minutes, and 120 - 1 - 60 - 1 = 58 seconds remain, which is written as zero minutes.
        selectItem(form, 3);
        ASSERT_TRUE(env.advance(plat::seconds(1)));
        EXPECT_EQ(shown(*state->tierButtons->countLabel), "0天0时0分") << "58 s left of the diamond item";
        EXPECT_TRUE(events_.empty());
        // The end of the diamond item's countdown refreshes with its id, and the window reloads.
        const std::size_t loads = count("/newmenu/index");
        // Sixty seconds cover the 58 that are left, so the countdown ends inside this step. The
        // load count is taken before it, because the reload may be asked for while the clock is
        // still moving.
        ASSERT_TRUE(env.advance(plat::seconds(60)));
        ASSERT_TRUE(env.runUntil([&] { return count("/newmenu/index") > loads; }, std::chrono::seconds(30), "reload"));
        // Comparing the whole list also proves that the end was reported once and that the silver
        // item, still counting, reported nothing.
        EXPECT_EQ(events_, std::vector<std::string>{"1:1104"});
    }
}

// Covers what sets sponsor countdowns apart from the cabinet's: the event at the end carries the
// menu id, and a view may be given another tier while the earlier tier's timer is still running.
TEST_F(CabinetPages, SponsorCountdownEndsRefreshWithTheMenuIdAndAReusedRowShowsOnlyItsOwnTime) {
    for (const Form form : {Form::Mall, Form::PorMall}) {
        SCOPED_TRACE(windows_test::formName(form));
        openFresh(form, "14");
        events_.clear();
        recordEvents(*cell(form, "14"));
        EXPECT_EQ(KXJHCountdown::shareInstance().timerDictionary(), std::vector<std::string>{"14-1402赞助二"});
        ASSERT_TRUE(env.advance(plat::seconds(60)));
        // The shared pointer keeps hold of the same buttons through the rebinding below, so the
        // label read afterwards is the one the first tier was writing to.
        std::shared_ptr<KXJHTierButtons> counting =
            form == Form::Mall ? page<KXSponsorVIPPropsCell>()->welfarecellArray[1]->tierButtons
                               : rows().at(1)->tierButtons;
        EXPECT_EQ(shown(*counting->countLabel), "0天0时59分");

        // The view that counted now shows another tier: the old tier's ticks leave it alone.
        if (form == Form::Mall) {
            // The model is set directly on the view, past the page's own list, so the timer of
            // 1402 goes on. Had its ticks still reached the label, it would read 58 minutes after
            // the next two seconds instead of zero.
            page<KXSponsorVIPPropsCell>()->welfarecellArray[1]->setModel(
                std::make_shared<RPList>(RPList{0, 30, "1499", "借用", "", "1", "", "", 0, 0, 0, 0, {}, {}}));
        } else {
            rows().at(1)->bindWithModel(
                std::make_shared<RPList>(RPList{0, 30, "1499", "借用", "", "1", "", "", 0, 0, 0, 0, {}, {}}));
        }
        ASSERT_TRUE(env.advance(plat::seconds(2)));
        EXPECT_EQ(shown(*counting->countLabel), "0天0时0分") << "the borrowed tier's own time";
        const std::size_t loads = count("/newmenu/index");
        // The borrowed tier's time runs out within these thirty seconds, while 1402 still has most
        // of its hour left, so the refresh that follows belongs to the borrowed tier.
        ASSERT_TRUE(env.advance(plat::seconds(30)));
        ASSERT_TRUE(env.runUntil([&] { return count("/newmenu/index") > loads; }, std::chrono::seconds(30), "reload"));
        // The list is asserted to hold something first, since calling front() on an empty vector
        // is undefined.
        ASSERT_FALSE(events_.empty());
        EXPECT_EQ(events_.front(), "1:14") << "a tier's end asks for the menu, not the tier";
    }
}

// A portrait row scrolled out and back is bound again: its tier's time goes on, it does not
// start over; a reload counts from the server's time again.
TEST_F(CabinetPages, ASponsorRowScrolledBackKeepsItsRunningTime) {
    openFresh(Form::PorMall, "14");
    auto p = page<KXPorSponsorVIPPropsCell>();
    // The tier starts at one hour, so eleven minutes leave 49. A countdown that started over would
    // show a full hour again, which is easy to tell from this.
    ASSERT_TRUE(env.advance(plat::seconds(11 * 60)));
    // The row is looked up by the tier's id and not by its position, because scrolling changes
    // which rows are on screen and which tier a row carries.
    auto counting = [&]() -> std::string {
        for (const auto& row : rows()) {
            if (row->model()->ID == "1402") return shown(*row->tierButtons->countLabel);
        }
        return "off screen";
    };
    EXPECT_EQ(counting(), "0天0时49分");
    // Scrolls the second tier's row out of the window. The check that it is really gone matters:
    // without it, the 49 minutes after scrolling back would prove nothing about binding the row
    // again.
    p->tableView->setContentOffset({0, p->s(250)});
    settle();
    EXPECT_EQ(counting(), "off screen");
    p->tableView->setContentOffset({0, 0});
    settle();
    EXPECT_EQ(counting(), "0天0时49分");
    ASSERT_TRUE(env.advance(plat::seconds(60)));
    EXPECT_EQ(counting(), "0天0时48分");
    // The simulator's data was not changed, so the reload brings back the full hour. Scrolling
    // keeps the running time, a reload replaces it: 48 minutes become 60.
    reload();
    EXPECT_EQ(counting(), "0天1时0分");
}

// Follows a claim from the tap through the request to the reloaded page, then repeats it with a
// tier that was taken behind the page's back.
TEST_F(CabinetPages, AClaimPostsTheTierAndTheReloadShowsItTaken) {
    struct Case {
        Form form;
        const char* id;
        const char* path;
        const char* tier;
    };
    for (const Case& c :
         {Case{Form::Mall, "11", "/getprop/infinite", "1101"}, Case{Form::PorMall, "11", "/getprop/infinite", "1101"},
          Case{Form::Mall, "14", "/getprop/supportpower", "1401"},
          Case{Form::PorMall, "14", "/getprop/supportpower", "1401"}}) {
        SCOPED_TRACE(std::string(windows_test::formName(c.form)) + " " + c.id);
        openFresh(c.form, c.id);
        std::shared_ptr<plat::Button> button;
        // The grey button is read through a function because it is needed after the reload. The
        // portrait version asks for the rows again then, since the row that shows the tier may be
        // another object by that time.
        std::function<std::string()> grey;
        if (c.id == std::string("11")) {
            auto* state = cabinet(c.form);
            button = state->tierButtons->stateBtn;
            grey = [state] { return shown(*state->tierButtons->disableBtn); };
        } else if (c.form == Form::Mall) {
            auto view = page<KXSponsorVIPPropsCell>()->welfarecellArray[0];
            button = view->stateBtn();
            grey = [view] { return shown(*view->disableBtn()); };
        } else {
            button = rows().at(0)->stateBtn();
            grey = [this] { return shown(*rows().at(0)->disableBtn()); };
        }
        ASSERT_EQ(shown(*button), "一键领取");
        const std::size_t loads = count("/newmenu/index");
        ui.tap(*button);
        // The reload follows the claim's answer, so waiting for it covers both. After settling,
        // the request, the message and the buttons can be read in their final state.
        ASSERT_TRUE(env.runUntil([&] { return count("/newmenu/index") > loads; }, std::chrono::seconds(30), "refresh"));
        settle();
        const auto claim = lastRequest(c.path);
        ASSERT_TRUE(claim);
        EXPECT_EQ(claim->param("menu_id"), c.id);
        // The tier's id is expected in both fields, while `menu_id` carries the page's id.
        EXPECT_EQ(claim->param("good_id"), c.tier);
        EXPECT_EQ(claim->param("remarks"), c.tier);
        EXPECT_EQ(overlay_->toasts(), std::vector<std::string>{"领取成功"});
        EXPECT_EQ(grey(), "已领取");
        EXPECT_TRUE(button->isHidden());
        EXPECT_TRUE(delegate_->orders.empty());
    }

    // Claimed elsewhere meanwhile: the refusal is told, shows no success and asks for no reload.
    openFresh(Form::Mall, "14");
    // Changes the simulator's list without a reload, so the page still shows the claim button for
    // a tier the server now counts as taken.
    editTiers("14", [](opsim::Json& list) { list[0]["prop_get"] = 1; });
    const std::size_t loads = count("/newmenu/index"), claims = count("/getprop/supportpower");
    ui.tap(*page<KXSponsorVIPPropsCell>()->welfarecellArray[0]->stateBtn());
    // There are two waits because the request is counted before its answer is shown. The tap is
    // known to have been sent once the first ends, and the refusal to have arrived once the second
    // does.
    ASSERT_TRUE(
        env.runUntil([&] { return count("/getprop/supportpower") > claims; }, std::chrono::seconds(30), "claim"));
    ASSERT_TRUE(env.runUntil([&] { return !overlay_->toasts().empty(); }, std::chrono::seconds(30), "told"));
    settle();
    EXPECT_EQ(overlay_->toasts(), std::vector<std::string>{"已领取"});
    // Checked after settling, so that a reload caused by the refusal would have had time to be
    // counted.
    EXPECT_EQ(count("/newmenu/index"), loads);
}

TEST_F(CabinetPages, APaidActivationBecomesAnOrderOfThatTierAndNoClaim) {
    for (const Form form : {Form::Mall, Form::PorMall}) {
        for (const char* id : {"11", "14"}) {
            SCOPED_TRACE(std::string(windows_test::formName(form)) + " " + id);
            openFresh(form, id);
            // The delegate's orders are cleared for each round, since the wait below ends as soon
            // as the list holds anything and an order of an earlier round would end it at once.
            delegate_->orders.clear();
            std::shared_ptr<plat::Button> buy;
            if (id == std::string("11")) {
                selectItem(form, 1);
                buy = cabinet(form)->tierButtons->stateBtn;
            } else {
                buy = form == Form::Mall ? page<KXSponsorVIPPropsCell>()->welfarecellArray[1]->stateBtn()
                                         : rows().at(1)->stateBtn();
            }
            ASSERT_EQ(shown(*buy), "30元激活");
            ui.tap(*buy);
            // Waits for the order to reach the delegate and not just for the request, because the
            // text parsed below exists only after that step.
            ASSERT_TRUE(env.runUntil([&] { return !delegate_->orders.empty(); }, std::chrono::seconds(30), "order"));
            const auto order = lastRequest("/neworder/index");
            ASSERT_TRUE(order);
            const std::string tier = id == std::string("11") ? "1102" : "1402";
            EXPECT_EQ(order->param("menu_id"), id);
            EXPECT_EQ(order->param("good_id"), tier);
            EXPECT_EQ(order->param("remarks"), tier);
            // The delegate receives the order as JSON text, with the price as the string "30" and
            // not as a number.
            const auto text = plat::Json::parse(delegate_->orders.back());
            EXPECT_EQ(text["good_id"], tier);
            EXPECT_EQ(text["good_name"], id == std::string("11") ? "白银柜" : "赞助二");
            EXPECT_EQ(text["money"], "30");
            // No tap in this test is a claim, so both claim paths must still be at zero in each
            // round.
            EXPECT_EQ(count("/getprop/infinite") + count("/getprop/supportpower"), 0u);
        }
    }
}

// The selection is an index, so a shorter list can leave it pointing past the end. With index 3
// and two items left, the page must go back to index 0.
TEST_F(CabinetPages, ACabinetListThatShrinksUnderTheSelectionSelectsTheFirstItem) {
    for (const Form form : {Form::Mall, Form::PorMall}) {
        SCOPED_TRACE(windows_test::formName(form));
        openFresh(form, "11");
        auto* state = cabinet(form);
        selectItem(form, 3);
        if (form == Form::PorMall) {
            auto p = page<KXPorResourceCabinetCell>();
            // The clock moves on a second so that the offset is read after the list has come to
            // rest.
            ASSERT_TRUE(env.advance(plat::seconds(1)));
            EXPECT_DOUBLE_EQ(p->leftScrollView->contentOffset().y, p->s(58)) << "the design's offset";
        }
        ASSERT_EQ(state->selectmodel->ID, "1104");
        // The two remaining items are put in reverse order on purpose. Selecting the first item of
        // the new list gives 1102, while holding on to the old first item would give 1101, so the
        // two can be told apart.
        editTiers("11", [](opsim::Json& list) { list = opsim::Json::array({list[1], list[0]}); });
        reload();
        std::vector<bool> visible, selected;
        for (const auto& b : state->welfarecellArray) {
            visible.push_back(!b->isHidden());
            selected.push_back(b->isSelected());
        }
        // The page keeps its four buttons and hides those without an item. The selected flag must
        // also be gone from the hidden fourth button, or it would come back selected with a longer
        // list.
        EXPECT_EQ(visible, (std::vector<bool>{true, true, false, false}));
        EXPECT_EQ(selected, (std::vector<bool>{true, false, false, false}));
        EXPECT_EQ(state->selectmodel->ID, "1102");
        EXPECT_EQ(shown(*state->tierButtons->stateBtn), "30元激活");
        if (form == Form::PorMall) {
            auto p = page<KXPorResourceCabinetCell>();
            EXPECT_EQ(p->bottomTips()->text(), "激活即得元宝，之后每日可领资源");
            // The tiles are rebuilt for the newly selected item: 1102 has three free rewards, and
            // so three tiles are left.
            EXPECT_EQ(KXPorResourceCabinetCell::tiles(*p->getnowScrollView).size(), 3u);
            EXPECT_DOUBLE_EQ(p->getnowScrollView->contentSize().height, p->s(130)) << "a full row leaves a row of room";
        }
    }
}

// The two pages end for different reasons: the cabinet when its items outnumber the four buttons,
// the sponsor page when its list is empty. Five tiers are no end for the sponsor page.
TEST_F(CabinetPages, EndedAndRecoveredListsShowTheNoticeOrTheTiers) {
    for (const Form form : {Form::Mall, Form::PorMall}) {
        SCOPED_TRACE(windows_test::formName(form));
        // The cabinet: five items end it, and no earlier item stays to be tapped.
        openFresh(form, "11");
        auto* state = cabinet(form);
        auto* page11 = cell(form, "11");
        // A copy of the first item makes five, one more than there are buttons.
        editTiers("11", [](opsim::Json& list) { list.push_back(list[0]); });
        reload();
        EXPECT_FALSE(page11->nosetLabel()->isHidden());
        for (const auto& b : state->welfarecellArray)
            EXPECT_TRUE(b->isHidden());
        EXPECT_EQ(form == Form::Mall ? page<KXResourceCabinetCell>()->ruleContent->text()
                                     : page<KXPorResourceCabinetCell>()->bottomTips()->text(),
                  "")
            << "no earlier item's rule";
        // Leaves just the first of the five items. The same page must recover on a reload, without
        // being opened again.
        editTiers("11", [](opsim::Json& list) { list.erase(list.begin() + 1, list.end()); });
        reload();
        EXPECT_TRUE(page11->nosetLabel()->isHidden()) << "a usable list again takes the notice away";
        EXPECT_FALSE(state->welfarecellArray[0]->isHidden());

        // The sponsor tiers: an empty list ends them; the landscape page lists four at most.
        openFresh(form, "14");
        if (form == Form::Mall) {
            auto p = page<KXSponsorVIPPropsCell>();
            EXPECT_EQ(p->topTipLabel()->text(), "激活赞助档位，每日领取奖励");
            EXPECT_EQ(p->ruleContent->text(), "赞助特权每日领取");
            for (const auto& v : p->welfarecellArray)
                EXPECT_FALSE(v->isHidden());
            // The fourth view holds the fourth tier, so of the five tiers it is the last one that
            // has no view in landscape. The portrait table below gives all five a row.
            EXPECT_EQ(p->welfarecellArray[3]->model()->ID, "1404");
        } else {
            auto p = page<KXPorSponsorVIPPropsCell>();
            EXPECT_EQ(p->tableView->numberOfRowsInSection(0), 5) << "every tier has a row";
            EXPECT_EQ(page<KXPorSponsorVIPPropsCell>()->bottomTips()->text(), "赞助特权每日领取");
        }
        // A single remaining tier moves to the front, so the first view shows it and the second
        // must be hidden and not keep its old tier.
        editTiers("14", [](opsim::Json& list) { list = opsim::Json::array({list[2]}); });
        reload();
        if (form == Form::Mall) {
            auto p = page<KXSponsorVIPPropsCell>();
            EXPECT_EQ((std::vector<bool>{p->welfarecellArray[0]->isHidden(), p->welfarecellArray[1]->isHidden()}),
                      (std::vector<bool>{false, true}));
        } else {
            EXPECT_EQ(rows().size(), 1u);
        }
        editTiers("14", [](opsim::Json& list) { list = opsim::Json::array(); });
        reload();
        EXPECT_FALSE(cell(form, "14")->nosetLabel()->isHidden());
        // The notice and the tiers exclude each other: when the notice comes up, the view that
        // holds the tiers has to go.
        EXPECT_TRUE(form == Form::Mall ? page<KXSponsorVIPPropsCell>()->scrollView->isHidden()
                                       : page<KXPorSponsorVIPPropsCell>()->tableView->isHidden());
    }
}

// The daily list is placed by where the free list ends, so its position depends on the number of
// free lines and, for an item without any, on the item shown before it.
TEST_F(CabinetPages, RewardListsStackUnderTheirHeadings) {
    openFresh(Form::Mall, "11");
    auto p = page<KXResourceCabinetCell>();
    ui.tap(*p->welfarecellArray[1]);
    const auto& lists = *p->prizes;
    EXPECT_EQ(shown(*lists.getnowDesc), "元宝 * 30\n坐骑碎片 * 3\n神兵碎片 * 1");
    EXPECT_EQ(lists.getdayTitle->frame().minY(), lists.getnowDesc->frame().maxY())
        << "daily list right under the third line";
    // Three lines must be taller than two line heights; a label that had kept a one-line frame
    // would fail here although its text is right.
    EXPECT_GT(lists.getnowDesc->frame().height(), 2 * lists.getnowDesc->font().lineHeight());
    // An item without free rewards: the daily list stays under the hidden free list's last frame.
    const double underThree = lists.getnowDesc->frame().maxY();
    ui.tap(*p->welfarecellArray[3]);
    EXPECT_TRUE(lists.getnowTitle->isHidden());
    EXPECT_DOUBLE_EQ(lists.getdayTitle->frame().minY(), underThree);
    EXPECT_EQ(shown(*lists.getdayDesc), "钻石 * 1");
    EXPECT_DOUBLE_EQ(lists.scrollView->contentSize().height, lists.getdayDesc->frame().maxY());
}

// What the windows the design gives the lists cut off is reached by scrolling them: the landscape
// reward lists (two free lines and three daily ones in a window of about four) by the wheel or a
// finger, the portrait item list's fourth item (below the list's window) the same way, and a tap
// then selects it.
TEST_F(CabinetPages, CutOffRewardsAndItemsScrollIntoView) {
    openFresh(Form::Mall, "11");
    auto p = page<KXResourceCabinetCell>();
    ui.tap(*p->welfarecellArray[0]);
    const auto& lists = *p->prizes;
    auto& window = *lists.scrollView;
    EXPECT_EQ(shown(*lists.getdayDesc), "经验丹 * 5\n体力丹 * 2\n铜钱 * 888");
    // The bounds of a scroll view move with its content offset, so containing the daily list's
    // frame means that the whole list is on view at the current offset.
    auto dailyShown = [&] { return window.bounds().contains(lists.getdayDesc->frame()); };
    ASSERT_FALSE(dailyShown()) << "the design's window holds about four lines";
    EXPECT_DOUBLE_EQ(window.contentSize().height, lists.getdayDesc->frame().maxY());
    EXPECT_TRUE(plat::Application::shared().scrollWheel(test::UiDriver::screenPoint(window), {0, 120}));
    EXPECT_TRUE(dailyShown());
    // Back to the top, so that the drag has to bring the list into view by itself and does not
    // profit from the wheel.
    window.setContentOffset({0, 0});
    ui.dragBy(window, {0, -80});
    // Gives the content time to come to rest after the finger has left it.
    ASSERT_TRUE(env.advance(plat::seconds(2)));
    EXPECT_TRUE(dailyShown());

    openFresh(Form::PorMall, "11");
    auto por = page<KXPorResourceCabinetCell>();
    auto& list = *por->leftScrollView;
    const auto& fourth = *por->welfarecellArray[3];
    // Scrolling moves the items and not the list's own window, so this frame is taken once and
    // used both before and after.
    const plat::Rect listShown = test::UiDriver::screenFrame(list);
    ASSERT_FALSE(listShown.contains(test::UiDriver::screenFrame(fourth)));
    EXPECT_TRUE(plat::Application::shared().scrollWheel(test::UiDriver::screenPoint(list), {0, 200}));
    // The button's frame on screen is read after a layout pass, so that it reflects the new
    // offset.
    ui.layout();
    EXPECT_TRUE(listShown.contains(test::UiDriver::screenFrame(fourth)));
    ui.tap(fourth);
    settle();
    EXPECT_TRUE(fourth.isSelected());
    EXPECT_EQ(por->selectmodel->title, "钻石柜");
}

// The view is used on its own, without a page or the simulator. The first model sets a content
// size with a daily list, and the second has none and must leave that size as it was.
TEST_F(CabinetPages, ASponsorTierWithoutDailyRewardsKeepsItsListSize) {
    auto item = [](const char* name, std::int64_t amount) {
        auto record = std::make_shared<RPItems>();
        record->name = name;
        record->amount = amount;
        return record;
    };
    auto view = KXSponsorItemsView::create({0, 0, 108, 226});
    auto both = std::make_shared<RPList>();
    both->free_items = {item("元宝", 30)};
    both->items = {item("钻石", 1), item("金币", 100), item("体力", 5)};
    view->setModel(both);
    const plat::Size listed = view->scrollView->contentSize();
    EXPECT_DOUBLE_EQ(listed.height, view->prizes->getdayDesc->frame().maxY());

    auto freeOnly = std::make_shared<RPList>();
    freeOnly->free_items = {item("元宝", 60)};
    view->setModel(freeOnly);
    EXPECT_TRUE(view->prizes->getdayDesc->isHidden());
    EXPECT_EQ(view->scrollView->contentSize(), listed) << "no daily list leaves the content size alone";
}

// Both the place of the daily list and the scroll offset depend on the models shown before, so the
// steps build on one another and their order matters.
TEST_F(CabinetPages, ASponsorTiersDailyListKeepsItsPlaceAndScroll) {
    auto item = [](const char* name, std::int64_t amount) {
        auto record = std::make_shared<RPItems>();
        record->name = name;
        record->amount = amount;
        return record;
    };
    auto tier = [&](int freeLines, int dailyLines) {
        auto t = std::make_shared<RPList>();
        for (int i = 0; i < freeLines; ++i)
            t->free_items.push_back(item("元宝", i + 1));
        for (int i = 0; i < dailyLines; ++i)
            t->items.push_back(item("钻石", i + 1));
        return t;
    };
    auto view = KXSponsorItemsView::create({0, 0, 108, 226});
    const auto& lists = *view->prizes;
    auto& scroll = *lists.scrollView;
    // Read before any model is set: this is the free list's initial frame, which the first step
    // below falls back on.
    const double oneLine = lists.getnowDesc->frame().maxY();

    view->setModel(tier(0, 2));
    EXPECT_TRUE(lists.getnowDesc->isHidden());
    EXPECT_DOUBLE_EQ(lists.getdayTitle->frame().minY(), oneLine) << "a fresh view: under the one-line frame";

    // Forty daily lines make the content longer than the window, which the scroll checks further
    // down need.
    view->setModel(tier(3, 40));
    const double underThree = lists.getnowDesc->frame().maxY();
    ASSERT_GT(underThree, oneLine);
    view->setModel(tier(0, 40));
    EXPECT_DOUBLE_EQ(lists.getdayTitle->frame().minY(), underThree) << "under the hidden list's last frame";

    // Scrolled to the end of a long list: a refresh keeps the place, a shorter list ends it at its end.
    const plat::Point end = scroll.maximumContentOffset();
    ASSERT_GT(end.y, 0);
    scroll.setContentOffset(end);
    // An equally long list arrives as a new object, as it does on a refresh, and the reader's
    // place must not jump to the top.
    view->setModel(tier(0, 40));
    EXPECT_EQ(scroll.contentOffset(), end);
    // With 25 lines instead of 40 the old offset would lie beyond the content, so it is pulled
    // back to the new maximum, which is smaller than the old one.
    view->setModel(tier(0, 25));
    EXPECT_EQ(scroll.contentOffset(), scroll.maximumContentOffset());
    EXPECT_LT(scroll.contentOffset().y, end.y);
}

TEST_F(CabinetPages, ItemButtonsShowPriceBadgeAndSelection) {
    stage(frame_test::kWidePhone, plat::InterfaceOrientation::Portrait);
    struct Case {
        std::int64_t is_open, is_buy, prop_get;
        bool badge;
    };
    // The badge marks a tier that is open and not yet taken, so of the four cases just the first
    // has it. Having `is_buy` set without `is_open` is not enough.
    for (const Case& c : {Case{1, 0, 0, true}, Case{1, 0, 1, false}, Case{0, 1, 0, false}, Case{0, 0, 0, false}}) {
        SCOPED_TRACE(std::to_string(c.is_open) + std::to_string(c.is_buy) + std::to_string(c.prop_get));
        auto item = std::make_shared<RPList>();
        item->title = "资源";
        item->money = "30";
        item->is_open = c.is_open;
        item->is_buy = c.is_buy;
        item->prop_get = c.prop_get;
        KXResourceBtn landscape;
        KXPorResourceBtn portrait;
        landscape.setModel(item);
        portrait.setModel(item);
        EXPECT_EQ(landscape.money->text(), "30元");
        EXPECT_EQ(portrait.money->attributedText().string(), "30元");
        EXPECT_EQ(!landscape.prop_getImg->isHidden(), c.badge);
        EXPECT_EQ(!portrait.prop_getImg->isHidden(), c.badge);
    }
    KXPorResourceBtn button;
    // The normal picture is kept so that the test can show selection swaps it and deselection
    // brings the same one back.
    const auto normal = button.currentBackgroundImage();
    button.setSelected(true);
    EXPECT_NE(button.currentBackgroundImage(), normal);
    button.setSelected(false);
    EXPECT_EQ(button.currentBackgroundImage(), normal);

    // The amount badge ends at x 45 of the picture and is never wider than the tile.
    const double f = scaling::portraitScale();
    // The badge is held by its right edge and grows to the left. A small amount stays under 20
    // units; a twelve-digit one is wider but stops at 52, and then starts at 45 - 52 = -7.
    KXPorPropsBtn tile;
    tile.setModel(std::make_shared<Items>(Items{5, "", "", 0, 0, "金币", ""}));
    EXPECT_DOUBLE_EQ(tile.num->frame().maxX(), 45 * f);
    EXPECT_LT(tile.num->frame().width(), 20 * f);
    tile.setModel(std::make_shared<Items>(Items{999999999999, "", "", 0, 0, "金币", ""}));
    EXPECT_GT(tile.num->frame().width(), 20 * f);
    EXPECT_LE(tile.num->frame().width(), 52 * f);
    EXPECT_DOUBLE_EQ(tile.num->frame().maxX(), 45 * f);
    // The height of a short name is the measure for the long one, which must wrap to a further
    // line and so be clearly taller.
    const double oneLine = tile.name->frame().height();
    tile.setModel(std::make_shared<Items>(Items{1, "", "", 0, 0, "一个很长很长很长的奖励名字", ""}));
    EXPECT_GT(tile.name->frame().height(), oneLine + 4);
}

// The gift picture works the same way on all four pages, so one body covers them, with the menu id
// telling the server which page's gift is taken.
TEST_F(CabinetPages, TheDailyGiftIsTakenOnceAndRefreshes) {
    for (const char* id : {"11", "14"}) {
        for (const Form form : {Form::Mall, Form::PorMall}) {
            SCOPED_TRACE(std::string(windows_test::formName(form)) + " " + id);
            openFresh(form, id);
            auto* daily = cell(form, id);
            const std::size_t loads = count("/newmenu/index");
            ui.tap(*daily->dayGiftImage());
            ASSERT_TRUE(
                env.runUntil([&] { return count("/newmenu/index") > loads; }, std::chrono::seconds(30), "refresh"));
            settle();
            EXPECT_EQ(lastRequest("/getprop/daymenu")->param("menu_id"), id);
            const bool landscape = form == Form::Mall;
            expectFrame(*daily->dayGiftImage(),
                        daily->s(landscape ? plat::Rect{440, 305, 68, 55} : plat::Rect{307, 390, 68, 55}));
            // After the gift is taken the picture stays in its place but no longer reacts to
            // touches, which is what keeps a second tap from sending another request.
            EXPECT_FALSE(daily->dayGiftImage()->isUserInteractionEnabled());
        }
    }
}

}  // namespace
}  // namespace cabinet_test
