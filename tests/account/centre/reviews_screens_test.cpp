// The screen catalogue's guides tab (portrait, as the centre is shown): the guide list, the
// review list with its comment bar (idle, and raised over the emoji keyboard with a comment being
// written), the open sort menu and a review's thread. Pictures are for people; the checks are on
// the view tree.
#include <gtest/gtest.h>

#include "loopback_fetcher.h"
#include "platform/ui/image_loader.h"
#include "reviews_fixture.h"
#include "support/screen_catalogue.h"

namespace reviews_screens_test {

using test::ScreenCatalogue;
constexpr auto kPortrait = plat::InterfaceOrientation::Portrait;

class ReviewsScreens : public centre_test::ReviewsTest {
protected:
    void SetUp() override {
        ScreenCatalogue::useDeviceProfile(kPortrait);
        centre_test::ReviewsTest::SetUp();
        centre_test::useLoopbackPictures();
    }
    void TearDown() override {
        centre_test::resetPictures();
        centre_test::ReviewsTest::TearDown();
    }
    void write(const std::string& className, const std::string& state) {
        settle();
        env.runUntilIdle();
        EXPECT_FALSE(ScreenCatalogue::write(className, state, kPortrait).empty());
    }
};

TEST_F(ReviewsScreens, GuidesAndReviews) {
    openGuides();
    ASSERT_GT(window->safeAreaInsets().bottom, 0);
    EXPECT_DOUBLE_EQ(guides->topView()->frame().minY(), 109);
    EXPECT_NE(ui.findByText("新手入门：七天成长路线全解析"), nullptr);
    auto card = std::dynamic_pointer_cast<TNStrategyCell>(guideList()->tableView()->cellForRowAtIndexPath({0, 0}));
    ASSERT_NE(card, nullptr);
    ASSERT_TRUE(
        env.runUntil([&] { return card->picView()->image() != nullptr; }, std::chrono::seconds(30), "guide picture"));
    write("TNSuStrategyVC", "guides");

    ui.tap(*guides->segmentButton(1));
    settle();
    auto page = reviews();
    EXPECT_NE(ui.findByText(TNPingVC::kCaption), nullptr);
    EXPECT_NE(ui.findByText("逍遥剑客"), nullptr);
    EXPECT_NE(ui.findByText(TNInputView::kPlaceholder), nullptr);
    write("TNSuStrategyVC", "reviews");

    ui.tap(*page->menu());
    EXPECT_NE(ui.findByText("按时间"), nullptr);
    write("TNSuStrategyVC", "reviews-sort-menu");
    ui.tap(*page->menu());

    // Writing a comment with the emoji keyboard up.
    auto bar = page->inputView();
    ui.tap(*bar->emojiBtn());
    settle();
    bar->textView()->insertText("新版本的帮派战太好玩了，");
    for (int i : {0, 2, 9})
        ui.tap(*bar->stickerKeyboard()->emojiButtons().at(static_cast<std::size_t>(i)));
    ASSERT_TRUE(bar->stickerKeyboard()->window());
    EXPECT_DOUBLE_EQ(ui.screenFrame(*bar).maxY(), ui.screenFrame(*bar->stickerKeyboard()).minY());
    write("TNSuStrategyVC", "reviews-emoji-keyboard");

    // A comment longer than four lines: the bar stops growing and its text scrolls with the caret.
    bar->textView()->insertText(
        "画面也比以前清楚多了，新出的坐骑很好看，就是升级材料有点难刷，希望以后能多开几次双倍活动，"
        "另外帮派战的时间能不能晚一点，下班回来总是赶不上。");
    settle();
    auto tv = bar->textView();
    EXPECT_DOUBLE_EQ(bar->frame().height(), TNInputView::heightWithLine(4) + 25);
    EXPECT_GT(tv->contentOffset().y, 0);
    EXPECT_LE(tv->caretRect(tv->selectedRange().location).maxY(), tv->bounds().maxY() + 0.5);
    write("TNSuStrategyVC", "reviews-long-comment");
    bar->clearText();
    settle();

    auto cell = std::dynamic_pointer_cast<TNPingCell>(page->tableView()->cellForRowAtIndexPath({0, 0}));
    ASSERT_NE(cell, nullptr);
    ui.tap(*cell->body()->showL());
    settle();
    auto thread = std::dynamic_pointer_cast<TNPingTwoVC>(topPage());
    ASSERT_NE(thread, nullptr);
    EXPECT_NE(ui.findByText("同感，帮派战确实好玩"), nullptr);
    write("TNPingTwoVC", "thread");
}

}  // namespace reviews_screens_test
