/*
 * Places a button's image and title by working out edge insets from their current sizes and
 * setting both, which replaces earlier insets. The result is not kept up to date: a later change
 * of title, font or image needs another call. DWOImageTitleBtn makes that call in awakeFromNib,
 * which fromNib runs after setting the frame.
 */
#include "account/kit/image_title_spacing.h"

namespace UIButtonTNImageTitleSpacing {

void layoutButtonWithEdgeInsetsStyle(plat::Button& button, unsigned style, double imageTitleSpace) {
    button.layoutIfNeeded();
    const plat::Size image = button.imageView().frame().size;
    // The platform reports the label's intrinsic size from system version 8 on.
    const plat::Size title = button.titleLabel().intrinsicContentSize();
    const double h = imageTitleSpace / 2;
    plat::EdgeInsets titleInsets, imageInsets;
    switch (style) {
        // With centred content, an inset on one side moves a part by half its value. Take a 24 ×
        // 24 image, a 40 × 16 title and space 10: the title goes 12 left and 14.5 down, the image
        // 20 right and 10.5 up. They end up centred on each other with a gap of 5, half the space
        // passed.
        case ImageTop:
            titleInsets = {0, -image.width, -(image.height + h), 0};
            imageInsets = {-(title.height + h), 0, 0, -title.width};
            break;
        // Opposite insets on both sides move a part by the full h, so here a space of 10 adds 10
        // between them.
        case ImageLeft:
            titleInsets = {0, h, 0, -h};
            imageInsets = {0, -h, 0, h};
            break;
        case ImageBottom:
            titleInsets = {-(image.height + h), -image.width, 0, 0};
            imageInsets = {0, 0, -(title.height + h), -title.width};
            break;
        // The parts change places: the title moves left past the image's width, the image right
        // past the title's, each by h more.
        case ImageRight:
            titleInsets = {0, -(image.width + h), 0, image.width + h};
            imageInsets = {0, title.width + h, 0, -(title.width + h)};
            break;
        default:
            break;
    }
    button.setTitleEdgeInsets(titleInsets);
    button.setImageEdgeInsets(imageInsets);
}

}  // namespace UIButtonTNImageTitleSpacing

void DWOImageTitleBtn::awakeFromNib() {
    UIButtonTNImageTitleSpacing::layoutButtonWithEdgeInsetsStyle(*this, UIButtonTNImageTitleSpacing::ImageTop, 10);
}

std::shared_ptr<DWOImageTitleBtn> DWOImageTitleBtn::fromNib() {
    auto button = std::make_shared<DWOImageTitleBtn>();
    button->setFrame({0, 0, 80, 80});  // as the nibs lay it out
    button->awakeFromNib();
    return button;
}
