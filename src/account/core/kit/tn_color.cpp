#include "account/core/kit/tn_color.h"

#include "account/core/kit/url_encode.h"

namespace UIImageTNColor {

std::shared_ptr<plat::Image> imageWithColor(const plat::Color& color) { return plat::Image::withColor(color, {1, 1}); }

std::shared_ptr<plat::Image> sdkImageNamed(std::string_view name) {
    return plat::Image::named(NSStringURLEncode::getImagePath(name));
}

}  // namespace UIImageTNColor

namespace UIImageViewTNExtension {

void setGameIconWithUrlStr(plat::ImageView& view, std::string_view url, std::string_view placeIcon) {
    auto placeholder = placeIcon.empty() ? nullptr : UIImageTNColor::sdkImageNamed(placeIcon);
    if (NSStringURLEncode::isURL(url)) {
        view.setImageWithURL(std::string(url), std::move(placeholder));
    } else if (!placeIcon.empty()) {
        view.cancelImageLoad();  // a load still running for an earlier address must not replace it
        view.setImage(std::move(placeholder));
    }
}

}  // namespace UIImageViewTNExtension

namespace UIButtonFillColor {

void setBackgroundColorForState(plat::Button& button, const plat::Color& color, unsigned state) {
    button.setBackgroundImage(UIImageTNColor::imageWithColor(color), state);
}

}  // namespace UIButtonFillColor
