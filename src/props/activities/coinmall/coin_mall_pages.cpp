/*
 * Builds the coin mall's views into a gift page, loads them and carries out the player's taps. The
 * page's drawIt creates the mall object; each bind for activity 9 then empties both lists and
 * sends three requests, whose answers hop to the main queue before they touch a view. Claims and
 * exchanges first take a ticket from the page's claim gate, and their answers show a toast, send
 * the refresh event and then end the ticket. Callbacks hold the mall, slots and pop-up weakly, so
 * a late answer to a closed page changes no view of it.
 */
#include "props/activities/coinmall/coin_mall_pages.h"

#include <cmath>
#include <optional>
#include <type_traits>

#include "kit/fnu_safe.h"
#include "kit/overlay.h"
#include "platform/dispatch/queue.h"
#include "platform/dispatch/thread_check.h"
#include "platform/dispatch/weak_call.h"
#include "platform/foundation/model.h"
#include "platform/ui/color.h"
#include "platform/ui/font.h"
#include "platform/ui/image.h"
#include "platform/ui/text_engine.h"
#include "props/activities/coinmall/exchange_gift_view.h"
#include "props/core/network_manager.h"
#include "props/core/props_windows.h"
#include "props/frame/content_controllers.h"
#include "props/frame/float_tip_view.h"
#include "props/frame/mall_fonts.h"
#include "props/frame/page_layout.h"
#include "props/frame/rule_tip_pops.h"
#include "props/kit/page_parts.h"

// One tab's frame and art.
struct KXJHCoinMallTab {
    plat::Rect frame;
    const char* art;
};

// Design numbers of one orientation.
struct KXJHCoinMallLayout {
    // Positions are unscaled design numbers; build, bind and selectTab pass them through the
    // page's s() before use, so a new number here must not be scaled already.
    plat::Rect coinBg, coinBgLogo, ruleBtn, progressBg;
    plat::Point firstSlot;  // slot i sits 82 i to the right
    plat::Rect panel;
    const char* panelArt;
    // Empty means the orientation has no strip, and build then leaves the shoptopBg view null.
    std::optional<plat::Rect> shoptopBg;
    // The tabs while the recommendations are chosen, then while the shop is.
    KXJHCoinMallTab recoChosen, shopOther, recoOther, shopChosen;
    // Both are relative to the panel, since the lists are its subviews; the two share the same
    // space and selectTab shows one at a time.
    plat::Rect tableView, collectionView;
    double itemSpacing;
    plat::Rect ruleLabel;  // height: the text's
    double ruleFont;
};

