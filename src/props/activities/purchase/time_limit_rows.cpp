/*
 * Draws a row of the time-limited packs with its gift tiles and the pop-up that fills the open
 * slots, and sends the purchase. binData rebuilds the tiles from the pack; a tap goes to
 * clickFixedBtn, which shows a tip or opens the pop-up depending on the tile's state. The chosen
 * gift is stored in the pack's temporaryDic under the slot's tag, and selectBlock reports it. The
 * buy check and the order read that same map, so picks belong to the pack and survive row reuse. A
 * gift's state number drives both its tile's art and its tap.
 */
#include "props/activities/purchase/time_limit_rows.h"

#include <algorithm>
#include <cmath>

#include "kit/overlay.h"
#include "kit/scaling.h"
#include "platform/dispatch/thread_check.h"
#include "platform/dispatch/weak_call.h"
#include "platform/foundation/json.h"
#include "platform/foundation/log.h"
#include "platform/ui/color.h"
#include "platform/ui/font.h"
#include "platform/ui/image.h"
#include "platform/ui/text_engine.h"
#include "props/core/props_windows.h"
#include "props/frame/float_tip_view.h"
#include "props/frame/mall_fonts.h"
#include "props/frame/page_cells.h"
#include "props/frame/page_layout.h"
#include "props/frame/pop_parts.h"

namespace {

constexpr const char* kGiftBgArt = "ZIDUDIRE.bundle/gifts/time_ptopsbg";
constexpr const char* kSlotArt = "ZIDUDIRE.bundle/gifts/time_gift_add";

// The pick slots a pack really has: the server's number, never below 0 nor above the optional
// gifts it can be filled from.
std::size_t slotCount(const TLList& pack) {
    // Tested before the cast, since a negative number would turn into a huge unsigned one. With 2
    // optional gifts, optional_num 3 gives 2 slots and -1 gives 0.
    if (pack.optional_num <= 0) return 0;
    return std::min(static_cast<std::size_t>(pack.optional_num), pack.optional_gift.size());
}

// The picks in slot order (100, 101, ...): numeric, so "1000" does not come before "101".
std::vector<std::shared_ptr<Optional_Gift>> picksInSlotOrder(const TLList& pack) {
    std::vector<std::pair<std::int64_t, std::shared_ptr<Optional_Gift>>> keyed;
    for (const auto& [key, gift] : pack.temporaryDic) {
        // Null picks are dropped, so the result can be shorter than the map. A key without a
        // leading number counts as 0 and sorts before the slots.
        if (gift) keyed.emplace_back(plat::leadingInt64(key).value_or(0), gift);
    }
    std::sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<std::shared_ptr<Optional_Gift>> out;
    for (auto& [key, gift] : keyed)
        out.push_back(std::move(gift));
    return out;
}

// Picks out the direct children of one type, in subview order. Other views, such as the plus image
// between the tiles of a row, are skipped, and a null parent gives an empty list.
template <class T>
std::vector<std::shared_ptr<T>> subviewsOf(const plat::View* parent) {
    std::vector<std::shared_ptr<T>> out;
    if (!parent) return out;
    for (const auto& view : parent->subviews()) {
        if (auto typed = std::dynamic_pointer_cast<T>(view)) out.push_back(typed);
    }
    return out;
}

}  // namespace

// ---- Tile -----------------------------------------------------------------------------------------

std::shared_ptr<KXJHFixButton> KXJHFixButton::create(const plat::Rect& frame) {
    auto tile = std::make_shared<KXJHFixButton>(frame);
    tile->drawIt();
    return tile;
}

KXJHFixButton::KXJHFixButton(const plat::Rect& frame) : KXJHPropsButton(frame) {}

