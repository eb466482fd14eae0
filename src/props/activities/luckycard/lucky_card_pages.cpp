/*
 * Builds and runs the landscape and portrait lucky card pages from one template, which differ
 * mainly in a table of rectangles. `drawIt` creates the views, so it has to come before a bind,
 * which writes into them. A bind replaces `model_` and then redraws counts, selection, streak bar
 * and prizes from it. Taps pass through the pure rules to a new selection, the flop view or the
 * token shop, and purchases and refreshes leave the page as row events. The selection lives in the
 * card buttons' selected state and in two flags, which have to agree.
 */
#include "props/activities/luckycard/lucky_card_pages.h"

#include <algorithm>
#include <type_traits>

#include "platform/dispatch/thread_check.h"
#include "platform/ui/animation.h"
#include "platform/ui/color.h"
#include "platform/ui/font.h"
#include "platform/ui/image.h"
#include "props/activities/luckycard/buy_luck_flop_view.h"
#include "props/activities/luckycard/thumb_card_view.h"
#include "props/frame/content_controllers.h"
#include "props/frame/rule_tip_pops.h"

// Where each view of a twin lies, in design units of its own canvas.
struct KXJHLuckyCardLayout {
    // Empty in the portrait table, and `drawIt` then adds no title picture.
    std::optional<plat::Rect> luckyImageView;
    // `baijinLabel`, `zhizunLabel`, `addimge` and `buyButton` are measured from the corner of
    // `countsBg`, their parent; the other rectangles are measured from the content view.
    plat::Rect countsBg, baijinLabel, zhizunLabel, addimge, buyButton;
    plat::Rect baijinButton, baijinChoose, zhizunButton, zhizunChoose;
    plat::Rect startBtn, starttips, giftItemBg, progresstips, progressBg;
    // The current-prize tile from the bar's right end and top.
    double fixRight, fixAbove;
    plat::Rect ruleBtn;
    const char* startArt;
    const char* ruleArt;
    // The portrait twin puts its rules button right after the counter bar.
    bool ruleFirst;
};