namespace {

constexpr const char* kRowId = "KXJHShopGiftCoinCell";
constexpr const char* kTileId = "KXVoucherRecommendCell";
constexpr double kRowHeight = 94;
constexpr double kSlotPitch = 82;
// The landscape title picture within its tab button: big on the chosen tab, small on the other.
const plat::Rect kBigTitle{30, 2, 72, 18}, kSmallTitle{25, 2, 55, 15};

// The landscape numbers follow the base's title block: the bar 85 right of the title's left edge
// and 55 below its bottom line, the slots 25 left of the bar, the panel 5 left of the title mark.
const KXJHCoinMallLayout kLandscape{
    .coinBg = {380, 70, 110, 25},
    .coinBgLogo = {370, 70, 25, 25},
    .ruleBtn = {400, 98, 75, 26},
    .progressBg = {113, 146, 265, 12},
    .firstSlot = {88, 125},
    .panel = {15, 190, 465, 177},
    .panelArt = "ZIDUDIRE.bundle/gifts/bg_voucher.png",
    .shoptopBg = plat::Rect{25, 185, 445, 20},
    .recoChosen = {.frame = {130, 180, 130, 30}, .art = "ZIDUDIRE.bundle/gifts/btn_shop_select"},
    .shopOther = {.frame = {260, 182, 105, 25}, .art = "ZIDUDIRE.bundle/gifts/btn_shop_normal"},
    .recoOther = {.frame = {130, 182, 105, 25}, .art = "ZIDUDIRE.bundle/gifts/btn_shop_normal"},
    .shopChosen = {.frame = {235, 180, 130, 30}, .art = "ZIDUDIRE.bundle/gifts/btn_shop_select"},
    .tableView = {20, 20, 425, 152},
    .collectionView = {20, 20, 425, 152},
    .itemSpacing = 10,
    .ruleLabel = {30, 92, 360, 0},
    .ruleFont = 10,
};
const KXJHCoinMallLayout kPortrait{
    .coinBg = {230, 70, 110, 25},
    .coinBgLogo = {220, 70, 25, 25},
    .ruleBtn = {265, 40, 75, 26},
    .progressBg = {60, 430, 265, 12},
    .firstSlot = {35, 410},
    .panel = {28, 110, 315, 290},
    .panelArt = "ZIDUDIRE.bundle/portrait/bg_voucher.png",
    .shoptopBg = std::nullopt,
    .recoChosen = {.frame = {30, 85, 100, 58}, .art = "ZIDUDIRE.bundle/portrait/btn_reco_select"},
    .shopOther = {.frame = {118, 85, 100, 58}, .art = "ZIDUDIRE.bundle/portrait/btn_shop_normal"},
    .recoOther = {.frame = {18, 85, 100, 58}, .art = "ZIDUDIRE.bundle/portrait/btn_reco_normal"},
    .shopChosen = {.frame = {104, 85, 100, 58}, .art = "ZIDUDIRE.bundle/portrait/btn_shop_select"},
    .tableView = {8, 20, 300, 262},
    .collectionView = {12, 20, 288, 262},
    .itemSpacing = 5,
    .ruleLabel = {30, 57, 190, 0},
    .ruleFont = 9,
};

// Failed loads tell the player nothing: the coin label and slots keep what they showed, and a list
// stays empty because refill cleared it before the request.
const KXJHFailureBlock kSilent = [](const std::optional<std::string>&) {};

std::shared_ptr<plat::ImageView> art(const char* name) {
    return std::make_shared<plat::ImageView>(plat::Image::named(name));
}

}  // namespace

const char* const KXJHCoinMall::kRulesText =
    "1、每个账号都能兑换澄屿币，澄屿币只在此页面澄屿商城兑换相等价值道具；\n"
    " 2、可以兑换我们公司旗下的任意一款游戏的澄屿商城，包括本游戏；\n"
    " 3、活动最终解释权归本公司所有。";

// The page must already be owned by a shared_ptr, or page_ is empty from the start and build has
// no cell to work on. layout_ refers to one of the two constants above, which outlive every mall.
KXJHCoinMall::KXJHCoinMall(KXJHGiftPageCell& page, bool landscape)
    : page_(page.weak_from_this()), landscape_(landscape), layout_(landscape ? kLandscape : kPortrait) {}

// Building is kept out of the constructor because build calls weak_from_this and shared_from_this,
// which work only once a shared_ptr owns the mall.
std::shared_ptr<KXJHCoinMall> KXJHCoinMall::create(KXJHGiftPageCell& page, bool landscape) {
    std::shared_ptr<KXJHCoinMall> mall(new KXJHCoinMall(page, landscape));
    mall->build();
    return mall;
}

// The downcast holds because the constructor, the one place that sets page_, takes a
// KXJHGiftPageCell. The result is null once the page is gone, so callers that can run later must
// check it.
std::shared_ptr<KXJHGiftPageCell> KXJHCoinMall::page() const {
    return std::static_pointer_cast<KXJHGiftPageCell>(page_.lock());
}

