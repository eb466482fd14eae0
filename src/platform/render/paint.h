#pragma once
// Painting the view tree onto a Cairo context (the shell's drawing surface, or an image surface).
// Everything is drawn in points: the caller scales the context for the device
// (`cairo_scale(cr, 2, 2)` for a scale-2 surface). Call Application::layoutIfNeeded() first.
#include <cairo.h>

#include <cstdint>
#include <memory>

#include "platform/render/render.h"
#include "platform/ui/color.h"
#include "platform/ui/view.h"
#include "platform/ui/window.h"

namespace plat::render {

// Paints a view and its subviews with the view's bounds origin at the context's origin (the view's
// own position and transform in its superview are left out; its alpha, look and clipping are not).
void paintView(cairo_t* cr, const View& view);
// Paints a shown window where its frame puts it on the screen.
void paintWindow(cairo_t* cr, const Window& window);
// Paints every shown window back to front over `background`, in screen points.
void paintScreen(cairo_t* cr, const Color& background = Color::black());

struct Record;
// One frame of a painter that paints the same tree again and again (the shell's painted layer):
// while it lives, the calls above on this thread write down what they put on the surface, and a
// blur view whose backdrop is the same as in a recent frame paints its blurred copy from then
// instead of blurring again. Begin it on a cleared surface; whatever the caller paints itself
// between the calls (holes it cuts) must be told with `note`.
class Frame {
public:
    explicit Frame(cairo_t* cr);
    ~Frame();
    Frame(const Frame&) = delete;
    Frame& operator=(const Frame&) = delete;
    void note(double value);

private:
    Record* outer_;
    std::unique_ptr<Record> record_;
};

// How many backdrops have been blurred in this process (tests and benchmarks tell reuse by it).
std::uint64_t backdropsBlurred();

}  // namespace plat::render