namespace {

// Each choose frame surrounds its card: the platinum card spans 108 to 296 vertically, its frame
// 94 to 310. Move a card and its frame has to move by the same amount, while the pointer follows
// by itself.
const KXJHLuckyCardLayout kLandscape{
    .luckyImageView = plat::Rect{0, 8, 230, 68},
    .countsBg = {335, 46, 140, 20},
    .baijinLabel = {5, 0, 60, 20},
    .zhizunLabel = {60, 0, 60, 20},
    .addimge = {118, 0, 20, 20},
    .buyButton = {0, 0, 140, 20},
    .baijinButton = {20, 108, 107, 188},
    .baijinChoose = {3, 94, 138, 216},
    .zhizunButton = {363, 108, 107, 188},
    .zhizunChoose = {345, 94, 138, 216},
    .startBtn = {205, 150, 85, 85},
    .starttips = {195, 235, 110, 10},
    .giftItemBg = {110, 250, 260, 58},
    .progresstips = {110, 313, 260, 15},
    .progressBg = {110, 333, 260, 10},
    .fixRight = 5,
    .fixAbove = 12,
    .ruleBtn = {0, 330, 72, 18},
    .startArt = "ZIDUDIRE.bundle/gifts/card_start",
    .ruleArt = "ZIDUDIRE.bundle/gifts/card_rulebg",
    .ruleFirst = false,
};

const KXJHLuckyCardLayout kPortrait{
    .luckyImageView = std::nullopt,
    .countsBg = {230, 35, 120, 20},
    .baijinLabel = {5, 0, 50, 20},
    .zhizunLabel = {55, 0, 50, 20},
    .addimge = {98, 0, 20, 20},
    .buyButton = {0, 0, 120, 20},
    .baijinButton = {50, 104, 107, 188},
    .baijinChoose = {32, 90, 138, 216},
    .zhizunButton = {214, 104, 107, 188},
    .zhizunChoose = {196, 90, 138, 216},
    .startBtn = {138, 392, 92, 30},
    .starttips = {0, 300, 365, 10},
    .giftItemBg = {50, 322, 260, 58},
    .progresstips = {0, 428, 365, 15},
    .progressBg = {35, 450, 265, 10},
    .fixRight = 0,
    .fixAbove = 15,
    .ruleBtn = {273, 3, 72, 18},
    .startArt = "ZIDUDIRE.bundle/portrait/card_start",
    .ruleArt = "ZIDUDIRE.bundle/portrait/card_rulebg",
    .ruleFirst = true,
};

constexpr const char* kBaijinIcon = "ZIDUDIRE.bundle/gifts/card_count_baijin";
constexpr const char* kZhizunIcon = "ZIDUDIRE.bundle/gifts/card_count_zhizun";
constexpr const char* kBaijinFrame = "ZIDUDIRE.bundle/gifts/card_frame_baiijin";
constexpr const char* kZhizunFrame = "ZIDUDIRE.bundle/gifts/card_frame_zhizun";
// Caps the prize strip at four tiles: the last starts at 30 + 50 * 3 = 180 and ends at 230, inside
// the strip's 260 units.
constexpr std::size_t kPrizesPerKind = 2;
constexpr double kSteps = kKXJHLuckSteps;

std::shared_ptr<plat::ImageView> imageView(const char* art) {
    return std::make_shared<plat::ImageView>(plat::Image::named(art));
}

// Null art gives a button without a picture, used as the tap area over the counter bar.
std::shared_ptr<plat::Button> artButton(const char* art) {
    auto b = std::make_shared<plat::Button>(plat::Rect{}, plat::ButtonType::Custom);
    if (art != nullptr) b->setBackgroundImage(plat::Image::named(art), plat::control_state::Normal);
    return b;
}

// The kind's icon, then the count text.
plat::AttributedString countText(const char* icon, const plat::Rect& bounds, const std::string& text) {
    plat::AttributedString s = plat::AttributedString::withAttachment({plat::Image::named(icon), bounds});
    s.append(text);
    return s;
}

std::shared_ptr<plat::Label> label(const plat::Font& font, plat::TextAlignment align) {
    auto l = std::make_shared<plat::Label>();
    l->setFont(font);
    l->setTextColor(plat::Color::whiteColor());
    l->setTextAlignment(align);
    return l;
}

// The buy buttons of the token shop, by index: the pack's title and price.
struct PackRow {
    // Both fields must equal the server pack's text exactly, or `buyIndex` finds nothing to buy.
    const char* title;
    const char* money;
};
// The position is the index the shop reports, so the order must follow its buttons. The title
// alone is not enough: one and ten tokens share it and differ only in price, as with "10" and
// "100" for indexes 2 and 3.
constexpr PackRow kPackRows[] = {{"白金令牌", "1"}, {"白金令牌", "10"}, {"至尊令牌", "10"}, {"至尊令牌", "100"}};

}  // namespace

template <class Base>
KXJHLuckyCardPage<Base>::KXJHLuckyCardPage(std::string reuseIdentifier)
    : Base(std::move(reuseIdentifier)), layout_(Base::kIsLandscape ? kLandscape : kPortrait) {}

// Falls back to a shared empty config when the model, its menu or its config is null, so callers
// read fields unchecked. The reference may point into `model_`, so don't keep it across a bind.
template <class Base>
const LFConfig& KXJHLuckyCardPage<Base>::config() const {
    static const LFConfig none;
    return model_ && model_->menu_info && model_->menu_info->config ? *model_->menu_info->config : none;
}

