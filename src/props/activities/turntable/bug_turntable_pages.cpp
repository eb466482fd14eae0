/*
 * Runs the bug turntable page: a prize ring, a draw button with the number of draws left, and a
 * panel of rules whose rows can each be claimed. One class template serves both orientations, with
 * the differences held in a small layout record and in compile-time branches of drawIt.
 * binDataWithEvent fills the page from the activity data. A draw goes from the button through the
 * request and the walk round the ring to endOfWalk, which asks for a refresh and opens the prize
 * pop-up; closing that starts the mail bar. The draw button is switched off at the press and must
 * be given back on every way out: failure, an empty win or a closed pop-up.
 */
#include "props/activities/turntable/bug_turntable_pages.h"

#include <algorithm>
#include <cmath>

#include "kit/overlay.h"
#include "kit/scaling.h"
#include "platform/dispatch/queue.h"
#include "platform/dispatch/thread_check.h"
#include "platform/dispatch/weak_call.h"
#include "platform/ui/animation.h"
#include "platform/ui/color.h"
#include "platform/ui/font.h"
#include "platform/ui/gesture.h"
#include "platform/ui/image.h"
#include "platform/ui/text_engine.h"
#include "props/core/network_manager.h"
#include "props/core/props_windows.h"
#include "props/frame/content_controllers.h"
#include "props/frame/float_tip_view.h"
#include "props/frame/mall_fonts.h"
#include "props/kit/page_helpers.h"

namespace {

const plat::Color kBrown = plat::Color::rgb255(164, 70, 56);
const plat::Color kClaimTitle = plat::Color::rgb255(143, 62, 13);
const plat::Color kGrey = plat::Color::rgb255(89, 89, 89);
constexpr const char* kClaimArt = "ZIDUDIRE.bundle/mall/btn_buggift_normal";
constexpr const char* kClaimOffArt = "ZIDUDIRE.bundle/mall/btn_buggift_disable";
// Unscaled. Each rule row's position and the scroll height in binDataWithEvent are multiples of
// it.
constexpr double kRowHeight = 25;
constexpr long kPopType = 15;  // the prize pop-up's bug-turntable form
// The landscape rule line under the top tip (unscaled); a longer rule grows it downwards.
const plat::Rect kRuleLine{15, 60, 150, 10};

std::shared_ptr<plat::Label> label(const char* font, double size, plat::Color colour, plat::TextAlignment align) {
    return KXJHMakeLabel(font, size, colour, align);
}

// Changes the width alone and keeps the origin, so the mail bar's fill grows from its left edge.
void setWidth(plat::View& view, double width) {
    plat::Rect r = view.frame();
    r.size.width = width;
    view.setFrame(r);
}

}  // namespace

// What the twins differ in besides the pieces each places against its own base's art.
struct KXJHBugTurntableLayout {
    // Unscaled; drawIt scales it, and in landscape the plate, panel and draw button are then
    // placed from the resulting frame.
    plat::Rect wheel;
    const char* numsArt;
    const char* panelArt;
    // Before the number of draws left.
    const char* numsPrefix;
    // The touches that draw: the portrait button also draws when the finger is lifted outside it.
    unsigned drawEvents;
};

namespace {

const KXJHBugTurntableLayout kLandscapeLayout{
    .wheel = {12, 76, 260, 269},
    .numsArt = "ZIDUDIRE.bundle/mall/frame_welfare_nums",
    .panelArt = "ZIDUDIRE.bundle/mall/frame_buggift",
    .numsPrefix = "剩余抽奖次数: ",
    .drawEvents = plat::control_event::TouchUpInside,
};
const KXJHBugTurntableLayout kPortraitLayout{
    .wheel = {30, 5, 260, 269},
    .numsArt = "ZIDUDIRE.bundle/mall/frame_welfare_key",
    .panelArt = "ZIDUDIRE.bundle/portrait/frame_welfaregift",
    .numsPrefix = "",
    .drawEvents = plat::control_event::TouchUpInside | plat::control_event::TouchUpOutside,
};

}  // namespace

