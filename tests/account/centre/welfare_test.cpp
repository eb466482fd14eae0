// The welfare hub against the simulator: the pager makes each page once, when first shown; the
// welfare page's folding; the activity list's paging (and the paging contract as a table of
// answer sequences); gift codes claimed and copied; server openings with the dynamic-opening note.
#include <gtest/gtest.h>

#include <deque>
#include <mutex>

#include "account/kit/dwo_message.h"
#include "platform/ui/application.h"
#include "welfare_fixture.h"

namespace centre_welfare_test {

using centre_test::WelfareTest;
using plat::Json;
using plat::RefreshState;

std::vector<std::string> texts(const test::UiDriver& ui, const plat::View& root) { return ui.visibleTexts(&root); }

// Finds the text "(null)", the trace of an absent value that was formatted into a label instead of
// being shown as empty. Tests with missing or null fields run it over a whole page's visible
// texts.
bool anyNull(const std::vector<std::string>& all) {
    for (const auto& t : all) {
        if (t.find("(null)") != std::string::npos) return true;
    }
    return false;
}

// The request log stands in for page creation: a page asks its endpoint when it is made, so one
// entry per path means it was made once, and no entry means it has not been made yet.
TEST_F(WelfareTest, PagerMakesEachPageOnceWhenFirstShown) {
    openHub();
    EXPECT_EQ(requestsTo("Sdkdetail/fuli").size(), 1u);
    EXPECT_TRUE(requestsTo("Sdkdetail/gameActivity").empty());
    EXPECT_TRUE(child<TNWelfareVC>(0)->isViewLoaded());

    // From "福利" to "开服": the pages passed over are not made.
    showPage(3);
    EXPECT_EQ(requestsTo("Server/lists2").size(), 1u);
    EXPECT_FALSE(child<TNActivityVC>(1)->isViewLoaded());
    EXPECT_FALSE(child<TNGiftVC>(2)->isViewLoaded());
    EXPECT_TRUE(requestsTo("Sdkdetail/card").empty());
    // A segment's tag is its page index plus 10, so page 3 has tag 13 and, after the swipe further
    // down, page 2 has tag 12.
    EXPECT_EQ(hub->nowBtn()->tag(), 13);

    // The same segment again does nothing; coming back asks nothing again.
    showPage(3);
    showPage(0);
    showPage(3);
    EXPECT_EQ(requestsTo("Server/lists2").size(), 1u);
    EXPECT_EQ(requestsTo("Sdkdetail/fuli").size(), 1u);

    // A swipe to the gift page makes it, and the segment follows.
    ui.dragBy(*hub->scrollView(), {200, 0});
    settle();
    EXPECT_EQ(hub->scrollView()->contentOffset().x, 2 * hub->scrollView()->bounds().width());
    EXPECT_EQ(hub->nowBtn()->tag(), 12);
    EXPECT_TRUE(child<TNGiftVC>(2)->isViewLoaded());
    EXPECT_EQ(requestsTo("Sdkdetail/card").size(), 1u);
    EXPECT_FALSE(child<TNActivityVC>(1)->isViewLoaded());

    // The page frames: the bar at 85 and room for a 49-point tab bar on a phone without an inset.
    EXPECT_DOUBLE_EQ(hub->topView()->frame().minY(), 85);
    EXPECT_DOUBLE_EQ(hub->scrollView()->frame().maxY(), hub->view()->bounds().height() - 49);
}

TEST_F(WelfareTest, BackLeavesTheCentreAndShowsTheHelper) {
    openHub();
    ui.tap(*hub->backBtn());
    settle();
    EXPECT_FALSE(centreShown());
    EXPECT_EQ(helperShows, 1);
}

TEST_F(WelfareTest, WelfarePageFillsAndFoldsItsCards) {
    openHub();
    auto page = child<TNWelfareVC>(0);
    EXPECT_NE(page->fanliL()->text().find("满100元返10%"), std::string::npos);
    ASSERT_EQ(page->dataSource().size(), 8u);  // the header row and seven levels
    EXPECT_EQ(page->dataSource()[0], (Json{{"item1", "等级"}, {"item2", "充值"}}));
    // One row is 44 points high, so the unfolded table is 8 * 44 = 352. The button starts
    // selected, which is the unfolded state.
    EXPECT_DOUBLE_EQ(page->tableViewH(), 8 * 44);
    EXPECT_FALSE(page->vipBtn()->isHidden());
    EXPECT_TRUE(page->vipBtn()->isSelected());
    tapInPage(*page->vipBtn());
    // Folded, the table keeps four rows, the header row among them: 4 * 44 = 176.
    EXPECT_DOUBLE_EQ(page->tableViewH(), 176);
    tapInPage(*page->vipBtn());
    EXPECT_DOUBLE_EQ(page->tableViewH(), 8 * 44);

    // Five lines of welfare text (trimmed) fold to three with the button.
    auto text = page->fuliL();
    // The text begins with its first numeral at once, which shows that leading white space was
    // trimmed before the lines were counted.
    EXPECT_EQ(text->text().substr(0, 2), "1.");
    EXPECT_GE(text->rows(), 5);
    // The folded height comes from the label's own rounded line height and not from a fixed
    // number, so the check holds when the font's metrics change. Unfolding then gives the label's
    // full height.
    EXPECT_DOUBLE_EQ(page->fuliH(), 3 * text->lineHeightUp());
    EXPECT_FALSE(page->fuliBtn()->isHidden());
    tapInPage(*page->fuliBtn());
    EXPECT_DOUBLE_EQ(page->fuliH(), text->maxHeight());

    // The rebate button goes to the customer-service tab.
    tapInPage(*page->fanliBtn());
    EXPECT_EQ(centre->selectedIndex(), 4u);
}

TEST_F(WelfareTest, WelfarePageShortTablesAndRefusals) {
    // The answer must be replaced before the hub opens, because the welfare page asks for it once,
    // as it is made. It holds two levels, the second without its "item2", and an empty welfare
    // text.
    answerPlain(
        "Sdkdetail/fuli",
        {{"a", 1}, {"b", ""}, {"c", {{"vipList", {{{"item1", "VIP1"}, {"item2", "6元"}}, {{"item1", "VIP2"}}}}}}});
    openHub();
    auto page = child<TNWelfareVC>(0);
    // The header row and two levels make 3 * 44 = 132. That is less than the four rows a folded
    // table keeps, so there is nothing to fold and the button is hidden.
    EXPECT_DOUBLE_EQ(page->tableViewH(), 132);
    EXPECT_DOUBLE_EQ(page->tableViewBottom(), 0);
    EXPECT_TRUE(page->vipBtn()->isHidden());
    EXPECT_DOUBLE_EQ(page->fuliH(), 0);
    EXPECT_TRUE(page->fuliBtn()->isHidden());
    // The level without "item2" must show an empty cell and not the text of a null.
    EXPECT_FALSE(anyNull(texts(ui, *page->view())));
}

// ---- Paging ----

// An endpoint that answers from a script: a value, or nothing for a failed transfer.
class Script {
public:
    // Queues the next answer. The lock is shared with next(), since the simulator's handler may
    // run on another thread than the test that fills the queue.
    void push(std::optional<Json> answer) {
        std::lock_guard lock(mutex_);
        answers_.push_back(std::move(answer));
    }
    // Hands out the answers in the order they were pushed, one for each request.
    opsim::SimReply next() {
        std::lock_guard lock(mutex_);
        // A request beyond the script gets a well-formed, empty, single page, so the handler never
        // reads the front of an empty queue.
        if (answers_.empty())
            return opsim::SimReply::json({{"lists", Json::array()}, {"now_page", 1}, {"total_page", 1}});
        // The answer is copied out before the pop, which destroys the queue's own element.
        auto answer = answers_.front();
        answers_.pop_front();
        // An empty optional becomes status 502 with a plain-text body, which the list has to take
        // as a failed transfer and not as an empty page.
        if (!answer) return opsim::SimReply::text("gone", "text/plain", 502);
        return opsim::SimReply::json(*answer);
    }

private:
    std::mutex mutex_;
    std::deque<std::optional<Json>> answers_;
};

// Builds one page of an activity answer, its titles numbered from first: rowsPage(5, 4, 2, 3)
// holds "活动5" to "活动8" as page 2 of 3. Leaving out now or total leaves the key out of the answer
// altogether, which differs from sending a null.
Json rowsPage(int first, int count, std::optional<int> now, std::optional<int> total) {
    Json rows = Json::array();
    for (int i = 0; i < count; ++i) {
        rows.push_back({{"flag", "进行中"},
                        {"flag_color", "#FF6B3D"},
                        {"post_title", "活动" + std::to_string(first + i)},
                        {"post_date", "2026-12-01"},
                        {"openurl", "https://example.invalid/a"}});
    }
    Json page = {{"lists", rows}};
    if (now) page["now_page"] = *now;
    if (total) page["total_page"] = *total;
    return page;
}

// Each case runs in a centre of its own: its answers are queued, the first page is shown, then the
// wheel turns once for each further step, and the list's state is compared after every one.
TEST_F(WelfareTest, PagingContractTable) {
    struct Step {
        std::optional<Json> answer;  // nothing: the transfer fails
        long asked;                  // the "pagecode" the step's request carried (0: no request)
        // The last page the list has accepted, not the one it asked for: a refused or failed
        // load-more leaves it as it was, and it is 0 while no first page has been accepted.
        int page;
        // The rows held in total after the step, not those the step brought.
        std::size_t rows;
        RefreshState footer;  // Idle with no footer means none installed
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;  // the first is the first page, the rest load-mores by the wheel
    };
    // The same value footerState() gives for a table that has no footer.
    const auto noFooter = RefreshState{};
    // In the first case 4, 4 and 2 rows add up to 10 over three pages, and the footer ends with
    // page 3 of 3. In the third case every refused answer leaves page 1 and 4 rows, so "pagecode"
    // stays 2 until a real page 2 arrives. That page claims a total of 2, yet the footer stays
    // idle because the first page said 3.
    const std::vector<Case> cases = {
        {"ok pages to the last",
         {{rowsPage(1, 4, 1, 3), 1, 1, 4, RefreshState::Idle},
          {rowsPage(5, 4, 2, 3), 2, 2, 8, RefreshState::Idle},
          {rowsPage(9, 2, 3, 3), 3, 3, 10, RefreshState::NoMoreData},
          {std::nullopt, 0, 3, 10, RefreshState::NoMoreData}}},
        {"a failed load-more asks the same page again",
         {{rowsPage(1, 4, 1, 3), 1, 1, 4, RefreshState::Idle},
          {std::nullopt, 2, 1, 4, RefreshState::Idle},
          {rowsPage(5, 4, 2, 3), 2, 2, 8, RefreshState::Idle}}},
        {"a load-more without paging, or of another page, is not kept",
         {{rowsPage(1, 4, 1, 3), 1, 1, 4, RefreshState::Idle},
          {rowsPage(5, 4, std::nullopt, std::nullopt), 2, 1, 4, RefreshState::Idle},
          {rowsPage(1, 4, 1, 3), 2, 1, 4, RefreshState::Idle},
          {Json{{"a", 0}, {"b", "系统繁忙"}}, 2, 1, 4, RefreshState::Idle},
          {rowsPage(5, 4, 2, 2), 2, 2, 8, RefreshState::Idle}}},  // the count of pages stands from the first
        {"a single page ends at once",
         {{rowsPage(1, 2, 1, 1), 1, 1, 2, RefreshState::NoMoreData},
          {std::nullopt, 0, 1, 2, RefreshState::NoMoreData}}},
        {"a first page without paging is empty and ends",
         {{Json{{"status", "ok"}}, 1, 0, 0, RefreshState::NoMoreData}}},
        {"a failed first page installs no footer", {{std::nullopt, 1, 0, 0, noFooter}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Shared ownership, because the route's handler keeps its own copy and can outlive this
        // turn of the loop.
        auto script = std::make_shared<Script>();
        for (const auto& step : c.steps) {
            // A step that expects no request puts nothing in the queue, so the answers stay in
            // step with the requests.
            if (step.asked != 0) script->push(step.answer);
        }
        // The route has to be in place before the page is shown, as showing it sends the first
        // request. Each case's route takes the place of the one before.
        sim_->route("account", "POST", std::string(opsim::kAccountBasePath) + "Sdkdetail/gameActivity",
                    [script](const opsim::SimRequest&, Json&) { return script->next(); });
        // Starts the count of requests anew, since the check below counts from the beginning of
        // the case.
        sim_->clearRequests();
        openHub();
        showPage(1);
        auto list = child<TNActivityVC>(1);
        auto table = list->tableView();
        for (std::size_t i = 0; i < c.steps.size(); ++i) {
            SCOPED_TRACE("step " + std::to_string(i));
            const auto& step = c.steps[i];
            // Step 0 was already carried out by showing the page; only the later steps need the
            // wheel.
            if (i > 0) wheelToEnd(*table);
            const auto sent = requestsTo("Sdkdetail/gameActivity");
            if (step.asked != 0) {
                // The number of requests expected so far is the number of steps up to this one
                // that ask for something. Comparing the whole count also catches a load that was
                // sent twice.
                ASSERT_EQ(sent.size(), [&] {
                    std::size_t n = 0;
                    for (std::size_t k = 0; k <= i; ++k)
                        n += c.steps[k].asked != 0;
                    return n;
                }());
                EXPECT_EQ(sent.back().param("pagecode"), std::to_string(step.asked));
            }
            EXPECT_EQ(list->page(), step.page);
            EXPECT_EQ(list->dataSource().size(), step.rows);
            EXPECT_EQ(table->numberOfRowsInSection(0), static_cast<long>(step.rows));
            EXPECT_EQ(footerState(*table), step.footer);
            // The loading flag must be cleared after a failure as well as after a success, or the
            // list would take itself to be loading still.
            EXPECT_FALSE(list->isFooterRefreshing());
        }
        // The null check comes first because the case with a failed first page leaves the table
        // without a footer.
        if (table->refreshFooter() && footerState(*table) == RefreshState::NoMoreData) {
            EXPECT_EQ(table->refreshFooter()->caption(), "已全部加载完毕");
        }
        // Closes this case's centre, so that the next case opens a new one whose pages have not
        // been made.
        centre->setIsShouldDismiss(true);
        centre->dismissViewControllerAnimated(false);
        settle();
    }
}

TEST_F(WelfareTest, ActivityListAgainstTheSimulator) {
    openHub();
    showPage(1);
    auto list = child<TNActivityVC>(1);
    auto table = list->tableView();
    // The simulator's activities come in three pages: 3 rows at first, 6 after the second page and
    // 7 after the last.
    EXPECT_EQ(list->dataSource().size(), 3u);
    EXPECT_EQ(list->totalPage(), 3);
    EXPECT_EQ(footerState(*table), RefreshState::Idle);
    EXPECT_TRUE(table->refreshHeader() != nullptr);
    EXPECT_EQ(table->refreshFooter()->accessibilityIdentifier(), "refresh_footer");
    ASSERT_FALSE(requestsTo("Sdkdetail/gameActivity").empty());
    const auto first = requestsTo("Sdkdetail/gameActivity").back();
    EXPECT_EQ(first.param("type"), "ios");
    EXPECT_EQ(first.param("username"), "player01");

    wheelToEnd(*table);
    wheelToEnd(*table);
    EXPECT_EQ(list->dataSource().size(), 7u);
    EXPECT_EQ(footerState(*table), RefreshState::NoMoreData);
    wheelToEnd(*table);
    // The first page and two load-mores make three requests. The wheel turned once more at the end
    // adds none, because the footer has no more data.
    EXPECT_EQ(requestsTo("Sdkdetail/gameActivity").size(), 3u);

    // A pull from the top replaces the rows with the first page and lets the footer load again.
    test::UiDriver::scrollWheel(*table, {0, -100000});
    test::UiDriver::scrollWheel(*table, {0, -80});
    settle();
    EXPECT_EQ(requestsTo("Sdkdetail/gameActivity").size(), 4u);
    EXPECT_EQ(list->dataSource().size(), 3u);
    // The footer had ended at page 3, so the refresh must reset it, or the list could not page
    // again.
    EXPECT_EQ(footerState(*table), RefreshState::Idle);
    EXPECT_FALSE(list->isHeaderRefreshing());

    // A card opens its page, titled with nothing, in the account web page.
    auto card = table->cellForRowAtIndexPath({0, 0});
    ASSERT_NE(card, nullptr);
    ui.tap(*card);
    settle();
    auto nav = hub->navigationController();
    auto web = std::dynamic_pointer_cast<TNSuWebVC>(nav->topViewController());
    ASSERT_NE(web, nullptr);
    EXPECT_EQ(web->name(), "");
    EXPECT_NE(web->url().find("Agreement/activity?id=1"), std::string::npos);
    EXPECT_TRUE(web->isShowSuperVc());
}

TEST_F(WelfareTest, ActivityPullDownDropsTheLoadMoreStillInFlight) {
    openHub();
    showPage(1);
    auto list = child<TNActivityVC>(1);
    ASSERT_EQ(list->dataSource().size(), 3u);
    // The load-more answers late, after the pull from the top asked since: its page is not kept
    // and the next load-more asks for page 2 again.
    auto late = opsim::Fault::delayed("/account" + std::string(opsim::kAccountBasePath) + "Sdkdetail/gameActivity",
                                      std::chrono::milliseconds(300));
    // The fault applies to one request only, so it delays the load-more, which is sent first, and
    // leaves the refresh after it at full speed.
    late.times = 1;
    sim_->addFault(late);
    sim_->clearRequests();
    // The order matters: the footer's request has to be on its way when the header's overtakes it.
    list->tableViewDidTriggerFooterRefresh();
    list->tableViewDidTriggerHeaderRefresh();
    for (int i = 0; i < 3; ++i)
        settle();
    ASSERT_EQ(requestsTo("Sdkdetail/gameActivity").size(), 2u);
    // Had the late page been kept, there would be 6 rows here and the page would be 2.
    EXPECT_EQ(list->dataSource().size(), 3u);
    EXPECT_EQ(list->page(), 1);
    list->tableViewDidTriggerFooterRefresh();
    settle();
    EXPECT_EQ(requestsTo("Sdkdetail/gameActivity").back().param("pagecode"), "2");
    EXPECT_EQ(list->dataSource().size(), 6u);
}

TEST_F(WelfareTest, ActivityListEmptyStateAndAbsentValues) {
    // Two rows without usable values: one has no keys at all, the other has a title that is null.
    // Both still count as rows, so the empty-state view must stay away.
    answerPlain(
        "Sdkdetail/gameActivity",
        {{"lists", Json::array({Json::object(), {{"post_title", nullptr}}})}, {"now_page", 1}, {"total_page", 1}});
    openHub();
    showPage(1);
    auto list = child<TNActivityVC>(1);
    EXPECT_EQ(list->tempView()->superview(), nullptr);
    auto cell = std::dynamic_pointer_cast<TNActivityCell>(list->tableView()->cellForRowAtIndexPath({0, 0}));
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->nameL()->text(), "");
    // Only the fixed prefix is left when the date is absent.
    EXPECT_EQ(cell->timeL()->text(), "发布时间：");
    EXPECT_FALSE(anyNull(texts(ui, *list->view())));

    answerPlain("Sdkdetail/gameActivity", {{"lists", Json::array()}, {"now_page", 1}, {"total_page", 0}});
    // The refresh is triggered by a direct call, so the same list goes from having rows to its
    // empty state without being made again.
    list->tableViewDidTriggerHeaderRefresh();
    settle();
    EXPECT_NE(list->tempView()->superview(), nullptr);
    EXPECT_NE(ui.findByText(TNActivityVC::kEmptyText), nullptr);
    EXPECT_EQ(footerState(*list->tableView()), RefreshState::NoMoreData);
}

// ---- Gift codes ----

TEST_F(WelfareTest, GiftCodesClaimedCopiedAndByCategory) {
    // Animations run with the test's clock, so that a toast stays up long enough for toasts() to
    // read it.
    plat::Animator::setCompletesImmediately(false);
    openHub();
    showPage(2);
    auto page = child<TNGiftVC>(2);
    ASSERT_EQ(page->dataSource().size(), 3u);
    // Three packs at 120 points each.
    EXPECT_DOUBLE_EQ(page->tableViewH(), 360);
    EXPECT_EQ(requestsTo("Sdkdetail/card").back().param("lx"), "0");

    auto cell = std::dynamic_pointer_cast<TNGiftCell>(page->tableView()->cellForRowAtIndexPath({0, 0}));
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->btn()->currentTitle(), "领取");
    EXPECT_EQ(cell->timeL()->text(), "有效期至：2027-03-31");
    ui.tap(*cell->btn());
    settle();
    EXPECT_EQ(toasts(), std::vector<std::string>{"领取成功"});
    const auto claim = opsim::readAccountRequest(requestsTo("Card/receive").back());
    EXPECT_EQ(claim.form, opsim::AccountRequestForm::Coded);
    EXPECT_EQ(claim.params.value("cardid", ""), "101");
    // One request came from showing the page, the other from the successful claim.
    EXPECT_EQ(requestsTo("Sdkdetail/card").size(), 2u);  // reloaded after the claim
    // The cell is fetched again because the reload may have put another cell in that row.
    cell = std::dynamic_pointer_cast<TNGiftCell>(page->tableView()->cellForRowAtIndexPath({0, 0}));
    EXPECT_EQ(cell->btn()->currentTitle(), "复制");
    const std::string code = cell->dic().value("code", "");
    ASSERT_FALSE(code.empty());
    EXPECT_EQ(cell->showL()->text(), "礼包码：" + code);

    // A second claim of the same pack is refused by the server: its message, no reload.
    cell->setDic({{"id", "101"}, {"status", 0}});
    ui.tap(*cell->btn());
    settle();
    EXPECT_EQ(toasts(), std::vector<std::string>{"您已领取过该礼包"});
    EXPECT_EQ(requestsTo("Sdkdetail/card").size(), 2u);
    // Loads the list again so that the row gets its true state and code back after the dictionary
    // set by hand.
    page->loadData();
    settle();

    // Copy twice: the code each time, "复制成功" 0.1 s after each tap.
    cell = std::dynamic_pointer_cast<TNGiftCell>(page->tableView()->cellForRowAtIndexPath({0, 0}));
    for (int i = 0; i < 2; ++i) {
        // Emptied before each tap, so that the second round cannot pass on the code left by the
        // first.
        plat::Pasteboard::general().setString("");
        ui.tap(*cell->btn());
        EXPECT_EQ(plat::Pasteboard::general().string(), code);
        // Runs what is already due without moving the clock, which shows that the toast waits for
        // its 0.1 s while the code is on the pasteboard at once.
        env.runUntilIdle();
        EXPECT_TRUE(toasts().empty());
        env.advance(std::chrono::milliseconds(100));
        EXPECT_EQ(toasts(), std::vector<std::string>{"复制成功"});
    }

    // Categories: "lx" is the tag less 10, asked at every change.
    ui.tap(*page->btnsView()->viewWithTag(12));
    settle();
    EXPECT_EQ(requestsTo("Sdkdetail/card").back().param("lx"), "2");
    EXPECT_EQ(page->dataSource().size(), 1u);
    EXPECT_EQ(page->nowBtn()->tag(), 12);
    ui.tap(*page->btnsView()->viewWithTag(12));
    settle();
    EXPECT_EQ(requestsTo("Sdkdetail/card").back().param("lx"), "2");
    // The count is taken after the repeated tap on the same category, so only the request for the
    // change to tag 10 is measured.
    const auto asked = requestsTo("Sdkdetail/card").size();
    ui.tap(*page->btnsView()->viewWithTag(10));
    settle();
    EXPECT_EQ(requestsTo("Sdkdetail/card").size(), asked + 1);
}

TEST_F(WelfareTest, GiftListThatIsNotAnArrayIsEmptyWithItsMessage) {
    plat::Animator::setCompletesImmediately(false);
    // An object in place of the array of packs, with the server's message under "b".
    answerPlain("Sdkdetail/card", {{"a", 0}, {"b", "暂无可领取的礼包"}});
    openHub();
    showPage(2);
    auto page = child<TNGiftVC>(2);
    EXPECT_TRUE(page->dataSource().empty());
    EXPECT_DOUBLE_EQ(page->tableViewH(), 0);
    EXPECT_EQ(toasts(), std::vector<std::string>{"暂无可领取的礼包"});
}

// ---- Server openings ----

TEST_F(WelfareTest, ServerOpeningsPageToTheEnd) {
    openHub();
    showPage(3);
    auto page = child<TNServerVC>(3);
    auto table = page->tableView();
    ASSERT_EQ(page->dataSource().size(), 10u);
    // The note is the table's header view, so it scrolls with the rows.
    EXPECT_EQ(table->tableHeaderView(), page->headView());
    EXPECT_NE(ui.findByText(TNServerVC::kHeadTitle), nullptr);
    const double w = page->view()->bounds().width();
    EXPECT_EQ(page->headView()->frame(), (plat::Rect{0, 0, w, 80}));
    // The search is limited to the header view, so the frame compared is that of the note's own
    // label.
    auto text = ui.findByText(TNServerVC::kHeadText, page->headView().get());
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->frame(), (plat::Rect{0, 36, w, 40})) << "full width";
    auto cell = std::dynamic_pointer_cast<TNServerCell>(table->cellForRowAtIndexPath({0, 0}));
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->serverL()->text(), "S25 仙域25区");
    EXPECT_EQ(cell->timeL()->text(), "12-26 10:00");
    EXPECT_EQ(cell->statusL()->text(), "未开服");
    EXPECT_EQ(table->refreshHeader(), nullptr);  // only the footer
    EXPECT_EQ(requestsTo("Server/lists2").back().param("pagecode"), "1");

    wheelToEnd(*table);
    EXPECT_EQ(requestsTo("Server/lists2").back().param("pagecode"), "2");
    wheelToEnd(*table);
    // Three pages bring 25 openings, 10 of them with the first.
    EXPECT_EQ(page->dataSource().size(), 25u);
    EXPECT_EQ(footerState(*table), RefreshState::NoMoreData);
    EXPECT_EQ(page->page(), 3);

    // A later first page without "auto" drops the note.
    answerPlain("Server/lists2", {{"auto", 0}, {"lists", Json::array()}, {"now_page", 1}, {"total_page", 1}});
    // Called directly, because this table has no refresh header that a pull could set off.
    page->tableViewDidTriggerHeaderRefresh();
    settle();
    EXPECT_EQ(table->tableHeaderView(), nullptr);
    EXPECT_TRUE(page->dataSource().empty());
}

}  // namespace centre_welfare_test
