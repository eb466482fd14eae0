/*
 * Writes down what a frame paints as a list of numbers in a thread-local record, and sets up the
 * context for a partial repaint. A Frame installs its own record and first notes the target
 * surface, clip and matrix; the jot functions then append to whichever record is installed and do
 * nothing when there is none. Given a repaint region, the frame clips to it, and if ChangedRegion
 * staged that same region it also copies pixels of the last frame before they are painted over.
 * Frames may nest: each puts back the outer record and tree clip when it ends, so the innermost
 * must end first.
 */
#include "platform/render/render_internal.h"

#include <algorithm>
#include <atomic>
#include <cmath>

#include "platform/ui/display_stamps.h"

namespace plat::render {

thread_local Record* tRecord = nullptr;
thread_local std::uint64_t tFramesEnded = 0;
thread_local Staged tStaged;
std::uint64_t gFresh = 0;

void jot(Entry entry, std::initializer_list<std::uint64_t> values) {
    if (!tRecord) return;
    tRecord->entries.push_back(entry);
    tRecord->entries.insert(tRecord->entries.end(), values);
}

// A view that draws nothing itself is written down by what it paints of its own (its layer's look,
// place and alpha), not by its display stamp: that also changes with its list of subviews, which
// are written down after it, so a view added over a blur leaves the record behind the blur as it was.
void jotView(const View& v) {
    if (!tRecord) return;
    if (v.drawsContent()) {
        jot(kView, {displayStamp(v)});
    } else {
        const Layer& L = v.layer();
        const AffineTransform p = L.transformToSuperlayer();
        std::uint64_t h = layerLook(v);
        for (double d : {p.a, p.b, p.c, p.d, p.tx, p.ty, L.opacity()})
            h = mixed(h, bits(d));
        // Hiding a view changes neither its look, place nor alpha, so the flag is mixed in
        // separately.
        jot(kView, {mixed(h, L.isHidden() ? 2 : 1)});
    }
    // The counter moves on each time, so the entries differ from one frame to the next even when
    // the view's stamp does not.
    if (redrawsContinuously(&v)) jot(kFresh, {++gFresh});
}

void jotSubtree(const View& v) {
    if (!tRecord) return;
    jotView(v);
    for (const auto& sub : v.subviews())
        jotSubtree(*sub);
}

void jotMatrix(Entry entry, cairo_t* cr) {
    if (!tRecord) return;
    cairo_matrix_t m;
    cairo_get_matrix(cr, &m);
    jot(entry, {bits(m.xx), bits(m.yx), bits(m.xy), bits(m.yy), bits(m.x0), bits(m.y0)});
}

Frame::Frame(cairo_t* cr, const cairo_region_t* repaint) : outer_(tRecord), record_(std::make_unique<Record>()) {
    tRecord = record_.get();
    cairo_surface_t* target = cairo_get_target(cr);
    // The surface remembers its last frame: a kept backdrop that frame painted is what lies
    // behind its blur outside a region repainted now.
    static cairo_user_data_key_t lastFrameKey;
    static std::atomic<std::uint64_t> serials{0};
    // Serials start at 1, so a previous of 0 means no frame has been noted on this surface. The
    // old serial has to be read before the new one replaces it.
    record_->serial = serials.fetch_add(1, std::memory_order_relaxed) + 1;
    record_->previous = reinterpret_cast<std::uintptr_t>(cairo_surface_get_user_data(target, &lastFrameKey));
    // The serial itself is the datum (never dereferenced).
    cairo_surface_set_user_data(
        target, &lastFrameKey,
        reinterpret_cast<void*>(std::uintptr_t(record_->serial)),  // NOLINT(performance-no-int-to-ptr)
        nullptr);
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0, dx = 0, dy = 0, sx = 1, sy = 1;
    if (cairo_surface_get_type(target) == CAIRO_SURFACE_TYPE_IMAGE) {
        x1 = cairo_image_surface_get_width(target), y1 = cairo_image_surface_get_height(target);
    } else if (cairo_surface_get_type(target) == CAIRO_SURFACE_TYPE_RECORDING) {
        cairo_rectangle_t e;
        if (cairo_recording_surface_get_extents(target, &e)) x0 = e.x, y0 = e.y, x1 = e.width, y1 = e.height;
    }
    cairo_surface_get_device_offset(target, &dx, &dy);
    cairo_surface_get_device_scale(target, &sx, &sy);
    jot(kBegin, {std::uint64_t(cairo_surface_get_type(target)), bits(x0), bits(y0), bits(x1), bits(y1), bits(dx),
                 bits(dy), bits(sx), bits(sy), untrackedDisplayStamp()});
    cairo_clip_extents(cr, &x0, &y0, &x1, &y1);
    jot(kBegin, {bits(x0), bits(y0), bits(x1), bits(y1)});
    jotMatrix(kBegin, cr);
    // The count of ended frames must match as well as the pointer: once another frame has ended on
    // this thread, the staged data is out of date.
    if (repaint && tStaged.region == repaint && tStaged.before == tFramesEnded && tStaged.first &&
        cairo_surface_get_type(target) == CAIRO_SURFACE_TYPE_IMAGE) {
        record_->valid = cairo_region_copy(tStaged.first);
        record_->triggers = tStaged.triggers;
        record_->ringsLeft = tStaged.triggers.size();
        const int* b = tStaged.last;
        // The box is x0, y0, x1, y1: {10, 20, 110, 70} gives a 100 by 50 copy placed at 10, 20. It
        // is all zeros when no new blur needs the last frame's pixels.
        if (b[2] > b[0] && b[3] > b[1]) {
            // Taken before the frame clears its region.
            record_->last = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, b[2] - b[0], b[3] - b[1]);
            record_->lastAt[0] = b[0], record_->lastAt[1] = b[1];
            cairo_surface_flush(target);
            cairo_surface_flush(record_->last);
            if (!copyPixels(target, 0, 0, record_->last, b[0], b[1], {b[0], b[1], b[2] - b[0], b[3] - b[1]})) {
                cairo_surface_destroy(record_->last);
                record_->last = nullptr;
            } else {
                cairo_surface_mark_dirty(record_->last);
            }
        }
    }
    if (repaint) {
        record_->repaint = repaint;
        double ex0, ey0, ex1, ey1;
        cairo_clip_extents(cr, &ex0, &ey0, &ex1, &ey1);
        cairo_matrix_t m;
        cairo_get_matrix(cr, &m);
        double dx0 = ex0, dy0 = ey0, dx1 = ex1, dy1 = ey1;
        cairo_user_to_device(cr, &dx0, &dy0);
        cairo_user_to_device(cr, &dx1, &dy1);
        // A matrix that flips an axis swaps the corners: y from 0 to 50 scaled by -2 gives 0 and
        // -100, so the top is -100 and the height 100.
        const cairo_rectangle_t extents{std::min(dx0, dx1), std::min(dy0, dy1), std::abs(dx1 - dx0),
                                        std::abs(dy1 - dy0)};
        treeClipSurface_ = cairo_recording_surface_create(CAIRO_CONTENT_COLOR_ALPHA, &extents);
        treeClip_ = cairo_create(treeClipSurface_);
        cairo_set_matrix(treeClip_, &m);
        outerTreeClip_ = tTreeClip;
        tTreeClip = treeClip_;
        const int n = cairo_region_num_rectangles(repaint);
        // Region rectangles are device pixels, hence the identity matrix. The clip comes after the
        // restore, which would undo it; the path is not part of the saved state and survives.
        cairo_save(cr);
        cairo_identity_matrix(cr);
        cairo_new_path(cr);
        for (int i = 0; i < n; ++i) {
            cairo_rectangle_int_t r;
            cairo_region_get_rectangle(repaint, i, &r);
            cairo_rectangle(cr, r.x, r.y, r.width, r.height);
        }
        cairo_restore(cr);
        cairo_clip(cr);
    }
}

Frame::~Frame() {
    ++tFramesEnded;
    tRecord = outer_;
    if (record_->valid) cairo_region_destroy(record_->valid);
    if (record_->last) cairo_surface_destroy(record_->last);
    if (treeClip_) {
        tTreeClip = outerTreeClip_;
        cairo_destroy(treeClip_);
        cairo_surface_destroy(treeClipSurface_);
    }
}

bool Frame::missedBackdrop() const { return record_->missed || record_->ringsLeft > 0; }

const std::vector<const View*>& Frame::paintsDifferentlyNextTime() const { return record_->paintedOnce; }

void Frame::note(double value) {
    // A value noted while a nested frame is recording is dropped rather than written into the
    // wrong record.
    if (tRecord == record_.get()) jot(kNoted, {bits(value)});
}

}  // namespace plat::render
