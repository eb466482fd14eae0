#pragma once
// UIBarButtonItem(Extension): a bar-button item whose custom view is a button drawn with two
// named images of the main bundle. Main thread.
#include <functional>
#include <string_view>

#include "platform/ui/geometry.h"
#include "platform/ui/view_controller.h"

namespace UIBarButtonItemExtension {

// The button sends `action` on touch up inside; its background images are `image` (normal) and
// `highImage` (highlighted); its size is `size`, or the normal image's size when the width is 0.
plat::BarButtonItem itemWithTarget(std::function<void()> action, std::string_view image, std::string_view highImage,
                                   plat::Size size);

}  // namespace UIBarButtonItemExtension
