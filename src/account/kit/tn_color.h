#pragma once
// UIImage(TNColor), UIImageView(TNExtension) and UIButton(FillColor): one-colour images, images
// of the account resource bundle and the remote game icon with its placeholder. Main thread.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/image_view.h"
#include "platform/ui/view.h"

namespace UIImageTNColor {

// A 1 × 1 point image of the colour (stretched by whoever draws it).
std::shared_ptr<plat::Image> imageWithColor(const plat::Color& color);
// The named image of the account bundle ("DERIR.bundle/<name>"), or of the main bundle when that
// bundle is absent; null when there is none.
std::shared_ptr<plat::Image> sdkImageNamed(std::string_view name);
// An opaque image of `size` at scale 1 with a linear gradient through the colours (evenly spaced,
// extended past both ends): top to bottom for type 0 (and any type above 3), left to right for 1,
// top-left to bottom-right for 2, top-right to bottom-left for 3. Null for an empty size or no
// colours.
std::shared_ptr<plat::Image> gradientColorImageFromColors(const std::vector<plat::Color>& colors, int gradientType,
                                                          plat::Size imgSize);

}  // namespace UIImageTNColor

namespace CALayerTNColor {

// The layer's border colour as a colour object, for views set up from nibs.
plat::Color borderUIColor(const plat::Layer& layer);
void setBorderUIColor(plat::Layer& layer, const plat::Color& color);

}  // namespace CALayerTNColor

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