void KXJHFixButton::drawIt() {
    PLAT_REQUIRE_MAIN_THREAD();
    const bool landscape = KXJHIsLandscapeNow();
    const double f = scaling::currentScale();
    addSubview(iconBg());
    // Icon, amount and mask are children of iconBg, so their frames count from its corner and not
    // from the tile's. The name hangs on the tile itself, below the icon.
    iconBg()->addSubview(icon());
    iconBg()->addSubview(num());
    iconBg()->addSubview(maskingIcon());
    addSubview(name());
    if (landscape) {
        iconBg()->setFrame({0, 0, 48 * f, 48 * f});
        icon()->setFrame({8 * f, 8 * f, 32 * f, 32 * f});
        num()->setFrame({0, 38 * f, 48 * f, 10 * f});
        maskingIcon()->setFrame({0, 0, 48 * f, 48 * f});
        name()->setFrame({0, 50 * f, 50 * f, 10 * f});
    } else {
        iconBg()->setFrame({2 * f, 0, 36 * f, 36 * f});
        icon()->setFrame({3 * f, 2 * f, 30 * f, 30 * f});
        num()->setFrame({0, 28 * f, 36 * f, 10 * f});
        maskingIcon()->setFrame({0, 0, 36 * f, 36 * f});
        name()->setFrame({0, 36 * f, 36 * f, 10 * f});
    }
    num()->setFont(plat::Font::named(kxjh_font::kCuYuan, (landscape ? 8 : 6) * f));
    name()->setFont(plat::Font::named(kxjh_font::kCuYuan, 8 * f));
    maskingIcon()->setHidden(true);
}

// Shows a gift, or a default item without an icon when the model is null. Mask and amount are
// reset first because the same tile may be given another gift after a pick. The texts must be set
// before layoutTexts, which measures them.
void KXJHFixButton::setModel(std::shared_ptr<Fixed_Gift> model) {
    PLAT_REQUIRE_MAIN_THREAD();
    gift_ = std::move(model);
    maskingIcon()->setHidden(true);
    num()->setHidden(false);
    const KXJHStatefulItem shown = gift_ ? *gift_ : KXJHStatefulItem{};
    showIcon(shown.icon, gift_ != nullptr && !shown.name.empty());
    name()->setText(shown.name);
    num()->setText(std::to_string(shown.amount));
    const double f = scaling::currentScale();
    if (KXJHIsLandscapeNow()) {
        layoutTexts(f, 50 * f, 44 * f, 46 * f, 35 * f);
    } else {
        layoutTexts(f, 40 * f, 40 * f, 34 * f, 26 * f);
    }
    // States 1 and 2 show the gift with its amount and 4 adds the mask. Any other state, such as
    // the 3 of an empty slot, shows the slot art and hides the amount.
    switch (shown.state) {
        case 1:
        case 2:
            iconBg()->setImage(plat::Image::named(kGiftBgArt));
            break;
        case 4:
            iconBg()->setImage(plat::Image::named(kGiftBgArt));
            maskingIcon()->setHidden(false);
            break;
        default:
            iconBg()->setImage(plat::Image::named(kSlotArt));
            num()->setHidden(true);
            break;
    }
}

// Gives a tile in the portrait pop-up the larger 48-unit icon that landscape tiles have. The
// argument is not read: the texts come from an earlier setModel, which also lays the tile out at
// its smaller portrait size, so this has to run after it.
void KXJHFixButton::bindModel(const std::shared_ptr<Fixed_Gift>&) {
    PLAT_REQUIRE_MAIN_THREAD();
    const double f = scaling::portraitScale();
    iconBg()->setFrame({0, 0, 48 * f, 48 * f});
    maskingIcon()->setFrame({0, 0, 48 * f, 48 * f});
    icon()->setFrame({8 * f, 8 * f, 32 * f, 32 * f});
    num()->setFont(plat::Font::named(kxjh_font::kCuYuan, 8 * f));
    name()->setFont(plat::Font::named(kxjh_font::kCuYuan, 8 * f));
    layoutTexts(f, 50 * f, 44 * f, 46 * f, 35 * f);
}

