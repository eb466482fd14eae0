// The ring as the bug turntable configures it (95 x 118 tiles, offset 5 in points, its own arrow,
// type 15, name-only captions, 0.01 s ticks): built into a bare wheel, walked on the virtual clock.
#include "props/activities/turntable/turntable_ring.h"
#include "props/frame/float_tip_view.h"
#include "support/frame_fixture.h"

namespace {

class BugRing : public frame_test::FrameTest {
protected:
    void SetUp() override {
        stage(frame_test::kWidePhone, plat::InterfaceOrientation::Portrait);
        wheel_ = std::make_shared<plat::ImageView>();
        wheel_->setFrame({0, 0, 265, 285});
        // Content view and page above the wheel, as on a page: a landscape tap would use the page.
        auto content = std::make_shared<plat::View>(plat::Rect{0, 0, 375, 440});
        page_ = std::make_shared<plat::View>(plat::Rect{0, 0, 375, 440});
        content->addSubview(wheel_);
        page_->addSubview(content);
        window()->addSubview(page_);
        ring_->build(*wheel_, 1.0);
    }
    std::vector<std::size_t> chosen() const {
        std::vector<std::size_t> out;
        for (std::size_t i = 0; i < ring_->welfarecellArray.size(); ++i) {
            if (ring_->welfarecellArray[i]->isChosen()) out.push_back(i);
        }
        return out;
    }
    std::shared_ptr<plat::ImageView> wheel_;
    std::shared_ptr<plat::View> page_;
    std::shared_ptr<KXJHTurntableRing> ring_ =
        std::make_shared<KXJHTurntableRing>(KXJHRingParams{{95, 118}, 5, false, nullptr, 15, false, 0.01});
};

TEST_F(BugRing, TilesTakeTheBugPagesParametersAndPrizesBindOnlyInEights) {
    ASSERT_EQ(ring_->welfarecellArray.size(), 8u);
    for (const auto& tile : ring_->welfarecellArray) {
        EXPECT_EQ(tile->type(), 15);
        EXPECT_EQ(tile->layer().position().y, 285 / 2.0 - 5);
        EXPECT_EQ(tile->bounds().size.width, 95);
    }
    auto prize = [](int i) {
        auto p = std::make_shared<Items>();
        p->name = "虫" + std::to_string(i);
        p->amount = 9;
        return p;
    };
    std::vector<std::shared_ptr<Items>> seven;
    for (int i = 0; i < 7; ++i)
        seven.push_back(prize(i));
    EXPECT_FALSE(ring_->bindPrizes(seven));
    EXPECT_EQ(ring_->welfarecellArray[0]->item(), nullptr);
    seven.push_back(prize(7));
    EXPECT_TRUE(ring_->bindPrizes(seven));
    EXPECT_EQ(ring_->welfarecellArray[7]->name->text(), "虫7") << "the bug ring shows names alone";
    // A portrait tap with no portrait props-mall window open shows no tooltip anywhere.
    ring_->welfarecellArray[3]->tapTurnView();
    EXPECT_TRUE(ui.findAllOfClass<KXFloatTipView>().empty());
    // A second build starts from an empty ring.
    ring_->build(*wheel_, 1.0);
    EXPECT_EQ(ring_->welfarecellArray.size(), 8u);
    EXPECT_EQ(wheel_->subviews().size(), 8u);
}

TEST_F(BugRing, ABugWalkIsThirtyTwoTicksOfTenMillisecondsBackToTileZero) {
    int ends = 0;
    ring_->lotteryActionWithStopTime(KXJHTurntableRing::kStopBug, [&ends] { ++ends; });
    for (int k = 1; k <= 32; ++k) {
        ASSERT_TRUE(env.advance(std::chrono::milliseconds(10)));
        ASSERT_EQ(chosen(), std::vector<std::size_t>{static_cast<std::size_t>(k % 8)}) << k;
        ASSERT_EQ(ends, k == 32 ? 1 : 0) << k;
    }
    EXPECT_FALSE(ring_->isWalking());
    ASSERT_TRUE(env.advance(std::chrono::seconds(1)));
    EXPECT_EQ(ends, 1);
    EXPECT_EQ(chosen(), std::vector<std::size_t>{0});
    // A walk started over a running one drops the first: one end, and it still rests on tile 0.
    ring_->lotteryActionWithStopTime(KXJHTurntableRing::kStopBug, [&ends] { ++ends; });
    ASSERT_TRUE(env.advance(std::chrono::milliseconds(30)));
    ring_->lotteryActionWithStopTime(KXJHTurntableRing::kStopBug, [&ends] { ends += 10; });
    ASSERT_TRUE(env.advance(std::chrono::milliseconds(320)));
    EXPECT_EQ(ends, 11);
}

}  // namespace
