/*
 * Reads and changes a view's geometry and styles its layer, keeping no state beside the view. Most
 * geometry setters go through `changeFrame`, while the centre setters use the view's centre;
 * `setRight` and `setBottom` are built on the setters for the origin. The layer helpers overwrite
 * each other's corner radius and clipping, so the last call decides. The second namespace adds a
 * snapshot, a centre getter and a frame setter that leaves the height alone.
 */
#include "account/kit/view_extension.h"

#include "account/kit/view_frame.h"
#include "platform/render/render.h"

namespace UIViewExtension {
namespace {

// Copies the frame, lets `change` edit the copy and writes it back with one `setFrame`; what
// `change` leaves alone keeps its value.
template <class Change>
void changeFrame(plat::View& view, Change change) {
    plat::Rect frame = view.frame();
    change(frame);
    view.setFrame(frame);
}

}  // namespace

double x(const plat::View& view) { return view.frame().origin.x; }
void setX(plat::View& view, double value) {
    changeFrame(view, [&](plat::Rect& f) { f.origin.x = value; });
}
double y(const plat::View& view) { return view.frame().origin.y; }
void setY(plat::View& view, double value) {
    changeFrame(view, [&](plat::Rect& f) { f.origin.y = value; });
}
double centerX(const plat::View& view) { return view.center().x; }
void setCenterX(plat::View& view, double value) { view.setCenter({value, view.center().y}); }
double centerY(const plat::View& view) { return view.center().y; }
void setCenterY(plat::View& view, double value) { view.setCenter({view.center().x, value}); }
double width(const plat::View& view) { return view.frame().size.width; }
// The origin stays, so the right edge moves. Set the width before `setRight`: a view 100 wide
// given right 300 and then width 50 ends at 250, not 300.
void setWidth(plat::View& view, double value) {
    changeFrame(view, [&](plat::Rect& f) { f.size.width = value; });
}
double height(const plat::View& view) { return view.frame().size.height; }
void setHeight(plat::View& view, double value) {
    changeFrame(view, [&](plat::Rect& f) { f.size.height = value; });
}
plat::Size size(const plat::View& view) { return view.frame().size; }
void setSize(plat::View& view, plat::Size value) {
    changeFrame(view, [&](plat::Rect& f) { f.size = value; });
}
plat::Point origin(const plat::View& view) { return view.frame().origin; }
void setOrigin(plat::View& view, plat::Point value) {
    changeFrame(view, [&](plat::Rect& f) { f.origin = value; });
}
double right(const plat::View& view) { return x(view) + width(view); }
// Moves without resizing: width 100 and value 300 give x = 200.
void setRight(plat::View& view, double value) { setX(view, value - width(view)); }
double bottom(const plat::View& view) { return y(view) + height(view); }
void setBottom(plat::View& view, double value) { setY(view, value - height(view)); }

void setLayerBorderWidth(plat::View& view, double width, const plat::Color& color) {
    view.layer().setBorderWidth(width);
    view.layer().setBorderColor(color);
}

void setLayerCornerRadius(plat::View& view, double radius) {
    view.layer().setCornerRadius(radius);
    view.layer().setMasksToBounds(true);
}

void setCornerRadius(plat::View& view, double radius, unsigned corners) {
    // The mask is made from the bounds of this moment, so call this after layout and again after a
    // size change.
    view.layer().setMask(plat::RoundedRectMask{view.bounds(), radius, corners});
}

void setShadowWithCornerRadius(plat::View& view, double cornerRadius, double shadowRadius, plat::Size offset) {
    plat::Layer& layer = view.layer();
    layer.setShadowColor(plat::Color::rgb255(230, 230, 230));
    // The shadow lies outside the bounds and clipping would cut it off, so `setLayerCornerRadius`
    // called afterwards on the same view hides it.
    layer.setMasksToBounds(false);
    layer.setShadowRadius(shadowRadius);
    layer.setCornerRadius(cornerRadius);
    layer.setShadowOffset(offset);
    layer.setShadowOpacity(0.9);
}

void setShadowWithRadius(plat::View& view, double cornerRadius) {
    setShadowWithCornerRadius(view, cornerRadius, 3, {0, 0});
}

void setShadow(plat::View& view) { setShadowWithCornerRadius(view, 5, 3, {0, 0}); }

}  // namespace UIViewExtension

namespace UIViewFrame {

std::shared_ptr<plat::Image> imageForViewWithScale(const plat::View& view, float scale) {
    return plat::render::imageOfView(view, scale, true);
}

// The centre is returned as it stands, with no rounding to whole pixels.
plat::Point sharpCenter(const plat::View& view) { return view.center(); }

void setFramePreservingHeight(plat::View& view, const plat::Rect& frame) {
    auto single = [](double v) { return static_cast<double>(static_cast<float>(v)); };
    // The height of `frame` is ignored: a view 44 high given {10, 20, 100, 999} gets {10, 20, 100,
    // 44}. The values pass through float, so 0.1 is stored as about 0.1000000015.
    view.setFrame(
        {single(frame.origin.x), single(frame.origin.y), single(frame.size.width), single(view.frame().size.height)});
}

}  // namespace UIViewFrame