// Missing coin data counts as zero tokens, which with a zero streak sends start to the shop.
template <class Base>
std::int64_t KXJHLuckyCardPage<Base>::coin(bool platinum) const {
    if (!model_ || !model_->menu_info || !model_->menu_info->coin) return 0;
    return platinum ? model_->menu_info->coin->bj_coin : model_->menu_info->coin->zz_coin;
}

template <class Base>
std::int64_t KXJHLuckyCardPage<Base>::progress(bool platinum) const {
    return platinum ? config().bj_progress_bar : config().zz_progress_bar;
}

// Positional: both coins, then both streaks, platinum first in each pair. All four share one type,
// so a swapped pair would still compile.
template <class Base>
KXJHLuckCounts KXJHLuckyCardPage<Base>::counts() const {
    return {coin(true), coin(false), progress(true), progress(false)};
}

// Adds the views back to front, so the order of the `addSubview` calls decides what lies on top.
// The marks and `fixBtn` are placed from the frame of `progressBg`, which must be set before them.
template <class Base>
void KXJHLuckyCardPage<Base>::drawIt() {
    Base::drawIt();
    const auto& content = this->contentView();
    const auto& L = layout_;
    const auto s = [this](const plat::Rect& r) { return this->s(r); };
    // The page owns its buttons, so their actions hold it weakly; a strong capture would form a
    // cycle. The lock keeps the page alive while an action runs.
    std::weak_ptr<plat::View> weak = this->weak_from_this();
    const auto page = [weak] { return std::dynamic_pointer_cast<KXJHLuckyCardPage<Base>>(weak.lock()); };
    const auto on = [page](plat::Button& b, auto action) {
        b.addTarget(plat::control_event::TouchUpInside, [page, action](plat::Control&) {
            if (auto me = page()) action(*me);
        });
    };

    if (L.luckyImageView) {
        luckyImageView = imageView("ZIDUDIRE.bundle/gifts/bg_luckycardtitle");
        luckyImageView->setFrame(s(*L.luckyImageView));
        content->addSubview(luckyImageView);
    }
    countsBgView = imageView("ZIDUDIRE.bundle/gifts/card_countbg");
    countsBgView->setUserInteractionEnabled(true);
    countsBgView->setFrame(s(L.countsBg));
    content->addSubview(countsBgView);
    baijinLabel = label(plat::Font::boldSystemFont(12), plat::TextAlignment::Left);
    baijinLabel->setFrame(s(L.baijinLabel));
    zhizunLabel = label(plat::Font::boldSystemFont(12), plat::TextAlignment::Left);
    zhizunLabel->setFrame(s(L.zhizunLabel));
    addimge = imageView("ZIDUDIRE.bundle/gifts/card_buybg");
    addimge->setFrame(s(L.addimge));
    buyButton = artButton(nullptr);
    buyButton->setFrame(s(L.buyButton));
    on(*buyButton, [](KXJHLuckyCardPage& me) { me.buyButtonClick(); });
    // `buyButton` goes in last and spans the whole bar, so a tap on a count or on `addimge` opens
    // the shop too.
    for (const auto& v : std::vector<std::shared_ptr<plat::View>>{baijinLabel, zhizunLabel, addimge, buyButton}) {
        countsBgView->addSubview(v);
    }

    ruleBtn = artButton(L.ruleArt);
    ruleBtn->setFrame(s(L.ruleBtn));
    on(*ruleBtn, [](KXJHLuckyCardPage& me) { me.rulebuttonClick(); });
    if (L.ruleFirst) content->addSubview(ruleBtn);

    baijinButton = artButton("ZIDUDIRE.bundle/gifts/card_baijin");
    // A picture-only button, named for the program's test control.
    baijinButton->setAccessibilityIdentifier("KXJHLuckyCardCell.baijinButton");
    baijinButton->setFrame(s(L.baijinButton));
    baijinChooseImage = imageView("ZIDUDIRE.bundle/gifts/card_choosebg");
    baijinChooseImage->setFrame(s(L.baijinChoose));
    zhizunButton = artButton("ZIDUDIRE.bundle/gifts/card_zhizun");
    zhizunButton->setFrame(s(L.zhizunButton));
    zhizunChooseImage = imageView("ZIDUDIRE.bundle/gifts/card_choosebg");
    zhizunChooseImage->setFrame(s(L.zhizunChoose));
    for (const auto& card : {baijinButton, zhizunButton}) {
        // Weak because the action is stored in this same button, which would otherwise own itself.
        std::weak_ptr<plat::Button> weakCard = card;
        on(*card, [weakCard](KXJHLuckyCardPage& me) { me.cardButtonClick(weakCard.lock()); });
    }
    baijinpointImage = imageView("ZIDUDIRE.bundle/gifts/card_choosepointbg");
    zhizunpointImage = imageView("ZIDUDIRE.bundle/gifts/card_choosepointbg");
    // A fixed offset from the card's corner: the landscape platinum card at 20, 108 puts its
    // pointer at 106, 174 before scaling.
    const auto pointer = [&](const plat::Rect& card) { return s({card.minX() + 86, card.minY() + 66, 60, 55}); };
    baijinpointImage->setFrame(pointer(L.baijinButton));
    zhizunpointImage->setFrame(pointer(L.zhizunButton));
    for (const auto& v : std::vector<std::shared_ptr<plat::View>>{
             baijinButton, baijinChooseImage, zhizunButton, zhizunChooseImage, baijinpointImage, zhizunpointImage}) {
        content->addSubview(v);
    }

    startBtn = artButton(L.startArt);
    startBtn->setFrame(s(L.startBtn));
    on(*startBtn, [](KXJHLuckyCardPage& me) { me.startButtonClick(); });
    content->addSubview(startBtn);
    starttips = label(plat::Font::systemFont(this->s(8)), plat::TextAlignment::Center);
    starttips->setText("翻牌猜中后可获得指定奖励");
    starttips->setFrame(s(L.starttips));
    content->addSubview(starttips);
    giftItemBg = imageView("ZIDUDIRE.bundle/gifts/card_itembg");
    giftItemBg->setFrame(s(L.giftItemBg));
    content->addSubview(giftItemBg);
    progresstips = label(plat::Font::boldSystemFont(this->s(10)), plat::TextAlignment::Center);
    progresstips->setText("猜中后可继续投注，连续猜中3次可获得终极大奖");
    progresstips->setFrame(s(L.progresstips));
    content->addSubview(progresstips);
    progressBg = imageView("ZIDUDIRE.bundle/gifts/card_processbg");
    progressBg->setFrame(s(L.progressBg));
    content->addSubview(progressBg);
    // This frame is already scaled, so only the literal sizes added to it below go through `s`.
    const plat::Rect bar = progressBg->frame();
    progressImg = imageView("ZIDUDIRE.bundle/gifts/card_process");
    progressImg->setFrame({0, 0, bar.size.width, bar.size.height});
    progressBg->addSubview(progressImg);
    marks.clear();
    for (int k = 1; k <= 3; ++k) {
        auto mark = imageView("ZIDUDIRE.bundle/gifts/card_process_circle");
        // Mark k ends at k thirds of the bar, just where a streak of k stops filling. On a bar 300
        // wide at scale 1 the marks start at 88, 188 and 288.
        mark->setFrame({bar.size.width / kSteps * k - this->s(12), 0, this->s(12), this->s(12)});
        progressBg->addSubview(mark);
        marks.push_back(mark);
    }
    fixBtn = KXJHPropsButton::create(
        {bar.maxX() + this->s(L.fixRight), bar.minY() - this->s(L.fixAbove), this->s(38), this->s(38)});
    fixBtn->setUserInteractionEnabled(false);
    fixBtn->name()->setHidden(true);
    content->addSubview(fixBtn);
    if (!L.ruleFirst) content->addSubview(ruleBtn);

    showCounts(0, 0, true);
    // The first bind reads the current kind from these buttons, so one side must be selected
    // before any data arrives.
    baijinButton->setSelected(true);
    zhizunButton->setSelected(false);
    isChoosebj = 1;
    isChoosezz = 0;
    zhizunChooseImage->setHidden(true);
    zhizunpointImage->setHidden(true);
    installPointerAnimations();
}