// Turns the reply into one entry per tile to win. Null prizes and amounts of zero or less are
// dropped. An amount up to kKXJHBugRepeatLimit is spread out: 3, when within the limit, becomes
// three entries showing 1. A larger amount stays one entry with its full number, which bounds how
// far a single prize can lengthen the list. Records are copied first, so the reply itself is never
// altered.
KXJHItemsList KXJHBugPrizeList(const KXJHItemsList& reply) {
    KXJHItemsList out;
    for (const auto& prize : reply) {
        if (!prize || prize->amount <= 0) continue;
        if (prize->amount > kKXJHBugRepeatLimit) {
            out.push_back(std::make_shared<Items>(*prize));
            continue;
        }
        // The repeats are one record, showing 1.
        auto one = std::make_shared<Items>(*prize);
        one->amount = 1;
        // All the repeats point to the same record, so a change made through one entry shows in
        // the others.
        out.insert(out.end(), static_cast<std::size_t>(prize->amount), one);
    }
    return out;
}

// A rule without an online time is worded as granted at once. With online_times "30" and get_nums
// 2 the text is "在线30分钟：抽奖2次"; with an empty time it is "立即获得：抽奖2次".
std::string KXJHBugRuleText(const BTRules& rule) {
    const std::string draws = "抽奖" + std::to_string(rule.get_nums) + "次";
    if (rule.online_times.empty()) return "立即获得：" + draws;
    return "在线" + rule.online_times + "分钟：" + draws;
}

// ---- Rule row ------------------------------------------------------------------------------------

std::shared_ptr<KXBugDescView> KXBugDescView::create() {
    auto row = std::make_shared<KXBugDescView>();
    row->drawIt();
    return row;
}

void KXBugDescView::drawIt() {
    // Orientation and scale are read once, here; a row does not lay itself out again later. The
    // page makes new rows at each bind that shows a list.
    const bool landscape = KXJHIsLandscapeNow();
    const double f = scaling::currentScale();
    auto at = [f](double x, double y, double w, double h) { return plat::Rect{x * f, y * f, w * f, h * f}; };
    desc = label(kxjh_font::kKanHei, 9 * f, kBrown, plat::TextAlignment::Left);
    desc->setFrame(landscape ? at(8, 0, 122, 25) : at(8, 0, 142, 25));
    getBtn = std::make_shared<plat::Button>(plat::ButtonType::Custom);
    getBtn->setFrame(landscape ? at(130, 3, 45, 18) : at(150, 3, 45, 18));
    getBtn->setTitle(std::string("领取"));
    getBtn->setTitleColor(kClaimTitle);
    getBtn->titleLabel().setFont(plat::Font::named(kxjh_font::kZhengHei, 9 * f));
    getBtn->setBackgroundImage(plat::Image::named(kClaimArt), plat::control_state::Normal);
    // The row owns the button and the button owns the handler, so the handler must not own the
    // row.
    std::weak_ptr<plat::View> weak = weak_from_this();
    getBtn->addTarget(plat::control_event::TouchUpInside | plat::control_event::TouchUpOutside, [weak](plat::Control&) {
        if (auto self = std::static_pointer_cast<KXBugDescView>(weak.lock())) self->getBtnClick();
    });
    addSubview(desc);
    addSubview(getBtn);
}

// Sets the button from two flags. Open and not yet claimed is the only live state. Open and
// claimed is grey with "已领取". A rule that is not open is grey with "领取", even if is_get is 1. A
// null rule leaves the old look in place, and getBtnClick then does nothing.
void KXBugDescView::setRule(std::shared_ptr<BTRules> rule) {
    rule_ = std::move(rule);
    if (!rule_) return;
    desc->setText(KXJHBugRuleText(*rule_));
    const bool open = rule_->is_open == 1;
    const bool claimed = open && rule_->is_get == 1;
    const bool live = open && !claimed;
    getBtn->setEnabled(live);
    getBtn->setTitle(std::string(claimed ? "已领取" : "领取"));
    getBtn->setTitleColor(live ? kClaimTitle : kGrey);
    // The grey art also goes into the Normal slot, so it has to be set again on every call;
    // otherwise a row that becomes live would keep it.
    getBtn->setBackgroundImage(plat::Image::named(live ? kClaimArt : kClaimOffArt), plat::control_state::Normal);
}

// Made on the first claim and then kept by the row, so rows that are never pressed do not create
// one.
std::shared_ptr<KXEventHandleViewModel> KXBugDescView::handleModel() {
    if (!handleModel_) handleModel_ = std::make_shared<KXEventHandleViewModel>();
    return handleModel_;
}

