/*
 * Builds a prize bubble, sizes it to its texts and shows it over a tapped tile. Binding a model
 * sets the texts, measures them and gives the view its size; only then can showTip place it,
 * because placement needs that size to keep the bubble inside the page. The host is found first,
 * by window class or by walking up from the tile, and it carries at most the newest bubble. Every
 * size depends on the scale factor read at binding, so a bubble is made anew for each tap rather
 * than resized.
 */
#include "props/frame/float_tip_view.h"

#include <cmath>

#include "kit/scaling.h"
#include "platform/dispatch/queue.h"
#include "platform/dispatch/thread_check.h"
#include "platform/dispatch/weak_call.h"
#include "platform/ui/color.h"
#include "platform/ui/font.h"
#include "platform/ui/image.h"
#include "platform/ui/screen.h"
#include "platform/ui/text_engine.h"
#include "props/core/props_windows.h"
#include "props/frame/mall_fonts.h"
#include "props/frame/page_cells.h"
#include "props/frame/pop_parts.h"

namespace {

// Title and description share this look. Zero lines means no limit, which the measured heights in
// layoutTexts rely on.
std::shared_ptr<plat::Label> tipLabel() {
    auto label = std::make_shared<plat::Label>();
    label->setNumberOfLines(0);
    label->setTextColor(plat::Color::rgb255(164, 70, 56));
    label->setTextAlignment(plat::TextAlignment::Left);
    return label;
}

}  // namespace

std::shared_ptr<KXFloatTipView> KXFloatTipView::create() { return kxjh_pop::drawn<KXFloatTipView>(); }

KXFloatTipView::KXFloatTipView()
    : floatBg_(std::make_shared<plat::ImageView>(plat::Image::named("ZIDUDIRE.bundle/gifts/props_tool_tips"))),
      titleLabel_(tipLabel()),
      descLabel_(tipLabel()) {}

void KXFloatTipView::drawIt() {
    PLAT_REQUIRE_MAIN_THREAD();
    addSubview(floatBg_);
    floatBg_->addSubview(titleLabel_);
    floatBg_->addSubview(descLabel_);
}

// The type is read here and not kept in the text, so a type set afterwards changes nothing. A
// prize "Gem" with amount 3 reads "Gem * 3", or just "Gem" for kTypeNameOnly.
void KXFloatTipView::setModel(const Items& model) {
    model_ = model;
    layoutTexts(type_ == kTypeNameOnly ? model.name : model.name + " * " + std::to_string(model.amount), model.desc);
}

void KXFloatTipView::setCoinmodel(const KXJHShopCoinModel& coinmodel) {
    coinmodel_ = coinmodel;
    layoutTexts(coinmodel.gift_title, coinmodel.gift_desc);
}

void KXFloatTipView::layoutTexts(const std::string& title, const std::string& desc) {
    PLAT_REQUIRE_MAIN_THREAD();
    const double f = scaling::currentScale();
    titleLabel_->setText(title);
    descLabel_->setText(desc);
    // The fonts must be set before the measuring below, which reads them back from the labels.
    titleLabel_->setFont(plat::Font::named(kxjh_font::kCuYuan, 12 * f));
    descLabel_->setFont(plat::Font::named(kxjh_font::kCuYuan, 10 * f));
    // The measured heights are scaled once more as they become frames: the bubble's sizes are the
    // product's, kept as they are.
    const double th = std::ceil(plat::boundingSize(title, titleLabel_->font(), {137 * f, 0}, true).height) + 5;
    titleLabel_->setFrame({10 * f, 10 * f, 137 * f, th * f});
    const double dh = std::ceil(plat::boundingSize(desc, descLabel_->font(), {137 * f, 0}, true).height) + 5;
    descLabel_->setFrame({10 * f, titleLabel_->frame().maxY(), 137 * f, dh * f});
    // The width is the 137 text column plus 10 on either side; the 20 in the height is the same
    // margin above and below the texts.
    floatBg_->setFrame({0, 0, 157 * f, (th + 20 + dh) * f});
    // The view takes the bubble's size so that showTip can read it from the frame.
    setFrame(floatBg_->frame());
}

std::shared_ptr<plat::View> KXFloatTipView::portraitHost(const std::string& windowClass) {
    const auto found = KXJHViewsOfClasses({windowClass});
    return found.empty() ? nullptr : found.back();
}

// The climb starts at the tile's parent and passes over cells of inner lists, since only an
// activity page cell matches the cast.
std::shared_ptr<plat::View> KXFloatTipView::pageHost(const plat::View& tile, PageLevel level) {
    for (auto view = tile.superview(); view; view = view->superview()) {
        auto* page = dynamic_cast<KXJHActivityPageCell*>(view.get());
        if (!page) continue;
        switch (level) {
            case PageLevel::ContentTable:
                return view->superview();
            case PageLevel::PageCell:
                return view;
            case PageLevel::PageContent:
                return page->contentView();
        }
    }
    return nullptr;
}

// Landscape example in canvas units: a 60 high bubble for a tile at y 340 would end at 400, so it
// moves up to 307.
plat::Rect KXFloatTipView::placement(bool landscape, const plat::Rect& tile, plat::Size size, double offset) {
    if (landscape) {
        const double f = scaling::landscapeScale();
        double y = tile.origin.y;
        if (y + size.height > 367 * f) y = 367 * f - size.height;
        return {tile.origin.x + 55 * f, y, size.width, size.height};
    }
    const double f = scaling::portraitScale();
    double x = tile.origin.x;
    double y = tile.origin.y;
    if (y + size.height > 667 * f) y = 667 * f - size.height;
    if (x + size.width > 375 * f) x = 375 * f - size.width;
    // The offset comes off after the clamping. In canvas units, a 157 wide bubble at x 300 is
    // first pulled back to 218, then an offset of 20 puts it at 198.
    return {x - offset * f, y - offset * f, size.width, size.height};
}

std::shared_ptr<KXFloatTipView> KXFloatTipView::showTip(const std::shared_ptr<plat::View>& host,
                                                        const plat::View* sender,
                                                        const std::function<void(KXFloatTipView&)>& bind,
                                                        double offset) {
    PLAT_REQUIRE_MAIN_THREAD();
    if (!host || !sender) return nullptr;
    const auto subviews = host->subviews();
    for (const auto& view : subviews) {
        if (dynamic_cast<KXFloatTipView*>(view.get())) view->removeFromSuperview();
    }
    auto tip = create();
    // Binding comes before placing: until then the bubble has no size to clamp with.
    if (bind) bind(*tip);
    const plat::Rect tile = sender->convertRectTo(sender->bounds(), host.get());
    tip->setFrame(placement(KXJHIsLandscapeNow(), tile, tip->frame().size, offset));
    host->addSubview(tip);
    // This bubble's own timer: it removes this bubble only, whether or not a newer one replaced it.
    std::weak_ptr<plat::View> weak = tip;
    plat::DispatchQueue::main().asyncAfter(plat::seconds(kShowSeconds),
                                           plat::weakly(weak, &plat::View::removeFromSuperview));
    return tip;
}