// Sizes both texts to their content. The name starts at a y equal to the tile's width, just under
// the square icon area. The amount keeps its right edge at right and grows leftwards up to numCap:
// at f = 1 with a cap of 44 and right = 46, a measured 20 gives width 26 at x = 20, while 40 is
// cut from 46 to 44 at x = 2.
void KXJHFixButton::layoutTexts(double f, double width, double numCap, double right, double y) {
    const double h = std::ceil(plat::boundingSize(name()->text(), name()->font(), {width, 0}, true).height) + 1;
    name()->setFrame({0, width, width, h});
    const double measured = std::ceil(plat::boundingSize(num()->text(), num()->font(), {44 * f, 0}, true).width);
    const double w = std::min(measured + 6 * f, numCap);
    num()->setFrame({right - w, y, w, 10 * f});
}

// ---- Pick pop-up ----------------------------------------------------------------------------------

std::shared_ptr<KXJHOptionalGiftView> KXJHOptionalGiftView::create() { return kxjh_pop::drawn<KXJHOptionalGiftView>(); }

// Builds the panel and the scroll area. The close button is only made here; show() places it,
// because it goes into the pop-up's host.
void KXJHOptionalGiftView::drawIt() {
    PLAT_REQUIRE_MAIN_THREAD();
    giftView_ = kxjh_pop::panel("ZIDUDIRE.bundle/gifts/time_gift_selectbg");
    scrollView_ = std::make_shared<plat::ScrollView>();
    closeBtn_ =
        kxjh_pop::artButton(kxjh_pop::kCloseArt, std::static_pointer_cast<KXJHOptionalGiftView>(shared_from_this()),
                            &KXJHOptionalGiftView::dissmiss);
    addSubview(giftView_);
    giftView_->setFrame(kxjh_pop::scaled({0, 0, 320, 230}));
    scrollView_->setFrame(kxjh_pop::scaled({43, 40, 260, KXJHIsLandscapeNow() ? 150.0 : 145.0}));
    scrollView_->setContentSize(kxjh_pop::scaled({0, 0, 260, 145}).size);
    giftView_->addSubview(scrollView_);
}

void KXJHOptionalGiftView::setGiftArray(std::vector<std::shared_ptr<Optional_Gift>> gifts) {
    PLAT_REQUIRE_MAIN_THREAD();
    giftArray_ = std::move(gifts);
    // Walks a copy, since removing a view changes the list being walked. The pop-up is reused, so
    // the tiles of the last showing have to go first.
    for (const auto& view : std::vector(scrollView_->subviews()))
        view->removeFromSuperview();
    const bool landscape = KXJHIsLandscapeNow();
    std::weak_ptr<KXJHOptionalGiftView> weak = std::static_pointer_cast<KXJHOptionalGiftView>(shared_from_this());
    for (std::size_t i = 0; i < giftArray_.size(); ++i) {
        auto tile = KXJHFixButton::create({});
        // State 2 marks the gift as one to pick. It must be set before setModel, which chooses the
        // art by it.
        if (giftArray_[i]) giftArray_[i]->state = 2;
        tile->setModel(giftArray_[i]);
        if (!landscape) tile->bindModel(giftArray_[i]);
        tile->setFrame(kxjh_pop::scaled({static_cast<double>(i % 3) * 93, static_cast<double>(i / 3) * 75, 50, 65}));
        // The pop-up owns the tile through its scroll view, so a strong capture would make a
        // cycle.
        tile->addTarget(plat::control_event::TouchUpInside, [weak](plat::Control& sender) {
            if (auto self = weak.lock()) self->ClickFixView(static_cast<const KXJHFixButton&>(sender));
        });
        scrollView_->addSubview(tile);
    }
    // Whole lines only, by integer division, with one line added below for the remainder. In
    // landscape 7 gifts give 2 * 93 + 93 = 279; 6 gifts give the same, with the last line left
    // empty.
    const double rows = static_cast<double>(giftArray_.size() / 3);
    const double line = landscape ? 93 : 72;
    scrollView_->setContentSize(kxjh_pop::scaled({0, 0, 260, rows * line + line}).size);
}