// Claims the rule by its ID; missing user info is replaced by a default-made role. On success the
// row only reports a refresh through its block. It does not redraw itself: the claimed look comes
// from setRule once new data is bound.
void KXBugDescView::getBtnClick() {
    PLAT_REQUIRE_MAIN_THREAD();
    if (!rule_) return;
    const auto info = userInfo_ ? *userInfo_ : KXJSuperRoleModel{};
    // The request layer shows "领取成功" or the refusal itself; a failure changes nothing here.
    handleModel()->getpropBugsnumWithID(
        rule_->ID, info,
        [weak = plat::weakFrom(*this), hop = KXJHAnswerHop()](const plat::Json&) {
            // The row may have been replaced by a new bind while the request ran; the weak pointer
            // then makes the answer a no-op.
            hop.onMainIfAlive(weak, [](KXBugDescView& self) {
                if (self.eventHandlerBlock_) self.eventHandlerBlock_(kxjh_cell_event::kRefresh, std::string("15"));
            });
        },
        [](const std::optional<std::string>&) {});
}

// ---- Page ----------------------------------------------------------------------------------------

template <class Base>
KXJHBugTurntablePage<Base>::KXJHBugTurntablePage(std::string reuseIdentifier)
    : Base(std::move(reuseIdentifier)),
      layout_(Base::kIsLandscape ? kLandscapeLayout : kPortraitLayout),
      // The bug tiles keep their own arrow, show the name alone and stand 5 points above centre.
      ring_(std::make_shared<KXJHTurntableRing>(KXJHRingParams{{95, 118}, 5, false, nullptr, 15, false, 0.01})) {}

