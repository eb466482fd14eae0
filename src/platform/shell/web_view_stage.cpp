/*
 * Keeps web view widgets at whole-point frames on one clipped GtkFixed and reports which areas
 * they cover. The widgets themselves hold the state: place() writes position, size request and
 * visibility, and shownFrames() reads them back.
 */
#include "platform/shell/web_view_stage.h"

#include <cmath>

#include "platform/ui/view.h"

namespace plat::shell {

WebViewStage::WebViewStage() : fixed_(gtk_fixed_new()) {
    // Turns the floating reference into one the stage owns, which the destructor drops.
    g_object_ref_sink(fixed_);
    gtk_widget_set_overflow(fixed_, GTK_OVERFLOW_HIDDEN);
}

WebViewStage::~WebViewStage() { g_object_unref(fixed_); }

void WebViewStage::place(GtkWidget* child, const WebViewRect& frame, bool hidden) {
    const double x = std::round(frame.x), y = std::round(frame.y);
    // Rounded separately from the origin: x 10.4 with width 20.4 gives 10 and 20; a negative width
    // becomes 0.
    const int width = static_cast<int>(std::lround(std::max(0.0, frame.width)));
    const int height = static_cast<int>(std::lround(std::max(0.0, frame.height)));
    if (gtk_widget_get_parent(child) == fixed_) {
        gtk_fixed_move(GTK_FIXED(fixed_), child, x, y);
    } else {
        // Unparenting drops the old parent's reference, so the caller must hold its own.
        if (gtk_widget_get_parent(child)) gtk_widget_unparent(child);
        gtk_fixed_put(GTK_FIXED(fixed_), child, x, y);
    }
    gtk_widget_set_size_request(child, width, height);
    gtk_widget_set_visible(child, !hidden);
    // What the painted layer leaves open changed with it.
    markDisplayChanged();
}

void WebViewStage::remove(GtkWidget* child) {
    // Makes a repeated removal, or one for a child parented elsewhere, do nothing.
    if (gtk_widget_get_parent(child) != fixed_) return;
    gtk_fixed_remove(GTK_FIXED(fixed_), child);
    markDisplayChanged();
}

std::vector<WebViewRect> WebViewStage::shownFrames() const {
    std::vector<WebViewRect> frames;
    for (GtkWidget* child = gtk_widget_get_first_child(fixed_); child; child = gtk_widget_get_next_sibling(child)) {
        if (!gtk_widget_get_visible(child)) continue;
        double x = 0, y = 0;
        int width = 0, height = 0;
        gtk_fixed_get_child_position(GTK_FIXED(fixed_), child, &x, &y);
        // The requested size, unlike the allocated one, is current before GTK's next layout.
        gtk_widget_get_size_request(child, &width, &height);
        if (width > 0 && height > 0) frames.push_back({x, y, double(width), double(height)});
    }
    return frames;
}

std::size_t WebViewStage::viewCount() const {
    std::size_t count = 0;
    for (GtkWidget* child = gtk_widget_get_first_child(fixed_); child; child = gtk_widget_get_next_sibling(child))
        ++count;
    return count;
}

}  // namespace plat::shell
