#pragma once
// UIImage(TNColor), UIImageView(TNExtension) and UIButton(FillColor): one-colour images, images
// of the account resource bundle and the remote game icon with its placeholder. Main thread.
#include <memory>
#include <string>
#include <string_view>

#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/image_view.h"

namespace UIImageTNColor {

// A 1 × 1 point image of the colour (stretched by whoever draws it).
std::shared_ptr<plat::Image> imageWithColor(const plat::Color& color);
// The named image of the account bundle ("DERIR.bundle/<name>"), or of the main bundle when that
// bundle is absent; null when there is none.
std::shared_ptr<plat::Image> sdkImageNamed(std::string_view name);

}  // namespace UIImageTNColor

namespace UIImageViewTNExtension {

// An http(s) address (NSStringURLEncode::isURL) loads through the image downloader with the
// bundle image `placeIcon` as placeholder (none when empty); any other text shows that bundle
// image when `placeIcon` is not empty and leaves the view as it is otherwise.
void setGameIconWithUrlStr(plat::ImageView& view, std::string_view url, std::string_view placeIcon);

}  // namespace UIImageViewTNExtension

namespace UIButtonFillColor {

// The button's background image for the state becomes a 1 × 1 image of the colour.
void setBackgroundColorForState(plat::Button& button, const plat::Color& color, unsigned state);

}  // namespace UIButtonFillColor