// Lays out the whole page once. The base draws first, since the positions below are taken from its
// art. The two branches differ in frames and in which view carries the tips and the mail bar: the
// rule panel in landscape, the bottom strip in portrait. What follows the branches is common to
// both and relies on the frames set in them.
template <class Base>
void KXJHBugTurntablePage<Base>::drawIt() {
    Base::drawIt();
    const auto& content = this->contentView();
    auto s = [this](double v) { return this->s(v); };

    turnableBg = KXJHArtView("ZIDUDIRE.bundle/mall/turnable_bug", true);
    turnableBg->setFrame(this->s(layout_.wheel));
    welfare_numsBg = KXJHArtView(layout_.numsArt);
    welfare_nums = label(kxjh_font::kKanHei, s(12), kBrown, plat::TextAlignment::Center);
    buggiftBg = KXJHArtView(layout_.panelArt, true);
    bugGiftTitle = label(kxjh_font::kKanHei, s(12), plat::Color::rgb255(236, 107, 68), plat::TextAlignment::Left);
    scrollView = std::make_shared<plat::ScrollView>();
    scrollView->setAutoresizingMask(plat::autoresizing::FlexibleWidth | plat::autoresizing::FlexibleHeight);
    mailBg = KXJHArtView("ZIDUDIRE.bundle/mall/progress_bug");
    // Clips the fill, which is a subview widened step by step, to the bar's shape.
    mailBg->setClipsToBounds(true);
    progressBg = KXJHArtView("ZIDUDIRE.bundle/mall/progress_bug_send");
    mailTips = label(kxjh_font::kKanHei, s(9), kBrown, plat::TextAlignment::Center);
    mailTips->setText("邮件发送中...");
    lotteryBtn = std::make_shared<plat::Button>(plat::ButtonType::Custom);
    // A picture-only button, named for the program's test control.
    lotteryBtn->setAccessibilityIdentifier("KXBugTurnTableCell.lotteryBtn");
    lotteryBtn->setBackgroundImage(plat::Image::named("ZIDUDIRE.bundle/mall/btn_lottery_click"),
                                   plat::control_state::Normal);
    lotteryBtn->setBackgroundImage(plat::Image::named("ZIDUDIRE.bundle/mall/btn_lottery_click"),
                                   plat::control_state::Highlighted);
    std::weak_ptr<plat::View> weak = this->weak_from_this();
    // Turns the weak pointer into the page when a handler fires, or into null once the page is
    // gone.
    auto page = [weak] { return std::static_pointer_cast<KXJHBugTurntablePage>(weak.lock()); };
    lotteryBtn->addTarget(layout_.drawEvents, [page](plat::Control&) {
        if (auto self = page()) self->lotteryBtnClick();
    });

    std::shared_ptr<plat::View> tipsParent, mailParent;
    if constexpr (kLandscape) {
        this->topTipLabel()->setFrame(this->s(plat::Rect{15, 50, 150, 10}));
        topTipRuleLabel = label(kxjh_font::kHeiH, s(8), plat::Color::rgb255(218, 214, 211), plat::TextAlignment::Left);
        topTipRuleLabel->setNumberOfLines(0);
        topTipRuleLabel->setFrame(this->s(kRuleLine));
        content->addSubview(topTipRuleLabel);
        auto box = this->cellContentImage();
        box->setImage(plat::Image::named("ZIDUDIRE.bundle/mall/bg_conbug_turnable"));
        const plat::Rect wheel = turnableBg->frame();
        // The plate stands 10 points below the art's top at any scale.
        welfare_numsBg->setFrame({wheel.maxX(), box->frame().minY() + 10, s(145), s(27)});
        buggiftBg->setFrame({wheel.maxX(), welfare_numsBg->frame().maxY() + s(8), s(180), s(152)});
        welfare_nums->setFrame({0, 0, s(145), s(27)});
        // Stands on the bottom edge of the box art: its top is 40 scaled points above that edge,
        // and it is 40 high.
        lotteryBtn->setFrame({buggiftBg->frame().minX() + 52, box->frame().maxY() - s(40), s(74), s(40)});
        const plat::Size panel = buggiftBg->frame().size;
        // At scale 1 the panel is 152 high, so the list gets 152 - 65 - 18 = 69 points, from 18 to
        // 87. The space below is for the tips and the mail bar.
        scrollView->setFrame({0, s(18), panel.width, panel.height - s(65) - s(18)});
        bugGiftTips = label(kxjh_font::kKanHei, s(9), kBrown, plat::TextAlignment::Left);
        bugGiftTips->setText("每隔15秒系统将为您自动领取一次奖励\n请注意查收邮件");
        // Two lines in 22 points: a font with taller lines gets the height it needs, so the
        // second line ("请注意查收邮件") is not dropped; it grows upwards, keeping clear of the
        // mail bar's caption below.
        const double tipsWidth = panel.width - s(16);
        const double tipsHeight = std::max(
            s(22),
            std::ceil(plat::boundingSize(bugGiftTips->text(), bugGiftTips->font(), {tipsWidth, 0}, true).height));
        // At scale 1 this is 87 + 10 + 22 = 119, one point above the mail caption, which runs from
        // 120 to 130. With a text height of 30 the tips start at 89 instead of 97, and the bottom
        // stays at 119.
        const double tipsBottom = scrollView->frame().maxY() + s(10) + s(22);
        bugGiftTips->setFrame({s(8), tipsBottom - tipsHeight, tipsWidth, tipsHeight});
        mailBg->setFrame({s(8), panel.height - s(22), panel.width - s(23), s(11)});
        mailTips->setFrame({0, mailBg->frame().minY() - s(10), panel.width, s(10)});
        tipsParent = buggiftBg;
        mailParent = buggiftBg;
    } else {
        // At scale 1 the plate starts at 375 - 39 - 80 = 256, which leaves 39 points to the right
        // of it on a 375-point width.
        welfare_numsBg->setFrame({s(375) - s(39) - s(80), 5, s(80), s(27)});
        const plat::Size plate = welfare_numsBg->frame().size;
        // The number is centred in the part of the plate right of its first 26 points, not in the
        // whole plate.
        welfare_nums->setFrame({s(26), 0, plate.width - s(26), plate.height});
        buggiftBg->setFrame(this->s(plat::Rect{40, 268, 208, 115}));
        lotteryBtn->setFrame(this->s(plat::Rect{255, 340, 74, 40}));
        const plat::Size panel = buggiftBg->frame().size;
        scrollView->setFrame({0, s(18), panel.width, panel.height - s(20)});
        this->bottomTips()->setHidden(true);
        bugGiftTips = label(kxjh_font::kZhengHei, s(10), plat::Color::rgb255(184, 93, 53), plat::TextAlignment::Left);
        bugGiftTips->setText("每隔15秒系统将为您自动领取一次奖励 请注意查收邮件");
        bugGiftTips->setFrame(this->s(plat::Rect{32, 30, 270, 20}));
        mailBg->setFrame(this->s(plat::Rect{60, 58, 155, 12}));
        const plat::Rect bar = mailBg->frame();
        mailTips->setFrame({bar.minX(), bar.minY() - s(10), bar.size.width, s(10)});
        tipsParent = this->bottomBg();
        mailParent = this->bottomBg();
    }
    bugGiftTips->setNumberOfLines(0);
    // The title stands alike in both panels.
    bugGiftTitle->setFrame({s(6), s(2), buggiftBg->frame().size.width - s(8), s(18)});
    scrollView->setContentSize(buggiftBg->frame().size);
    // The fill starts at zero width and takes the bar's height, so mailBg must have its frame by
    // now.
    progressBg->setFrame({0, 0, 0, mailBg->frame().size.height});
    // Bar and caption stay hidden until a prize pop-up is closed; fillMail hides them again after
    // the last fill.
    mailBg->setHidden(true);
    mailTips->setHidden(true);

    content->addSubview(turnableBg);
    content->addSubview(welfare_numsBg);
    content->addSubview(buggiftBg);
    buggiftBg->addSubview(bugGiftTitle);
    buggiftBg->addSubview(scrollView);
    tipsParent->addSubview(bugGiftTips);
    mailParent->addSubview(mailBg);
    mailBg->addSubview(progressBg);
    mailParent->addSubview(mailTips);
    welfare_numsBg->addSubview(welfare_nums);
    content->addSubview(lotteryBtn);

    ring_->build(*turnableBg, this->scale());

    // The picture in the middle of the wheel. Its icon is set at each bind from the list's rare
    // item, and a tap ends in tapCenterImg.
    auto centre = KXJHMakeTurntableCentre(*turnableBg, "ZIDUDIRE.bundle/mall/bg_bugwelfareitem", {92, 92}, {23, 23},
                                          this->scale(), [page] {
                                              if (auto self = page()) self->tapCenterImg();
                                          });
    centerMasking = centre.masking;
    centerPropsBg = centre.plate;
    centerImg = centre.image;
}

