// The screen catalogue's result notice in each of its states over the pay sheet, in both
// orientations, and the web pay page while its checkout loads (in portrait, the only way it
// shows). The pictures are for people; the checks here are on the view tree.
#include <gtest/gtest.h>

#include "account/pay/tn_pay_notice_view.h"
#include "account/pay/tn_web_pay_vc.h"
#include "pay_sheet_fixture.h"
#include "platform/ui/orientation.h"
#include "support/recording_web_view.h"
#include "support/screen_catalogue.h"

namespace notice_screens_test {

using test::ScreenCatalogue;

class NoticeScreens : public pay_test::PaySheetTest, public ::testing::WithParamInterface<plat::InterfaceOrientation> {
protected:
    void SetUp() override {
        ScreenCatalogue::useDeviceProfile(GetParam());
        pay_test::PaySheetTest::SetUp();
        setOffer(pay_test::kAllWays, "0.85");
    }
    void write(const std::string& screenClass, const std::string& state) {
        env.runUntilIdle();
        EXPECT_FALSE(ScreenCatalogue::write(screenClass, state, GetParam()).empty());
    }
    // The view lies inside the screen, its centre on the screen's centre.
    static void expectCentred(const plat::View& view) {
        const plat::Point origin = test::UiDriver::screenPoint(view, {0, 0});
        const plat::Rect screen = plat::Screen::main().bounds();
        EXPECT_NEAR(origin.x + view.bounds().width() / 2, screen.width() / 2, 1);
        EXPECT_NEAR(origin.y + view.bounds().height() / 2, screen.height() / 2, 1);
    }
    test::RecordingWebViewFactory webViews;
};

TEST_P(NoticeScreens, NoticeInEachState) {
    auto sheet = open("98", "980元宝礼包");
    ASSERT_TRUE(sheet);
    sim_->withState([](plat::Json& state) { state["account"]["payConfirmAfterPolls"] = 2; });
    sheet->setPayStyle(TNPayPrice::kStyleAlipayH5);
    sheet->doPay();
    ASSERT_TRUE(env.runUntil([&] { return sheet->navigationController()->viewControllers().size() == 2; },
                             std::chrono::seconds(30), "page"));
    auto page = std::dynamic_pointer_cast<TNWebPayVC>(sheet->navigationController()->topViewController());
    ASSERT_TRUE(page);
    page->popAction();
    auto notice = sheet->noticeView();
    ASSERT_TRUE(notice->window());
    expectCentred(*notice);
    EXPECT_EQ(notice->statusL()->text(), "支付中...");
    // The cover takes every touch: the sheet's back item cannot be reached.
    EXPECT_EQ(ui.tap(plat::Point{20, 30}), sheet->coverView());
    write("TNPayNoticeView", "waiting");

    ASSERT_TRUE(env.runUntil([&] { return notice->statusL()->text() == "支付成功"; }, std::chrono::seconds(10),
                             "confirmation"));
    write("TNPayNoticeView", "confirmed");

    notice->setPayError(TNPayError{"支付失败,用户取消支付", 6001, {}});
    notice->setPayStatus("取消充值");
    notice->statusL()->setText("取消充值");
    write("TNPayNoticeView", "wallet-cancelled");

    sheet->payWithFree();
    EXPECT_FALSE(notice->payError());
    write("TNPayNoticeView", "free");
}

// A coin order's answer lost, and a balance that tells nothing certain: the notice says where to
// look, in two lines inside the panel.
TEST_P(NoticeScreens, NoticeOfAnOutcomeNotKnownYet) {
    auto sheet = open("98", "980元宝礼包");
    ASSERT_TRUE(sheet);
    sheet->setPayStyle(TNPayPrice::kStylePtb);
    opsim::Fault lost = opsim::Fault::httpStatus("/account/sdkapicoupon2/Ttbpaynew/ttbnew", 500);
    lost.times = 1;
    sim_->addFault(lost);
    sim_->withState([](plat::Json& state) { state["account"]["accounts"]["player01"]["ptb"] = 3; });
    sheet->doPay();
    const std::string text = TNNewPayVC::unknownOutcomeText("平台币明细");
    ASSERT_TRUE(
        env.runUntil([&] { return sheet->noticeView()->window() && sheet->noticeView()->statusL()->text() == text; },
                     std::chrono::seconds(60), "the not-known notice"));
    auto status = sheet->noticeView()->statusL();
    EXPECT_LE(status->sizeThatFits({status->bounds().width(), 1000}).height, status->bounds().height());
    write("TNPayNoticeView", "not-known");
}

TEST_P(NoticeScreens, WebPayPageWhileItLoads) {
    auto sheet = open("98", "980元宝礼包");
    ASSERT_TRUE(sheet);
    sheet->setPayStyle(TNPayPrice::kStyleGFWx);
    sheet->doPay();
    ASSERT_TRUE(env.runUntil([&] { return sheet->navigationController()->viewControllers().size() == 2; },
                             std::chrono::seconds(30), "page"));
    auto page = std::dynamic_pointer_cast<TNWebPayVC>(sheet->navigationController()->topViewController());
    ASSERT_TRUE(page);
    ui.layout();
    EXPECT_TRUE(page->avi()->isAnimating());
    EXPECT_TRUE(page->avi()->window());
    EXPECT_EQ(page->titlelable()->text(), "微信支付");
    // The page prefers portrait, and the program turns its window for it: it is never seen in
    // landscape, so it is pictured in portrait only.
    EXPECT_EQ(plat::preferredOrientationOfFrontControllers(), plat::InterfaceOrientation::Portrait);
    if (plat::isLandscape(GetParam())) return;
    write("TNWebPayVC", "loading");
}

INSTANTIATE_TEST_SUITE_P(Orientations, NoticeScreens, ::testing::ValuesIn(ScreenCatalogue::orientations()),
                         [](const auto& param) { return ScreenCatalogue::orientationName(param.param); });

}  // namespace notice_screens_test
