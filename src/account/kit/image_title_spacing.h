#pragma once
// UIButton(TNImageTitleSpacing): image and title placed by edge insets; DWOImageTitleBtn, the
// nib button that stacks its image above its title. Main thread.
#include <memory>

#include "platform/ui/button.h"

namespace UIButtonTNImageTitleSpacing {

// 0 image above the title, 1 left of it, 2 below it, 3 right of it; any other value clears both
// insets. The image size is the image view's frame size, the title size the title label's
// intrinsic size (the button is laid out first so both are current).
enum Style : unsigned { ImageTop = 0, ImageLeft = 1, ImageBottom = 2, ImageRight = 3 };
void layoutButtonWithEdgeInsetsStyle(plat::Button& button, unsigned style, double imageTitleSpace);

}  // namespace UIButtonTNImageTitleSpacing

class DWOImageTitleBtn : public plat::Button {
public:
    static constexpr const char* kNibName = "DWOImageTitleBtn";
    DWOImageTitleBtn() = default;
    PLAT_CLASS_NAME("DWOImageTitleBtn")
    // Image above the title, 5 points between them.
    void awakeFromNib();
    static std::shared_ptr<DWOImageTitleBtn> fromNib();
};
