#include "platform/shell/web_view_stage.h"

#include <cmath>

namespace plat::shell {

WebViewStage::WebViewStage() : fixed_(gtk_fixed_new()) {
    g_object_ref_sink(fixed_);
    gtk_widget_set_overflow(fixed_, GTK_OVERFLOW_HIDDEN);
}

WebViewStage::~WebViewStage() {
    g_object_unref(fixed_);
}

void WebViewStage::place(GtkWidget* child, const WebViewRect& frame, bool hidden) {
    const double x = std::round(frame.x), y = std::round(frame.y);
    const int width = static_cast<int>(std::lround(std::max(0.0, frame.width)));
    const int height = static_cast<int>(std::lround(std::max(0.0, frame.height)));
    if (gtk_widget_get_parent(child) == fixed_) {
        gtk_fixed_move(GTK_FIXED(fixed_), child, x, y);
    } else {
        if (gtk_widget_get_parent(child)) gtk_widget_unparent(child);
        gtk_fixed_put(GTK_FIXED(fixed_), child, x, y);
    }
    gtk_widget_set_size_request(child, width, height);
    gtk_widget_set_visible(child, !hidden);
}

void WebViewStage::remove(GtkWidget* child) {
    if (gtk_widget_get_parent(child) == fixed_) gtk_fixed_remove(GTK_FIXED(fixed_), child);
}

}  // namespace plat::shell