// Switches between the page's parts and the ended notice, so exactly one of them is asked to show.
// Only containers are listed: the count goes with its plate, the title and rows with the panel.
template <class Base>
void KXJHBugTurntablePage<Base>::showPage(bool shown) {
    for (const auto& view :
         std::vector<std::shared_ptr<plat::View>>{turnableBg, welfare_numsBg, lotteryBtn, buggiftBg}) {
        view->setHidden(!shown);
    }
    this->showActivityEnded(!shown);
}

// Fills the page from the activity data. The gift state is set for any event, but the rest runs
// only for this page's own activity. If the data has no entry for it, the model becomes null and
// the page shows as ended, as it does for a list without prizes.
template <class Base>
void KXJHBugTurntablePage<Base>::binDataWithEvent(const std::string& event, const KXJHActivityData& data) {
    PLAT_REQUIRE_MAIN_THREAD();
    // The daily free gift is never offered here: always taken, never answering.
    this->showDayGift(1, this->dayGiftFrames().taken);
    auto gift = this->dayGiftImage();
    if (auto parent = gift->superview()) parent->bringSubviewToFront(gift.get());
    if (event != kActivity) return;

    const auto it = data.find(event);
    model_ = it != data.end() ? activityModelAs<KXBugTurnTableModel>(it->second) : nullptr;
    std::shared_ptr<BTList> list = model_ && model_->menu_info ? model_->menu_info->list : nullptr;
    if constexpr (kLandscape) {
        this->topTipLabel()->setText(model_ ? model_->rule_1 : std::string());
        topTipRuleLabel->setText(model_ ? model_->rule_2 : std::string());
        // A rule longer than its line runs on below it, over the free strip above the ring,
        // instead of ending cut after its first line.
        plat::Rect rule = this->s(kRuleLine);
        rule.size.height = std::max(rule.height(), topTipRuleLabel->sizeThatFits({rule.width(), 0}).height);
        topTipRuleLabel->setFrame(rule);
    }
    const bool shown = list && !list->items.empty();
    showPage(shown);
    // Rows of an earlier bind are left as they are here; they are hidden along with the panel.
    if (!shown) return;

    const std::string nums = std::to_string(list->bugs_nums);
    welfare_nums->setText(layout_.numsPrefix + nums);
    bugGiftTitle->setText(list->title);
    ring_->bindPrizes(list->items);
    // An empty address is passed when there is no rare item, so that the previous icon is not
    // knowingly asked for again.
    centerImg->setImageWithURL(list->rare_items ? list->rare_items->icon : std::string());

    // Walks a copy of the list, because removing a row changes the scroll view's own list during
    // the loop.
    for (const auto& row : std::vector<std::shared_ptr<plat::View>>(scrollView->subviews()))
        row->removeFromSuperview();
    const double width = buggiftBg->frame().size.width;
    std::weak_ptr<plat::View> weak = this->weak_from_this();
    for (std::size_t i = 0; i < list->rules.size(); ++i) {
        auto row = KXBugDescView::create();
        row->setUserInfo(this->userInfo());
        row->setRule(list->rules[i]);
        row->setFrame({0, this->s(kRowHeight) * static_cast<double>(i), width, this->s(kRowHeight)});
        // Read at the time of the claim: the window hands the page a new handler at every bind.
        row->setEventHandlerBlock([weak](long type, const KXJHCellEventData& payload) {
            if (auto self = std::static_pointer_cast<KXJHBugTurntablePage>(weak.lock())) self->sendEvent(type, payload);
        });
        scrollView->addSubview(row);
    }
    // Ten spare points follow the last row. Three rules at scale 1 make 10 + 75 = 85, which is
    // more than the 69 points visible in landscape, so the list scrolls there; in portrait 95 are
    // visible.
    scrollView->setContentSize({width, this->s(10 + kRowHeight * static_cast<double>(list->rules.size()))});
}