std::vector<std::shared_ptr<KXJHFixButton>> KXJHOptionalGiftView::tiles() const {
    return subviewsOf<KXJHFixButton>(scrollView_.get());
}

void KXJHOptionalGiftView::show() {
    PLAT_REQUIRE_MAIN_THREAD();
    // Made per showing: the same pop-up opens again for every pick of its row.
    presenter_ = KXJHPopPresenter({KXJHPopStyle::Host::KeyWindow, plat::Color::rgb255(0, 0, 0, 0.5), 1.0});
    if (!presenter_.show(shared_from_this(), kxjh_pop::scaled({0, 0, 320, 230}).size)) return;
    // The frame and the superview are read only after the presenter has put the pop-up on its
    // host. The button reaches 10 units above the pop-up's top edge and is added to the host as a
    // sibling.
    const plat::Rect box = frame();
    const double f = kxjh_pop::scale();
    closeBtn_->setFrame({box.maxX() - 40 * f, box.minY() - 10 * f, 36 * f, 36 * f});
    if (auto host = superview()) host->addSubview(closeBtn_);
}

void KXJHOptionalGiftView::dissmiss() { close(nullptr); }

void KXJHOptionalGiftView::ClickFixView(const KXJHFixButton& tile) { close(tile.giftModel()); }

// Both ways out end here. Without a chosen gift no block is passed on, so closing by the button
// changes no pick. The callback is copied, so a later change of chooseBlock does not affect this
// choice, and it runs after the removal. The close button is handed over because it sits beside
// the pop-up, not inside it.
void KXJHOptionalGiftView::close(std::shared_ptr<Optional_Gift> chosen) {
    PLAT_REQUIRE_MAIN_THREAD();
    std::function<void()> block;
    if (chosen && chooseBlock) {
        block = [choose = chooseBlock, chosen] { choose(chosen); };
    }
    presenter_.close(shared_from_this(), {closeBtn_}, std::move(block), KXJHPopPresenter::BlockOrder::AfterRemoval);
}

// ---- Row ------------------------------------------------------------------------------------------

std::shared_ptr<KXTimeLimitChildCell> KXTimeLimitChildCell::create(const std::string& reuseIdentifier) {
    // drawIt calls shared_from_this, which works only once make_shared has returned, so it cannot
    // move into the constructor.
    auto cell = std::make_shared<KXTimeLimitChildCell>(reuseIdentifier);
    cell->setSelectionStyle(plat::TableViewCellSelectionStyle::None);
    cell->setBackgroundColor(plat::Color::clear());
    cell->contentView()->setBackgroundColor(plat::Color::clear());
    cell->drawIt();
    return cell;
}

KXTimeLimitChildCell::KXTimeLimitChildCell(std::string reuseIdentifier)
    : plat::TableViewCell(std::move(reuseIdentifier)) {}

void KXTimeLimitChildCell::drawIt() {
    PLAT_REQUIRE_MAIN_THREAD();
    const bool landscape = KXJHIsLandscapeNow();
    const double f = scaling::currentScale();
    auto s = [f](plat::Rect r) {
        return plat::Rect{r.origin.x * f, r.origin.y * f, r.size.width * f, r.size.height * f};
    };

    bgPorView_ = std::make_shared<plat::ImageView>(plat::Image::named("ZIDUDIRE.bundle/portrait/bg_portime"));
    bgPorView_->setUserInteractionEnabled(true);
    titleBgImage_ = std::make_shared<plat::ImageView>(plat::Image::named("ZIDUDIRE.bundle/gifts/time_titlebg"));
    giftNameLabel_ = std::make_shared<plat::Label>();
    giftNameLabel_->setTextColor(kxjh_ink::kTitle);
    giftNameLabel_->setTextAlignment(plat::TextAlignment::Left);
    giftNameLabel_->setFont(plat::Font::named(kxjh_pop::kCaptionFont, 12 * f));
    buyBtn_ = std::make_shared<plat::Button>(plat::ButtonType::Custom);
    buyBtn_->setTitleColor(plat::Color::whiteColor());
    // The row owns the button, so the button's target holds the row weakly.
    std::weak_ptr<KXTimeLimitChildCell> weak = std::static_pointer_cast<KXTimeLimitChildCell>(shared_from_this());
    buyBtn_->addTarget(plat::control_event::TouchUpInside, plat::weakly(weak, &KXTimeLimitChildCell::buyBtnClick));
    fixView_ = std::make_shared<plat::View>();

    const auto& content = contentView();
    content->addSubview(bgPorView_);
    content->addSubview(titleBgImage_);
    titleBgImage_->addSubview(giftNameLabel_);
    content->addSubview(buyBtn_);
    content->addSubview(fixView_);

    bgPorView_->setHidden(landscape);
    bgPorView_->setFrame(s({0, 20, 325, 78}));
    titleBgImage_->setFrame(s({0, 0, 169, 20}));
    giftNameLabel_->setFrame(s({10, 0, 200, 20}));
    buyBtn_->setFrame(landscape ? s({378, 36, 78, 30}) : s({262, 36, 58, 26}));
    fixView_->setFrame(landscape ? s({0, 28, 378, 65}) : s({5, 28, 252, 65}));
}

