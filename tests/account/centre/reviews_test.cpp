// The guides tab against the simulator: the pager and the guide list; the review list sorted by
// heat or time (also when an older sort's reply comes last), liked, posted to (blank text never);
// a review's thread with its replies, its answer and the like shared with the list.
#include <gtest/gtest.h>

#include "account/kit/rq_extention.h"
#include "account/kit/url_encode.h"
#include "operator_sim_faults.h"
#include "platform/ui/screen.h"
#include "reviews_fixture.h"

namespace reviews_test {

using centre_test::ReviewsTest;
using plat::Json;

// Lists the authors in model order, so a test can compare a whole page of rows with one expected
// vector. It takes the base page type because both the review list and a review's thread are
// passed to it.
std::vector<std::string> names(const TNPingListVC& page) {
    std::vector<std::string> out;
    for (const auto& m : page.models())
        out.push_back(m->full_name);
    return out;
}

TEST_F(ReviewsTest, GuidesTabPagesAndGuideList) {
    openGuides();
    EXPECT_EQ(guides->navigationItem().title, "攻略");
    EXPECT_DOUBLE_EQ(guides->topView()->frame().width(), 240);
    EXPECT_DOUBLE_EQ(guides->topView()->center().x, guides->view()->bounds().width() / 2);
    // Page 0 loads at once, the reviews only when first shown.
    ASSERT_EQ(requestsTo("Sdkdetail/gonglue").size(), 1u);
    EXPECT_EQ(field(requestsTo("Sdkdetail/gonglue")[0], "type"), "ios");
    EXPECT_EQ(field(requestsTo("Sdkdetail/gonglue")[0], "pagecode"), "1");
    EXPECT_TRUE(requestsTo("Sdkcomments/get").empty());
    auto list = guideList();
    EXPECT_EQ(list->dataSource().size(), 3u);
    EXPECT_FALSE(list->tableView()->refreshHeader());
    EXPECT_NE(ui.findByText("发布时间：2026-12-11"), nullptr);

    // More pages by the wheel, to the end.
    wheelToEnd(*list->tableView());
    // The first page brought three guides and the second adds two. Reaching the last page is also
    // what turns the footer to NoMoreData.
    EXPECT_EQ(list->dataSource().size(), 5u);
    EXPECT_EQ(footerState(*list->tableView()), plat::RefreshState::NoMoreData);

    // "评论" makes the review list; again does nothing; a swipe back selects "攻略".
    ui.tap(*guides->segmentButton(1));
    settle();
    EXPECT_TRUE(reviews()->isViewLoaded());
    ui.tap(*guides->segmentButton(1));
    settle();
    EXPECT_EQ(requestsTo("Sdkcomments/get").size(), 1u);
    // A drag to the right brings back the page on the left. The next checks show that the selected
    // segment follows the swipe and that the guide list is not fetched again by it.
    ui.dragBy(*guides->scrollView(), {200, 0});
    settle();
    EXPECT_EQ(guides->nowBtn()->tag(), 10);
    EXPECT_EQ(requestsTo("Sdkdetail/gonglue").size(), 2u);  // the first page once, then one more

    // A guide opens in the web page, untitled; back returns to the list.
    ui.tap(*list->tableView()->cellForRowAtIndexPath({0, 1}));
    settle();
    auto web = std::dynamic_pointer_cast<TNSuWebVC>(topPage());
    ASSERT_NE(web, nullptr);
    // Row 1 is the second guide, hence id=2 in the link below. The url is matched by a part of it,
    // so the check does not depend on the host and port in front.
    EXPECT_EQ(web->name(), "");
    EXPECT_NE(web->url().find("Agreement/guide?id=2"), std::string::npos);
}

TEST_F(ReviewsTest, EmptyGuideListShowsTheNotice) {
    // The empty answer has to be in place before the tab opens, because the guide list asks for
    // its first page as soon as it is shown. With now_page 1 and total_page 0 there is nothing
    // further to load, so the footer must end in NoMoreData as well.
    answerPlain("Sdkdetail/gonglue", {{"lists", Json::array()}, {"now_page", 1}, {"total_page", 0}});
    openGuides();
    EXPECT_NE(ui.findByText(TNStrategyVC::kEmptyText), nullptr);
    EXPECT_EQ(footerState(*guideList()->tableView()), plat::RefreshState::NoMoreData);
}

TEST_F(ReviewsTest, SortsByHeatThenByTimeAndKeepsTheSortWhenPaging) {
    auto page = openReviews();
    auto first = requestsTo("Sdkcomments/get");
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(field(first[0], "px"), "1");
    EXPECT_EQ(page->menu()->title(), "按热度");
    ASSERT_EQ(page->models().size(), 4u);
    EXPECT_EQ(page->models()[0]->full_name, "逍遥剑客");  // 128 likes
    EXPECT_EQ(page->models()[1]->full_name, "燕南天");

    ui.tap(*page->menu());
    ASSERT_TRUE(page->menu()->isOpen());
    // Option 0 is by time and option 1 by heat, which happens to match the px value each one
    // sends: 0 and 1.
    ui.tap(*page->menu()->optionButtons().at(0));
    settle();
    EXPECT_FALSE(page->menu()->isOpen());
    EXPECT_EQ(page->menu()->title(), "按时间");
    auto sent = requestsTo("Sdkcomments/get");
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(field(sent[1], "px"), "0");
    EXPECT_EQ(field(sent[1], "pagecode"), "1");
    EXPECT_EQ(page->models()[0]->full_name, "逍遥剑客");
    // The same review leads both orders, so the second row is the one that proves the change: 燕南天
    // by heat, 月下独酌 by time.
    EXPECT_EQ(page->models()[1]->full_name, "月下独酌");

    wheelToEnd(*page->tableView());
    sent = requestsTo("Sdkcomments/get");
    ASSERT_EQ(sent.size(), 3u);
    // The third request is the second page, and it must still carry px 0. Falling back to heat
    // here would mix two orders in one list, repeating some rows and losing others.
    EXPECT_EQ(field(sent[2], "px"), "0");
    EXPECT_EQ(field(sent[2], "pagecode"), "2");
    // Seven reviews over both pages. 燕南天, second by heat, comes last by time, so the tail of the
    // list confirms the sort as well.
    ASSERT_EQ(names(*page).size(), 7u);
    EXPECT_EQ(names(*page).back(), "燕南天");
}

TEST_F(ReviewsTest, AnOlderSortsReplyArrivingLastIsDropped) {
    auto page = openReviews();
    // "按时间" is asked first but answered late, after "按热度" has been answered.
    sim_->route(
        "account", "POST", std::string(opsim::kAccountBasePath) + "Sdkcomments/get",
        [](const opsim::SimRequest& r, Json&) {
            // The reply is made from the request's own px, so the single row names the sort it
            // answers and the final list shows which reply was kept.
            const bool byTime = field(r, "px") == "0";
            Json row = {{"id", byTime ? 1 : 2}, {"full_name", byTime ? "按时间的行" : "按热度的行"}, {"good", 0}};
            return opsim::SimReply::json(
                {{"a", 1}, {"b", ""}, {"c", {{"lists", Json::array({row})}, {"now_page", 1}, {"total_page", 1}}}});
        });
    // The fault matches on the full path with the server's name in front, while the route above
    // takes the server's name as a separate argument.
    auto late = opsim::Fault::delayed("/account" + std::string(opsim::kAccountBasePath) + "Sdkcomments/get",
                                      std::chrono::milliseconds(300));
    // Just one request is held back for 300 ms. The second choice is then answered promptly and
    // overtakes the first.
    late.times = 1;
    sim_->addFault(late);
    // The page's opening load has already been recorded. Left in, it would satisfy the wait for
    // one request below at once, before the by-time request had reached the server, and it would
    // also upset the count of two.
    sim_->clearRequests();
    page->menu()->showDropDown();
    page->menu()->selectOption(0);
    // Once the late one is at the server, the other sort is chosen.
    ASSERT_TRUE(sim_->waitForRequests(1, std::chrono::seconds(10)));
    page->menu()->showDropDown();
    page->menu()->selectOption(1);
    settle();
    ASSERT_EQ(requestsTo("Sdkcomments/get").size(), 2u);
    EXPECT_EQ(field(requestsTo("Sdkcomments/get")[0], "px"), "0");
    // One row, from the sort chosen last. Had the late reply been applied, it would have replaced
    // this row or been added to it.
    EXPECT_EQ(names(*page), std::vector<std::string>{"按热度的行"});
    EXPECT_EQ(page->flag(), 1);
    // Dropping a reply must not leave the header spinning, so the refresh has to be over even
    // though one of the two answers was ignored.
    EXPECT_FALSE(page->isHeaderRefreshing());
}

TEST_F(ReviewsTest, LikesOnceAndARejectedLikeChangesNothing) {
    auto page = openReviews();
    auto cell = std::dynamic_pointer_cast<TNPingCell>(page->tableView()->cellForRowAtIndexPath({0, 1}));
    ASSERT_NE(cell, nullptr);
    auto body = cell->body();
    EXPECT_EQ(body->numberL()->text(), "91");
    EXPECT_TRUE(body->goodBtn()->isEnabled());
    ui.tap(*body->goodBtn());
    settle();
    EXPECT_EQ(body->numberL()->text(), "92");
    EXPECT_FALSE(body->goodBtn()->isEnabled());
    // The like goes into the model as well as the row, so it survives the row being bound again.
    EXPECT_EQ(cell->model()->isgood, 1);
    ASSERT_EQ(requestsTo("Sdkcomments/good").size(), 1u);
    EXPECT_EQ(field(requestsTo("Sdkcomments/good")[0], "comments_id"), std::to_string(cell->model()->Id));

    // The server keeps it per player: a new first page shows it liked.
    page->tableViewDidTriggerHeaderRefresh();
    settle();
    EXPECT_EQ(page->models()[1]->isgood, 1);
    EXPECT_EQ(page->models()[1]->good, 92);

    // A row reused for another review before the like's reply: the liked review takes the like,
    // the row keeps showing the other one.
    auto reused = std::dynamic_pointer_cast<TNPingCell>(page->tableView()->cellForRowAtIndexPath({0, 2}));
    ASSERT_NE(reused, nullptr);
    // The review is held here because the row's model changes below; after that, reused->model()
    // would give the other review.
    auto liked = reused->model();
    const auto likedBefore = liked->good;
    ui.tap(*reused->body()->goodBtn());
    // Rebinding comes between the tap and settle(), so the row already shows another review when
    // the like's reply is handled.
    reused->setModel(page->models()[3]);
    settle();
    EXPECT_EQ(liked->good, likedBefore + 1);
    EXPECT_EQ(reused->body()->numberL()->text(), std::to_string(page->models()[3]->good));
    EXPECT_TRUE(reused->body()->goodBtn()->isEnabled());

    answerPlain("Sdkcomments/good", {{"a", 0}, {"b", "您已经点过赞了"}});
    // Binds the rows to their own reviews again after the setModel above put row 2 out of step
    // with the list.
    page->tableView()->reloadData();
    ui.layout();
    auto other = std::dynamic_pointer_cast<TNPingCell>(page->tableView()->cellForRowAtIndexPath({0, 0}));
    ASSERT_NE(other, nullptr);
    const std::string before = other->body()->numberL()->text();
    ui.tap(*other->body()->goodBtn());
    settle();
    EXPECT_EQ(other->body()->numberL()->text(), before);
    EXPECT_TRUE(other->body()->goodBtn()->isEnabled());
    EXPECT_TRUE(toasts().empty());
}

TEST_F(ReviewsTest, RowsBindRibbonBadgesAndLikeState) {
    auto page = openReviews();
    page->menu()->showDropDown();
    page->menu()->selectOption(0);  // by time: every kind of row on the first page
    settle();
    struct Expect {
        const char* name;
        bool ribbon;
        const char* ribbonText;
        bool vip;
        bool pay;
        double payLeft;
    };
    // payLeft depends on the badge beside it: with the vip badge showing, the pay badge starts at
    // 60, and without it at 5. Rows without a pay badge leave the value unchecked.
    const Expect rows[] = {{"逍遥剑客", true, "奖励50金币", true, true, 60},
                           {"月下独酌", false, "", false, false, 0},
                           {"风清扬", true, "奖励10金币", false, true, 5},
                           {"小鱼儿", false, "", true, false, 0}};
    ASSERT_GE(page->models().size(), 4u);
    for (std::size_t i = 0; i < 4; ++i) {
        // A fresh cell for each model, bound directly, so the checks need neither a visible row
        // nor scrolling.
        auto cell = TNPingCell::fromNib();
        cell->setModel(page->models()[i]);
        const auto& e = rows[i];
        auto b = cell->body();
        SCOPED_TRACE(e.name);
        EXPECT_EQ(b->nameL()->text(), e.name);
        EXPECT_EQ(!b->goldView()->isHidden(), e.ribbon);
        if (e.ribbon) {
            EXPECT_EQ(b->goldL()->text(), e.ribbonText);
        }
        EXPECT_EQ(!b->vipPic()->isHidden(), e.vip);
        EXPECT_EQ(!b->payPic()->isHidden(), e.pay);
        if (e.pay) {
            EXPECT_DOUBLE_EQ(b->payPicLeft(), e.payLeft);
        }
    }
    TNPingBody levelOne({true, true, true});
    levelOne.setModel(page->models()[2]);
    // The ribbon's text colour goes with the level: this row gets #6137E7, while the level 3 model
    // further down gets #e6a04d.
    EXPECT_EQ(levelOne.goldL()->textColor(), UIColorRQExtention::colorWithHexString("#6137E7"));

    // A server level that is not a plain number names no picture of its own.
    TNPingBody body({true, true, true});
    body.setModel(TNPingModel::fromJson({{"level", "../../etc/passwd"}, {"content", "x"}}));
    EXPECT_TRUE(body.goldView()->isHidden());
    // The same body is bound again after its ribbon was hidden. Binding has to show what an
    // earlier model hid, as a reused row needs.
    body.setModel(TNPingModel::fromJson({{"level", "3"}, {"goldcoin", 30}}));
    EXPECT_FALSE(body.goldView()->isHidden());
    EXPECT_EQ(body.goldL()->text(), "奖励30金币");
    EXPECT_EQ(body.goldL()->textColor(), UIColorRQExtention::colorWithHexString("#e6a04d"));
}

TEST_F(ReviewsTest, PostsThroughTheBarButNeverBlankText) {
    auto page = openReviews();
    // The bar is not emptied between rounds, so the texts add up. The empty string and the line
    // break leave nothing behind, then U+3000 stays, then three spaces follow it, which gives the
    // text expected after the loop.
    for (const char* blank : {"", "\n", "\xE3\x80\x80", "   "}) {  // U+3000, the ideographic space, too
        send(*page, blank);
        EXPECT_TRUE(requestsTo("Sdkcomments/commit").empty()) << "[" << blank << "]";
    }
    // Blank text stays in the bar: nothing was sent.
    EXPECT_EQ(page->inputView()->plainText(), "\xE3\x80\x80   ");
    // Without this the leftover blanks would stand in front of the next comment and the exact
    // match on its content would fail.
    page->inputView()->clearText();

    EXPECT_EQ(sendForToasts(*page, "新版本很好玩😀"), std::vector<std::string>{"评论成功"});
    auto commits = requestsTo("Sdkcomments/commit");
    ASSERT_EQ(commits.size(), 1u);
    EXPECT_EQ(field(commits[0], "content"), "新版本很好玩😀");
    EXPECT_EQ(field(commits[0], "pid"), "<none>");
    EXPECT_EQ(field(commits[0], "username"), "player01");
    EXPECT_EQ(page->inputView()->plainText(), "");
    EXPECT_FALSE(page->inputView()->isFirstResponder());
    // The list is not reloaded by a post.
    EXPECT_EQ(requestsTo("Sdkcomments/get").size(), 1u);

    // A refused post and a failed one end in a toast too.
    answerPlain("Sdkcomments/commit", {{"a", 0}, {"b", "评论太频繁"}});
    EXPECT_EQ(sendForToasts(*page, "再来一条"), std::vector<std::string>{"评论太频繁"});
    // The refusal before this carried its own message, which the toast repeats. A 502 with plain
    // text has no such message, so the page falls back to its own failure text.
    sim_->route("account", "POST", std::string(opsim::kAccountBasePath) + "Sdkcomments/commit",
                [](const opsim::SimRequest&, Json&) { return opsim::SimReply::text("down", "text/plain", 502); });
    EXPECT_EQ(sendForToasts(*page, "第三条"), std::vector<std::string>{TNPingListVC::kFailureText});
}

TEST_F(ReviewsTest, ThreadShowsRepliesTakesAnAnswerAndSharesTheLike) {
    auto page = openReviews();
    auto cell = std::dynamic_pointer_cast<TNPingCell>(page->tableView()->cellForRowAtIndexPath({0, 0}));
    ASSERT_NE(cell, nullptr);
    ASSERT_EQ(cell->model()->full_name, "逍遥剑客");
    ui.tap(*cell->body()->showL());
    settle();
    auto thread = std::dynamic_pointer_cast<TNPingTwoVC>(topPage());
    ASSERT_NE(thread, nullptr);
    // Compares pointers: the thread holds the very model object of the list row. That is how a
    // like given in the thread reaches the list without a request for the list.
    EXPECT_EQ(thread->headModel(), cell->model());
    EXPECT_EQ(thread->navTitleL()->text(), "评论");
    EXPECT_GE(thread->navTitleL()->bounds().width(), thread->navTitleL()->intrinsicContentSize().width)
        << "sized to its title";
    EXPECT_GT(thread->navTitleL()->bounds().height(), 0);
    auto sent = requestsTo("Sdkcomments/listscomments");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(field(sent[0], "comments_id"), std::to_string(cell->model()->Id));
    EXPECT_EQ(names(*thread), (std::vector<std::string>{"剑心", "墨染", "阿狸"}));
    EXPECT_EQ(thread->tableView()->tableHeaderView(), thread->headView());
    // The head grows with the review: its text, measured across the screen width less 32, plus
    // 147.5 for everything else.
    EXPECT_DOUBLE_EQ(
        thread->headView()->frame().height(),
        NSStringURLEncode::getHeightWithText(cell->model()->content, plat::Screen::main().bounds().width() - 32, 13) +
            147.5);
    EXPECT_EQ(footerState(*thread->tableView()), plat::RefreshState::NoMoreData);

    EXPECT_EQ(sendForToasts(*thread, "说得对"), std::vector<std::string>{"回复成功"});
    auto commits = requestsTo("Sdkcomments/commit");
    ASSERT_EQ(commits.size(), 1u);
    // The answer is tied to its review by pid, which holds the id of the review at the head.
    EXPECT_EQ(field(commits[0], "pid"), std::to_string(cell->model()->Id));
    EXPECT_EQ(thread->models().size(), 3u);  // not reloaded

    // The head's like is the list row's.
    ui.tap(*thread->headView()->goodBtn());
    settle();
    EXPECT_EQ(thread->headView()->goodL()->text(), "129");
    nav->popViewControllerAnimated(true);
    settle();
    // Binds the row again from the shared model, where the count went from 128 to 129. The like
    // button must come back disabled too.
    page->tableView()->reloadData();
    ui.layout();
    auto again = std::dynamic_pointer_cast<TNPingCell>(page->tableView()->cellForRowAtIndexPath({0, 0}));
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->body()->numberL()->text(), "129");
    EXPECT_FALSE(again->body()->goodBtn()->isEnabled());

