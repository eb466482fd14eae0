// The screen catalogue's welfare hub (portrait, as the centre is shown): each of its four pages
// against the simulator's data, and the activity list's empty state. Pictures are for people;
// the checks are on the view tree.
#include <gtest/gtest.h>

#include "loopback_fetcher.h"
#include "platform/ui/image_loader.h"
#include "platform/ui/label.h"
#include "support/screen_catalogue.h"
#include "welfare_fixture.h"

namespace welfare_screens_test {

using test::ScreenCatalogue;
constexpr auto kPortrait = plat::InterfaceOrientation::Portrait;

class WelfareScreens : public centre_test::WelfareTest {
protected:
    void SetUp() override {
        ScreenCatalogue::useDeviceProfile(kPortrait);
        centre_test::WelfareTest::SetUp();
        centre_test::useLoopbackPictures();
    }
    void TearDown() override {
        centre_test::resetPictures();
        centre_test::WelfareTest::TearDown();
    }
    void write(const std::string& state) {
        settle();
        // Pictures of the activity banners arrive over loopback.
        env.runUntilIdle();
        EXPECT_FALSE(ScreenCatalogue::write("TNSuWelfareVC", state, kPortrait).empty());
    }
};

TEST_F(WelfareScreens, HubOnEachPage) {
    openHub();
    EXPECT_NE(ui.findByText("VIP特权"), nullptr);
    // The profile's phone has a bottom inset: the bar starts at 109 and 83 points stay for the tab bar.
    ASSERT_GT(window->safeAreaInsets().bottom, 0);
    EXPECT_DOUBLE_EQ(hub->topView()->frame().minY(), 109);
    EXPECT_DOUBLE_EQ(hub->scrollView()->frame().maxY(), hub->view()->bounds().height() - 83);
    write("welfare");
    showPage(1);
    EXPECT_NE(ui.findContainingText("冬日登录礼"), nullptr);
    auto card =
        std::dynamic_pointer_cast<TNActivityCell>(child<TNActivityVC>(1)->tableView()->cellForRowAtIndexPath({0, 0}));
    ASSERT_NE(card, nullptr);
    ASSERT_TRUE(env.runUntil([&] { return card->picView()->image() != nullptr; }, std::chrono::seconds(30), "banner"));
    write("activity");
    showPage(2);
    EXPECT_NE(ui.findByText("新手礼包"), nullptr);
    write("gift");
    showPage(3);
    EXPECT_NE(ui.findByText(TNServerVC::kHeadTitle), nullptr);
    // The note's two lines of 14 pt both show in its 40 pt box.
    auto note = std::dynamic_pointer_cast<plat::Label>(ui.findByText(TNServerVC::kHeadText));
    ASSERT_NE(note, nullptr);
    EXPECT_EQ(note->currentLayout()->lineCount(), 2);
    EXPECT_FALSE(note->currentLayout()->isTruncated());
    write("server");
}

TEST_F(WelfareScreens, ActivityListEmpty) {
    answerPlain("Sdkdetail/gameActivity", {{"lists", plat::Json::array()}, {"now_page", 1}, {"total_page", 0}});
    openHub();
    showPage(1);
    EXPECT_NE(ui.findByText(TNActivityVC::kEmptyText), nullptr);
    write("activity-empty");
}

}  // namespace welfare_screens_test
