#pragma once
// The pop-ups' and mall windows' backdrop in its smallest form: a translucent black cover with a
// dark blur view over all of it, the structure the layer's blur reuse is measured on.
#include <memory>

#include "platform/ui/color.h"
#include "platform/ui/view.h"
#include "platform/ui/visual_effect_view.h"

namespace test {

struct BlurredCover {
    std::shared_ptr<plat::View> cover;
    std::shared_ptr<plat::VisualEffectView> blur;
};

inline BlurredCover blurredCover(const plat::Rect& frame) {
    BlurredCover made{std::make_shared<plat::View>(frame),
                      std::make_shared<plat::VisualEffectView>(plat::BlurEffectStyle::Dark)};
    made.cover->setBackgroundColor(plat::Color::black().withAlpha(0.5));
    made.blur->setAlpha(0.4);
    made.blur->setFrame(made.cover->bounds());
    made.cover->addSubview(made.blur);
    return made;
}

}  // namespace test
