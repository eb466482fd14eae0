/*
 * Puts up a pop-up with a strip of gift tiles, a close button and a go button. drawIt creates the
 * views and sets their frames, so it has to run before binData, which measures the strip to place
 * the tiles. show hands the view and its size to the presenter. Both buttons end in close and
 * differ only in the block passed on, popBlock_ or closeBlock_. Drawing, binding, showing and
 * closing require the main thread.
 */
#include "props/activities/purchase/limit_buy_pop_view.h"

#include "platform/dispatch/thread_check.h"
#include "platform/ui/color.h"
#include "platform/ui/font.h"
#include "platform/ui/image.h"
#include "props/core/tool.h"
#include "props/frame/page_layout.h"
#include "props/frame/pop_classes.h"
#include "props/frame/pop_parts.h"

namespace {

std::shared_ptr<plat::ImageView> popArt(bool landscape, const char* name) {
    return std::make_shared<plat::ImageView>(
        plat::Image::named(std::string(landscape ? "ZIDUDIRE.bundle/gifts/" : "ZIDUDIRE.bundle/portrait/") + name));
}

// Keep in step with the frames in drawIt: in portrait the backdrop starts at 26 and is 274 high,
// which gives the 300 here.
plat::Size popSize(bool landscape) {
    return kxjh_pop::scaled(landscape ? plat::Rect{0, 0, 550, 248} : plat::Rect{0, 0, 375, 300}).size;
}

}  // namespace

std::shared_ptr<KXJHLimitBuyPopView> KXJHLimitBuyPopView::create() { return kxjh_pop::drawn<KXJHLimitBuyPopView>(); }

void KXJHLimitBuyPopView::drawIt() {
    PLAT_REQUIRE_MAIN_THREAD();
    // shared_from_this needs an owning shared_ptr, so this can't be called from the constructor.
    auto self = std::static_pointer_cast<KXJHLimitBuyPopView>(shared_from_this());
    const bool landscape = KXJHIsLandscapeNow();
    const double f = kxjh_pop::scale();
    backBg_ = popArt(landscape, "pop_limitbuy_bg");
    titleBg_ = popArt(landscape, "pop_limitbuytitle_bg");
    contentBg_ = popArt(landscape, "pop_limitconten_bg");
    closeBtn_ =
        kxjh_pop::artButton("ZIDUDIRE.bundle/gifts/pop_limitbuy_closebtn", self, &KXJHLimitBuyPopView::dissmiss);
    scrollView_ = std::make_shared<plat::ScrollView>();
    toLimitBuyView_ =
        kxjh_pop::artButton("ZIDUDIRE.bundle/gifts/time_btn_normal", self, &KXJHLimitBuyPopView::toLimitBuyViewClick);
    plat::TextAttributes go;
    go.font = plat::Font::named("YouSheBiaoTiHei", 14 * f);
    go.foregroundColor = plat::Color::whiteColor();
    go.strokeWidth = -4;
    go.strokeColor = kxjh_ink::kButtonBrown;
    toLimitBuyView_->setAttributedTitle(plat::AttributedString("前往", go));

    // The backdrop goes in first so that the other views draw above it.
    for (const std::shared_ptr<plat::View>& view : std::initializer_list<std::shared_ptr<plat::View>>{
             backBg_, closeBtn_, titleBg_, contentBg_, scrollView_, toLimitBuyView_}) {
        addSubview(view);
    }
    if (landscape) {
        backBg_->setFrame(kxjh_pop::scaled({0, 26, 550, 221}));
        closeBtn_->setFrame(kxjh_pop::scaled({510, 20, 36, 36}));
        titleBg_->setFrame(kxjh_pop::scaled({327, 0, 175, 48}));
        contentBg_->setFrame(kxjh_pop::scaled({98, 58, 354, 54}));
        // This frame is already scaled, so only the added gap and height are multiplied by f. In
        // design units the strip starts at 58 + 54 + 10 = 122 and ends at 187, above the button at
        // 194.
        const plat::Rect content = contentBg_->frame();
        scrollView_->setFrame({content.minX(), content.maxY() + 10 * f, content.size.width, 65 * f});
        scrollView_->setContentSize(kxjh_pop::scaled({0, 0, 445, 65}).size);
        toLimitBuyView_->setFrame(kxjh_pop::scaled({284, 194, 75, 26}));
    } else {
        backBg_->setFrame(kxjh_pop::scaled({0, 26, 375, 274}));
        closeBtn_->setFrame(kxjh_pop::scaled({335, 20, 36, 36}));
        titleBg_->setFrame(kxjh_pop::scaled({160, 0, 175, 48}));
        contentBg_->setFrame(kxjh_pop::scaled({60, 60, 280, 54}));
        scrollView_->setFrame(kxjh_pop::scaled({60, 144, 280, 65}));
        scrollView_->setContentSize(kxjh_pop::scaled({0, 0, 280, 65}).size);
        toLimitBuyView_->setFrame(kxjh_pop::scaled({150, 230, 75, 26}));
    }
}

