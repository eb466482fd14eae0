/*
 * Builds and shows a fixed-layout pop-up with a text panel and a strip of reward tiles. The
 * accessors create each part on first use, and drawIt stacks the parts and places them in scaled
 * design units. binData then fills the strip and sizes its scrollable width. Showing and closing
 * go through the presenter, and both buttons end in dissmiss.
 */
#include "props/frame/common_gift_view.h"

#include "platform/dispatch/thread_check.h"
#include "platform/ui/color.h"
#include "platform/ui/font.h"
#include "props/frame/pop_parts.h"
#include "props/frame/props_button.h"

std::shared_ptr<KXCommonGiftView> KXCommonGiftView::create() { return kxjh_pop::drawn<KXCommonGiftView>(); }

std::shared_ptr<plat::ImageView> KXCommonGiftView::backBg() {
    if (!backBg_) backBg_ = kxjh_pop::panel("ZIDUDIRE.bundle/portrait/frame_propsbg");
    return backBg_;
}

std::shared_ptr<plat::Button> KXCommonGiftView::closeBtn() {
    // The button needs self() as its target, which works only once a shared_ptr owns the view. The
    // parts therefore cannot be built in the constructor.
    if (!closeBtn_) closeBtn_ = kxjh_pop::artButton(kxjh_pop::kCloseArt, self(), &KXCommonGiftView::dissmiss);
    return closeBtn_;
}

std::shared_ptr<plat::View> KXCommonGiftView::contentBg() {
    if (!contentBg_) {
        contentBg_ = std::make_shared<plat::View>();
        contentBg_->setBackgroundColor(plat::Color::rgb255(250, 235, 211));
        contentBg_->layer().setCornerRadius(4);
        contentBg_->setClipsToBounds(true);
    }
    return contentBg_;
}

std::shared_ptr<plat::Label> KXCommonGiftView::content() {
    if (!content_) {
        content_ = std::make_shared<plat::Label>();
        content_->setText(kText);
        // Zero lifts the line limit, so the text wraps inside its panel instead of being cut to
        // one line.
        content_->setNumberOfLines(0);
        content_->setTextColor(plat::Color::rgb255(127, 95, 69));
        content_->setTextAlignment(plat::TextAlignment::Center);
        content_->setFont(plat::Font::named(kxjh_pop::kTextFont, 14 * kxjh_pop::scale()));
    }
    return content_;
}

std::shared_ptr<plat::ScrollView> KXCommonGiftView::scrollView() {
    if (!scrollView_) {
        scrollView_ = std::make_shared<plat::ScrollView>();
        scrollView_->setDelegate(self());
    }
    return scrollView_;
}

std::shared_ptr<plat::Button> KXCommonGiftView::sureBtn() {
    if (!sureBtn_)
        sureBtn_ = kxjh_pop::sureButton(14 * kxjh_pop::scale(), self(), &KXCommonGiftView::toLimitBuyViewClick);
    return sureBtn_;
}

void KXCommonGiftView::drawIt() {
    PLAT_REQUIRE_MAIN_THREAD();
    // The order of adding is the stacking order: the text must follow contentBg, whose frame it
    // shares, or the panel would cover it. These calls also create the parts, which the lines
    // below use directly through their fields.
    addSubview(backBg());
    addSubview(closeBtn());
    addSubview(contentBg());
    addSubview(content());
    addSubview(scrollView());
    addSubview(sureBtn());
    kxjh_pop::frontCloseButton(*this, *backBg_, closeBtn_);
    using kxjh_pop::scaled;
    // The same 360 by 286 is passed to the presenter in show(); change both together.
    backBg_->setFrame(scaled({0, 0, 360, 286}));
    closeBtn_->setFrame(scaled({315, 20, 36, 36}));
    contentBg_->setFrame(scaled({40, 70, 280, 70}));
    // Copies the panel's frame, so it has to come after the panel has been placed.
    content_->setFrame(contentBg_->frame());
    scrollView_->setFrame(scaled({30, 155, 300, 65}));
    scrollView_->setContentSize(scaled({0, 0, 300, 65}).size);
    sureBtn_->setFrame(scaled({145, 248, 75, 26}));
    // Set again at layout time, since content() is public and may have created the label earlier
    // under another scale.
    content_->setFont(plat::Font::named(kxjh_pop::kTextFont, 14 * kxjh_pop::scale()));
}

void KXCommonGiftView::binData(const KXJHItemsList& items) {
    PLAT_REQUIRE_MAIN_THREAD();
    auto strip = scrollView();
    // A copy of the list, because removing a tile changes the strip's own subviews during the
    // loop. The cast limits the removal to tiles and leaves other subviews of the scroll view in
    // place.
    const auto earlier = strip->subviews();
    for (const auto& tile : earlier) {
        if (dynamic_cast<KXJHPropsButton*>(tile.get())) tile->removeFromSuperview();
    }
    const double f = kxjh_pop::scale();
    // Counts tiles actually placed, not records read, so a null record leaves no gap in the strip.
    long placed = 0;
    for (const auto& item : items) {
        if (!item) continue;
        // Tiles are 56 wide at a pitch of 60, which leaves a gap of 4. At scale 1 the third tile
        // starts at 120.
        auto tile = KXJHPropsButton::create({60 * f * placed, 0, 56 * f, 65 * f});
        tile->setUserInteractionEnabled(false);
        tile->setModel(*item);
        strip->addSubview(tile);
        ++placed;
    }
    // Five tiles make 300, exactly the strip's width in drawIt; a sixth makes 360 and the strip
    // scrolls. With no records the width is 0.
    strip->setContentSize({60 * f * placed, 65 * f});
}

void KXCommonGiftView::show() {
    PLAT_REQUIRE_MAIN_THREAD();
    presenter_.show(shared_from_this(), kxjh_pop::scaled({0, 0, 360, 286}).size);
}

void KXCommonGiftView::dissmiss() {
    PLAT_REQUIRE_MAIN_THREAD();
    presenter_.close(shared_from_this(), {closeBtn_}, nullptr, KXJHPopPresenter::BlockOrder::AfterRemoval);
}

void KXCommonGiftView::toLimitBuyViewClick() { dissmiss(); }
