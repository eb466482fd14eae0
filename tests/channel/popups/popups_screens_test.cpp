// The channel's pop-ups in the screen catalogue, each alone over a game window in both
// orientations: the consent dialog, the start-up notice (text and link bodies; the page body is in
// notice_page_screens_test.cpp), the age notice, the sub-account chooser and the web pay sheet.
#include <gtest/gtest.h>

#include "channel/popups/enter_game_view.h"
#include "channel/popups/init_notice_view.h"
#include "channel/popups/notice_view.h"
#include "channel/popups/pay_view.h"
#include "channel/popups/user_protocol_alert_view.h"
#include "popups_screens_fixture.h"

namespace {

using popups_screens::PopupsScreensTest;

TEST_F(PopupsScreensTest, EachPopupInBothOrientations) {
    const plat::Json notices[] = {
        {{"notice_title", "公告"},
         {"notice_type", "1"},
         {"notice_content", "欢迎来到游戏。\n维护时间：每周二 6:00-8:00。"}},
        {{"notice_title", "公告"},
         {"notice_type", "3"},
         {"notice_url", plat::Json({{"content", "本周活动已开启，"},
                                    {"url_content", "点这里看看活动详情"},
                                    {"url", "https://example.invalid/a"}})
                            .dump()}},
    };
    const char* noticeStates[] = {"text", "link"};
    for (const auto o : test::ScreenCatalogue::orientations()) {
        SCOPED_TRACE(test::ScreenCatalogue::orientationName(o));
        screen(o);
        auto consent = KXUserProtocolAlerView::create();
        consent->setStrContent(
            "感谢您信任并选择本游戏。\n我们非常重视您的个人信息和隐私保护。为了更好地保障您的个人权益，在使用我们的服务"
            "前，"
            "请务必审慎阅读充分理解《用户服务协议》和《用户隐私政策》的各条款。\n如您已详细阅读并接受全部条款，请点击“"
            "同意”开始使用我们的服务。");
        consent->showAlertSureAction({}, {}, {}, {});
        picture("KXUserProtocolAlerView", "shown", o);
        EXPECT_TRUE(ui.findByText("同意"));

        for (std::size_t i = 0; i < std::size(notices); ++i) {
            screen(o);
            auto notice = KXJHInitNoticeView::create();
            notice->binData({{"code", 200}, {"data", {{"notice_data", notices[i]}}}});
            notice->show();
            picture("KXJHInitNoticeView", noticeStates[i], o);
            EXPECT_TRUE(ui.findByText("公告"));
        }

        screen(o);
        auto age = KXJHNoticeView::create();
        age->binData(
            {{"title", "适龄提示"},
             {"content",
              "1. 本游戏是一款角色扮演游戏，适用于年满12周岁及以上的用户。\n2. 游戏中有基于文字和图片的战斗内容。"}});
        age->show();
        picture("KXJHNoticeView", "shown", o);
        EXPECT_TRUE(ui.findByText("适龄提示"));

        screen(o);
        auto chooser = KXJHEnterGameView::create();
        chooser->showWithPlamId("256");
        ASSERT_TRUE(env.runUntil([&] { return !chooser->listArray().empty(); }, std::chrono::seconds(10), "the list"));
        picture("KXJHEnterGameView", "list", o);
        EXPECT_TRUE(ui.findByText("选择小号，进入游戏！"));

        screen(o);
        auto sheet = KXJHPayView::create();
        sheet->binGoodname("60元宝", "6", "O1");
        sheet->show();
        // The wallet icons come from the image host: the picture waits for them, as a player would.
        ASSERT_TRUE(env.runUntil([&] { return sheet->leftImage()->image() && sheet->rightImage()->image(); },
                                 std::chrono::seconds(10), "the wallet icons"));
        picture("KXJHPayView", "wallets", o);
        EXPECT_TRUE(ui.findByText("6元"));
    }
}

}  // namespace