// With is_all_fixed at 1 the rest are pick slots, otherwise all the optional gifts are shown. For
// 2 fixed gifts, optional_num 3 and 5 optional gifts that makes 2 + 3 = 5 tiles or 2 + 5 = 7.
// binData indexes both lists by this count.
std::size_t KXTimeLimitChildCell::tileCount(const TLList& pack) {
    const std::size_t rest = pack.is_all_fixed == 1 ? slotCount(pack) : pack.optional_gift.size();
    return pack.fixed_gift.size() + rest;
}

// Joins the pack's id and the picked mids with bars in slot order: id "A" with picks "x" in slot
// 100 and "y" in slot 101 gives "A|x|y". Without picks it is the id alone.
std::string KXTimeLimitChildCell::remarksFor(const TLList& pack) {
    std::string remarks = pack.good_id;
    for (const auto& gift : picksInSlotOrder(pack))
        remarks += "|" + gift->mid;
    return remarks;
}

// Binds the row to a pack and rebuilds all its tiles. A null pack clears listModel_ and leaves the
// drawing alone; taps on the tiles and the buy button then do nothing.
void KXTimeLimitChildCell::binData(std::shared_ptr<TLList> pack) {
    PLAT_REQUIRE_MAIN_THREAD();
    listModel_ = std::move(pack);
    if (!listModel_) return;
    const TLList& model = *listModel_;
    const bool landscape = KXJHIsLandscapeNow();
    const double f = scaling::currentScale();
    giftNameLabel_->setText(model.gift_name);

    plat::TextAttributes title;
    title.font = plat::Font::named(kxjh_font::kYouShe, 14 * f);
    // Both branches set the image, the touch flag and the title, as a reused row may last have
    // shown a pack in the other condition.
    if (model.is_buy == 1) {
        buyBtn_->setBackgroundImage(plat::Image::named("ZIDUDIRE.bundle/gifts/time_btn_disabled"));
        buyBtn_->setUserInteractionEnabled(false);
        title.foregroundColor = plat::Color::rgb255(101, 80, 46);
        buyBtn_->setAttributedTitle(plat::AttributedString("已购买", title));
    } else {
        buyBtn_->setBackgroundImage(plat::Image::named("ZIDUDIRE.bundle/gifts/time_btn_normal"));
        buyBtn_->setUserInteractionEnabled(true);
        title.foregroundColor = plat::Color::whiteColor();
        title.strokeWidth = -2;
        title.strokeColor = kxjh_ink::kButtonBrown;
        buyBtn_->setAttributedTitle(plat::AttributedString("购 买", title));
    }

    const std::size_t fixedCount = model.fixed_gift.size();
    const std::size_t n = tileCount(model);
    for (const auto& view : std::vector(fixView_->subviews()))
        view->removeFromSuperview();
    std::weak_ptr<KXTimeLimitChildCell> weak = std::static_pointer_cast<KXTimeLimitChildCell>(shared_from_this());
    for (std::size_t i = 0; i < n; ++i) {
        const double step = landscape ? 56 : 45;
        double x = step * static_cast<double>(i);
        // The first tile after the fixed gifts, and those behind it, move right to make room for
        // the plus. In landscape with 2 fixed gifts, tile 1 covers 56 to 106, the plus 127 to 141,
        // and tile 2 starts at 2 * 56 + 55 = 167.
        if (i >= fixedCount && fixedCount > 0) x += landscape ? 55 : 20;
        const plat::Rect frame =
            landscape ? plat::Rect{x * f, 0, 50 * f, 65 * f} : plat::Rect{x * f, 5 * f, 40 * f, 65 * f};
        auto tile = KXJHFixButton::create(frame);
        tile->setUserInteractionEnabled(true);
        tile->addTarget(plat::control_event::TouchUpInside, [weak](plat::Control& sender) {
            auto self = weak.lock();
            auto shown = std::dynamic_pointer_cast<KXJHFixButton>(sender.shared_from_this());
            if (self && shown) self->clickFixedBtn(shown);
        });
        fixView_->addSubview(tile);
        if (i < fixedCount) {
            const auto& gift = model.fixed_gift[i];
            // State 1 makes a tap show the gift's tip instead of the picker.
            if (gift) gift->state = 1;
            tile->setModel(gift);
            // The plus joins the fixed gifts to what follows; with nothing after them it would dangle.
            if (i + 1 == fixedCount && n > fixedCount) {
                auto plus = std::make_shared<plat::ImageView>(plat::Image::named("ZIDUDIRE.bundle/gifts/time_addimg"));
                const plat::Rect t = tile->frame();
                plus->setFrame(
                    {t.maxX() + (landscape ? 21 : 5) * f, t.minY() + (landscape ? 16 : 12) * f, 14 * f, 14 * f});
                fixView_->addSubview(plus);
            }
        } else if (model.is_all_fixed == 1) {
            // The tag is the slot's identity: its decimal text is the key in temporaryDic. With a
            // first tag of 100 and 2 fixed gifts, tile 3 is slot 101.
            const long tag = kKXJHFirstSlotTag + static_cast<long>(i - fixedCount);
            tile->setTag(tag);
            if (model.temporaryDic.empty()) {
                // No picks yet: a fresh empty slot record.
                auto empty = std::make_shared<Optional_Gift>();
                empty->state = 3;
                tile->setModel(std::move(empty));
            } else {
                // Once the pack has some pick, a slot without its own entry gets a null model.
                const auto it = model.temporaryDic.find(std::to_string(tag));
                tile->setModel(it != model.temporaryDic.end() ? it->second : nullptr);
            }
        } else {
            const auto& gift = model.optional_gift[i - fixedCount];
            if (gift) gift->state = 1;
            tile->setModel(gift);
        }
    }
}

