/*
 * Makes and looks up the images the account screens use. One-colour images serve as button
 * backgrounds, which are set per state as images; bundle images are found through
 * NSStringURLEncode::getImagePath and double as placeholders for remote icons. The gradient is
 * computed pixel by pixel into a bitmap. The functions share no state.
 */
#include "account/kit/tn_color.h"

#include "account/kit/url_encode.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace UIImageTNColor {

std::shared_ptr<plat::Image> imageWithColor(const plat::Color& color) { return plat::Image::withColor(color, {1, 1}); }

std::shared_ptr<plat::Image> sdkImageNamed(std::string_view name) {
    return plat::Image::named(NSStringURLEncode::getImagePath(name));
}

std::shared_ptr<plat::Image> gradientColorImageFromColors(const std::vector<plat::Color>& colors, int gradientType,
                                                          plat::Size imgSize) {
    const int w = static_cast<int>(std::ceil(imgSize.width)), h = static_cast<int>(std::ceil(imgSize.height));
    // The size cap also bounds the memory and keeps the stride within int: 16384 × 16384 pixels of
    // 4 bytes are 1 GiB. A larger size returns null, like an empty one.
    if (colors.empty() || w <= 0 || h <= 0 || w > 16384 || h > 16384) return nullptr;
    // Start and end points of the gradient's axis.
    double x0 = 0, y0 = 0, x1 = 0, y1 = imgSize.height;
    if (gradientType == 1)
        x1 = imgSize.width, y1 = 0;
    else if (gradientType == 2)
        x1 = imgSize.width, y1 = imgSize.height;
    else if (gradientType == 3)
        x0 = imgSize.width, x1 = 0, y1 = imgSize.height;
    const double dx = x1 - x0, dy = y1 - y0, length2 = dx * dx + dy * dy;
    // Clamping keeps each channel within 8 bits, so a component outside 0 to 1 cannot spill into
    // its neighbour when shifted.
    auto channel = [](double v) { return static_cast<std::uint32_t>(std::lround(std::clamp(v, 0.0, 1.0) * 255)); };
    auto bitmap = std::make_shared<plat::Bitmap>();
    bitmap->width = w;
    bitmap->height = h;
    bitmap->stride = w * 4;
    bitmap->pixels.resize(static_cast<std::size_t>(bitmap->stride) * static_cast<std::size_t>(h));
    const std::size_t last = colors.size() - 1;
    for (int y = 0; y < h; ++y) {
        auto* row =
            reinterpret_cast<std::uint32_t*>(bitmap->pixels.data() + static_cast<std::size_t>(y) * bitmap->stride);
        for (int x = 0; x < w; ++x) {
            // Projects the pixel's centre onto the axis: 0 at the start point, 1 at the end. Left
            // to right over 4 pixels gives 0.125, 0.375, 0.625 and 0.875. The clamp matters for
            // fractional sizes, where the rounded-up last pixel can have its centre past the end.
            const double t =
                length2 > 0 ? std::clamp(((x + 0.5 - x0) * dx + (y + 0.5 - y0) * dy) / length2, 0.0, 1.0) : 0;
            const double at = t * static_cast<double>(last);
            // With three colours, t 0.75 gives at 1.5: i is 1 and f 0.5, halfway between the
            // second and third. At t 1 both indexes stop at the last colour, and a single colour
            // fills the whole image.
            const std::size_t i = std::min(last, static_cast<std::size_t>(at));
            const std::size_t j = std::min(last, i + 1);
            const double f = at - static_cast<double>(i);
            const plat::Color& a = colors[i];
            const plat::Color& b = colors[j];
            // Opaque: a translucent colour shows over black.
            const double alpha = a.a() + (b.a() - a.a()) * f;
            // Multiplying by alpha blends the colour over black, so full red at alpha 0.5 is
            // stored as 128. The pixel is one 32-bit word with alpha in the top byte, then red,
            // green and blue.
            row[x] = 0xff000000u | channel((a.r() + (b.r() - a.r()) * f) * alpha) << 16 |
                     channel((a.g() + (b.g() - a.g()) * f) * alpha) << 8 |
                     channel((a.b() + (b.b() - a.b()) * f) * alpha);
        }
    }
    return plat::Image::fromBitmap(std::move(bitmap), 1);
}

}  // namespace UIImageTNColor

namespace CALayerTNColor {

plat::Color borderUIColor(const plat::Layer& layer) { return layer.borderColor(); }

void setBorderUIColor(plat::Layer& layer, const plat::Color& color) { layer.setBorderColor(color); }

}  // namespace CALayerTNColor

namespace UIImageViewTNExtension {

void setGameIconWithUrlStr(plat::ImageView& view, std::string_view url, std::string_view placeIcon) {
    // Looked up before the address is tested because both branches use it: as the placeholder
    // during a load, or as the picture itself.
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
