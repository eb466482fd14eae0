#pragma once
// The welfare turntable (activity 12) and the super turntable (activity 13) of the props-mall
// window, each as a landscape page (`KXPropsRightBaseCell`) and a portrait page
// (`KXPorContentMallCell`). The four share one logic and differ in layout tables:
//
// - the ring of eight prizes on the wheel with the centre prize, the draw count, the title and
//   rule panel, a single and a five draw button and the daily free gift;
// - a draw posts the turntable's draw path with "1" or "5"; with prizes the ring walks 16 or 24
//   ticks of 0.06 s back to tile 0, then the buttons come back, cell event 1 asks the window to
//   reload, and the prize pop-up shows what was won; a refusal shows its text and gives the
//   buttons back;
// - the super turntable also shows its draws counted toward the centre prize on a bar (across
//   in landscape, upright in portrait) and claims that prize from its claim icon.
//
// Counts and progress are shown only: the server decides, and the reload after every walk and
// claim shows the new numbers. Main queue only.
#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/ui/button.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"
#include "platform/ui/text_input.h"
#include "props/activities/turntable/turntable_ring.h"
#include "props/frame/page_cells.h"
#include "props/models/activity_models.h"

// What tells the two turntables apart.
struct KXJHTurntableKind {
    const char* activity;
    const char* drawPath;
    long popType;  // of the prize pop-up
    const char* wheelArt;
    const char* centreArt;
    plat::Point maskingOrigin;
    bool super;
};
extern const KXJHTurntableKind kKXJHWelfareTurntable;
extern const KXJHTurntableKind kKXJHSuperTurntable;

// What a page reads of either turntable's activity model.
struct KXJHTurntableFacts {
    std::string menuId;
    std::int64_t dayGiftGet = 0;
    std::string rule1, rule2, title, ruleContent;
    std::int64_t nums = 0;  // draws left
    std::vector<std::shared_ptr<Items>> items;
    std::shared_ptr<Items> centre;      // the rare prize, or the super turntable's centre prize
    std::int64_t used = 0, needed = 0;  // super: draws counted toward the centre prize, and its goal
};
KXJHTurntableFacts KXJHTurntableFactsOf(const KXJHActivityModel& model);

// The super turntable's bar: the filled length of the 146-long track (design units), full from
// the goal on and empty while there is no goal; and its caption "used/needed", used capped.
double KXJHSuperProgressFill(std::int64_t used, std::int64_t needed);
std::string KXJHSuperProgressText(std::int64_t used, std::int64_t needed);

template <class Base>
class KXJHTurntablePage : public Base {
public:
    static constexpr bool kLandscape = Base::kIsLandscape;

    void drawIt() override;
    // Acts only for the page's own activity id.
    void binDataWithEvent(const std::string& event, const KXJHActivityData& data) override;
    void dayGiftImageClick() override;
    void lotteryOneBtnClick();
    void lotteryFiveBtnClick();
    // The walk after a draw with prizes; `startAnimation` is one tick of it.
    void lotteryActionWithStopTime(std::int32_t stop);
    void startAnimation(const std::shared_ptr<plat::RunLoopTimer>& timer) { ring_->startAnimation(timer); }
    // The centre prize's tooltip on the page.
    void tapCenterImg();
    // The super turntable's centre prize claim.
    void tapCenterGift();

    const KXJHTurntableKind& kind() const { return kind_; }
    const KXJHTurntableFacts& facts() const { return facts_; }
    const std::shared_ptr<KXJHTurntableRing>& ring() const { return ring_; }
    const std::vector<std::shared_ptr<KXPieceTurnView>>& welfarecellArray() const { return ring_->welfarecellArray; }
    // Whether the draw buttons take touches (they lose them without a look of their own).
    bool drawsLive() const { return lotteryBtnOne->isUserInteractionEnabled(); }

    std::shared_ptr<plat::ImageView> turnableBg, floatImg, welfare_numsBg, welfareBg;
    std::shared_ptr<plat::ImageView> advertBg;  // landscape welfare turntable only
    std::shared_ptr<plat::Label> welfare_nums, giftTitle;
    std::shared_ptr<plat::TextView> giftContent;
    std::shared_ptr<plat::Button> lotteryBtnOne, lotteryBtnfive;
    std::shared_ptr<plat::ImageView> centerMasking, centerPropsBg, centerImg;
    // Super turntable only.
    std::shared_ptr<plat::ImageView> progressBg, progress, centerGift;
    std::shared_ptr<plat::Label> progressLabel;

protected:
    KXJHTurntablePage(std::string reuseIdentifier, const KXJHTurntableKind& kind);

private:
    void drawPrizes(const char* times, std::int32_t stop);
    void setDrawsLive(bool live);
    void endOfWalk();
    void showPage(bool shown);
    void layoutTexts();
    void showProgress();
    // The page's views in the order they show or hide with the wheel.
    std::vector<std::shared_ptr<plat::View>> wheelViews() const;

    const KXJHTurntableKind& kind_;
    KXJHTurntableFacts facts_;
    std::shared_ptr<KXJHTurntableRing> ring_;
};

extern template class KXJHTurntablePage<KXPropsRightBaseCell>;
extern template class KXJHTurntablePage<KXPorContentMallCell>;

using KXWelfareTurnTableCell =
    KXJHPageTwin<KXJHTurntablePage<KXPropsRightBaseCell>, "KXWelfareTurnTableCell", kKXJHWelfareTurntable>;
using KXPorWelfareTurnTableCell =
    KXJHPageTwin<KXJHTurntablePage<KXPorContentMallCell>, "KXPorWelfareTurnTableCell", kKXJHWelfareTurntable>;
using KXSuperTurnTableCell =
    KXJHPageTwin<KXJHTurntablePage<KXPropsRightBaseCell>, "KXSuperTurnTableCell", kKXJHSuperTurntable>;
using KXPorSuperTurnTableCell =
    KXJHPageTwin<KXJHTurntablePage<KXPorContentMallCell>, "KXPorSuperTurnTableCell", kKXJHSuperTurntable>;

// Registers the four pages with the props-mall window's content tables.
void KXJHRegisterTurntablePages();
