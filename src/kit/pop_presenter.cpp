/*
 * Puts a pop-up over a cover on a window and takes both off again. `show` keeps the cover it made,
 * and `close` hands that cover to a queued task together with the pop-up, the extra views and the
 * block.
 */
#include "kit/pop_presenter.h"

#include "platform/dispatch/queue.h"
#include "platform/dispatch/thread_check.h"
#include "platform/ui/application.h"
#include "platform/ui/visual_effect_view.h"
#include "platform/ui/window.h"

std::shared_ptr<plat::Button> KXJHPopPresenter::makeCover(const plat::Rect& bounds, const KXJHPopStyle& style) {
    auto cover = std::make_shared<plat::Button>(plat::ButtonType::Custom);
    cover->setBackgroundColor(style.cover);
    cover->setAlpha(style.coverAlpha);
    cover->setFrame(bounds);
    auto blur = std::make_shared<plat::VisualEffectView>(plat::BlurEffectStyle::Dark);
    blur->setAlpha(0.5);
    blur->setFrame(cover->frame());
    cover->addSubview(blur);
    return cover;
}

bool KXJHPopPresenter::show(const std::shared_ptr<plat::View>& pop, plat::Size size,
                            std::optional<plat::Point> origin) {
    PLAT_REQUIRE_MAIN_THREAD();
    auto& app = plat::Application::shared();
    auto window = style_.host == KXJHPopStyle::Host::KeyWindow ? app.keyWindow() : app.delegateWindow();
    // Checked before anything is created, so a false answer leaves `coverView_` and the window as
    // they were.
    if (!window || !pop) return false;
    const plat::Rect bounds = window->bounds();
    coverView_ = makeCover(bounds, style_);
    // Added before the pop-up, because later subviews lie on top.
    window->addSubview(coverView_);

    pop->setFrame({0, 0, size.width, size.height});
    if (origin) {
        pop->setFrame({origin->x, origin->y, size.width, size.height});
    } else {
        // In a 400 x 800 window a 300 x 200 pop-up gets centre (200, 400), so its corner lands at
        // (50, 300).
        pop->setCenter(bounds.center());
    }
    window->addSubview(pop);
    return true;
}

bool KXJHPopPresenter::close(const std::shared_ptr<plat::View>& pop, std::vector<std::shared_ptr<plat::View>> extra,
                             std::function<void()> block, BlockOrder order) {
    PLAT_REQUIRE_MAIN_THREAD();
    if (closing_) return false;
    // Set now, not in the queued task, so a second press before that task runs is turned away. It
    // is not set back, so a presenter closes once.
    closing_ = true;
    // The queued close keeps the pop-up alive until it has run, as the platform's block would.
    plat::DispatchQueue::main().async(
        [pop, cover = coverView_, extra = std::move(extra), block = std::move(block), order] {
            // The task holds copies and not the presenter, which may therefore be destroyed before
            // or by this block.
            if (block && order == BlockOrder::BeforeRemoval) block();
            if (cover) cover->removeFromSuperview();
            for (const auto& view : extra) {
                if (view) view->removeFromSuperview();
            }
            if (pop) pop->removeFromSuperview();
            if (block && order == BlockOrder::AfterRemoval) block();
        });
    return true;
}
