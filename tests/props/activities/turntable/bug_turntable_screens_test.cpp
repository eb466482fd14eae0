// The screen catalogue's bug turntable: the page at rest in both orientations, a walk half way
// round, the prize pop-up of type 15, the mail bar filling after it closed, and the rare prize's
// tooltip. The pictures are for people; the checks are on the view tree.
#include "bug_turntable_fixture.h"

#include "platform/ui/text_engine.h"
#include "support/screen_catalogue.h"

namespace turntable_test {
namespace bug_turntable_screens_test {

using test::ScreenCatalogue;

class BugTurntableScreens : public BugTurntableTest {
protected:
    void SetUp() override {
        BugTurntableTest::SetUp();
        catalogue_ = true;
    }
    void expectInside(const plat::View& view, const plat::Rect& box) {
        const plat::Rect f = test::UiDriver::screenFrame(view);
        EXPECT_TRUE(box.insetBy(-0.5, -0.5).contains(f))
            << view.className() << " " << f.minX() << "," << f.minY() << " " << f.size.width << "x" << f.size.height;
    }
    template <class Page>
    void paint(Form form) {
        const auto orientation = windows_test::isLandscape(form) ? plat::InterfaceOrientation::LandscapeRight
                                                                 : plat::InterfaceOrientation::Portrait;
        freshWorld();
        setBugDraws(3, {plat::Json::array({prize("金币", 2), prize("宝石", 1), prize("元宝", 3)})});
        openOn(form, "15");
        auto p = page<Page>();
        ASSERT_TRUE(p);
        const plat::Rect screen = window()->bounds();
        for (const auto& v : std::vector<std::shared_ptr<plat::View>>{p->turnableBg, p->buggiftBg, p->welfare_numsBg,
                                                                      p->lotteryBtn, p->dayGiftImage()}) {
            expectInside(*v, screen);
        }
        // The panel's texts and rows stay inside the panel; the tiles' icons on the screen.
        const plat::Rect panel = test::UiDriver::screenFrame(*p->buggiftBg);
        expectInside(*p->bugGiftTitle, panel);
        expectInside(*p->scrollView, panel);
        // Both lines of the landscape mail tip show, between the rule rows and the mail caption.
        const plat::Size tipText = plat::boundingSize(p->bugGiftTips->text(), p->bugGiftTips->font(),
                                                      {p->bugGiftTips->bounds().size.width, 0}, true);
        EXPECT_GE(p->bugGiftTips->bounds().size.height + 1e-9, tipText.height);
        if (windows_test::isLandscape(form)) {
            EXPECT_LE(p->bugGiftTips->frame().maxY(), p->mailTips->frame().minY() + 1e-9);
            EXPECT_GE(p->bugGiftTips->frame().minY(), p->scrollView->frame().maxY());
        }
        for (const auto& row : p->ruleRows()) {
            expectInside(*row->getBtn, test::UiDriver::screenFrame(*row));
        }
        for (const auto& tile : p->welfarecellArray())
            expectInside(*tile->iconBg, screen);
        EXPECT_FALSE(ScreenCatalogue::write(p->className(), "rest", orientation).empty());

        draw(*p);
        ASSERT_TRUE(env.advance(kBugTick * 11));
        ui.layout();
        EXPECT_EQ(chosen(*p), std::vector<std::size_t>{3});
        EXPECT_FALSE(ScreenCatalogue::write(p->className(), "walking", orientation).empty());
        ASSERT_TRUE(env.advance(kBugTick * 21));
        ASSERT_TRUE(env.runUntilIdle());
        ui.layout();
        ASSERT_EQ(prizePops().size(), 1u);
        EXPECT_EQ(prizePops()[0]->dataArrM()->size(), 6u);
        EXPECT_FALSE(ScreenCatalogue::write("KXTurnTableGiftView", "type15", orientation).empty());

        ui.tap(*prizePops()[0]->closeBtn());
        ASSERT_TRUE(env.runUntilIdle());
        ASSERT_TRUE(env.advance(std::chrono::milliseconds(300)));
        ui.layout();
        EXPECT_FALSE(p->mailBg->isHidden());
        expectInside(*p->mailBg, screen);
        expectInside(*p->mailTips, screen);
        EXPECT_FALSE(ScreenCatalogue::write(p->className(), "mail", orientation).empty());
        ASSERT_TRUE(env.advance(std::chrono::seconds(2)));

        ui.tap(*p->centerImg);
        ui.layout();
        ASSERT_EQ(tips().size(), 1u);
        expectInside(*tips()[0], screen);
        EXPECT_FALSE(ScreenCatalogue::write(p->className(), "tooltip", orientation).empty());
    }
};

TEST_F(BugTurntableScreens, BothOrientations) {
    paint<KXBugTurnTableCell>(Form::Mall);
    paint<KXPorBugTurnTableCell>(Form::PorMall);
}

}  // namespace bug_turntable_screens_test
}  // namespace turntable_test