// Runs once, from create, while the caller's page is alive, which is why the cell is used without
// a null check. The order of addSubview calls sets what lies on top.
void KXJHCoinMall::build() {
    auto cell = page();
    const auto& content = cell->contentView();
    auto s = [&](const plat::Rect& r) { return cell->s(r); };
    std::weak_ptr<KXJHCoinMall> weak = weak_from_this();

    coinBg = art("ZIDUDIRE.bundle/gifts/bg_coin_frame.png");
    coinBg->setFrame(s(layout_.coinBg));
    content->addSubview(coinBg);
    coinBgLogo = art("ZIDUDIRE.bundle/gifts/bg_coinlogo.png");
    coinBgLogo->setFrame(s(layout_.coinBgLogo));
    content->addSubview(coinBgLogo);
    coinLabel = std::make_shared<plat::Label>();
    coinLabel->setTextColor(plat::Color::rgb255(127, 95, 69));
    coinLabel->setTextAlignment(plat::TextAlignment::Center);
    coinLabel->setFont(plat::Font::named("FZLanTingHeiS-H-GB", cell->s(9)));
    coinLabel->setFrame(s({10, 2, 100, 22}));
    coinBg->addSubview(coinLabel);

    ruleBtn = std::make_shared<plat::Button>(plat::ButtonType::Custom);
    ruleBtn->setBackgroundImage(plat::Image::named("ZIDUDIRE.bundle/gifts/time_btn_normal"));
    plat::TextAttributes rule;
    rule.font = plat::Font::named("YouSheBiaoTiHei", cell->s(14));
    rule.foregroundColor = plat::Color::whiteColor();
    rule.strokeWidth = -2;
    rule.strokeColor = kxjh_ink::kButtonBrown;
    ruleBtn->setAttributedTitle(plat::AttributedString("规则", rule));
    ruleBtn->setFrame(s(layout_.ruleBtn));
    ruleBtn->addTarget(plat::control_event::TouchUpInside, plat::weakly(weak, &KXJHCoinMall::voucherRuleClick));
    content->addSubview(ruleBtn);

    progressBg = art("ZIDUDIRE.bundle/gifts/voucher_gift_progressbg.png");
    progressBg->setFrame(s(layout_.progressBg));
    content->addSubview(progressBg);
    progressImg = art("ZIDUDIRE.bundle/gifts/voucher_gift_progress.png");
    progressImg->setFrame(s({0, 0, kxjh_coin_mall::kProgressLength, 12}));
    progressBg->addSubview(progressImg);

    // Tags 10 to 13 carry the slot index, and subBtnClick finds the luxury slot by its tag. In
    // landscape the slots start at x 88, 170, 252 and 334.
    numsArray.clear();
    for (std::size_t i = 0; i < 4; ++i) {
        auto slot = std::make_shared<KXDayChildBtn>();
        slot->setTag(10 + static_cast<long>(i));
        slot->setFrame(s({layout_.firstSlot.x + kSlotPitch * static_cast<double>(i), layout_.firstSlot.y, 58, 50}));
        // The slot owns this handler, so a strong pointer to itself in the capture would keep it
        // alive for good.
        std::weak_ptr<KXDayChildBtn> weakSlot = slot;
        slot->addTarget(plat::control_event::TouchUpInside,
                        plat::weakly(weak, [weakSlot](KXJHCoinMall& self) { self.subBtnClick(weakSlot.lock()); }));
        content->addSubview(slot);
        numsArray.push_back(slot);
    }

    panel = art(layout_.panelArt);
    // The table and the collection view are children of this image view, so it has to let touches
    // through to them.
    panel->setUserInteractionEnabled(true);
    panel->setFrame(s(layout_.panel));
    content->addSubview(panel);
    if (layout_.shoptopBg) {
        shoptopBg = art("ZIDUDIRE.bundle/gifts/bg_shoptop.png");
        shoptopBg->setFrame(s(*layout_.shoptopBg));
        content->addSubview(shoptopBg);
    }
    // The tabs are added after the panel because they overlap its top edge: in landscape the panel
    // starts at y 190 while a chosen tab covers 180 to 210. Both share one handler, which tells
    // them apart by the sender. Their frames and art come from selectTab.
    for (auto* tab : {&recordBtn, &shopBtn}) {
        *tab = std::make_shared<plat::Button>(plat::ButtonType::Custom);
        (*tab)->addTarget(plat::control_event::TouchUpInside,
                          plat::weakly(weak, [](KXJHCoinMall& self, plat::Control& sender) {
                              self.recordBtnClick(dynamic_cast<plat::Button*>(&sender));
                          }));
        content->addSubview(*tab);
    }
    // Picture-only tabs, named for the program's test control.
    recordBtn->setAccessibilityIdentifier("KXDayWelfareCell.recordBtn");
    shopBtn->setAccessibilityIdentifier("KXDayWelfareCell.shopBtn");
    // In portrait these two stay null, so other code may touch them only when landscape_ is set.
    // They take no touches themselves, leaving the tap to the button beneath.
    if (landscape_) {
        recoTitleBg = art("ZIDUDIRE.bundle/gifts/btn_reco_title.png");
        shopTitleBg = art("ZIDUDIRE.bundle/gifts/btn_shop_title.png");
        recoTitleBg->setUserInteractionEnabled(false);
        shopTitleBg->setUserInteractionEnabled(false);
        recordBtn->addSubview(recoTitleBg);
        shopBtn->addSubview(shopTitleBg);
    }

    // The table is registered under kRowId, the same id cellForRowAtIndexPath dequeues with; the
    // two must stay equal.
    tableView = kxjh_page::makePackTable(
        *this, cell->s(kRowHeight), [](const std::string& id) { return KXJHShopGiftCoinCell::create(id); }, kRowId);
    tableView->setFrame(s(layout_.tableView));
    panel->addSubview(tableView);

    // The numbers give four tiles a line in landscape, 4 x 90 + 3 x 10 = 390 of 425, and three in
    // portrait, 3 x 90 + 2 x 5 = 280 of 288. A wider tile or gap can cost portrait a column.
    plat::FlowLayout flow;
    flow.itemSize = {cell->s(90), cell->s(114)};
    flow.minimumLineSpacing = cell->s(layout_.itemSpacing);
    flow.minimumInteritemSpacing = cell->s(layout_.itemSpacing);
    collectionView = std::make_shared<plat::CollectionView>(s(layout_.collectionView), flow);
    collectionView->setShowsVerticalScrollIndicator(false);
    collectionView->setShowsHorizontalScrollIndicator(false);
    collectionView->setBackgroundColor(plat::Color::clear());
    collectionView->setDataSource(std::static_pointer_cast<plat::CollectionViewDataSource>(shared_from_this()));
    collectionView->setDelegate(std::static_pointer_cast<plat::CollectionViewDelegate>(shared_from_this()));
    collectionView->registerClass<KXVoucherRecommendCell>(kTileId);
    panel->addSubview(collectionView);

    // Comes last because it places the tabs and titles and hides one of the lists, all of which
    // must exist by now.
    selectTab(false);
}

