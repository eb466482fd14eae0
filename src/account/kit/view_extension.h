#pragma once
// UIView(Extension): frame accessors (every setter keeps the other frame values), layer border,
// corner and shadow helpers, and the views made from the account bundle's nibs. Main thread.
#include <memory>
#include <string>

#include "account/kit/derir_scenes.h"
#include "platform/ui/view.h"

namespace UIViewExtension {

double x(const plat::View& view);
void setX(plat::View& view, double value);
double y(const plat::View& view);
void setY(plat::View& view, double value);
double centerX(const plat::View& view);
void setCenterX(plat::View& view, double value);
double centerY(const plat::View& view);
void setCenterY(plat::View& view, double value);
double width(const plat::View& view);
void setWidth(plat::View& view, double value);
double height(const plat::View& view);
void setHeight(plat::View& view, double value);
plat::Size size(const plat::View& view);
void setSize(plat::View& view, plat::Size value);
plat::Point origin(const plat::View& view);
void setOrigin(plat::View& view, plat::Point value);
// Same as x and y.
inline double left(const plat::View& view) { return x(view); }
inline void setLeft(plat::View& view, double value) { setX(view, value); }
inline double top(const plat::View& view) { return y(view); }
inline void setTop(plat::View& view, double value) { setY(view, value); }
// Origin x + width; the setter moves the view so that its right edge lands on the value.
double right(const plat::View& view);
void setRight(plat::View& view, double value);
// Origin y + height; the setter moves the view so that its bottom edge lands on the value.
double bottom(const plat::View& view);
void setBottom(plat::View& view, double value);

void setLayerBorderWidth(plat::View& view, double width, const plat::Color& color);
// Corner radius with clipping to bounds on.
void setLayerCornerRadius(plat::View& view, double radius);
// A rounded-rectangle mask over the current bounds rounding only `corners` (plat::corner); it
// does not follow later size changes.
void setCornerRadius(plat::View& view, double radius, unsigned corners);
// The light grey shadow (230/255, opacity 0.9), clipping off, with the given corner radius,
// shadow radius and offset.
void setShadowWithCornerRadius(plat::View& view, double cornerRadius, double shadowRadius, plat::Size offset);
// That shadow with shadow radius 3 and offset (0, 0).
void setShadowWithRadius(plat::View& view, double cornerRadius);
// That shadow with corner radius 5, shadow radius 3 and offset (0, 0).
void setShadow(plat::View& view);

// The view of the account bundle's nib named after the class T (its last top-level object),
// null when no such nib is registered.
template <class T>
std::shared_ptr<T> ViewFromXib() {
    return std::dynamic_pointer_cast<T>(DERIRScenes::sharedInstance().loadNib(T::kNibName));
}

}  // namespace UIViewExtension
