#pragma once
// The layer of the window that holds the real web views: a GtkFixed on which each engine view sits
// at its frame, shown or hidden as its flag says. The window puts this layer under the painted
// view tree; until a window adopts it (and in tests) it may be the child of any GTK window.
#include <gtk/gtk.h>

#include <vector>

#include "platform/web/web_view.h"

namespace plat::shell {

class WebViewStage {
public:
    WebViewStage();
    ~WebViewStage();
    WebViewStage(const WebViewStage&) = delete;
    WebViewStage& operator=(const WebViewStage&) = delete;

    GtkWidget* widget() const { return fixed_; }

    // Puts `child` on the stage (first call) and moves and sizes it to `frame`, in stage points.
    void place(GtkWidget* child, const WebViewRect& frame, bool hidden);
    void remove(GtkWidget* child);

    // Frames of the children that are shown, in stage points (what the painted layer leaves open).
    std::vector<WebViewRect> shownFrames() const;
    // Every web view on the stage, shown or hidden.
    std::size_t viewCount() const;

private:
    GtkWidget* fixed_;
};

}  // namespace plat::shell