std::vector<std::shared_ptr<KXJHFixButton>> KXTimeLimitChildCell::tiles() const {
    return subviewsOf<KXJHFixButton>(fixView_.get());
}

// Made on the first pick and then kept, so its gifts and chooseBlock have to be set again before
// each showing.
std::shared_ptr<KXJHOptionalGiftView> KXTimeLimitChildCell::propsView() {
    if (!propsView_) propsView_ = KXJHOptionalGiftView::create();
    return propsView_;
}

void KXTimeLimitChildCell::clickFixedBtn(const std::shared_ptr<KXJHFixButton>& tile) {
    PLAT_REQUIRE_MAIN_THREAD();
    if (!listModel_ || !tile) return;
    const TLList& pack = *listModel_;
    // Compares the picks with the gifts on offer, not with the slots. With 2 slots filled out of 5
    // gifts, a tap on a filled slot still opens the picker to swap its gift.
    if (pack.is_all_fixed == 1 && pack.temporaryDic.size() >= pack.optional_gift.size()) {
        KXJHOverlay::sharedInstance()->showErrorToast(kKXJHNothingLeftToPick);
        return;
    }
    // A masked tile ignores the tap and a shown gift opens its tip. The default covers an empty
    // slot (3) and a picked gift (2).
    switch (tile->state()) {
        case 4:
            return;
        case 1:
            showTip(tile);
            return;
        default:
            openPicker(tile);
            return;
    }
}