template <class Base>
void KXJHLuckyCardPage<Base>::showCounts(std::int64_t bj, std::int64_t zz, bool atBuild) {
    // At build the text is a fixed zero and both numbers are ignored; after a bind the icon is
    // larger and a count of 5 reads " x 5".
    const plat::Rect bounds = atBuild ? plat::Rect{0, 0, 12, 12} : plat::Rect{0, -3, 16, 16};
    const auto text = [atBuild](std::int64_t n) { return atBuild ? std::string(" X0") : " x " + std::to_string(n); };
    baijinLabel->setAttributedText(countText(kBaijinIcon, bounds, text(bj)));
    zhizunLabel->setAttributedText(countText(kZhizunIcon, bounds, text(zz)));
}

// Both pointers get the endless nudge, the hidden one too, so a change of selection only has to
// show and hide them. The landscape platinum pointer moves from 128, 203 to 133, 208 before
// scaling.
template <class Base>
void KXJHLuckyCardPage<Base>::installPointerAnimations() {
    for (const auto& [pointer, card] :
         {std::pair{baijinpointImage, layout_.baijinButton}, std::pair{zhizunpointImage, layout_.zhizunButton}}) {
        plat::LayerAnimation nudge;
        nudge.keyPath = "position";
        nudge.fromValue = plat::Point{this->s(card.minX() + 108), this->s(card.minY() + 95)};
        nudge.toValue = plat::Point{this->s(card.minX() + 113), this->s(card.minY() + 100)};
        nudge.duration = 0.3;
        nudge.repeatCount = plat::LayerAnimation::kForever;
        pointer->layer().addAnimation(nudge, "positionAnimation");
    }
}