    // Opened again, the thread has the answer.
    ui.tap(*again->body()->showL());
    settle();
    // The thread opened earlier was popped, so the new page is looked up again. It loads afresh
    // and shows the three replies plus the player's own at the end.
    thread = std::dynamic_pointer_cast<TNPingTwoVC>(topPage());
    ASSERT_NE(thread, nullptr);
    ASSERT_EQ(names(*thread).size(), 4u);
    EXPECT_EQ(names(*thread).back(), "player01");
}

TEST_F(ReviewsTest, BannerAndPayBadgeOpenTheirPages) {
    auto page = openReviews();
    ui.tap(*page->picView());
    settle();
    auto web = std::dynamic_pointer_cast<TNSuWebVC>(topPage());
    ASSERT_NE(web, nullptr);
    EXPECT_EQ(web->name(), "评论规则");
    EXPECT_NE(web->url().find("Agreement/yz"), std::string::npos);
    // Back to the list first, so that the badge's row is on screen for the next tap. Row 0 is the
    // leading review by heat, which has a pay badge.
    nav->popViewControllerAnimated(true);
    settle();
    auto cell = std::dynamic_pointer_cast<TNPingCell>(page->tableView()->cellForRowAtIndexPath({0, 0}));
    ASSERT_NE(cell, nullptr);
    ui.tap(*cell->body()->payPic());
    settle();
    web = std::dynamic_pointer_cast<TNSuWebVC>(topPage());
    ASSERT_NE(web, nullptr);
    EXPECT_EQ(web->name(), "用户头衔等级说明");
}

}  // namespace reviews_test