// The button is raised above its siblings because the mall's views were added to the page after
// the base had drawn its own, and could cover it.
void KXJHCoinMall::showDayGiftTaken() {
    auto cell = page();
    if (!cell) return;
    cell->showDayGift(1, cell->dayGiftFrames().taken);
    auto button = cell->dayGiftImage();
    if (auto parent = button->superview()) parent->bringSubviewToFront(button.get());
}

// Takes a null model too: the rule text is then empty, but the coins and lists are still
// requested. Each call starts the loads afresh, and it needs the page alive, since scale, user and
// requests all come from it.
void KXJHCoinMall::bind(std::shared_ptr<KXJHPropsModel> model) {
    PLAT_REQUIRE_MAIN_THREAD();
    auto cell = page();
    if (!cell) return;
    model_ = std::move(model);
    const std::string rule2 = model_ ? model_->rule_2 : std::string();
    auto label = cell->ruleLabel();
    label->setNumberOfLines(0);
    label->setFont(plat::Font::named(kxjh_font::kKanHei, cell->s(layout_.ruleFont)));
    label->setTextColor(plat::Color::red());
    label->setText(rule2);
    // The width is fixed and the height follows the text, rounded up and padded by 5 scaled units:
    // at scale 1 a text 23.4 high gives a label of 24 + 5 = 29.
    const double width = cell->s(layout_.ruleLabel.width());
    const plat::Size size = plat::boundingSize(rule2, label->font(), {width, 0}, true);
    label->setFrame({cell->s(layout_.ruleLabel.minX()), cell->s(layout_.ruleLabel.minY()), width,
                     std::ceil(size.height) + cell->s(5)});

    // Without user info the requests go out with a default role instead of being skipped.
    const KXJSuperRoleModel role = cell->userInfo() ? *cell->userInfo() : KXJSuperRoleModel{};
    auto requests = cell->viewModel();
    std::weak_ptr<KXJHCoinMall> weak = weak_from_this();
    // The answer is unpacked into plain values before the hop, because showCoins must run on the
    // main thread and the block may run elsewhere. If the mall is gone by then, the values are
    // dropped.
    requests->getShopCoinsWithUserInfo(
        role,
        [weak, hop = KXJHAnswerHop()](const plat::Json& data) {
            const std::string coins = fnu_safeStringForKeyPath(data, "coins");
            std::vector<KXJHShopCoinModel> slots;
            for (const auto& element : fnu_safeMutableArrayAllKey(data, "gift")) {
                slots.push_back(plat::modelFromJson<KXJHShopCoinModel>(element));
            }
            hop.onMainIfAlive(weak, [coins, slots](KXJHCoinMall& self) { self.showCoins(coins, slots); });
        },
        kSilent);
    // Emptied lists are shown at once, so neither view asks for an entry past its list.
    requests->getShopListWithSuccessBlock(refill(&KXJHCoinMall::listArray_, &KXJHCoinMall::collectionView), kSilent);
    // refill runs while the arguments are evaluated, so the old rows are gone before the request
    // is sent and an early answer can't be wiped by the clearing.
    requests->getShopGiftListWithUserInfo(role, refill(&KXJHCoinMall::shopListArray_, &KXJHCoinMall::tableView),
                                          kSilent);
}

