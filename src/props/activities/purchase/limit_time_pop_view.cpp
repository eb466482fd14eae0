/*
 * Puts up a pop-up that closes itself when nobody answers. `show` hands the view to the presenter
 * and starts a keyed countdown; both buttons and the countdown's end then lead into the private
 * `close`, differing only in the stored block they pass. The blocks are read at that moment, so
 * they have to be set before a tap or the end of the time. The presenter's closing state is the
 * shared guard that keeps a second close from running another block while one is under way.
 */
#include "props/activities/purchase/limit_time_pop_view.h"

#include "platform/dispatch/thread_check.h"
#include "platform/foundation/log.h"
#include "platform/ui/color.h"
#include "platform/ui/font.h"
#include "platform/ui/image.h"
#include "platform/ui/screen.h"
#include "props/core/countdown.h"
#include "props/core/tool.h"
#include "props/frame/pop_classes.h"
#include "props/frame/pop_parts.h"

namespace {

std::shared_ptr<plat::ImageView> giftsArt(const char* name) {
    return std::make_shared<plat::ImageView>(plat::Image::named(std::string("ZIDUDIRE.bundle/gifts/") + name));
}

}  // namespace

std::shared_ptr<KXJHLimitTimePopView> KXJHLimitTimePopView::create() { return kxjh_pop::drawn<KXJHLimitTimePopView>(); }

void KXJHLimitTimePopView::drawIt() {
    PLAT_REQUIRE_MAIN_THREAD();
    // The buttons are wired to this pointer, so a `shared_ptr` must already own the view; the
    // constructor would be too early for this.
    auto self = std::static_pointer_cast<KXJHLimitTimePopView>(shared_from_this());
    const double f = kxjh_pop::scale();
    backBg_ = giftsArt("pop_litime_bg");
    titleBg_ = giftsArt("pop_litime_title");
    contenttopBg_ = giftsArt("pop_litime_con1");
    contentBg_ = giftsArt("pop_litime_con2");
    rightBg_ = giftsArt("pop_litime_right");
    closeBtn_ =
        kxjh_pop::artButton("ZIDUDIRE.bundle/gifts/pop_limitbuy_closebtn", self, &KXJHLimitTimePopView::dissmiss);
    toLimitTimeBtn_ = kxjh_pop::artButton(kxjh_pop::kSureArt, self, &KXJHLimitTimePopView::toLimitTimeBtnClick);
    plat::TextAttributes go;
    go.font = plat::Font::named(kxjh_pop::kCaptionFont, 10 * f);
    go.foregroundColor = plat::Color::rgb255(143, 62, 13);
    toLimitTimeBtn_->setAttributedTitle(plat::AttributedString("立即前往", go));
    countLabel_ = std::make_shared<plat::Label>();
    countLabel_->setTextColor(plat::Color::rgb255(141, 70, 7));
    countLabel_->setFont(plat::Font::named(kxjh_pop::kCaptionFont, 8 * f));
    countLabel_->setTextAlignment(plat::TextAlignment::Left);

    for (const std::shared_ptr<plat::View>& view : std::initializer_list<std::shared_ptr<plat::View>>{
             backBg_, closeBtn_, titleBg_, contenttopBg_, contentBg_, rightBg_, toLimitTimeBtn_, countLabel_}) {
        addSubview(view);
    }
    backBg_->setFrame(kxjh_pop::scaled({0, 12, 280, 115}));
    closeBtn_->setFrame(kxjh_pop::scaled({235, 0, 36, 36}));
    titleBg_->setFrame(kxjh_pop::scaled({10, 0, 110, 41}));
    contenttopBg_->setFrame(kxjh_pop::scaled({50, 40, 142, 25}));
    const plat::Rect top = contenttopBg_->frame();
    // Hangs under the upper strip instead of having its own origin: at a factor of 1, x is 50 + 50
    // = 100 and y is 40 + 25 = 65. Moving the upper strip moves this one too.
    contentBg_->setFrame({top.minX() + 50 * f, top.maxY(), 134 * f, 22 * f});
    rightBg_->setFrame(kxjh_pop::scaled({240, 97, 48, 36}));
    toLimitTimeBtn_->setFrame(kxjh_pop::scaled({115, 95, 54, 22}));
    countLabel_->setFrame(kxjh_pop::scaled({35, 103, 80, 15}));
}

plat::Rect KXJHLimitTimePopView::popFrame() {
    // Landscape: centred across the screen's width; portrait: at fixed design coordinates.
    const plat::Rect portrait = kxjh_pop::scaled({375 * 0.5 - 147, 260, 295, 133});
    if (!KXJHIsLandscapeNow()) return portrait;
    // The x of 0 is only a filler, replaced below. The screen's width is already in real points,
    // so just the half width of 147 is scaled: 812 points wide at a factor of 1 gives 406 - 147 =
    // 259.
    const plat::Rect r = kxjh_pop::scaled({0, 75, 295, 133});
    const double f = kxjh_pop::scale();
    return {plat::Screen::main().bounds().size.width * 0.5 - 147 * f, r.origin.y, r.size.width, r.size.height};
}

void KXJHLimitTimePopView::show() {
    PLAT_REQUIRE_MAIN_THREAD();
    const plat::Rect frame = popFrame();
    // When the presenter declines to show, no countdown may start, or its end would try to close a
    // pop-up that never went up.
    if (!presenter_.show(shared_from_this(), frame.size, frame.origin)) return;
    std::weak_ptr<KXJHLimitTimePopView> weak = std::static_pointer_cast<KXJHLimitTimePopView>(shared_from_this());
    KXJHCountdown::shareInstance().time(
        kShowSeconds,
        [weak](double remaining) {
            // The cast cuts off the fraction, so 4.9 s left reads "4秒后关闭".
            if (auto self = weak.lock())
                self->countLabel_->setText(std::to_string(static_cast<int>(remaining)) + "秒后关闭");
        },
        [weak](const std::string&) {
            auto self = weak.lock();
            // Closing already by its button: that button's block runs, not this one.
            if (!self || self->presenter_.isClosing()) return;
            plat::logInfo("props", kUnansweredLog);
            self->dissmiss();
        },
        kCountdownKey);
}

void KXJHLimitTimePopView::dissmiss() { close(closeBlock_); }

void KXJHLimitTimePopView::toLimitTimeBtnClick() { close(viewBlock_); }

void KXJHLimitTimePopView::close(const std::function<void()>& block) {
    PLAT_REQUIRE_MAIN_THREAD();
    // The first close wins: a tap during the removal returns here, and its block does not run.
    if (presenter_.isClosing()) return;
    // The list first: the block may start a scheduler step, which must not find "2" again.
    if (!KXJHTool::pendingPops().empty()) KXJHTool::removePendingPop("2");
    presenter_.close(shared_from_this(), {}, block, KXJHPopPresenter::BlockOrder::AfterRemoval);
}

void KXJHRegisterLimitTimePop() {
    // A factory, not a view, is registered, so each opening gets a fresh pop-up laid out for the
    // orientation it opens in.
    KXJHPopClasses::registerLimitTimePop([] { return KXJHLimitTimePopView::create(); });
}
