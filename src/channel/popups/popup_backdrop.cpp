/*
 * Scales design units, puts a pop-up over a dimmed cover through KXJHPopPresenter, and takes both
 * away later on the main queue; callers keep the cover that present returns and hand it back to
 * dismiss.
 */
#include "channel/popups/popup_backdrop.h"

#include "kit/pop_presenter.h"
#include "kit/scaling.h"
#include "platform/dispatch/queue.h"
#include "platform/ui/application.h"
#include "platform/ui/color.h"
#include "platform/ui/screen.h"

bool KXJHPopupBackdrop::portrait() { return !plat::isLandscape(plat::Application::shared().statusBarOrientation()); }

plat::Rect KXJHPopupBackdrop::scaled(double x, double y, double width, double height) {
    const double f = scaling::currentScale();
    return {x * f, y * f, width * f, height * f};
}

namespace {
// Black at alpha 0.3 over the whole cover, the blur inside it.
const KXJHPopStyle kBackdrop{KXJHPopStyle::Host::KeyWindow, plat::Color::black(), 0.3};
}  // namespace

std::shared_ptr<plat::Button> KXJHPopupBackdrop::makeCover(const plat::Rect& bounds) {
    return KXJHPopPresenter::makeCover(bounds, kBackdrop);
}

std::shared_ptr<plat::Button> KXJHPopupBackdrop::present(const std::shared_ptr<plat::View>& popup,
                                                         plat::Size designSize) {
    KXJHPopPresenter presenter(kBackdrop);
    if (!presenter.show(popup, scaled(0, 0, designSize.width, designSize.height).size)) return nullptr;
    return presenter.coverView();
}

// The block owns the list, so the views live until the removal has run even if the caller drops
// its last reference. Null entries are skipped, such as the cover of a present call that found no
// key window.
void KXJHPopupBackdrop::dismiss(std::vector<std::shared_ptr<plat::View>> views) {
    plat::mainQueue().async([views = std::move(views)] {
        for (const auto& view : views) {
            if (view) view->removeFromSuperview();
        }
    });
}