// Member pointers let one body serve both list and view pairs. They must match: a record list
// passed with the other view would leave the view that shows it without a reload.
template <class Record, class List>
std::function<void(const std::vector<std::shared_ptr<Record>>&)> KXJHCoinMall::refill(
    std::vector<std::shared_ptr<Record>> KXJHCoinMall::*records, std::shared_ptr<List> KXJHCoinMall::*view) {
    (this->*records).clear();
    (this->*view)->reloadData();
    std::weak_ptr<KXJHCoinMall> weak = weak_from_this();
    return KXJHAnswerHop().weaklyOnMain(
        weak, [records, view](KXJHCoinMall& self, const std::vector<std::shared_ptr<Record>>& got) {
            // An answer replaces the whole list instead of appending, so two binds in quick
            // succession don't double the entries. An empty answer leaves the list as it is.
            if (!got.empty()) self.*records = got;
            (self.*view)->reloadData();
        });
}

// The balance is shown whatever the slots hold. A gift list that doesn't have exactly one record
// per slot is ignored whole, so the slots keep their earlier state and the loop can index both
// arrays alike.
void KXJHCoinMall::showCoins(const std::string& coins, const std::vector<KXJHShopCoinModel>& slots) {
    PLAT_REQUIRE_MAIN_THREAD();
    auto cell = page();
    if (!cell) return;
    coinLabel->setText("澄屿币:" + coins);
    if (slots.size() != numsArray.size()) return;
    std::weak_ptr<KXJHCoinMall> weak = weak_from_this();
    const double f = cell->scale();
    // Index order matters, as each reported width replaces the one before. By KXJHCoinSlotFill,
    // states 2, 2, 1, 0 ask for 1, 2 and 2 thirds and then nothing, so the bar ends at two thirds.
    for (std::size_t i = 0; i < numsArray.size(); ++i) {
        const auto& slot = numsArray[i];
        // The slot reports a design width, scaled here: 100 at scale 1.5 gives a fill of 150 by
        // 18. The block and the model are set before getGiftStauts, so both are current when it
        // runs.
        slot->getProgressBlocks = plat::weakly(weak, [f](KXJHCoinMall& self, double width) {
            self.progressImg->setFrame({0, 0, width * f, 12 * f});
        });
        slot->coinModel = slots[i];
        slot->getGiftStauts(slots[i].gift_status, i);
    }
}

