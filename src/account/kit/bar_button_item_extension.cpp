/*
 * Wraps an image-backed custom button in a bar-button item, taking the size from the image when
 * the caller gives no width.
 */
#include "account/kit/bar_button_item_extension.h"

#include <memory>

#include "platform/ui/button.h"
#include "platform/ui/image.h"

namespace UIBarButtonItemExtension {

plat::BarButtonItem itemWithTarget(std::function<void()> action, std::string_view image, std::string_view highImage,
                                   plat::Size size) {
    auto button = std::make_shared<plat::Button>(plat::ButtonType::Custom);
    button->setBackgroundImage(plat::Image::named(image), plat::control_state::Normal);
    button->setBackgroundImage(plat::Image::named(highImage), plat::control_state::Highlighted);
    // Only the width is tested, so {0, 40} drops the 40 as well and takes both sides from the
    // image set above.
    if (size.width == 0) {
        const auto current = button->currentBackgroundImage();
        size = current ? current->size() : plat::Size{};
    }
    button->setFrame({0, 0, size.width, size.height});
    // An empty action adds no target, since calling an empty std::function throws.
    if (action) button->addTarget(plat::control_event::TouchUpInside, [action](plat::Control&) { action(); });
    plat::BarButtonItem item;
    item.customView = button;
    return item;
}

}  // namespace UIBarButtonItemExtension
