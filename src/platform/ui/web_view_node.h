#pragma once
// The place of a hosted web view in the view tree. The engine view sits at the node's frame (screen
// points) and is hidden whenever the node is not effectively shown. The shell paints what comes
// after the node in paint order above the engine view, and a touch that lands on the node goes to
// the page, not to the tree. The node itself paints only the web view's last picture
// (WebView::takePicture), for pictures of the screen painted without the engine's view; the shell
// leaves the node's frame open over the engine view whatever the node painted.
#include <memory>

#include "platform/ui/image.h"
#include "platform/ui/view.h"
#include "platform/web/web_view.h"

namespace plat {

class WebViewNode : public View {
public:
    explicit WebViewNode(std::shared_ptr<WebView> webView);

    PLAT_CLASS_NAME("WKWebView")
    const std::shared_ptr<WebView>& webView() const { return webView_; }

    // Puts the web view at the node's screen frame and shows it only while the node is effectively
    // shown (in a shown window, no hidden or transparent ancestor). Runs on layout and window moves;
    // moves of ancestors are not observed here: the shell calls it for every node after each change
    // of the tree.
    void sync();
    // Whether the node is in a shown window with no hidden or transparent view on its way up.
    bool isEffectivelyShown() const;

    // Every node under `root` in paint order (back to front).
    static void collect(const View& root, std::vector<std::shared_ptr<WebViewNode>>& out);

    bool drawsContent() const override;
    void draw(GraphicsContext& context, const Rect& rect) const override;

protected:
    void layoutSubviews() override;
    void didMoveToWindow() override;

private:
    std::shared_ptr<WebView> webView_;
    // The web view's picture as an image, made again when the picture changes.
    mutable std::shared_ptr<const WebPicture> drawnPicture_;
    mutable std::shared_ptr<Image> pictureImage_;
};

}  // namespace plat