// Acts on the slot's last known status: a ready slot sends its claim, and any other, including one
// with no answer yet, opens the tip.
void KXJHCoinMall::subBtnClick(const std::shared_ptr<KXDayChildBtn>& slot) {
    PLAT_REQUIRE_MAIN_THREAD();
    auto cell = page();
    if (!cell || !slot) return;
    const bool luxury = slot->tag() == 10 + static_cast<long>(kxjh_coin_mall::kLuxurySlot);
    const auto tap = KXJHCoinSlotTapRule(
        slot->coinModel ? std::optional<std::int64_t>(slot->coinModel->gift_status) : std::nullopt, luxury);
    if (tap != KXJHCoinSlotTap::Tip) {
        // The key is per kind of claim, so the three sign-in slots share one and can't be claimed
        // side by side, while the luxury pack has its own.
        auto ticket = cell->claimGate()->begin(tap == KXJHCoinSlotTap::LoopGift ? "loopgift" : "signin");
        if (!ticket) return;  // the last tap's claim is not answered yet
        const KXJSuperRoleModel role = cell->userInfo() ? *cell->userInfo() : KXJSuperRoleModel{};
        std::weak_ptr<KXJHCoinMall> weak = weak_from_this();
        // Success and failure both come through here. The ticket is ended after claimed has asked
        // for the refresh, and also when the mall is gone, so the gate doesn't stay shut on a page
        // that closed its mall.
        auto told = [weak, ticket, hop = KXJHAnswerHop()](std::string text) {
            hop.async([weak, ticket, text = std::move(text)] {
                if (auto self = weak.lock()) self->claimed(text);
                ticket->end();
            });
        };
        auto done = [told, luxury](const plat::Json&) { told(luxury ? "领取成功" : "签到成功"); };
        auto failed = [told](const std::optional<std::string>& text) { told(KXJHFailureText(text)); };
        if (luxury) {
            cell->viewModel()->shopLoopgiftWithUserInfo(role, done, failed);
        } else {
            cell->viewModel()->shopSigninWithUserInfo(role, done, failed);
        }
        return;
    }
    const auto host =
        landscape_ ? KXFloatTipView::pageHost(*slot) : KXFloatTipView::portraitHost(kxjh_views::kGiftsPortrait);
    // Before the first answer the tip opens on a default record. The copy keeps the tip's content
    // apart from a later reload of the slot.
    const KXJHShopCoinModel record = slot->coinModel.value_or(KXJHShopCoinModel{});
    KXFloatTipView::showTip(
        host, slot.get(), [record](KXFloatTipView& tip) { tip.setCoinmodel(record); }, 20);
}

// The toast appears even if the page has closed; the refresh needs the page. Without a model the
// menu id falls back to kActivity.
void KXJHCoinMall::claimed(const std::string& text) {
    KXJHOverlay::sharedInstance()->showErrorToast(text);
    if (auto cell = page())
        cell->sendEvent(kxjh_cell_event::kRefresh, model_ ? model_->menu_id : std::string(kActivity));
}

// A null sender, or a control that is neither tab, leaves the choice as it was.
void KXJHCoinMall::recordBtnClick(const plat::Button* sender) {
    PLAT_REQUIRE_MAIN_THREAD();
    if (sender == recordBtn.get()) selectTab(false);
    if (sender == shopBtn.get()) selectTab(true);
}

