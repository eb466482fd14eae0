// The screen catalogue's mall pop-ups in both orientations: the rule pop-up (short and long rule),
// the tip pop-up, the not-set-up notice, the reward pop-up and the prize pop-up with small and
// large prize lists, and the bug turntable's panel. The pictures are for people; the checks are
// on the view tree.
#include <gtest/gtest.h>

#include "platform/ui/window.h"
#include "props/frame/common_gift_view.h"
#include "props/frame/no_set_pop_view.h"
#include "props/frame/rule_tip_pops.h"
#include "props/frame/turn_table_gift_view.h"
#include "support/frame_fixture.h"
#include "support/loopback_pictures.h"
#include "support/operator_sim_fixture.h"
#include "support/screen_catalogue.h"

namespace frame_test {
namespace pop_screens_test {

using test::ScreenCatalogue;

const char* kRule =
    "1. 活动期间，每日登录游戏即可领取一次免费礼包，礼包内容以页面展示为准。\n"
    "2. 奖励通过游戏内邮件发放，请注意查收。\n"
    "3. 每日 0 点刷新领取次数。";

class PopScreens : public FrameTest, public ::testing::WithParamInterface<plat::InterfaceOrientation> {
protected:
    void SetUp() override { stageCatalogue(GetParam()); }
    // Prizes whose icons the simulator serves, as a server's prize lists name them.
    KXJHItemsList prizes(int count) {
        static const char* names[] = {"金币", "经验药水", "强化石",   "至尊宝箱",
                                      "体力", "坐骑碎片", "神兵精华", "招募令"};
        KXJHItemsList list;
        for (int i = 0; i < count; ++i) {
            auto item = std::make_shared<Items>();
            item->name = names[i % 8];
            item->amount = (i + 1) * 10;
            item->icon = sim_.url(test::itemIcon(item->name));
            list.push_back(item);
        }
        return list;
    }
    // Lets the tiles' icons arrive.
    void loadIcons() { ASSERT_TRUE(env.runUntilIdle()); }

    test::OperatorSimServer sim_;
    // Writes the picture, checks the panel lies inside the screen, and clears the window.
    void write(const std::string& screenClass, const std::string& state, const plat::View& panel) {
        ui.layout();
        const plat::Rect frame = test::UiDriver::screenFrame(panel);
        EXPECT_TRUE(window()->bounds().contains(frame)) << screenClass << " " << state;
        EXPECT_FALSE(ScreenCatalogue::write(screenClass, state, GetParam()).empty());
        const auto shown = window()->subviews();
        for (const auto& view : shown)
            view->removeFromSuperview();
    }
};

TEST_P(PopScreens, RuleAndTip) {
    for (const std::string state : {"short", "long"}) {
        auto rule = KXJHVoucherRuleView::create();
        std::string text = kRule;
        if (state == "long") {
            for (int i = 4; i < 12; ++i)
                text += "\n" + std::to_string(i) + ". 本活动最终解释权归运营方所有，如有疑问请联系客服。";
        }
        rule->setContentString(text);
        rule->show();
        ui.layout();
        EXPECT_EQ(rule->content()->contentSize().height > rule->content()->bounds().size.height, state == "long");
        write("KXJHVoucherRuleView", state, *rule);
    }
    auto tip = KXJHPopTipsView::create();
    tip->setContentString("本次游戏将消耗 1 次机会，是否开始游戏？");
    tip->show();
    EXPECT_TRUE(ui.findByText("本次游戏将消耗 1 次机会，是否开始游戏？"));
    write("KXJHPopTipsView", "message", *tip);
}

TEST_P(PopScreens, NotSetUpNotice) {
    auto notice = KXJHNoSetPopView::create();
    notice->show();
    write("KXJHNoSetPopView", "shown", *notice);
}

TEST_P(PopScreens, Reward) {
    for (const auto& [state, count] : {std::pair<std::string, int>{"small", 3}, {"large", 8}}) {
        auto reward = KXCommonGiftView::create();
        reward->binData(prizes(count));
        reward->show();
        EXPECT_TRUE(ui.findByText(KXCommonGiftView::kText));
        EXPECT_EQ(ui.findAllOfClass<KXJHPropsButton>().size(), static_cast<std::size_t>(count));
        loadIcons();
        for (const auto& tile : ui.findAllOfClass<KXJHPropsButton>())
            EXPECT_TRUE(tile->icon()->image()) << tile->model()->name;
        write("KXCommonGiftView", state, *reward);
    }
}

TEST_P(PopScreens, Prizes) {
    struct Case {
        const char* state;
        long type;
        int count;
        const char* caption;
    };
    for (const Case c :
         {Case{"small", 12, 3, "确定"}, Case{"large", 19, 13, "一键领取"}, Case{"bug", 15, 7, "再抽一次"}}) {
        auto view = KXTurnTableGiftView::create();
        view->binData(std::make_shared<KXJHItemsList>(prizes(c.count)), c.type);
        view->show();
        ui.layout();
        EXPECT_EQ(view->sureBtn()->currentTitle(), c.caption);
        EXPECT_FALSE(view->collectionView()->visibleCells().empty());
        loadIcons();
        write("KXTurnTableGiftView", c.state, *view);
    }
}

INSTANTIATE_TEST_SUITE_P(Orientations, PopScreens, ::testing::ValuesIn(ScreenCatalogue::orientations()),
                         [](const auto& instance) { return ScreenCatalogue::orientationName(instance.param); });

}  // namespace pop_screens_test
}  // namespace frame_test