void KXJHLimitBuyPopView::binData(std::vector<KXJHTLFitems> items) {
    PLAT_REQUIRE_MAIN_THREAD();
    // Loops over a copy of the child list, because removing a view changes the original.
    for (const auto& view : std::vector(scrollView_->subviews()))
        view->removeFromSuperview();
    const double f = kxjh_pop::scale();
    const double width = scrollView_->frame().size.width;
    const double count = static_cast<double>(items.size());
    // Right to left from the strip's end while they fit; beyond that, left to right, so no tile
    // lands before the scrollable content's start.
    const bool fits = 60 * f * count <= width;
    // A step of 60 is a 56-wide tile plus a gap of 4. At scale 1 with a 280-wide strip, three
    // items fit and land at x = 220, 160 and 100, the first one rightmost; five need 300, so they
    // run from 0 to 240.
    for (std::size_t i = 0; i < items.size(); ++i) {
        const double step = 60 * f * static_cast<double>(i + (fits ? 1 : 0));
        const double x = fits ? width - step : step;
        auto tile = KXJHPropsButton::create({x, 0, 56 * f, 65 * f});
        // Tiles are for display only and take no taps.
        tile->setUserInteractionEnabled(false);
        tile->setModel(items[i]);
        scrollView_->addSubview(tile);
    }
    // Replaces the provisional size from drawIt. Five tiles in a 280-wide strip leave 20 to
    // scroll; no items give a width of zero.
    scrollView_->setContentSize({60 * f * count, 65 * f});
}

// Reads the tiles back from the strip, so there is no second list to keep in sync; the cast skips
// children of other types.
std::vector<std::shared_ptr<KXJHPropsButton>> KXJHLimitBuyPopView::tiles() const {
    std::vector<std::shared_ptr<KXJHPropsButton>> out;
    for (const auto& view : scrollView_->subviews()) {
        if (auto tile = std::dynamic_pointer_cast<KXJHPropsButton>(view)) out.push_back(tile);
    }
    return out;
}

void KXJHLimitBuyPopView::show() {
    PLAT_REQUIRE_MAIN_THREAD();
    presenter_.show(shared_from_this(), popSize(KXJHIsLandscapeNow()));
}

void KXJHLimitBuyPopView::toLimitBuyViewClick() { close(popBlock_); }

void KXJHLimitBuyPopView::dissmiss() { close(closeBlock_); }

void KXJHLimitBuyPopView::close(const std::function<void()>& block) {
    PLAT_REQUIRE_MAIN_THREAD();
    // A second tap during closing stops here, so neither the queue entry nor the block is handled
    // twice.
    if (presenter_.isClosing()) return;
    // The list first: the block may start a scheduler step, which must not find "7" again.
    if (!KXJHTool::pendingPops().empty()) KXJHTool::removePendingPop("7");
    presenter_.close(shared_from_this(), {closeBtn_}, block, KXJHPopPresenter::BlockOrder::AfterRemoval);
}

// Registers a factory rather than an instance, so each call of it makes a new pop-up.
void KXJHRegisterLimitBuyPop() {
    KXJHPopClasses::registerLimitBuyPop([] { return KXJHLimitBuyPopView::create(); });
}