// Only frames, art and visibility change; both lists stay loaded, so switching sends no request.
// The chosen tab is wider in landscape, which moves the border between them: with the
// recommendations chosen they meet at 130 + 130 = 260, with the shop chosen at 130 + 105 = 235.
void KXJHCoinMall::selectTab(bool shop) {
    auto cell = page();
    if (!cell) return;
    const KXJHCoinMallTab& reco = shop ? layout_.recoOther : layout_.recoChosen;
    const KXJHCoinMallTab& shopTab = shop ? layout_.shopChosen : layout_.shopOther;
    recordBtn->setSelected(!shop);
    shopBtn->setSelected(shop);
    recordBtn->setFrame(cell->s(reco.frame));
    recordBtn->setBackgroundImage(plat::Image::named(reco.art));
    shopBtn->setFrame(cell->s(shopTab.frame));
    shopBtn->setBackgroundImage(plat::Image::named(shopTab.art));
    collectionView->setHidden(shop);
    tableView->setHidden(!shop);
    if (landscape_) {
        recoTitleBg->setFrame(cell->s(shop ? kSmallTitle : kBigTitle));
        shopTitleBg->setFrame(cell->s(shop ? kBigTitle : kSmallTitle));
    }
}

// Shows the fixed kRulesText, not the rule_2 text that bind puts in the page's rule label.
void KXJHCoinMall::voucherRuleClick() {
    PLAT_REQUIRE_MAIN_THREAD();
    auto rules = KXJHVoucherRuleView::create();
    rules->setContentString(kRulesText);
    rules->show();
}

void KXJHCoinMall::exchange(const std::shared_ptr<KXJHShopGiftModel>& gift) {
    PLAT_REQUIRE_MAIN_THREAD();
    if (!gift) return;
    auto pop = KXJHExchangeGiftView::create();
    pop->binData(*gift);
    std::weak_ptr<KXJHCoinMall> weak = weak_from_this();
    std::weak_ptr<KXJHExchangeGiftView> weakPop = pop;
    // The pop-up owns this block, so it is captured weakly to avoid a cycle. The gift's id is
    // copied when the pop-up opens, so a list reload meanwhile doesn't change which gift is
    // exchanged.
    pop->exchangeBlock = [weak, weakPop, id = gift->ID] {
        auto self = weak.lock();
        auto cell = self ? self->page() : nullptr;
        if (!cell) return;
        // A key of its own, so an open sign-in claim doesn't block an exchange, while a second
        // confirm does nothing until the first is answered.
        auto ticket = cell->claimGate()->begin("exchange");
        if (!ticket) return;  // the last tap's exchange is not answered yet
        const KXJSuperRoleModel role = cell->userInfo() ? *cell->userInfo() : KXJSuperRoleModel{};
        // Exchanged or lost alike: the pop-up goes, the player is told, and the balance and list
        // reload before the next tap can spend. A refusal is told and leaves the pop-up open.
        auto told = [weak, weakPop, ticket, hop = KXJHAnswerHop()](std::string text) {
            hop.async([weak, weakPop, ticket, text = std::move(text)] {
                if (auto shown = weakPop.lock()) shown->dissmiss();
                KXJHOverlay::sharedInstance()->showErrorToast(text);
                auto mall = weak.lock();
                if (auto page = mall ? mall->page() : nullptr)
                    page->sendEvent(kxjh_cell_event::kRefresh, std::string(kActivity));
                ticket->end();
            });
        };
        cell->viewModel()->shopExchangeWithUserInfo(
            role, id, [told](const plat::Json&) { told("兑换成功"); },
            [told](const std::optional<std::string>& text) { told(KXJHFailureText(text)); });
    };
    pop->show();
}