// Reads the rows back from the scroll view, so there is no second list to keep in step; other
// kinds of subview are skipped by the cast.
template <class Base>
std::vector<std::shared_ptr<KXBugDescView>> KXJHBugTurntablePage<Base>::ruleRows() const {
    std::vector<std::shared_ptr<KXBugDescView>> rows;
    for (const auto& view : scrollView->subviews()) {
        if (auto row = std::dynamic_pointer_cast<KXBugDescView>(view)) rows.push_back(row);
    }
    return rows;
}

// Locks or frees the page's draw button together with the button of the last pop-up, if there is
// one, since a further draw can be started from the pop-up too.
template <class Base>
void KXJHBugTurntablePage<Base>::setDrawLive(bool live) {
    lotteryBtn->setUserInteractionEnabled(live);
    if (popView_) popView_->sureBtn()->setUserInteractionEnabled(live);
}

template <class Base>
void KXJHBugTurntablePage<Base>::lotteryBtnClick() {
    PLAT_REQUIRE_MAIN_THREAD();
    // Off at once: a second tap before the draw starts would draw twice.
    lotteryBtn->setUserInteractionEnabled(false);
    plat::onMainIfAlive(this, [](KXJHBugTurntablePage& self) {
        // A new list: the last pop-up keeps the one it showed.
        self.ring_->tempGiftArray = std::make_shared<KXJHItemsList>();
        self.loadlotteryActionData();
    });
}

// Sends one draw. It is reached from the page's button and from the pop-up's request for more, so
// it does the locking itself. On success the lock is kept through the walk and endOfWalk lifts it;
// a failure frees both buttons here, as no walk follows.
template <class Base>
void KXJHBugTurntablePage<Base>::loadlotteryActionData() {
    PLAT_REQUIRE_MAIN_THREAD();
    setDrawLive(false);
    const auto info = this->userInfo() ? *this->userInfo() : KXJSuperRoleModel{};
    const KXJHAnswerHop hop;
    this->handleModel()->getpropBugWelfareWithMenuID(
        kActivity, info,
        [weak = plat::weakFrom(*this), hop](const KXJHItemsList& prizes) {
            // The reply is spread into tiles before the hop, and the finished list is then handed
            // to the ring in one step.
            auto list = std::make_shared<KXJHItemsList>(KXJHBugPrizeList(prizes));
            hop.onMainIfAlive(weak, [list](KXJHBugTurntablePage& self) {
                // A draw that won nothing still walks and reloads; its end gives the button back.
                self.ring_->tempGiftArray = list;
                self.lotteryAction();
            });
        },
        hop.weaklyOnMain(plat::weakFrom(*this), [](KXJHBugTurntablePage& self, const std::optional<std::string>& text) {
            self.setDrawLive(true);
            if (text && !text->empty()) KXJHOverlay::sharedInstance()->showErrorToast(*text);
        }));
}

// Starts the walk round the ring for the list already stored there, so tempGiftArray must be set
// before this call.
template <class Base>
void KXJHBugTurntablePage<Base>::lotteryAction() {
    PLAT_REQUIRE_MAIN_THREAD();
    // The walk holds the page: it ends with its event and pop-up even after the window closed.
    auto self = std::static_pointer_cast<KXJHBugTurntablePage>(this->shared_from_this());
    ring_->lotteryActionWithStopTime(KXJHTurntableRing::kStopBug, [self] { self->endOfWalk(); });
}

