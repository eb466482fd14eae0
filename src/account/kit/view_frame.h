#pragma once
// UIView(Frame): the props parts' names for the frame accessors. The twenty shared accessors are
// the account kit's own (one implementation); the props parts add three of their own.
#include <memory>

#include "account/kit/view_extension.h"
#include "platform/ui/image.h"

namespace UIViewFrame {

using UIViewExtension::bottom;
using UIViewExtension::centerX;
using UIViewExtension::centerY;
using UIViewExtension::height;
using UIViewExtension::left;
using UIViewExtension::right;
using UIViewExtension::setBottom;
using UIViewExtension::setCenterX;
using UIViewExtension::setCenterY;
using UIViewExtension::setHeight;
using UIViewExtension::setLeft;
using UIViewExtension::setRight;
using UIViewExtension::setSize;
using UIViewExtension::setWidth;
using UIViewExtension::setX;
using UIViewExtension::setY;
using UIViewExtension::size;
using UIViewExtension::width;
using UIViewExtension::x;
using UIViewExtension::y;

// An image of the view drawn by the painter into an opaque context of its frame's size at
// `scale`, moved by minus its bounds' origin.
std::shared_ptr<plat::Image> imageForViewWithScale(const plat::View& view, float scale);
// The view's centre point.
plat::Point sharpCenter(const plat::View& view);
// The frame becomes x, y and width of `frame` with the view's own height (single precision).
void setFramePreservingHeight(plat::View& view, const plat::Rect& frame);

}  // namespace UIViewFrame