// An index past the list returns the row unfilled instead of reading out of range.
std::shared_ptr<plat::TableViewCell> KXJHCoinMall::cellForRowAtIndexPath(plat::TableView& table, plat::IndexPath path) {
    auto row = std::dynamic_pointer_cast<KXJHShopGiftCoinCell>(table.dequeueReusableCell(kRowId, path));
    const auto index = static_cast<std::size_t>(path.row);
    if (!row || index >= shopListArray_.size()) return row;
    auto gift = shopListArray_[index];
    row->binShopData(gift);
    std::weak_ptr<KXJHCoinMall> weak = weak_from_this();
    // Set on every call because rows are reused: a block left from an earlier row would exchange
    // that row's gift. It holds its own reference to the gift, so the record outlives a refill
    // that clears the list.
    row->eventHandlerBlock = plat::weakly(weak, [gift](KXJHCoinMall& self, long type, const KXJHCellEventData&) {
        if (type == kxjh_coin_mall::kShopExchange) self.exchange(gift);
    });
    return row;
}

// Uses the same scaled height as the table was made with, 141 at scale 1.5, or the plain 94 if the
// page is gone.
std::optional<double> KXJHCoinMall::heightForRowAtIndexPath(plat::TableView&, plat::IndexPath) {
    auto cell = page();
    return cell ? cell->s(kRowHeight) : kRowHeight;
}

std::shared_ptr<plat::CollectionViewCell> KXJHCoinMall::cellForItemAtIndexPath(plat::CollectionView& view,
                                                                               plat::IndexPath path) {
    auto tile = std::dynamic_pointer_cast<KXVoucherRecommendCell>(view.dequeueReusableCell(kTileId, path));
    const auto index = static_cast<std::size_t>(path.item());
    // A null entry is skipped as well as an index out of range, since binModel takes the record by
    // reference.
    if (tile && index < listArray_.size() && listArray_[index]) tile->binModel(*listArray_[index]);
    return tile;
}

std::optional<plat::Size> KXJHCoinMall::sizeForItemAtIndexPath(plat::CollectionView& view, plat::IndexPath path) {
    return plat::columnAlignedItemSize(view, static_cast<long>(listArray_.size()), path.item());
}

// ---- Pages ----------------------------------------------------------------------------------------

namespace {

// Null when the data has no entry under "9"; binDataWithEvent then shows an empty rule text and
// bind copes with the null.
std::shared_ptr<KXJHPropsModel> coinMallModel(const KXJHActivityData& data) {
    const auto it = data.find(KXJHCoinMall::kActivity);
    return it != data.end() ? activityModelAs<KXJHPropsModel>(it->second) : nullptr;
}

}  // namespace

// The base draws first, so the mall's views are added after its own. This must run before any
// bind, which uses mall_ unchecked, and not from a constructor, as the mall needs the page's
// weak_from_this.
template <class Base>
void KXJHCoinMallPage<Base>::drawIt() {
    Base::drawIt();
    mall_ = KXJHCoinMall::create(*this, Base::kIsLandscape);
}

// The daily gift button is set for every event, before the check that drops those of other
// activities. The model is moved into bind last, because showTexts still reads rule_1 from it.
template <class Base>
void KXJHCoinMallPage<Base>::binDataWithEvent(const std::string& event, const KXJHActivityData& data, long) {
    PLAT_REQUIRE_MAIN_THREAD();
    mall_->showDayGiftTaken();
    if (event != KXJHCoinMall::kActivity) return;
    auto model = coinMallModel(data);
    // The landscape title is sized to its text at (30, 62); the portrait one keeps its frame.
    kxjh_page::showTexts<Base>(*this, model ? model->rule_1 : std::string(), KXJHCoinMall::kMallTitle, {},
                               Base::kIsLandscape);
    mall_->bind(std::move(model));
}

// The member bodies are visible only here, so a page over another base needs its own line here and
// a matching extern in the header.
template class KXJHCoinMallPage<KXRightViewCell>;
template class KXJHCoinMallPage<KXPorContentGiftCell>;

// The menu number must agree with kActivity, the key under which a bind looks for its event and
// data.
void KXJHRegisterCoinMallPages() { KXJHPageClasses::registerTwins<KXDayWelfareCell, KXPorDayWelfareCell>({9}); }