// `model_` is replaced first because everything below reads through it. An event absent from
// `data` leaves it null, and the page then shows zero tokens and, in portrait, an empty title.
template <class Base>
void KXJHLuckyCardPage<Base>::binDataWithEvent(const std::string& event, const KXJHActivityData& data, long) {
    PLAT_REQUIRE_MAIN_THREAD();
    const auto it = data.find(event);
    model_ = it != data.end() ? activityModelAs<KXJHLuckFlopModel>(it->second) : nullptr;
    // The branch not taken is never instantiated, so each base needs only the members its own
    // branch names.
    if constexpr (Base::kIsLandscape) {
        this->titleLeftLine()->setHidden(true);
        this->titleBottomLine()->setHidden(true);
    } else {
        this->titleLabel()->setText(model_ ? model_->title : std::string());
        this->dayGiftImage()->setHidden(true);
    }
    showCounts(coin(true), coin(false), false);

    // Starts from the button state, so a kind picked by tap survives a refresh. With supreme
    // selected, streaks of 0 and 0 keep supreme, while 2 platinum and 0 supreme switch to
    // platinum.
    const KXJHLuckKind kind =
        KXJHLuckKindAfterBind(counts(), zhizunButton->isSelected() ? KXJHLuckKind::Supreme : KXJHLuckKind::Platinum);
    // Needed even when the kind is unchanged, since it also redraws the current prize and the
    // streak bar from the new model.
    setSelectButtons(kind == KXJHLuckKind::Platinum ? baijinButton : zhizunButton);
    installPointerAnimations();
    showPrizes();
}

