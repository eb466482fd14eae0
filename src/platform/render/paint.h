#pragma once
// Painting the view tree onto a Cairo context (the shell's drawing surface, or an image surface).
// Everything is drawn in points: the caller scales the context for the device
// (`cairo_scale(cr, 2, 2)` for a scale-2 surface). Call Application::layoutIfNeeded() first.
#include <cairo.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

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
// The same, running `atMark` on the context right after `mark` and its subviews are painted (or
// passed over): what the window paints after it lands over whatever `atMark` does.
void paintWindow(cairo_t* cr, const Window& window, const View* mark, const std::function<void()>& atMark);
// Paints every shown window back to front over `background`, in screen points.
void paintScreen(cairo_t* cr, const Color& background = Color::black());

struct Record;
// One frame of a painter that paints the same tree again and again (the shell's painted layer):
// while it lives, the calls above on this thread write down what they put on the surface, and a
// blur view whose backdrop is the same as in a recent frame paints its blurred copy from then
// instead of blurring again. Begin it on a cleared surface; whatever the caller paints itself
// between the calls (holes it cuts) must be told with `note`.
//
// A frame that repaints only `repaint` (device pixels, the rest of the surface kept from the last
// frame) clips to it after the frame begins. A blur whose backdrop is not wholly inside it brings its
// copy from the surface's last frame up to date where the region was repainted (ChangedRegion puts
// every change behind a blur in it, grown by the blur's reach); a blur with no such copy paints
// nothing and the frame is `missedBackdrop` (the caller paints it all again). Where ChangedRegion
// lets a blur put its backdrop back, what lies behind the blur is painted only where it changed:
// elsewhere in the blur's part of the region the blur puts back what lay behind it, from the
// full-size copy it kept on this surface or, when new, from the surface's last frame (taken as the
// frame begins, before the caller clears the region).
class Frame {
public:
    explicit Frame(cairo_t* cr, const cairo_region_t* repaint = nullptr);
    ~Frame();
    Frame(const Frame&) = delete;
    Frame& operator=(const Frame&) = delete;
    void note(double value);
    bool missedBackdrop() const;
    // Views painted in a way their next paint will not repeat with no change of theirs (a text
    // drawn directly the first time, from its kept bitmap after).
    const std::vector<const View*>& paintsDifferentlyNextTime() const;

private:
    Record* outer_;
    std::unique_ptr<Record> record_;
    cairo_surface_t* treeClipSurface_ = nullptr;
    cairo_t* treeClip_ = nullptr;
    cairo_t* outerTreeClip_ = nullptr;
};

// Which part of a kept surface a painter of the same tree has to paint again, frame to frame: the
// old and new places of every view whose look (display stamp), place, alpha, clip or visibility
// changed, views that came or went, around each change behind a blur as far as the blur carries it
// (its resampling and box passes), and the whole backdrop of a blur that is new or changed itself.
// Around a change behind a blur that kept what lay behind it, and over a new blur or a change
// painted after a blur and inside it, the painter puts the blur's backdrop back rather than paint
// what lies behind it (see Frame).
// One per kept surface (its views' last places live here). Pixels outside the region are those a
// full repaint would give.
class ChangedRegion {
public:
    ChangedRegion();
    ~ChangedRegion();
    ChangedRegion(const ChangedRegion&) = delete;
    ChangedRegion& operator=(const ChangedRegion&) = delete;

    // Starts a frame on a surface of `width` x `height` device pixels, points mapped to them by
    // `toDevice`; `context` stands for everything else the frame shows (a new value repaints all).
    void begin(int width, int height, const cairo_matrix_t& toDevice, std::uint64_t context);
    // The shown windows in the order they are painted.
    void addWindow(const Window& window);
    // Views to repaint in the next frame though they did not change (Frame::paintsDifferentlyNextTime).
    void paintAgain(const std::vector<const View*>& views);
    // The region to repaint (device pixels; the caller destroys it), or null for the whole surface:
    // the first frame, a new size, scale or context, or a region covering most of the surface.
    cairo_region_t* finish();
    // Forgets the last frame: the next one is painted whole.
    void forget();
    // The share of the surface the last finished frame repaints (0 to 1).
    double lastShare() const { return share_; }
    // The box of what the last finished frame changed (device pixels), also when finish() gave the
    // whole surface for a region covering most of it; the whole surface after a whole frame.
    cairo_rectangle_int_t lastExtents() const { return extents_; }

private:
    struct State;
    std::unique_ptr<State> state_;
    double share_ = 1;
    cairo_rectangle_int_t extents_{0, 0, 0, 0};
};

// How many backdrops have been blurred in this process (tests and benchmarks tell reuse by it).
std::uint64_t backdropsBlurred();
// How many times a blur of a repainted region has had what lies behind it put back from the pixels
// it kept (or the surface's last frame) instead of painted again (tests tell it by this).
std::uint64_t backdropsPutBack();

}  // namespace plat::render
