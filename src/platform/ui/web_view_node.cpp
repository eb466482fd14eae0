/*
 * Keeps a web view, which lives outside the view tree, lined up with its node's place inside the
 * tree. Layout and window changes both end in sync(), which works out the screen frame and
 * visibility and passes on only what differs. Painting is a separate path: draw() turns the web
 * view's last kept picture into an image, caches it and stretches it over the bounds, so nothing
 * is painted until a picture exists.
 */
#include "platform/ui/web_view_node.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/graphics.h"
#include "platform/ui/window.h"

namespace plat {

WebViewNode::WebViewNode(std::shared_ptr<WebView> webView) : webView_(std::move(webView)) {
    // Hidden until a sync() finds the node shown, so the view never appears at a frame nobody has
    // set.
    if (webView_) webView_->setHidden(true);
}

// Alpha is tested view by view, not multiplied up: two nested views at 0.05 still count as shown,
// though together they let through only 0.0025.
bool WebViewNode::isEffectivelyShown() const {
    if (!window()) return false;
    for (const View* v = this; v; v = v->superview().get()) {
        if (v->isHidden() || v->alpha() < 0.01) return false;
    }
    return true;
}

void WebViewNode::sync() {
    if (!webView_) return;
    const bool shown = isEffectivelyShown();
    {
        // Screen frame: the bounding box of the bounds' corners taken through the window (outside
        // one, through the root view).
        const Rect b = bounds();
        const Window* w = window();
        const Point corners[] = {b.origin,
                                 {b.origin.x + b.size.width, b.origin.y},
                                 {b.origin.x, b.origin.y + b.size.height},
                                 {b.origin.x + b.size.width, b.origin.y + b.size.height}};
        // Starting at the infinities lets the first corner set all four limits. All corners are
        // needed because a transform can turn the node: 100 x 50 turned by a quarter becomes a 50
        // x 100 frame.
        double minX = INFINITY, minY = INFINITY, maxX = -INFINITY, maxY = -INFINITY;
        for (const Point& c : corners) {
            const Point p = convertPointTo(c, nullptr);
            const Point s = w ? w->layer().convertToSuperlayer(p) : p;
            minX = std::min(minX, s.x), minY = std::min(minY, s.y);
            maxX = std::max(maxX, s.x), maxY = std::max(maxY, s.y);
        }
        const WebViewRect frame{minX, minY, maxX - minX, maxY - minY};
        // setFrame() calls the engine hook even for an equal frame, so the comparison spares the
        // engine needless work on repeated syncs.
        if (!(webView_->frame() == frame)) webView_->setFrame(frame);
    }
    // Equal flags mean the two disagree, since one says hidden and the other shown. The frame is
    // set first, so a view being shown is already in place.
    if (webView_->isHidden() == shown) webView_->setHidden(!shown);
}

// Appends to `out` without clearing it. A node comes before its own descendants, and `root` itself
// is not tested.
void WebViewNode::collect(const View& root, std::vector<std::shared_ptr<WebViewNode>>& out) {
    for (const auto& v : root.subviews()) {
        if (auto node = std::dynamic_pointer_cast<WebViewNode>(v)) out.push_back(node);
        collect(*v, out);
    }
}

bool WebViewNode::drawsContent() const { return webView_ && webView_->picture() && !bounds().isEmpty(); }

void WebViewNode::draw(GraphicsContext& context, const Rect&) const {
    if (!webView_) return;
    const auto& picture = webView_->picture();
    // The empty-bounds test also protects the division by the width below.
    if (!picture || picture->width <= 0 || picture->height <= 0 || bounds().isEmpty()) return;
    // Pictures are compared by pointer. Holding the drawn one keeps its address from being reused,
    // so an equal pointer means the same picture.
    if (picture != drawnPicture_) {
        auto bitmap = std::make_shared<Bitmap>();
        bitmap->width = picture->width;
        bitmap->height = picture->height;
        bitmap->stride = picture->stride;
        bitmap->pixels = picture->pixels;
        // The scale is pixels per point: a picture 750 pixels wide over bounds of 375 points gives
        // 2.
        pictureImage_ = Image::fromBitmap(std::move(bitmap), picture->width / bounds().width());
        drawnPicture_ = picture;
    }
    context.drawImage(*pictureImage_, bounds());
}

void WebViewNode::layoutSubviews() {
    View::layoutSubviews();
    sync();
}

void WebViewNode::didMoveToWindow() {
    View::didMoveToWindow();
    // This runs on leaving a window too: window() is then null, so the web view gets hidden.
    sync();
}

}  // namespace plat