template <class Base>
void KXJHLuckyCardPage<Base>::showPrizes() {
    // A copy of the list, because removing a view changes the parent's own list during the loop.
    const auto old = giftItemBg->subviews();
    for (const auto& v : old)
        v->removeFromSuperview();
    std::vector<std::shared_ptr<LFItems>> shown;
    for (const auto* list : {&config().bj_items, &config().zz_items}) {
        const std::size_t n = std::min(list->size(), kPrizesPerKind);
        shown.insert(shown.end(), list->begin(), list->begin() + static_cast<std::ptrdiff_t>(n));
    }
    // The index where supreme tiles begin. One platinum and three supreme prizes give 1 + 2 = 3
    // tiles, and only tile 0 gets the platinum frame.
    const std::size_t platinum = std::min(config().bj_items.size(), kPrizesPerKind);
    for (std::size_t i = 0; i < shown.size(); ++i) {
        auto tile = KXJHPropsButton::create(this->s(plat::Rect{30 + 50.0 * static_cast<double>(i), 10, 50, 65}));
        tile->setUserInteractionEnabled(false);
        // A null prize still takes a tile, so the later tiles keep their places and frames.
        tile->setModel(shown[i] ? *shown[i] : Items{});
        tile->name()->setHidden(true);
        // The frame tells the kind: the platinum prizes come first.
        tile->iconBg()->setImage(plat::Image::named(i < platinum ? kBaijinFrame : kZhizunFrame));
        giftItemBg->addSubview(tile);
    }
}

// Moves buttons, frames, pointers, current prize, bar and flags together; change the selection
// through here so they stay in step. Any button other than `baijinButton` counts as supreme.
template <class Base>
void KXJHLuckyCardPage<Base>::setSelectButtons(const std::shared_ptr<plat::Button>& button) {
    const bool platinum = button == baijinButton;
    baijinButton->setSelected(platinum);
    zhizunButton->setSelected(!platinum);
    baijinChooseImage->setHidden(!platinum);
    baijinpointImage->setHidden(!platinum);
    zhizunChooseImage->setHidden(platinum);
    zhizunpointImage->setHidden(platinum);
    const auto& current = platinum ? config().bj_items_curr : config().zz_items_curr;
    fixBtn->setModel(current ? *current : Items{});
    fixBtn->name()->setHidden(true);
    fixBtn->iconBg()->setImage(plat::Image::named(platinum ? kBaijinFrame : kZhizunFrame));
    const double steps = KXJHLuckBarSteps(progress(platinum));
    // Measured from the background, not from `progressImg`, whose width changes here and would
    // shrink again on each call. A streak of 2 on a bar 300 wide fills 300 / 3 * 2 = 200.
    const plat::Rect bar = progressBg->frame();
    progressImg->setFrame({0, 0, bar.size.width / kSteps * steps, bar.size.height});
    // `cardButtonClick` reads these flags, while start and the bind read the buttons, so the two
    // records must match.
    isChoosebj = platinum ? 1 : 0;
    isChoosezz = platinum ? 0 : 1;
}

// With no streak running, the first tap on the unselected card only selects it and a second one
// starts. With a platinum streak of 1, a tap on the supreme card changes nothing.
template <class Base>
void KXJHLuckyCardPage<Base>::cardButtonClick(const std::shared_ptr<plat::Button>& card) {
    PLAT_REQUIRE_MAIN_THREAD();
    if (!card) return;
    const KXJHLuckKind current = isChoosebj == 1 ? KXJHLuckKind::Platinum : KXJHLuckKind::Supreme;
    switch (KXJHLuckTapRule(counts(), card == baijinButton ? KXJHLuckKind::Platinum : KXJHLuckKind::Supreme, current)) {
        case KXJHLuckTap::Locked:
            return;
        case KXJHLuckTap::Start:
            startButtonClick();
            return;
        case KXJHLuckTap::Select:
            setSelectButtons(card);
            return;
    }
}

