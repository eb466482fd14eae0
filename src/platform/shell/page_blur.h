#pragma once
// Blur views over the web views: the layer's painting leaves the pages' holes open, so the pages
// themselves are put under it, blurred by GTK where a blur view lies over them.
#include <gtk/gtk.h>

#include <cstdint>
#include <vector>

#include "platform/web/web_view.h"

namespace plat::shell {

// A blur view painted over the web views: its screen bounding box and the alpha it is seen with.
struct PageBlur {
    WebViewRect frame;
    double alpha = 1;
};
// The blur views the layer paints over shown web views (screen points), back to front.
std::vector<PageBlur> blursOverPages(const std::vector<WebViewRect>& holes);

// A layer's blurs of the pages (clipped to each blur view over them, at its alpha), kept from frame
// to frame: given to GTK again while the pages and the blurs' places stay the same, a node GTK has
// seen is neither redrawn nor blurred again.
class PageBlurs {
public:
    // `pages` is the widget the web views sit in, at the layer's origin.
    explicit PageBlurs(GtkWidget* pages);
    ~PageBlurs();
    PageBlurs(const PageBlurs&) = delete;
    PageBlurs& operator=(const PageBlurs&) = delete;
    // The pages as drawn: it tells when they draw anew.
    GdkPaintable* pages() const { return pages_; }
    // Appends the frame's blurs of the pages under `holes` to `snapshot`, for a layer at a
    // whole-number `scale` that GTK draws with cairo or not; none where no blur view lies over a page.
    void snapshot(GtkSnapshot* snapshot, const std::vector<WebViewRect>& holes, int scale, bool drawnWithCairo);
    // The frame blurs nothing of the pages.
    void drop();
    // Whether a frame with `holes` would blur the pages otherwise than the last one.
    bool changedFor(const std::vector<WebViewRect>& holes) const;
    // The pages drew anew, which changes what a blur over them shows: whether the last frame
    // blurred some of them (the layer draws again).
    bool pagesDrewAnew();

private:
    // The pages' size and where blur views lie over them (clips in window points, each with its alpha).
    std::vector<double> pieces(const std::vector<WebViewRect>& holes) const;
    void release();

    GdkPaintable* pages_;
    bool shown_ = false;  // the last frame blurred some of the pages
    GskRenderNode* blurs_ = nullptr;
    std::vector<double> key_;    // the pieces blurs_ was made for
    bool pagesChanged_ = false;  // the pages drew anew since blurs_ was made
    // blurs_ drawn once into pixels, for GTK's cairo renderer, which blurs a blur node again on
    // every frame it draws (within the frame's damage): given once blurs_ outlived a frame.
    GskRenderNode* drawn_ = nullptr;
    int drawnScale_ = 0;
    bool kept_ = false;  // blurs_ was given to GTK again
};

// A node drawing what `node` draws, as pixels at a whole-number `scale` drawn once by GTK's cairo
// drawing (the same bytes GTK's cairo renderer would draw for `node`).
GskRenderNode* drawnNode(GskRenderNode* node, int scale);

// How many times a layer has blurred the pages anew for GTK (tests tell reuse by it).
std::uint64_t pageBlursMade();
// How many times the pages under a layer have drawn anew (tests tell a page's late frame by it).
std::uint64_t pagesDrawnAnew();

}  // namespace plat::shell
