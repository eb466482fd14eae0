#include "channel/popups/popup_backdrop.h"

#include "kit/scaling.h"
#include "platform/dispatch/queue.h"
#include "platform/ui/application.h"
#include "platform/ui/color.h"
#include "platform/ui/screen.h"
#include "platform/ui/visual_effect_view.h"
#include "platform/ui/window.h"

bool KXJHPopupBackdrop::portrait() { return !plat::isLandscape(plat::Application::shared().statusBarOrientation()); }

plat::Rect KXJHPopupBackdrop::scaled(double x, double y, double width, double height) {
    const double f = scaling::currentScale();
    return {x * f, y * f, width * f, height * f};
}

std::shared_ptr<plat::Button> KXJHPopupBackdrop::makeCover(const plat::Rect& bounds) {
    auto cover = std::make_shared<plat::Button>();
    cover->setFrame(bounds);
    cover->setBackgroundColor(plat::Color::black());
    cover->setAlpha(0.3);
    auto blur = std::make_shared<plat::VisualEffectView>(plat::BlurEffectStyle::Dark);
    blur->setFrame(cover->bounds());
    blur->setAlpha(0.5);
    cover->addSubview(blur);
    return cover;
}

std::shared_ptr<plat::Button> KXJHPopupBackdrop::present(const std::shared_ptr<plat::View>& popup,
                                                         plat::Size designSize) {
    auto window = plat::Application::shared().keyWindow();
    if (!window || !popup) return nullptr;
    auto cover = makeCover(window->bounds());
    window->addSubview(cover);

    popup->setFrame(scaled(0, 0, designSize.width, designSize.height));
    const plat::Rect b = window->bounds();
    popup->setCenter({b.origin.x + b.size.width / 2, b.origin.y + b.size.height / 2});
    window->addSubview(popup);
    return cover;
}

void KXJHPopupBackdrop::dismiss(std::vector<std::shared_ptr<plat::View>> views) {
    plat::mainQueue().async([views = std::move(views)] {
        for (const auto& view : views) {
            if (view) view->removeFromSuperview();
        }
    });
}