void KXTimeLimitChildCell::showTip(const std::shared_ptr<KXJHFixButton>& tile) {
    std::shared_ptr<plat::View> host;
    double offset = 0;
    if (KXJHIsLandscapeNow()) {
        host = KXFloatTipView::pageHost(*this);
    } else {
        host = KXFloatTipView::portraitHost(kxjh_views::kDiscountPortrait);
        offset = 20;
    }
    const auto gift = tile->giftModel();
    if (!gift) return;
    // The item is captured by value, so the tip's setup does not depend on the gift record staying
    // alive.
    KXFloatTipView::showTip(
        host, tile.get(), [item = KXJHItemOf(*gift)](KXFloatTipView& tip) { tip.setModel(item); }, offset);
}

void KXTimeLimitChildCell::openPicker(const std::shared_ptr<KXJHFixButton>& tile) {
    const auto pack = listModel_;
    std::vector<std::shared_ptr<Optional_Gift>> offer;
    for (const auto& gift : pack->optional_gift) {
        // Compares pointers, not ids, so a gift already in a slot is not offered again, not even
        // to its own slot. Swapping a pick frees the old gift for the next showing.
        const bool picked = std::any_of(pack->temporaryDic.begin(), pack->temporaryDic.end(),
                                        [&](const auto& entry) { return entry.second == gift; });
        if (!picked) offer.push_back(gift);
    }
    auto pop = propsView();
    pop->setGiftArray(std::move(offer));
    std::weak_ptr<KXTimeLimitChildCell> weak = std::static_pointer_cast<KXTimeLimitChildCell>(shared_from_this());
    const std::string key = std::to_string(tile->tag());
    // Tile, pack and key are fixed when the picker opens, so a row rebound in the meantime does
    // not send the pick to another pack. The row is held weakly because it owns the pop-up and
    // thus this block; if it is gone, the pick is dropped.
    pop->chooseBlock = [weak, tile, pack, key](const std::shared_ptr<Optional_Gift>& gift) {
        auto self = weak.lock();
        if (!self || !gift) return;
        gift->state = 2;
        tile->setModel(gift);
        // The map is updated before selectBlock runs, as the page answers with a reload that draws
        // the slots from it. Writing to a filled slot's key replaces its pick.
        pack->temporaryDic[key] = gift;
        if (self->selectBlock) self->selectBlock(pack->temporaryDic);
    };
    pop->show();
}

void KXTimeLimitChildCell::buyBtnClick() {
    PLAT_REQUIRE_MAIN_THREAD();
    if (!listModel_) return;
    const TLList& pack = *listModel_;
    const auto picks = picksInSlotOrder(pack);
    // Sends no order until the slots are full. slotCount is capped by the gifts on offer, so
    // optional_num 3 with only 2 optional gifts asks for 2 picks. Packs without slots go straight
    // on.
    if (pack.is_all_fixed == 1 && picks.size() < slotCount(pack)) {
        KXJHOverlay::sharedInstance()->showErrorToast(kKXJHPickFirst);
        return;
    }
    std::string mids;
    for (const auto& gift : picks)
        mids += (mids.empty() ? "" : ", ") + gift->mid;
    plat::logInfo("props", "chooseModelArray[" + mids + "]");
    // The picks travel inside remarks; the other fields come from the pack unchanged. The row
    // sends the order through its handler and does not mark the pack as bought itself.
    plat::Json order = {{"remarks", remarksFor(pack)},
                        {"good_id", pack.good_id},
                        {"money", pack.gift_money},
                        {"title", pack.gift_name}};
    if (eventHandlerBlock) eventHandlerBlock(kxjh_cell_event::kBuyPack, order);
}
