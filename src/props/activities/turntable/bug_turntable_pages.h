#pragma once
// The bug turntable (activity 15) of the props-mall window: a landscape page
// (`KXPropsRightBaseCell`) and its portrait twin (`KXPorContentMallCell`), one logic with two
// layout tables, and the draw-count rule row `KXBugDescView` both use.
//
// - the ring of eight prizes (type 15: tooltips title the name alone) around the rare prize, the
//   draws left, one draw button, and a panel with the title, the rule rows, the mail tip and the
//   mail bar;
// - a draw posts "/getprop/bug"; the prizes are repeated by their amount and each shows 1; the
//   ring walks 32 ticks of 0.01 s back to tile 0, then cell event 1 asks the window to reload and
//   the prize pop-up (type 15) offers "再抽一次"; closing it fills the mail bar three times;
// - a rule row claims its draws through "/getprop/bugsnum" and asks the window to reload.
//
// The draw button takes no touches from the request until the pop-up closes (or the draw failed
// or won nothing). Counts are shown only: the server grants and spends draws. The daily free gift
// is always shown taken here. Main queue only.
#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/ui/button.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"
#include "platform/ui/scroll_view.h"
#include "props/activities/turntable/turntable_ring.h"
#include "props/frame/page_cells.h"
#include "props/frame/turn_table_gift_view.h"
#include "props/models/activity_models.h"

// The prizes of a bug draw as the pop-up shows them: in reply order, each prize with an amount
// above 0 repeated that many times, every entry showing amount 1. A prize whose amount is beyond
// `kRepeatLimit` is not spread over tiles (it would flood the pop-up) but shown once with its
// amount.
inline constexpr std::int64_t kKXJHBugRepeatLimit = 20;
KXJHItemsList KXJHBugPrizeList(const KXJHItemsList& reply);

// "在线%@分钟：抽奖%ld次" for a rule of time online, "立即获得：抽奖%ld次" for one granted at once.
std::string KXJHBugRuleText(const BTRules& rule);

// One draw-count rule: its text and its claim button ("领取", or a grey "已领取" once claimed;
// grey and off until the rule is reached). Laid out for the orientation of the moment when made.
class KXBugDescView final : public plat::View {
public:
    // `new`: a zero frame.
    static std::shared_ptr<KXBugDescView> create();
    KXBugDescView() = default;
    PLAT_CLASS_NAME("KXBugDescView")

    void setRule(std::shared_ptr<BTRules> rule);
    const std::shared_ptr<BTRules>& rule() const { return rule_; }
    void setUserInfo(std::shared_ptr<KXJSuperRoleModel> info) { userInfo_ = std::move(info); }
    void setEventHandlerBlock(KXJHEventHandlerBlock block) { eventHandlerBlock_ = std::move(block); }
    // Claims the rule's draws; after a success, cell event (1, "15") on the main queue.
    void getBtnClick();
    std::shared_ptr<KXEventHandleViewModel> handleModel();

    std::shared_ptr<plat::Label> desc;
    std::shared_ptr<plat::Button> getBtn;

private:
    void drawIt();

    std::shared_ptr<BTRules> rule_;
    std::shared_ptr<KXJSuperRoleModel> userInfo_;
    KXJHEventHandlerBlock eventHandlerBlock_;
    std::shared_ptr<KXEventHandleViewModel> handleModel_;
};

struct KXJHBugTurntableLayout;

template <class Base>
class KXJHBugTurntablePage : public Base {
public:
    static constexpr bool kLandscape = Base::kIsLandscape;
    static constexpr const char* kActivity = "15";
    // The mail bar fills this many times after the pop-up closes, each fill in `kMailFillSeconds`.
    static constexpr int kMailFills = 3;
    static constexpr double kMailFillSeconds = 0.5;

    void drawIt() override;
    // Acts only for "15" (the daily gift is shown taken whatever the event).
    void binDataWithEvent(const std::string& event, const KXJHActivityData& data) override;
    // The draw button: a draw on the next turn of the main queue.
    void lotteryBtnClick();
    // A draw now: the draw button and the open pop-up's confirm stop taking touches.
    void loadlotteryActionData();
    // The walk after a draw with prizes (stop 31, 0.01 s ticks); `startAnimation` is one tick.
    void lotteryAction();
    void startAnimation(const std::shared_ptr<plat::RunLoopTimer>& timer) { ring_->startAnimation(timer); }
    // Fills the mail bar `count` times, then hides it. A new call takes over from a running one.
    void animationMail(int count);
    // The rare prize's tooltip on the page.
    void tapCenterImg();

    const std::shared_ptr<KXBugTurnTableModel>& model() const { return model_; }
    const std::shared_ptr<KXJHTurntableRing>& ring() const { return ring_; }
    const std::vector<std::shared_ptr<KXPieceTurnView>>& welfarecellArray() const { return ring_->welfarecellArray; }
    const std::shared_ptr<KXJHItemsList>& tempGiftArray() const { return ring_->tempGiftArray; }
    // The last prize pop-up of this page (kept after it closed).
    const std::shared_ptr<KXTurnTableGiftView>& popView() const { return popView_; }
    bool drawLive() const { return lotteryBtn->isUserInteractionEnabled(); }
    // The rule rows of the last bind, top to bottom.
    std::vector<std::shared_ptr<KXBugDescView>> ruleRows() const;

    std::shared_ptr<plat::ImageView> turnableBg, centerMasking, centerPropsBg, centerImg, welfare_numsBg, buggiftBg;
    std::shared_ptr<plat::Label> welfare_nums, bugGiftTitle, bugGiftTips, mailTips;
    std::shared_ptr<plat::Label> topTipRuleLabel;  // landscape only
    std::shared_ptr<plat::Button> lotteryBtn;
    std::shared_ptr<plat::ScrollView> scrollView;
    std::shared_ptr<plat::ImageView> mailBg, progressBg;

protected:
    explicit KXJHBugTurntablePage(std::string reuseIdentifier);

private:
    void setDrawLive(bool live);
    void endOfWalk();
    void showPage(bool shown);
    void fillMail(int count, std::uint64_t run);

    const KXJHBugTurntableLayout& layout_;
    std::shared_ptr<KXBugTurnTableModel> model_;
    std::shared_ptr<KXJHTurntableRing> ring_;
    std::shared_ptr<KXTurnTableGiftView> popView_;
    std::uint64_t mailRun_ = 0;
};

extern template class KXJHBugTurntablePage<KXPropsRightBaseCell>;
extern template class KXJHBugTurntablePage<KXPorContentMallCell>;

using KXBugTurnTableCell = KXJHPageTwin<KXJHBugTurntablePage<KXPropsRightBaseCell>, "KXBugTurnTableCell">;
using KXPorBugTurnTableCell = KXJHPageTwin<KXJHBugTurntablePage<KXPorContentMallCell>, "KXPorBugTurnTableCell">;

// Registers both pages with the props-mall window's content tables.
void KXJHRegisterBugTurntablePages();