// Looks only at the selected kind: 0 tokens and streak 0 opens the shop, while 0 tokens and streak
// 1 opens the flop view.
template <class Base>
void KXJHLuckyCardPage<Base>::startButtonClick() {
    PLAT_REQUIRE_MAIN_THREAD();
    const bool platinum = baijinButton->isSelected();
    if (KXJHLuckStartOpensShop(counts(), platinum ? KXJHLuckKind::Platinum : KXJHLuckKind::Supreme)) {
        buyButtonClick();
        return;
    }
    auto flop = KXJHThumbCardView::create();
    flop->setUserInfo(this->userInfo());
    flop->setViewModel(this->viewModel());
    // The kind travels as a number here: 1 for platinum, 0 for supreme.
    flop->startWithType(platinum ? 1 : 0);
    // Held strongly, unlike in the button actions, so the page can still send the refresh if its
    // owner has dropped it meanwhile. The page stores no pointer to the flop view, so it closes no
    // cycle.
    auto me = std::static_pointer_cast<KXJHLuckyCardPage<Base>>(this->shared_from_this());
    flop->setFlopBlock(
        [me] { me->sendEvent(kxjh_cell_event::kRefresh, me->model_ ? me->model_->menu_id : std::string()); });
    flop->show();
}

// Reached from the counter bar and from `startButtonClick`. The page stays alive as long as the
// shop keeps these blocks.
template <class Base>
void KXJHLuckyCardPage<Base>::buyButtonClick() {
    PLAT_REQUIRE_MAIN_THREAD();
    auto shop = KXJHBuyLuckFlopView::create();
    auto me = std::static_pointer_cast<KXJHLuckyCardPage<Base>>(this->shared_from_this());
    shop->setBuyBlock([me](long index) { me->buyIndex(index); });
    // Passed by value: the shop gets its own list, and a later bind does not change the rows of an
    // open shop.
    shop->setRuleArray(config().online_time_rules);
    shop->setGetBlock([me] { me->sendEvent(kxjh_cell_event::kRefresh, std::string(kLuckyCardActivity)); });
    shop->setUserInfo(this->userInfo());
    shop->setViewModel(this->viewModel());
    shop->show();
}

// Finds the server's pack for a shop button, since the order needs the pack's ID and the shop
// knows only an index. It searches the model bound at the time of the tap, which may be newer than
// the one the shop was opened with. No match sends nothing.
template <class Base>
void KXJHLuckyCardPage<Base>::buyIndex(long index) {
    if (index < 0 || index >= static_cast<long>(std::size(kPackRows)) || !model_ || !model_->menu_info) return;
    const PackRow& row = kPackRows[index];
    // One tap, one order: a pack the server lists twice is bought once.
    for (const auto& pack : model_->menu_info->list) {
        if (pack && pack->title == row.title && pack->money == row.money) {
            buyWithListModel(*pack);
            return;
        }
    }
}

// Only raises the event, with the pack's ID under both "remarks" and "good_id"; the order itself
// is left to whoever handles it.
template <class Base>
void KXJHLuckyCardPage<Base>::buyWithListModel(const LFList& pack) {
    this->sendEvent(
        kxjh_cell_event::kBuyPack,
        plat::Json{{"remarks", pack.ID}, {"good_id", pack.ID}, {"money", pack.money}, {"title", pack.title}});
}

template <class Base>
void KXJHLuckyCardPage<Base>::rulebuttonClick() {
    PLAT_REQUIRE_MAIN_THREAD();
    auto rules = KXJHVoucherRuleView::create();
    rules->setContentString(config().rules);
    rules->show();
}

// The template's members are defined in this source file, so both twins must be instantiated here;
// a page on another base needs its own line or will not link.
template class KXJHLuckyCardPage<KXRightViewCell>;
template class KXJHLuckyCardPage<KXPorContentGiftCell>;

// The number here and the text in `kLuckyCardActivity` are the same id and have to change
// together.
void KXJHRegisterLuckyCardPages() { KXJHPageClasses::registerTwins<KXJHLuckyCardCell, KXJHPorLuckyCardCell>({19}); }