// Ends a draw. The refresh goes out first, so the number of draws left is asked for even when
// nothing was won. With an empty list there is no pop-up whose closing could free the draw button,
// so it is freed at once; otherwise it stays off until the pop-up closes.
template <class Base>
void KXJHBugTurntablePage<Base>::endOfWalk() {
    // This is still the pop-up of the draw before; popView_ is replaced further down.
    if (popView_) popView_->sureBtn()->setUserInteractionEnabled(true);
    this->sendEvent(kxjh_cell_event::kRefresh, std::string(kActivity));
    if (ring_->tempGiftArray->empty()) {
        lotteryBtn->setUserInteractionEnabled(true);
        return;
    }
    auto pop = KXTurnTableGiftView::create();
    popView_ = pop;
    // The pop-up is given the ring's own list, not a copy. Later draws must therefore put a new
    // list in the ring and not edit this one.
    pop->binData(ring_->tempGiftArray, kPopType);
    // The page holds the pop-up in popView_ and the pop-up holds these blocks, so both capture the
    // page weakly to avoid a cycle.
    std::weak_ptr<plat::View> weak = this->weak_from_this();
    pop->setCloseBlock([weak] {
        auto self = std::static_pointer_cast<KXJHBugTurntablePage>(weak.lock());
        if (!self) return;
        self->lotteryBtn->setUserInteractionEnabled(true);
        self->mailBg->setHidden(false);
        self->mailTips->setHidden(false);
        self->animationMail(kMailFills);
    });
    pop->setMoreBlock([weak] {
        // Goes straight to the request, past lotteryBtnClick; the page's button is still off from
        // the first draw.
        if (auto self = std::static_pointer_cast<KXJHBugTurntablePage>(weak.lock())) self->loadlotteryActionData();
    });
    pop->show();
}

template <class Base>
void KXJHBugTurntablePage<Base>::animationMail(int count) {
    PLAT_REQUIRE_MAIN_THREAD();
    // A run started while another fills takes over; the older one's completions then do nothing,
    // so it cannot hide the bar under the newer run.
    fillMail(count, ++mailRun_);
}

// Fills the bar once and calls itself for the rest. With count 2 it fills, fills again, and the
// third call, with 0, empties the bar and hides it with its caption. A count of zero or less at
// the start hides them at once.
template <class Base>
void KXJHBugTurntablePage<Base>::fillMail(int count, std::uint64_t run) {
    // Done outside the animation, so each fill jumps back to empty instead of shrinking there.
    setWidth(*progressBg, 0);
    if (count <= 0) {
        mailBg->setHidden(true);
        mailTips->setHidden(true);
        return;
    }
    std::weak_ptr<plat::View> weak = this->weak_from_this();
    const double full = mailBg->frame().size.width;
    plat::animateWithDuration(
        kMailFillSeconds, [this, full] { setWidth(*progressBg, full); },
        [weak, count, run](bool) {
            auto self = std::static_pointer_cast<KXJHBugTurntablePage>(weak.lock());
            // If run 1 is still filling when run 2 starts, mailRun_ is 2 by the time run 1
            // completes, and its chain stops here.
            if (!self || run != self->mailRun_) return;
            self->fillMail(count - 1, run);
        });
}

// Shows the tip for the rare item from the bound model; without a model, list or rare item the tap
// does nothing.
template <class Base>
void KXJHBugTurntablePage<Base>::tapCenterImg() {
    PLAT_REQUIRE_MAIN_THREAD();
    std::shared_ptr<BTList> list = model_ && model_->menu_info ? model_->menu_info->list : nullptr;
    if (!list || !list->rare_items) return;
    KXJHShowCentreTip(centerImg, *list->rare_items, this->s(1));
}

// The member functions are defined in this source file, so both forms must be instantiated here
// for other sources to link against them. A third base class would need its own line.
template class KXJHBugTurntablePage<KXPropsRightBaseCell>;
template class KXJHBugTurntablePage<KXPorContentMallCell>;

void KXJHRegisterBugTurntablePages() {
    // The number corresponds to the "15" a rule row sends with its refresh event; the two must
    // stay equal for a claim to reload this page.
    KXJHPageClasses::registerTwins<KXBugTurnTableCell, KXPorBugTurnTableCell>({15});
}
